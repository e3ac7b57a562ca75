quenlo_fuzzer(respack_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/respack_fuzz.cpp DEPS libs_respack)
