# Skinned edits: typing 1,000 characters into the skinned edit (program skin)
# against the framework's plain edit, each key painted on the headless display.
quenlo_bench(edits_bench ${CMAKE_CURRENT_SOURCE_DIR}/edits_bench.cpp DEPS skin_boxes platform_components platform_win_headless)
