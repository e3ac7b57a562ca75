# The skin compiler: skin ini + BMP pictures -> ".skn", and a dump of a ".skn".
add_executable(skinc ${CMAKE_CURRENT_SOURCE_DIR}/skinc.cpp)
target_link_libraries(skinc PRIVATE skin_data)
set_target_properties(skinc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
quenlo_warnings(skinc)
