# The component framework: a form with 300 controls made and shown, against the empty form.
quenlo_bench(components_bench ${CMAKE_CURRENT_SOURCE_DIR}/components_bench.cpp DEPS platform_components platform_win_headless)
