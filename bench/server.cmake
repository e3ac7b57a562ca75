# The demo service under load: simultaneous logins and one crowded room.
quenlo_bench(server_bench ${CMAKE_CURRENT_SOURCE_DIR}/server_bench.cpp DEPS server_core)
if(TARGET server_bench)
  # The memory figure reads the program's own process.
  target_compile_definitions(server_bench PRIVATE QUENLO_BIN_DIR="${QUENLO_BIN_DIR}/")
  add_dependencies(server_bench quenlo-server)
endif()
