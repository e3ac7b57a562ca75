quenlo_bench(html_bench ${CMAKE_CURRENT_SOURCE_DIR}/html_bench.cpp DEPS platform_html)
