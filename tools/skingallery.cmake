# The gallery of the default skins: frames, strips, effects and glow text in
# one window (or one PNG), and its screenshot test under Xvfb.
add_executable(skingallery ${CMAKE_CURRENT_SOURCE_DIR}/skingallery.cpp ${CMAKE_CURRENT_SOURCE_DIR}/skingallery_menus.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/skingallery_basic.cpp)
target_link_libraries(skingallery PRIVATE skin_controls skin_windows skin_menus skin_data platform_components platform_win
                      platform_win_x11 platform_win_headless)
quenlo_warnings(skingallery)
add_dependencies(skingallery default_skins)
quenlo_tests(skingallery_tests ${CMAKE_SOURCE_DIR}/tests/tools DEPS skin_data platform_win)
if(TARGET skingallery_tests)
  add_dependencies(skingallery_tests skingallery)
endif()
