# The window system: queue throughput and a full repaint of a crowded window.
quenlo_bench(windows_bench ${CMAKE_CURRENT_SOURCE_DIR}/windows_bench.cpp DEPS platform_win)
