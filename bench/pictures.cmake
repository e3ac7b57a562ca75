quenlo_bench(pictures_bench ${CMAKE_CURRENT_SOURCE_DIR}/pictures_bench.cpp DEPS platform_win)
