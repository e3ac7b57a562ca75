# The program Quenlo itself is made in Client/ (the main block lives here).
# Its start-up tests run the built executable under Xvfb and talk to the X
# server directly, so they need the program first and Xlib.
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  function(_client_app_program_test_deps)
    if(TARGET client_app_tests AND TARGET Quenlo)
      add_dependencies(client_app_tests Quenlo)
      target_link_libraries(client_app_tests PRIVATE X11)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _client_app_program_test_deps)
endif()
