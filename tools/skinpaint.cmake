# The picture generator of the program's own skins (run at build time by data/skins.cmake).
# It shares catpaint's drawing kit for icons and text.
add_executable(skinpaint ${CMAKE_CURRENT_SOURCE_DIR}/skinpaint.cpp ${CMAKE_CURRENT_SOURCE_DIR}/catpaint_draw.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/catpaint_icons.cpp)
target_link_libraries(skinpaint PRIVATE platform_win)
set_target_properties(skinpaint PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
quenlo_warnings(skinpaint)
