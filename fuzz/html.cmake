quenlo_fuzzer(html_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/html_fuzz.cpp DEPS platform_html)
