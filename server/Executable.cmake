# The demo service as a program of the program folder. main.cpp is the
# executable's alone, not part of the library the tests link.
get_target_property(_server_srcs server_core SOURCES)
list(FILTER _server_srcs EXCLUDE REGEX "/main\\.cpp$")
set_target_properties(server_core PROPERTIES SOURCES "${_server_srcs}")
add_executable(quenlo-server ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(quenlo-server PRIVATE server_core)
set_target_properties(quenlo-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUENLO_BIN_DIR})
quenlo_warnings(quenlo-server)
