# The AV control's receiver: media datagrams from the network.
quenlo_fuzzer(media_receiver ${CMAKE_CURRENT_SOURCE_DIR}/media_receiver.cpp DEPS avengine_core)
