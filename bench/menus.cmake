# Skinned popup menus: popup to first paint of a 20-entry menu (program skin
# and default look) against painting 20 entries of the framework's plain menu.
quenlo_bench(menus_bench ${CMAKE_CURRENT_SOURCE_DIR}/menus_bench.cpp DEPS skin_windows skin_menus platform_components platform_win_headless)
