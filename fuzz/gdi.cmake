quenlo_fuzzer(gdi_region_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/gdi_region_fuzz.cpp DEPS platform_win)
