quenlo_fuzzer(chat_text ${CMAKE_CURRENT_SOURCE_DIR}/chat_text.cpp DEPS client_room)
