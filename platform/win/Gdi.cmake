# Regions and the drawing state stand on pixman.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(platform_win PUBLIC PkgConfig::PIXMAN)
