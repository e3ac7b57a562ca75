# The picture generator of the program's own skins (run at build time by data/skins.cmake).
add_executable(skinpaint ${CMAKE_CURRENT_SOURCE_DIR}/skinpaint.cpp)
target_link_libraries(skinpaint PRIVATE platform_win)
set_target_properties(skinpaint PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
quenlo_warnings(skinpaint)
