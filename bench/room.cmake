# Room windows: opening one and two rooms against the demo service in this
# process, and a full repaint of the room window against a copy of its frame.
quenlo_bench(room_bench ${CMAKE_CURRENT_SOURCE_DIR}/room_bench.cpp
  DEPS client_room platform_win_headless server_core EngineHost)
if(TARGET room_bench)
  target_include_directories(room_bench PRIVATE ${CMAKE_SOURCE_DIR})
  add_dependencies(room_bench default_skins server_data)
  target_compile_definitions(room_bench PRIVATE
    QUENLO_BENCH_BIN_DIR="${QUENLO_BIN_DIR}" QUENLO_BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
