# The chat components stand on the HTML view, its editable chat document and
# the skinned panels and buttons.
target_link_libraries(client_room PUBLIC platform_html skin_controls skin_windows)
