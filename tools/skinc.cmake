# The skin compiler: skin ini + BMP pictures -> ".skn", and a dump of a ".skn".
add_executable(skinc ${CMAKE_CURRENT_SOURCE_DIR}/skinc.cpp)
target_link_libraries(skinc PRIVATE skin_data)
set_target_properties(skinc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
quenlo_warnings(skinc)
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  # The dump reads the shipped skin; a file that holds no skin fails with the reason.
  add_test(NAME skinc.DumpsTheDefaultSkin COMMAND skinc --dump ${QUENLO_BIN_DIR}/SkinRes/Default/skin1.skn)
  set_tests_properties(skinc.DumpsTheDefaultSkin PROPERTIES PASS_REGULAR_EXPRESSION "toobutton_hall_search:button")
  add_test(NAME skinc.RefusesAFileWithoutASkin
    COMMAND skinc --dump ${CMAKE_SOURCE_DIR}/fuzz/corpus/skin_file_fuzz/payload.bin)
  set_tests_properties(skinc.RefusesAFileWithoutASkin PROPERTIES WILL_FAIL TRUE)
endif()
