# The program's own skins: skinpaint draws the pictures, skinc compiles each
# skin ini with them into SkinRes/Default/ of the program folder.
set(skin_src ${CMAKE_CURRENT_SOURCE_DIR}/skins/Default)
set(skin_work ${CMAKE_BINARY_DIR}/skins/Default)
set(skin_out ${QUENLO_BIN_DIR}/SkinRes/Default)
add_custom_command(OUTPUT ${skin_work}/pictures.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${skin_work}
  COMMAND skinpaint ${skin_work}
  COMMAND ${CMAKE_COMMAND} -E touch ${skin_work}/pictures.stamp
  DEPENDS skinpaint
  COMMENT "Drawing the default skin pictures")
set(skin_files)
foreach(skin skin1 skin2)
  add_custom_command(OUTPUT ${skin_out}/${skin}.skn
    COMMAND ${CMAKE_COMMAND} -E make_directory ${skin_out}
    COMMAND ${CMAKE_COMMAND} -E copy ${skin_src}/${skin}.ini ${skin_work}/${skin}.ini
    COMMAND skinc ${skin_work}/${skin}.ini ${skin_out}/${skin}.skn
    DEPENDS skinc ${skin_src}/${skin}.ini ${skin_work}/pictures.stamp
    COMMENT "Compiling SkinRes/Default/${skin}.skn")
  list(APPEND skin_files ${skin_out}/${skin}.skn)
endforeach()
add_custom_target(default_skins ALL DEPENDS ${skin_files})
# The skin tests load the shipped skins from the program folder.
if(TARGET skin_data_tests)
  add_dependencies(skin_data_tests default_skins)
endif()
