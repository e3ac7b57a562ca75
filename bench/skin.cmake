quenlo_bench(skin_bench ${CMAKE_CURRENT_SOURCE_DIR}/skin_bench.cpp DEPS skin_data)
if(TARGET skin_bench)
  add_dependencies(skin_bench default_skins)
endif()
