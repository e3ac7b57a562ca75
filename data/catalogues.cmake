# The catalogues beside the executable ("GiftItem\", "emotions\", "ColorWord\",
# "Seal\", "Filter.txt") and the resource pack "ResPack.dll": catpaint draws
# the pictures and writes the catalogues, respack packs the resource folder
# (pictures plus the pages of data/res/html).
if(NOT QUENLO_FUZZ)
  set(_cat_res ${CMAKE_BINARY_DIR}/catalogues/res)
  set(_cat_pages ${CMAKE_SOURCE_DIR}/data/res/html/template.htm ${CMAKE_SOURCE_DIR}/data/res/html/editor.htm)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/catalogues/catalogues.stamp
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${_cat_res}
    COMMAND catpaint ${QUENLO_BIN_DIR} ${_cat_res} ${CMAKE_SOURCE_DIR}/data/res/html
    COMMAND respack ${QUENLO_BIN_DIR}/ResPack.dll ${_cat_res}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/catalogues/catalogues.stamp
    DEPENDS catpaint respack ${_cat_pages}
    COMMENT "Drawing the catalogues and packing ResPack.dll")
  add_custom_target(catalogues ALL DEPENDS ${CMAKE_BINARY_DIR}/catalogues/catalogues.stamp)
  # The shipped-catalogue tests and the benchmark read the program folder.
  foreach(_t client_app_tests catalogues_bench)
    if(TARGET ${_t})
      add_dependencies(${_t} catalogues)
    endif()
  endforeach()
endif()
