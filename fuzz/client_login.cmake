# The client's login-packet checks (hall side) over the library's framing.
quenlo_fuzzer(client_login_packet ${CMAKE_CURRENT_SOURCE_DIR}/client_login_packet.cpp DEPS client_app)
# What else the client reads from outside: catalogues, seals, the remembered
# password, the hall's room links and applying a login reply.
quenlo_fuzzer(client_outside ${CMAKE_CURRENT_SOURCE_DIR}/client_outside.cpp DEPS client_app)
