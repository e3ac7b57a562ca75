# Chat among 1,000 members of one room as the client sees it: sent and
# received through the engine library, delivered on the UI thread.
quenlo_bench(engine_bench ${CMAKE_CURRENT_SOURCE_DIR}/engine_bench.cpp DEPS EngineHost server_core libs_sdk)
