quenlo_bench(gdi_bench ${CMAKE_CURRENT_SOURCE_DIR}/gdi_bench.cpp DEPS platform_win)
