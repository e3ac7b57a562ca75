# Start-up to the login window against a bare X program mapping one window.
quenlo_bench(startup_bench ${CMAKE_CURRENT_SOURCE_DIR}/startup_bench.cpp DEPS X11)
if(TARGET startup_bench)
  add_executable(bare_window ${CMAKE_CURRENT_SOURCE_DIR}/bare_window.cpp)
  target_link_libraries(bare_window PRIVATE X11)
  # Not beside the benchmarks: scripts/bench.sh runs everything there.
  set_target_properties(bare_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/tools)
  quenlo_warnings(bare_window)
  target_include_directories(startup_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(startup_bench PRIVATE platform_win)
  add_dependencies(startup_bench bare_window Quenlo)
  target_compile_definitions(startup_bench PRIVATE
    QUENLO_BENCH_BIN_DIR="${QUENLO_BIN_DIR}" QUENLO_BENCH_TOOLS_DIR="${CMAKE_BINARY_DIR}/bench/tools")
endif()
