# The tray back end registers itself from a static object; the anchor keeps it.
target_link_options(platform_win_headless INTERFACE "LINKER:--undefined=quenlo_headless_tray_anchor")
