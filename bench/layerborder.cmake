# Skinned forms: moving a form 100 steps with the skin's layered border
# against the same form without it.
quenlo_bench(layerborder_bench ${CMAKE_CURRENT_SOURCE_DIR}/layerborder_bench.cpp DEPS skin_windows skin_menus platform_components platform_win_headless)
