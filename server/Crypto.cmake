find_package(Threads REQUIRED)
# MD5 of passwords (the login server compares the client's MD5 hex).
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(server_core PUBLIC OpenSSL::Crypto Threads::Threads)
