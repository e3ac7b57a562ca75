# Helpers shared by every folder: warnings, sanitizers, one library per folder,
# the folder's test suite, fuzz targets.

# Sanitizers apply to everything we compile so that containers and callbacks
# crossing library borders are instrumented alike.
if(QUENLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUENLO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Build speed (CI has two cores): see quenlo_speed_up below. The linker: mold
# or lld when the compiler can use them (lld comes with clang, scripts/deps.sh).
include(CheckLinkerFlag)
if(NOT DEFINED QUENLO_LINKER)
  set(QUENLO_LINKER "")
  foreach(_ld mold lld)
    check_linker_flag(CXX -fuse-ld=${_ld} QUENLO_HAVE_LD_${_ld})
    if(QUENLO_HAVE_LD_${_ld})
      set(QUENLO_LINKER ${_ld})
      break()
    endif()
  endforeach()
  set(QUENLO_LINKER "${QUENLO_LINKER}" CACHE STRING "Linker given to -fuse-ld (empty: the compiler's default)")
endif()
if(QUENLO_LINKER)
  add_link_options(-fuse-ld=${QUENLO_LINKER})
endif()

# With precompiled headers ccache needs to be told that a header's time stamps
# and __TIME__ do not matter, or it compiles every source uncached.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_C_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CMAKE_C_COMPILER_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

option(QUENLO_UNITY "Compile a target's sources in batches (unity build)" ON)
option(QUENLO_PCH "Precompile the headers most sources of a target include" ON)
set(QUENLO_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

# Sources compiled on their own (paths from the repository root): they define
# the same file-local name as a neighbour in their batch (a static helper, a
# type in an unnamed namespace, a macro left defined), hold a member or base of
# a type of an unnamed namespace (-Wsubobject-linkage, silent only in the main
# file), or g++ 12 warns falsely (-Warray-bounds in std::string) once it
# inlines across the batch. A new clash in a batch: rename the helper, or add
# the file here.
set(QUENLO_UNITY_SKIP
  Client/ClientUI/av/PersonMicLayout.cpp
  Client/ClientUI/room/RoomDialogs.cpp
  libs/EngineHost/RoomConnection.cpp
  platform/components/Graphics.cpp
  platform/html/HtmlContainer.cpp
  platform/html/HtmlForm.cpp
  platform/html/HtmlLayout.cpp
  platform/html/HtmlWindow.cpp
  platform/win/Shell.cpp
  platform/win/Synchronize.cpp
  platform/win/controls/ScrollBar.cpp
  platform/win/drivers/headless/HeadlessTray.cpp
  platform/win/drivers/x11/X11Tray.cpp
  server/DemoServer.cpp
  server/MediaRelay.cpp
  server/ServerData.cpp
  skin/boxes/bsSkinColorDialog.cpp
  skin/boxes/bsSkinEdit.cpp
  skin/boxes/bsSkinEditPaint.cpp
  skin/boxes/bsSkinMemo.cpp
  skin/boxes/bsSkinPageControlPaint.cpp
  skin/boxes/bsSkinPasswordEdit.cpp
  skin/boxes/bsSkinUpDown.cpp
  skin/controls/bsSkinSlider.cpp
  skin/data/bsSkinIni.cpp
  skin/menus/bsSkinMenuItem.cpp
  skin/menus/bsSkinPopupWindow.cpp
  tests/Client/ClientUI/core/Catalogues_test.cpp
  tests/Client/ClientUI/core/ClientEngineHelper_test.cpp
  tests/Client/ClientUI/shell/DownloadForm_test.cpp
  tests/Client/ClientUI/shell/SkinnedClientSizes_test.cpp
  tests/Client/ClientUI/av/AVWizard_test.cpp
  tests/Client/ClientUI/av/frameAVShow_test.cpp
  tests/Client/ClientUI/room/GbkToPinyin_test.cpp
  tests/Client/ClientUI/room/RoomEntry_test.cpp
  tests/Client/ClientUI/room/UserSearch_test.cpp
  tests/Client/ClientUI/room/frmRoom_test.cpp
  tests/libs/EngineHost/DownLoadService_test.cpp
  tests/libs/EngineHost/RoomConnection_test.cpp
  tests/libs/EngineHost/RoomEngine_test.cpp
  tests/libs/sdk/Records_test.cpp
  tests/platform/components/Form_test.cpp
  tests/platform/components/Hints_test.cpp
  tests/platform/components/Menus_test.cpp
  tests/platform/components/PagesAndViews_test.cpp
  tests/platform/components/Registry_test.cpp
  tests/platform/components/StdEdits_test.cpp
  tests/platform/components/StdLists_test.cpp
  tests/platform/components/Thread_test.cpp
  tests/platform/html/HtmlWindow_test.cpp
  tests/platform/win/Gdi_test.cpp
  tests/platform/win/Registry_test.cpp
  tests/platform/win/Shell_test.cpp
  tests/platform/win/Synchronize_test.cpp
  tests/platform/win/Text_test.cpp
  tests/platform/win/drivers/headless/HeadlessTray_test.cpp
  tests/server/HttpServer_test.cpp
  tests/server/LoginServer_test.cpp
  tests/server/RoomServer_test.cpp
  tests/server/RoomService_test.cpp
  tests/skin/boxes/bsSkinListBox_test.cpp
  tests/skin/controls/bsSkinButton_test.cpp
  tests/skin/data/bsSkinData_test.cpp
  tests/skin/data/bsUtils_test.cpp
  tests/skin/windows/bsFormLayerBorder_test.cpp
  tests/skin/windows/bsSkinAnimateObject_test.cpp
  tests/skin/windows/bsSkinFormMDI_test.cpp
  tests/skin/windows/bsSkinForm_test.cpp
)

# Targets without batches: every page of the skin gallery registers itself
# through a file-local `registered`; these tests each have helpers of the
# same names.
set(QUENLO_UNITY_OFF_TARGETS skingallery skingallery_tests
  client_core_tests client_av_tests client_room_tests client_shell_tests)

# Sources compiled as before, without batch, precompiled header or the tests'
# lighter debug info: with any of them g++ 12 inlines differently and warns
# falsely (-Warray-bounds in std::string's copy).
set(QUENLO_PLAIN_SOURCES
  tests/Client/ClientUI/core/AES_test.cpp
  tests/Client/ClientUI/core/ClientSocketHelper_test.cpp
  tests/Client/ClientUI/room/Gifts_test.cpp
  tests/Client/ClientUI/room/Reply_test.cpp
  tests/TestEnv.cpp
  tests/libs/sdk/Records_test.cpp
  tests/platform/win/drivers/headless/HeadlessTray_test.cpp
)

# Headers never precompiled: X11's macros (None, Bool, Status...) would reach
# every source of the target; <chrono> is not included by GBK-compiled sources
# (platform/win/Synchronize.h offers the clocks).
set(QUENLO_PCH_NEVER_REGEX "X11|^<chrono>$")

# quenlo_speed_up(<target> [TEST])
# Called for every target by quenlo_speed_up_all, which the root CMakeLists.txt
# calls once all folders are read, so that sources a folder adds late join in too.
# A unity build of the target, and a precompiled header of the standard headers
# that two of its sources include and the project headers that a third include (a test target:
# GoogleTest always). The header is compiled with the target's own flags
# (-fexec-charset=GBK, sanitizers), as its users are.
function(quenlo_speed_up target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  get_target_property(_srcs ${target} SOURCES)
  set(_cpp "")
  foreach(_s IN LISTS _srcs)
    if(_s MATCHES "\\.cpp$" AND EXISTS "${_s}")
      list(APPEND _cpp ${_s})
    endif()
  endforeach()
  list(LENGTH _cpp _n)
  # Sources that include X11 stand alone, without the precompiled header: its
  # names (Screen, None, Bool...) clash with ours.
  set(_x11 "")
  foreach(_s IN LISTS _cpp)
    file(STRINGS ${_s} _xinc REGEX "^#include [<\"](X11/|support/QuenloUnderX.h)")
    if(_xinc)
      list(APPEND _x11 ${_s})
      set_source_files_properties(${_s} TARGET_DIRECTORY ${target} PROPERTIES
        SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  foreach(_s IN LISTS _cpp)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_s})
    if(_rel IN_LIST QUENLO_PLAIN_SOURCES)
      set_source_files_properties(${_s} TARGET_DIRECTORY ${target} PROPERTIES
        SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON
        COMPILE_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-g>")
    endif()
  endforeach()
  if(QUENLO_UNITY AND _n GREATER 1 AND NOT target IN_LIST QUENLO_UNITY_OFF_TARGETS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUENLO_UNITY_BATCH})
    foreach(_s IN LISTS _cpp)
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_s})
      if(_rel IN_LIST QUENLO_UNITY_SKIP)
        set_source_files_properties(${_s} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  if(NOT QUENLO_PCH OR _n LESS 3)
    return()
  endif()
  # Count the includes of every source.
  set(_seen "")
  foreach(_s IN LISTS _cpp)
    if(_s IN_LIST _x11)
      continue()
    endif()
    file(STRINGS ${_s} _incs REGEX "^#include [<\"][^>\"]+[>\"]")
    list(TRANSFORM _incs REPLACE "^#include ([<\"][^>\"]+[>\"]).*$" "\\1")
    list(REMOVE_DUPLICATES _incs)
    foreach(_i IN LISTS _incs)
      string(MAKE_C_IDENTIFIER "${_i}" _key)
      if(NOT DEFINED _count_${_key})
        set(_count_${_key} 0)
        list(APPEND _seen "${_i}")
      endif()
      math(EXPR _count_${_key} "${_count_${_key}} + 1")
    endforeach()
  endforeach()
  math(EXPR _min "(${_n} + 2) / 3")
  if(_min LESS 2)
    set(_min 2)
  endif()
  set(_std "")
  set(_own "")
  if(ARG_TEST)
    list(APPEND _std "<gtest/gtest.h>")
  endif()
  foreach(_i IN LISTS _seen)
    string(MAKE_C_IDENTIFIER "${_i}" _key)
    if(_i MATCHES "${QUENLO_PCH_NEVER_REGEX}" OR _count_${_key} LESS 2)
      continue()
    endif()
    if(_i MATCHES "^<[a-z_]+>$" OR _i MATCHES "^<g(test|mock)/g(test|mock).h>$")
      list(APPEND _std "${_i}")
    elseif(_count_${_key} GREATER_EQUAL _min AND _i MATCHES "^\"(.+)\"$")
      # Project headers, written from the repository root (tests: also from tests/).
      set(_h "${CMAKE_MATCH_1}")
      foreach(_root ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
        if(EXISTS ${_root}/${_h})
          file(READ ${_root}/${_h} _text)
          if(NOT _text MATCHES "#include <X11/")
            list(APPEND _own "${_root}/${_h}")
          endif()
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _std)
  target_precompile_headers(${target} PRIVATE ${_std} ${_own})
  # A source with flags of its own would not match the header's flags.
  foreach(_s IN LISTS _cpp)
    get_source_file_property(_defs ${_s} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(_opts ${_s} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(_defs OR _opts)
      set_source_files_properties(${_s} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

function(quenlo_speed_up_all)
  # The clang tree for long fuzzing (not CI's) keeps one object a source.
  if(QUENLO_FUZZ)
    return()
  endif()
  # Every target that compiles.
  set(_all "")
  set(_dirs ${CMAKE_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _d)
    get_property(_sub DIRECTORY ${_d} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      list(APPEND _all ${_t})
    endforeach()
  endwhile()
  foreach(_t IN LISTS _all)
    get_target_property(_libs ${_t} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST _libs)
      quenlo_speed_up(${_t} TEST)
    else()
      quenlo_speed_up(${_t})
    endif()
  endforeach()
endfunction()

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
  # Line tables are enough for a failing test's stack; the full debug info of
  # the test code only made compiling and linking slower.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  # The code under test is built with both sanitizers; the undefined-behaviour
  # checks of the tests' own assertion macros doubled their compile time and
  # guard nothing the product does. Without those checks g++ 12 inlines deeper
  # and gives its known false bounds warnings on string concatenation.
  if(QUENLO_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined
      -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
  # Listing the tests of a big program on a busy machine takes more than
  # the default 5 s.
  set(_discover DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(_serial "")
  foreach(_e IN LISTS QUENLO_SERIAL_TESTS)
    if(_e MATCHES "^${name}:(.+)$")
      list(APPEND _serial ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(_serial)
    list(JOIN _serial ":" _filter)
    gtest_discover_tests(${name} ${_discover} TEST_FILTER "-${_filter}")
    gtest_discover_tests(${name} ${_discover} TEST_FILTER "${_filter}"
      PROPERTIES RUN_SERIAL TRUE TIMEOUT ${QUENLO_SERIAL_TEST_TIMEOUT})
  else()
    gtest_discover_tests(${name} ${_discover})
  endif()
endfunction()

# Tests that run alone ("<test program>:<gtest pattern>"): they load the
# whole machine (thousands of connections, a second process), so beside
# other tests they would measure the other tests; alone they get a longer
# time limit as well.
set(QUENLO_SERIAL_TESTS
  "server_core_tests:CrowdedRoom.*")
set(QUENLO_SERIAL_TEST_TIMEOUT 900)

# What each test program opens or starts from the program folder (the
# shipped skins and resource pack, stand-in and real libraries, programs run
# under Xvfb), as "<test program>:<target>...": built with it, so that a test
# program built on its own by target runs whole. Added once every folder has
# made its targets.
set(QUENLO_TEST_NEEDS
  "skin_controls_tests:default_skins"
  "skin_menus_tests:default_skins"
  "skin_boxes_tests:default_skins"
  "skin_windows_tests:default_skins"
  "skin_ribbon_tests:default_skins"
  "skin_data_tests:default_skins"
  "client_core_tests:default_skins:catalogues"
  "client_av_tests:default_skins:AVEngine"
  "client_room_tests:default_skins:catalogues:server_data:AVEngine:EngineHost:LinkHost:Quenlo:quenlo-server"
  "client_shell_tests:default_skins:catalogues:server_data:EngineHost:LinkHost:Quenlo"
  "platform_win_x11_tests:windemo"
  "server_core_tests:quenlo-server:server_data:catalogues"
  "skingallery_tests:skingallery:default_skins"
  "gallery_tests:gallery")
function(quenlo_add_test_needs)
  foreach(_e IN LISTS QUENLO_TEST_NEEDS)
    string(REPLACE ":" ";" _names "${_e}")
    list(POP_FRONT _names _test)
    if(NOT TARGET ${_test})
      continue()
    endif()
    foreach(_need IN LISTS _names)
      if(NOT TARGET ${_need})
        message(FATAL_ERROR "${_test} needs ${_need}, which no folder makes")
      endif()
      add_dependencies(${_test} ${_need})
    endforeach()
  endforeach()
endfunction()
if(QUENLO_BUILD_TESTS AND NOT QUENLO_FUZZ)
  cmake_language(DEFER CALL quenlo_add_test_needs)
endif()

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
