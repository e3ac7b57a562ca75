quenlo_fuzzer(components_text ${CMAKE_CURRENT_SOURCE_DIR}/components_text.cpp DEPS platform_components)
