# The room's video test plays real media: the AV library in the program
# folder, and the test pattern's bars to compare what arrives with.
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  function(_client_room_video_test_deps)
    if(TARGET client_room_tests AND TARGET AVEngine)
      add_dependencies(client_room_tests AVEngine)
      target_link_libraries(client_room_tests PRIVATE avengine_core)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _client_room_video_test_deps)
endif()
