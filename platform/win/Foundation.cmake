# Files, clock, thread calls, shared libraries, named mutexes and shell open.
find_package(Threads REQUIRED)
target_link_libraries(platform_win PUBLIC Threads::Threads ${CMAKE_DL_LIBS})

# A shared library for the DynLib tests, beside the test binary.
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  add_library(quenlo_dynlib_probe MODULE ${CMAKE_SOURCE_DIR}/tests/platform/win/probe/DynLibProbe.cpp)
  set_target_properties(quenlo_dynlib_probe PROPERTIES
    PREFIX "lib" OUTPUT_NAME "QuenloProbe"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/probe)
  quenlo_warnings(quenlo_dynlib_probe)
  # The test suite is defined after this fragment runs.
  cmake_language(DEFER CALL add_dependencies platform_win_tests quenlo_dynlib_probe)
endif()

# HTTP(S) transfers (Http.cpp), the one place that calls libcurl.
find_package(CURL REQUIRED)
target_link_libraries(platform_win PUBLIC CURL::libcurl)
