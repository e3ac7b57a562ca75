# The chat components stand on the HTML view, its editable chat document and
# the skinned panels and buttons.
target_link_libraries(client_room PUBLIC platform_html skin_controls skin_windows)
# The chat layouts of Client/ClientUI/forms are compiled into client_app and
# place these components; the hall creates the emoticon picker. The two
# libraries of the client call each other.
target_link_libraries(client_app PUBLIC client_room)
# The chat tests run their windows on the headless display (the test target
# is made after this fragment).
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  cmake_language(DEFER CALL target_link_libraries client_room_tests PRIVATE platform_win_headless)
endif()
