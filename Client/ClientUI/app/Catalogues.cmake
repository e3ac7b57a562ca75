# The resource library reads our resource pack; the seal pictures go into the
# skin toolkit's PNG image list; pictures are kept in the framework's image lists.
target_link_libraries(client_app PUBLIC libs_respack libs_sdk skin_data platform_win_controls)
