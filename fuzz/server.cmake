# Parsers of the demo service and the shared engine protocol.
quenlo_fuzzer(server_login_packet ${CMAKE_CURRENT_SOURCE_DIR}/server_login_packet.cpp DEPS server_core)
quenlo_fuzzer(engine_protocol ${CMAKE_CURRENT_SOURCE_DIR}/engine_protocol.cpp DEPS libs_sdk)
quenlo_fuzzer(server_http_request ${CMAKE_CURRENT_SOURCE_DIR}/server_http_request.cpp DEPS server_core)
