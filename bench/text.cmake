quenlo_bench(text_bench ${CMAKE_CURRENT_SOURCE_DIR}/text_bench.cpp DEPS platform_win)
