# A small window-system demo: a shaped window with child windows, a timer
# and text input, on whichever display the chooser picks.
add_executable(windemo ${CMAKE_CURRENT_SOURCE_DIR}/windemo.cpp)
target_link_libraries(windemo PRIVATE platform_win platform_win_x11 platform_win_headless)
quenlo_warnings(windemo)
