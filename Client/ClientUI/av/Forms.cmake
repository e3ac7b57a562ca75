# The audio and video windows: their layouts (in forms/) are built with them,
# on the skinned boxes and frame.
target_sources(client_av PRIVATE ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/AVWizardLayout.cpp)
target_link_libraries(client_av PUBLIC skin_boxes skin_windows)
# The private-mic viewer window's layout likewise.
target_sources(client_av PRIVATE ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/PersonMicLayout.cpp)
