quenlo_bench(usersearch_bench ${CMAKE_CURRENT_SOURCE_DIR}/usersearch_bench.cpp DEPS client_room)
