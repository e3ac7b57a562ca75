# 100 clients logging in at once through the socket library and the hall's
# exchange, against the demo login server.
quenlo_bench(login_client_bench ${CMAKE_CURRENT_SOURCE_DIR}/login_client_bench.cpp DEPS client_app server_core)
if(TARGET login_client_bench)
  add_dependencies(login_client_bench LinkHost)
  target_compile_definitions(login_client_bench PRIVATE QUENLO_BENCH_BIN_DIR="${QUENLO_BIN_DIR}")
endif()
