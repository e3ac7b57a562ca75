# The navigation list fetches its page with libcurl and reads it with json-c.
find_package(CURL REQUIRED)
find_package(json-c CONFIG REQUIRED)
target_link_libraries(client_app PRIVATE CURL::libcurl json-c::json-c)
