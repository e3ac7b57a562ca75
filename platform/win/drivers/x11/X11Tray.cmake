# The tray back end registers itself from a static object; the anchor keeps it.
target_link_options(platform_win_x11 INTERFACE "LINKER:--undefined=quenlo_x11_tray_anchor")
