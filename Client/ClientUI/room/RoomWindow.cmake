# The room window: its layout (in forms/) is built with it, on the skinned
# controls and frame and the HTML view.
target_sources(client_room PRIVATE ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/RoomLayout.cpp)
target_link_libraries(client_room PUBLIC skin_controls skin_windows platform_html)
