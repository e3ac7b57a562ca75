# The AV control: decoding and drawing a room full of streams, and a frame's
# way from one control through the relay to another.
quenlo_bench(media_bench ${CMAKE_CURRENT_SOURCE_DIR}/media_bench.cpp DEPS avengine_core server_core)
