# The catalogue and resource-pack picture generator (run at build time by
# data/catalogues.cmake). Its texts are CP936 literals, so only the GBK build
# makes it.
if(NOT QUENLO_FUZZ)
  add_executable(catpaint ${CMAKE_CURRENT_SOURCE_DIR}/catpaint.cpp ${CMAKE_CURRENT_SOURCE_DIR}/catpaint_draw.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/catpaint_icons.cpp ${CMAKE_SOURCE_DIR}/Client/ClientUI/app/LayoutPictures.cpp)
  target_link_libraries(catpaint PRIVATE platform_win)
  set_target_properties(catpaint PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  quenlo_warnings(catpaint)
endif()
