quenlo_bench(chatview_bench ${CMAKE_CURRENT_SOURCE_DIR}/chatview_bench.cpp DEPS client_room platform_win_headless)
