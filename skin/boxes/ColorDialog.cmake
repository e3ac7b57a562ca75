# The colour dialog builds its window with the skinned form component.
target_link_libraries(skin_boxes PUBLIC skin_windows)
