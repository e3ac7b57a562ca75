# Mixer and wave devices: the null back end needs nothing, the ALSA one libasound.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUENLO_ALSA REQUIRED IMPORTED_TARGET alsa)
target_link_libraries(platform_win PUBLIC PkgConfig::QUENLO_ALSA)
