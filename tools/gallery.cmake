# The standard controls on one form, and its screenshot test under Xvfb.
add_executable(gallery ${CMAKE_CURRENT_SOURCE_DIR}/gallery.cpp)
target_link_libraries(gallery PRIVATE platform_components platform_win platform_win_x11 platform_win_headless)
quenlo_warnings(gallery)
quenlo_tests(gallery_tests ${CMAKE_SOURCE_DIR}/tests/tools/gallery DEPS platform_win)
if(TARGET gallery_tests)
  add_dependencies(gallery_tests gallery)
endif()
