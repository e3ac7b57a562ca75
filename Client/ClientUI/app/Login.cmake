# The login-server connection: the shared interfaces and packets, and the
# program's version text for the version check ("a.b.c.d" of the project,
# every part 0..255).
target_link_libraries(client_app PUBLIC libs_sdk)
set(_ver_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
set(_ver "")
foreach(_p IN LISTS _ver_parts)
  if(_p STREQUAL "")
    set(_p 0)
  endif()
  if(_p GREATER 255)
    message(FATAL_ERROR "Every part of the project version must be 0..255 (the login server packs it into 32 bits)")
  endif()
  list(APPEND _ver ${_p})
endforeach()
list(LENGTH _ver _n)
while(_n LESS 4)
  list(APPEND _ver 0)
  math(EXPR _n "${_n} + 1")
endwhile()
list(JOIN _ver "." QUENLO_FILE_VERSION)
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/LoginExchange.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS QUENLO_FILE_VERSION="${QUENLO_FILE_VERSION}")

# The tests load the socket library, and a stand-in of it that records its
# loads, from the program folder; both must be built first. The test target
# exists only once this folder's CMakeLists.txt is done, hence the deferral.
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  add_library(linkhost_fake SHARED ${CMAKE_SOURCE_DIR}/tests/Client/ClientUI/app/fakes/FakeLinkHost.cpp)
  target_include_directories(linkhost_fake PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(linkhost_fake PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fakes)
  add_library(linkhost_nofactory SHARED ${CMAKE_SOURCE_DIR}/tests/Client/ClientUI/app/fakes/FakeLinkHost.cpp)
  target_compile_definitions(linkhost_nofactory PRIVATE FAKE_WITHOUT_FACTORY)
  target_include_directories(linkhost_nofactory PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(linkhost_nofactory PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fakes)
  quenlo_warnings(linkhost_fake)
  quenlo_warnings(linkhost_nofactory)
  function(_client_app_test_deps)
    if(TARGET client_app_tests)
      add_dependencies(client_app_tests LinkHost linkhost_fake linkhost_nofactory server_data)
      target_link_libraries(client_app_tests PRIVATE server_core)
      target_compile_definitions(client_app_tests PRIVATE
        QUENLO_TEST_FAKES_DIR="${CMAKE_BINARY_DIR}/tests/fakes/")
    endif()
  endfunction()
  cmake_language(DEFER CALL _client_app_test_deps)
endif()
