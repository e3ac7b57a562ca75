quenlo_bench(catalogues_bench ${CMAKE_CURRENT_SOURCE_DIR}/catalogues_bench.cpp DEPS client_app)
if(TARGET catalogues_bench)
  # Reads the catalogues the build puts into the program folder.
  target_compile_definitions(catalogues_bench PRIVATE QUENLO_BENCH_BIN_DIR="${QUENLO_BIN_DIR}/")
  if(TARGET catalogues)
    add_dependencies(catalogues_bench catalogues)
  endif()
endif()
