# The element tree is built from expat's stream of start tags, end tags and text.
find_package(EXPAT REQUIRED)
target_link_libraries(client_app PUBLIC EXPAT::EXPAT)
