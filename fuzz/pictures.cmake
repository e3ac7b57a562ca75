# The picture decoders take files from skins, resources and the network.
foreach(name bmp_fuzz png_fuzz gif_fuzz jpeg_fuzz)
  quenlo_fuzzer(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp DEPS platform_win)
endforeach()
