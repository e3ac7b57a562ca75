# The windows: their layouts are built in code by the functions of
# Client/ClientUI/forms, compiled into this library (a layout and its window
# call each other); they sit on the skinned controls and frame and the HTML
# view.
file(GLOB _client_form_layouts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/*.cpp)
target_sources(client_app PRIVATE ${_client_form_layouts})
target_link_libraries(client_app PUBLIC skin_controls skin_windows platform_html)
target_link_libraries(client_app PUBLIC skin_boxes)
