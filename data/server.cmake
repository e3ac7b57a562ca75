# The demo service's files in the program folder: "loginsl.dat" (login port,
# web address) beside the executable, the service's data in "server/".
set(_server_data
  ${CMAKE_SOURCE_DIR}/data/server/accounts.ini
  ${CMAKE_SOURCE_DIR}/data/server/rooms.ini)
set(_server_out ${QUENLO_BIN_DIR}/loginsl.dat)
foreach(f ${_server_data})
  get_filename_component(n ${f} NAME)
  list(APPEND _server_out ${QUENLO_BIN_DIR}/server/${n})
endforeach()
add_custom_command(
  OUTPUT ${_server_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUENLO_BIN_DIR}/server
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/loginsl.dat ${QUENLO_BIN_DIR}/loginsl.dat
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_server_data} ${QUENLO_BIN_DIR}/server/
  DEPENDS ${CMAKE_SOURCE_DIR}/data/loginsl.dat ${_server_data}
  COMMENT "Demo service data into the program folder")
add_custom_target(server_data ALL DEPENDS ${_server_out})
