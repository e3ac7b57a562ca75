/*
 * Binds OpenSSL's AES-ECB, MD5 and cipher functions at run time instead of linking to them. The
 * first CryptoApi call does the work and later calls return the same pointer. Callers must be
 * ready for null.
 */
#include "Client/ClientUI/app/LibCrypto.h"

#include "platform/win/SystemLibrary.h"

const TCryptoApi* CryptoApi()
{
    // The static keeps a failed result as well: the library is not tried again in this process.
    static const TCryptoApi* const api = []() -> const TCryptoApi* {
        void* lib = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        static TCryptoApi a{};
        using win::BindSymbol;
        const bool all = BindSymbol(lib, a.aes_128_ecb, "EVP_aes_128_ecb") &&
                         BindSymbol(lib, a.aes_192_ecb, "EVP_aes_192_ecb") &&
                         BindSymbol(lib, a.aes_256_ecb, "EVP_aes_256_ecb") &&
                         BindSymbol(lib, a.CIPHER_CTX_new, "EVP_CIPHER_CTX_new") &&
                         BindSymbol(lib, a.CIPHER_CTX_free, "EVP_CIPHER_CTX_free") &&
                         BindSymbol(lib, a.CIPHER_CTX_set_padding, "EVP_CIPHER_CTX_set_padding") &&
                         BindSymbol(lib, a.CipherInit_ex, "EVP_CipherInit_ex") &&
                         BindSymbol(lib, a.CipherUpdate, "EVP_CipherUpdate") &&
                         BindSymbol(lib, a.CipherFinal_ex, "EVP_CipherFinal_ex") &&
                         BindSymbol(lib, a.md5, "EVP_md5") && BindSymbol(lib, a.Digest, "EVP_Digest");
        // One missing function rejects the whole table, so a caller with a non-null pointer need
        // not check single entries.
        if (!all) {
            dlclose(lib);
            return nullptr;
        }
        // Kept loaded for the process's life, like a linked library.
        return &a;
    }();
    return api;
}
