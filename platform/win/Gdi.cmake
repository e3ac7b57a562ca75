# Regions and the drawing state stand on pixman.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(platform_win PUBLIC PkgConfig::PIXMAN)

# The raster loops are written for the vectoriser; let it weigh them fully
# (the default cost model at -O2 leaves most of them scalar). Their 32-byte
# vector helpers are internal and inlined, so the ABI note does not apply.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/Blit.cpp PROPERTIES
  COMPILE_OPTIONS "-Wno-psabi;$<$<CXX_COMPILER_ID:GNU>:-ftree-vectorize;-fvect-cost-model=dynamic>")
