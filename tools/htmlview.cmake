# A small page viewer for trying pages by hand: htmlview <file or URL>.
add_executable(htmlview ${CMAKE_CURRENT_SOURCE_DIR}/htmlview.cpp)
target_link_libraries(htmlview PRIVATE platform_html platform_components platform_win_x11 platform_win_headless)
quenlo_warnings(htmlview)
