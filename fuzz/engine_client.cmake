# The engine library's reading of a room server's stream.
quenlo_fuzzer(engine_client_stream ${CMAKE_CURRENT_SOURCE_DIR}/engine_client_stream.cpp DEPS libs_sdk)
if(TARGET engine_client_stream)
  target_sources(engine_client_stream PRIVATE ${CMAKE_SOURCE_DIR}/libs/EngineHost/ServerStream.cpp)
endif()
