# The gift windows' layouts (in forms/) are built with the room components.
target_sources(client_room PRIVATE ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/GiftLayout.cpp)
