# The view stands on gumbo (our DOM), litehtml 0.6 (layout and paint through
# our container); http:// and https:// come through win::HttpTransfer.
# Debian's litehtml config names gumbo by its bare library name.
find_package(litehtml REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
target_link_libraries(platform_html PUBLIC litehtml PkgConfig::GUMBO)
