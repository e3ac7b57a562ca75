# The client's login-packet checks (hall side) over the library's framing.
quenlo_fuzzer(client_login_packet ${CMAKE_CURRENT_SOURCE_DIR}/client_login_packet.cpp DEPS client_app)
