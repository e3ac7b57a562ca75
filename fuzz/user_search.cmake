quenlo_fuzzer(user_search ${CMAKE_CURRENT_SOURCE_DIR}/user_search.cpp DEPS client_room)
