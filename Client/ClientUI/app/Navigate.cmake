# The navigation list reads its page with json-c.
find_package(json-c CONFIG REQUIRED)
target_link_libraries(client_app PRIVATE json-c::json-c)
