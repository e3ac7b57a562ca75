# The driver registers itself from a static object; pulling in its anchor
# keeps that object in every program that links the library.
target_link_options(platform_win_headless INTERFACE "LINKER:--undefined=quenlo_headless_driver_anchor")
