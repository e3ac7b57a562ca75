#pragma once
// The libcrypto calls the client makes (AES for remembered passwords, MD5 for
// the service), with the library loaded on first use: linked with the
// program, its relocation cost a thirtieth of start-up, and most starts never
// call it before the user signs in.

#include <openssl/evp.h>

struct TCryptoApi {
    decltype(&EVP_aes_128_ecb) aes_128_ecb;
    decltype(&EVP_aes_192_ecb) aes_192_ecb;
    decltype(&EVP_aes_256_ecb) aes_256_ecb;
    decltype(&EVP_CIPHER_CTX_new) CIPHER_CTX_new;
    decltype(&EVP_CIPHER_CTX_free) CIPHER_CTX_free;
    decltype(&EVP_CIPHER_CTX_set_padding) CIPHER_CTX_set_padding;
    decltype(&EVP_CipherInit_ex) CipherInit_ex;
    decltype(&EVP_CipherUpdate) CipherUpdate;
    decltype(&EVP_CipherFinal_ex) CipherFinal_ex;
    decltype(&EVP_md5) md5;
    decltype(&EVP_Digest) Digest;
};

// Null when the library or one of its calls is missing.
const TCryptoApi* CryptoApi();

// The library, and what the user is told when it is missing: without its MD5
// no password can be sent to the service.
inline constexpr const char* kCryptoLibrary = "libcrypto.so.3";
inline constexpr const char* kCryptoMissingText = "无法加载加密库 libcrypto.so.3，不能登录。";

// Tests: CryptoApi answers null while set, as without the library.
void SetCryptoMissingForTests(bool AMissing);
