# Fonts: fontconfig finds the installed faces, FreeType draws the glyphs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(platform_win PUBLIC PkgConfig::FONTCONFIG PkgConfig::FREETYPE)
