quenlo_fuzzer(text_layout ${CMAKE_CURRENT_SOURCE_DIR}/text_layout.cpp DEPS platform_win)
