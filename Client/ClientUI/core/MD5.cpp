/*
 * Hashes the text through the lazily loaded crypto table; a missing library or failed digest
 * yields an empty string, which callers must check for.
 */
#include "Client/ClientUI/core/MD5.h"

#include "Client/ClientUI/core/LibCrypto.h"

std::string MD5Hex(std::string_view AText)
{
    const TCryptoApi* crypto = CryptoApi();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!crypto || crypto->Digest(AText.data(), AText.size(), digest, &n, crypto->md5(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    for (unsigned int i = 0; i < n; ++i) {
        // High nibble first: 0xA7 becomes "a7".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}
