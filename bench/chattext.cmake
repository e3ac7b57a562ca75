quenlo_bench(chattext_bench ${CMAKE_CURRENT_SOURCE_DIR}/chattext_bench.cpp DEPS client_room)
