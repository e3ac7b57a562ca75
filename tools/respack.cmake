# The resource-pack builder (run at build time by data/catalogues.cmake).
add_executable(respack ${CMAKE_CURRENT_SOURCE_DIR}/respack.cpp)
target_link_libraries(respack PRIVATE libs_respack)
set_target_properties(respack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
quenlo_warnings(respack)
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  # The shipped pack lists its resources; a file that is no pack fails.
  add_test(NAME respack.ListsTheShippedPack COMMAND respack --list ${QUENLO_BIN_DIR}/ResPack.dll)
  set_tests_properties(respack.ListsTheShippedPack PROPERTIES PASS_REGULAR_EXPRESSION "BMP UserOrder [0-9]+")
  add_test(NAME respack.RefusesAFileThatIsNoPack COMMAND respack --list ${CMAKE_SOURCE_DIR}/fuzz/corpus/respack_fuzz/truncated.pak)
  set_tests_properties(respack.RefusesAFileThatIsNoPack PROPERTIES WILL_FAIL TRUE)
endif()
