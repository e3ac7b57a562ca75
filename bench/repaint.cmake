# A skinned form of 101 controls: its full repaint against a copy of its
# frame, and the repaint after one control changed.
quenlo_bench(repaint_bench ${CMAKE_CURRENT_SOURCE_DIR}/repaint_bench.cpp
  DEPS skin_windows skin_controls skin_menus platform_components platform_win_headless)
if(TARGET repaint_bench)
  add_dependencies(repaint_bench default_skins)
endif()
