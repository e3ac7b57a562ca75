# Two AV controls on one form through an in-process relay, for looking at
# the media by hand: avdemo [--exit-after ms].
add_executable(avdemo ${CMAKE_CURRENT_SOURCE_DIR}/avdemo.cpp)
target_link_libraries(avdemo PRIVATE client_av server_core platform_components platform_win_x11 platform_win_headless)
add_dependencies(avdemo AVEngine)
quenlo_warnings(avdemo)
