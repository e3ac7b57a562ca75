# The navigation list's page parser (the service's JSON wrapped in "response(...)").
quenlo_fuzzer(navigate_page ${CMAKE_CURRENT_SOURCE_DIR}/navigate_page.cpp DEPS client_app)
