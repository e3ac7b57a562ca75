# Picture codecs: libpng, libjpeg, giflib and zlib.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_library(GIF_LIB gif REQUIRED)
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
target_include_directories(platform_win PRIVATE ${GIF_INCLUDE_DIR})
target_link_libraries(platform_win PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB ${GIF_LIB})
