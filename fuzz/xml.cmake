quenlo_fuzzer(xml_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/xml_fuzz.cpp DEPS client_app)
