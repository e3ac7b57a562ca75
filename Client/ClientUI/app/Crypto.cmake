# The remembered-password wrappers use AES from libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(client_app PUBLIC OpenSSL::Crypto)
