# The room's chat area on its own: lines with emoticons and coloured words,
# the tip, the input and the emoticon picker, for looking at by hand or as
# a PNG from the headless display. Runs from the program folder.
add_executable(chatdemo ${CMAKE_CURRENT_SOURCE_DIR}/chatdemo.cpp)
target_link_libraries(chatdemo PRIVATE client_app client_room platform_win_x11 platform_win_headless)
quenlo_warnings(chatdemo)
