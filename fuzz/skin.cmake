quenlo_fuzzer(skin_file_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/skin_file_fuzz.cpp DEPS skin_data)
quenlo_fuzzer(skin_ini_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/skin_ini_fuzz.cpp DEPS skin_data)
