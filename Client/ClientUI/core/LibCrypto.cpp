/*
 * Binds the crypto calls into one function table on first request and hands out the same pointer
 * from then on. The first real attempt settles the result for the whole run: a failed load is
 * remembered too and not retried.
 */
#include "Client/ClientUI/core/LibCrypto.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/win/SystemLibrary.h"

namespace {
bool missingForTests = false;
} // namespace

void SetCryptoMissingForTests(bool AMissing) { missingForTests = AMissing; }

const TCryptoApi* CryptoApi()
{
    // Checked ahead of the cached table, so the switch works both before and after loading, and
    // clearing it brings the real answer back.
    if (missingForTests)
        return nullptr;
    static const TCryptoApi* const api = []() -> const TCryptoApi* {
        static TCryptoApi a{};
        const bool loaded = win::OpenSystemLibrary(kCryptoLibrary, [](void* lib) {
            return win::BindSymbols(lib, a.aes_128_ecb, "EVP_aes_128_ecb", a.aes_192_ecb, "EVP_aes_192_ecb",
                                    a.aes_256_ecb, "EVP_aes_256_ecb", a.CIPHER_CTX_new, "EVP_CIPHER_CTX_new",
                                    a.CIPHER_CTX_free, "EVP_CIPHER_CTX_free", a.CIPHER_CTX_set_padding,
                                    "EVP_CIPHER_CTX_set_padding", a.CipherInit_ex, "EVP_CipherInit_ex",
                                    a.CipherUpdate, "EVP_CipherUpdate", a.CipherFinal_ex, "EVP_CipherFinal_ex",
                                    a.md5, "EVP_md5", a.Digest, "EVP_Digest");
        });
        if (!loaded) WriteLog(std::string(kCryptoLibrary) + " cannot be loaded: passwords can be neither remembered nor sent");
        return loaded ? &a : nullptr;
    }();
    return api;
}
