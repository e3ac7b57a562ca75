# The pinyin reading table generator; the room library runs it at build time.
add_executable(pinyingen ${CMAKE_CURRENT_SOURCE_DIR}/pinyingen.cpp)
target_include_directories(pinyingen PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(pinyingen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
quenlo_warnings(pinyingen)
