# The resource-pack builder (run at build time by data/catalogues.cmake).
add_executable(respack ${CMAKE_CURRENT_SOURCE_DIR}/respack.cpp)
target_link_libraries(respack PRIVATE libs_respack)
set_target_properties(respack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
quenlo_warnings(respack)
