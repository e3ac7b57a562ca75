# Xlib and the shape extension; the driver registers itself from a static
# object that the anchor keeps in every program linking the library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext)
target_link_libraries(platform_win_x11 PUBLIC PkgConfig::X11LIBS)
target_link_options(platform_win_x11 INTERFACE "LINKER:--undefined=quenlo_x11_driver_anchor")
