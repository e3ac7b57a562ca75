# The audio and video setup wizard: its layout (in forms/) is built with it,
# on the skinned boxes and frame.
target_sources(client_av PRIVATE ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/AVWizardLayout.cpp)
target_link_libraries(client_av PUBLIC skin_boxes skin_windows)
