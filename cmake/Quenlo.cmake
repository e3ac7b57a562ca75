# Helpers shared by every folder: warnings, sanitizers, one library per folder,
# the folder's test suite, fuzz targets.

# Sanitizers apply to everything we compile so that containers and callbacks
# crossing library borders are instrumented alike.
if(QUENLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUENLO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Text in our sources is UTF-8; string literals are stored as CP936 (GBK) bytes,
# the system's ANSI code page. clang knows only UTF-8 as execution charset, so
# the clang build (fuzzing) keeps literals in UTF-8; nothing it builds depends
# on literal bytes.
function(quenlo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8 -fexec-charset=GBK>)
  endif()
endfunction()

# quenlo_library(<name> [DEPS <targets...>])
# One static library of every .cpp in the current folder (not its subfolders).
# Includes are written from the repository root: #include "platform/win/Encoding.h".
# Tests: every tests/<same folder>/*_test.cpp becomes <name>_tests.
function(quenlo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  quenlo_warnings(${name})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  quenlo_tests(${name}_tests ${CMAKE_SOURCE_DIR}/tests/${rel} DEPS ${name} ${ARG_TEST_DEPS})
endfunction()

# quenlo_tests(<name> <folder> [DEPS <targets...>])
function(quenlo_tests name folder)
  if(NOT QUENLO_BUILD_TESTS OR QUENLO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  file(GLOB helpers CONFIGURE_DEPENDS ${folder}/*_helper.cpp)
  add_executable(${name} ${tests} ${helpers} ${CMAKE_SOURCE_DIR}/tests/TestEnv.cpp)
  target_compile_definitions(${name} PRIVATE
    QUENLO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUENLO_TEST_BIN_DIR="${QUENLO_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  quenlo_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# quenlo_fuzzer(<name> <source> [DEPS <targets...>])
# With QUENLO_FUZZ: a libFuzzer target (clang). With QUENLO_FUZZ_STANDALONE
# (the sanitizer tree): the same target with a driver of our own in place of
# libFuzzer (fuzz/StandaloneFuzz.cpp: the corpus, then random changes of it for
# a while), so CI runs each one briefly without a third tree.
function(quenlo_fuzzer name source)
  if(NOT QUENLO_FUZZ AND NOT QUENLO_FUZZ_STANDALONE)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(QUENLO_FUZZ)
    add_executable(${name} ${source})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${source} ${CMAKE_SOURCE_DIR}/fuzz/StandaloneFuzz.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  quenlo_warnings(${name})
endfunction()

# quenlo_bench(<name> <source> [DEPS <targets...>])
function(quenlo_bench name source)
  if(NOT QUENLO_BUILD_BENCH OR QUENLO_FUZZ)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  quenlo_warnings(${name})
endfunction()
