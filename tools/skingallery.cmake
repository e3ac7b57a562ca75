# The gallery of the default skins: frames, strips, effects and glow text in
# one window (or one PNG), and its screenshot test under Xvfb.
# Further pages (--page NAME) come in skingallery_<topic>.cpp files.
file(GLOB skingallery_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/skingallery_*.cpp)
add_executable(skingallery ${CMAKE_CURRENT_SOURCE_DIR}/skingallery.cpp ${skingallery_pages})
target_link_libraries(skingallery PRIVATE skin_data platform_win platform_win_x11 platform_win_headless)
foreach(lib skin_boxes skin_menus skin_windows skin_controls platform_components)
  if(TARGET ${lib})
    target_link_libraries(skingallery PRIVATE ${lib})
  endif()
endforeach()
quenlo_warnings(skingallery)
add_dependencies(skingallery default_skins)
quenlo_tests(skingallery_tests ${CMAKE_SOURCE_DIR}/tests/tools DEPS skin_data platform_win)
if(TARGET skingallery_tests)
  add_dependencies(skingallery_tests skingallery)
endif()
