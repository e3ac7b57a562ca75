# The engine and download bridges load libEngineHost.so from the program
# folder. SetApplication is linked at load time, so the program does not start
# without the library; the factories are looked up when a bridge loads it.
target_link_libraries(client_app PUBLIC EngineHost)

# The bridge tests load stand-ins of the library that note what is done to
# them, and the real one against the demo service.
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  foreach(fake IN ITEMS FakeEngineHost FakeEngineHostNoFactory)
    add_library(${fake} MODULE ${CMAKE_SOURCE_DIR}/tests/Client/ClientUI/app/FakeEngineHost.cpp)
    target_include_directories(${fake} PRIVATE ${CMAKE_SOURCE_DIR})
    # Without unique symbols the stand-in is really unmapped when unloaded.
    target_compile_options(${fake} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    set_target_properties(${fake} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fakes)
    quenlo_warnings(${fake})
  endforeach()
  target_compile_definitions(FakeEngineHostNoFactory PRIVATE QUENLO_FAKE_NO_FACTORY)

  function(quenlo_engine_bridge_tests)
    if(TARGET client_app_tests)
      add_dependencies(client_app_tests EngineHost FakeEngineHost FakeEngineHostNoFactory)
      target_link_libraries(client_app_tests PRIVATE server_core)
      target_compile_definitions(client_app_tests PRIVATE
        QUENLO_FAKE_ENGINE_DIR="${CMAKE_BINARY_DIR}/tests/fakes/")
    endif()
  endfunction()
  # The folder's test program is made after its fragments are read.
  cmake_language(DEFER CALL quenlo_engine_bridge_tests)
endif()
