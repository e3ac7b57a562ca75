# The demo service under load: simultaneous logins and one crowded room.
quenlo_bench(server_bench ${CMAKE_CURRENT_SOURCE_DIR}/server_bench.cpp DEPS server_core)
