# The navigation list is written with json-c, the library the client reads it with.
find_package(json-c CONFIG REQUIRED)
target_link_libraries(server_core PRIVATE json-c::json-c)
