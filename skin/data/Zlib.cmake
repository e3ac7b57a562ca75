# Skin files carry one zlib stream.
find_package(ZLIB REQUIRED)
target_link_libraries(skin_data PUBLIC ZLIB::ZLIB)
