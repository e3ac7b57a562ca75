# The room's dialogs one at a time with sample data, for looking at by hand
# or as a PNG from the headless display. Runs from the program folder.
add_executable(dialogdemo ${CMAKE_CURRENT_SOURCE_DIR}/dialogdemo.cpp)
target_link_libraries(dialogdemo PRIVATE client_app client_room platform_win_x11 platform_win_headless)
quenlo_warnings(dialogdemo)
