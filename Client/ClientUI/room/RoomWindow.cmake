# The room window: its layout (in forms/) is built with it, on the skinned
# controls and frame and the HTML view.
target_sources(client_room PRIVATE ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/RoomLayout.cpp)
target_link_libraries(client_room PUBLIC skin_controls skin_windows platform_html)

# The room tests load a stand-in engine library that writes down every call,
# and the real one against the demo service in this process.
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  add_library(RecordingEngineHost MODULE ${CMAKE_SOURCE_DIR}/tests/Client/ClientUI/room/RecordingEngineHost.cpp)
  target_include_directories(RecordingEngineHost PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(RecordingEngineHost PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  set_target_properties(RecordingEngineHost PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fakes)
  quenlo_warnings(RecordingEngineHost)
  function(_client_room_test_deps)
    if(TARGET client_room_tests)
      add_dependencies(client_room_tests RecordingEngineHost EngineHost LinkHost server_data)
      target_link_libraries(client_room_tests PRIVATE server_core)
      # A raw member beside the room window in the end-to-end tests.
      target_sources(client_room_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/server/TestClient_helper.cpp)
      target_compile_definitions(client_room_tests PRIVATE
        QUENLO_ROOM_FAKE_ENGINE="$<TARGET_FILE:RecordingEngineHost>")
    endif()
  endfunction()
  cmake_language(DEFER CALL _client_room_test_deps)
endif()

# The room test under Xvfb runs the built program and demo service and talks
# to the X server directly.
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  function(_client_room_program_test_deps)
    if(TARGET client_room_tests AND TARGET Quenlo)
      add_dependencies(client_room_tests Quenlo quenlo-server)
      target_link_libraries(client_room_tests PRIVATE X11)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _client_room_program_test_deps)
endif()
