# Skinned list view: scrolling 10,000 rows by one page through its skinned
# bar, against a plain blit of the same area.
quenlo_bench(listview_bench ${CMAKE_CURRENT_SOURCE_DIR}/listview_bench.cpp DEPS skin_controls platform_components platform_win_headless)
