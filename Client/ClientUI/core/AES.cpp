/*
 * Turns text into hexadecimal records and back, using the AES functions libcrypto supplies through
 * a table of pointers. Both directions meet in Crypt, which expects whole 16-byte blocks:
 * EncryptString fills the text up before the call, and DecryptString checks the size. DecryptText
 * builds on DecryptString, then reads the length field again to drop the fill. Failures leave as
 * exceptions.
 */
#include "Client/ClientUI/core/AES.h"

#include "Client/ClientUI/core/LibCrypto.h"

#include <cstdint>
#include <memory>

namespace {

constexpr size_t kBlock = 16;
constexpr size_t kLengthField = 8;

const EVP_CIPHER* CipherFor(const TCryptoApi& crypto, TAESKeyBits bits)
{
    switch (bits) {
    case kb192: return crypto.aes_192_ecb();
    case kb256: return crypto.aes_256_ecb();
    default: return crypto.aes_128_ecb();
    }
}

size_t KeyBytes(TAESKeyBits bits)
{
    switch (bits) {
    case kb192: return 24;
    case kb256: return 32;
    default: return 16;
    }
}

std::string MakeKey(std::string_view key, TAESKeyBits bits)
{
    std::string buffer(KeyBytes(bits), '\0');
    // Replaces as many bytes as it removes, so the buffer keeps its size: a 3-byte key with kb128
    // leaves 13 zero bytes behind it, and a 40-byte key with kb256 gives its first 32.
    buffer.replace(0, std::min(key.size(), buffer.size()), key.substr(0, buffer.size()));
    return buffer;
}

// Runs whole blocks through AES-ECB without padding.
std::string Crypt(std::string_view blocks, std::string_view key, TAESKeyBits bits, bool encrypt)
{
    const TCryptoApi* crypto = CryptoApi();
    if (!crypto) throw EAESError("AES unavailable: libcrypto.so.3 cannot be loaded");
    struct Free {
        const TCryptoApi* crypto;
        void operator()(EVP_CIPHER_CTX* c) const { crypto->CIPHER_CTX_free(c); }
    };
    // CipherUpdate takes its length as an int; the block held back keeps the size of the output
    // buffer within an int too.
    if (blocks.size() > static_cast<size_t>(INT32_MAX) - kBlock)
        throw EAESError("Invalid buffer size for decryption");
    std::unique_ptr<EVP_CIPHER_CTX, Free> ctx(crypto->CIPHER_CTX_new(), Free{crypto});
    const std::string k = MakeKey(key, bits);
    std::string out(blocks.size() + kBlock, '\0');
    int len = 0, tail = 0;
    auto* ukey = reinterpret_cast<const unsigned char*>(k.data());
    auto* in = reinterpret_cast<const unsigned char*>(blocks.data());
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    // The context is tested first because the later calls use it. Padding is on by default in
    // libcrypto: left on, encryption would add a block and decryption would look for padding bytes
    // in zero-filled text.
    if (!ctx || crypto->CipherInit_ex(ctx.get(), CipherFor(*crypto, bits), nullptr, ukey, nullptr, encrypt ? 1 : 0) != 1 ||
        crypto->CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        crypto->CipherUpdate(ctx.get(), dst, &len, in, static_cast<int>(blocks.size())) != 1 ||
        crypto->CipherFinal_ex(ctx.get(), dst + len, &tail) != 1)
        throw EAESError("AES failed");
    out.resize(static_cast<size_t>(len + tail));
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string StrToHex(std::string_view AData)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(AData.size() * 2);
    // Unsigned, so that bytes from 0x80 up do not give a negative index: 0xAB gives 10 and 11,
    // "AB".
    for (unsigned char c : AData) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string HexToStr(std::string_view AHex)
{
    std::string out;
    out.reserve(AHex.size() / 2 + 1);
    for (size_t i = 0; i < AHex.size(); i += 2) {
        // substr stops at the end of the text, so "ABC" is read as "AB" and "C", bytes 0xAB and
        // 0x0C.
        const std::string_view pair = AHex.substr(i, 2);
        int value = 0;
        for (char c : pair) {
            const int d = HexDigit(c);
            if (d < 0) throw EConvertError("'" + std::string(pair) + "' is not a valid hexadecimal value");
            value = value * 16 + d;
        }
        out += static_cast<char>(value);
    }
    return out;
}

std::string EncryptString(std::string_view AText, std::string_view AKey, TAESKeyBits AKeyBits)
{
    std::string out(kLengthField, '\0');
    uint64_t length = AText.size();
    // Lowest byte first: a length of 300 (0x12C) is stored as 2C 01 and six zero bytes.
    for (size_t i = 0; i < kLengthField; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    if (!AText.empty()) {
        std::string plain(AText);
        // Rounds up to whole blocks: 17 bytes become 32, while 16 stay 16 with no extra block.
        plain.resize((plain.size() + kBlock - 1) / kBlock * kBlock, '\0');
        out += Crypt(plain, AKey, AKeyBits, true);
    }
    return StrToHex(out);
}

std::string DecryptString(std::string_view AHex, std::string_view AKey, TAESKeyBits AKeyBits)
{
    const std::string data = HexToStr(AHex);
    if (data.empty()) return {};
    // The minimum is tested first, since the unsigned subtraction would wrap for shorter data.
    if (data.size() < kLengthField || (data.size() - kLengthField) % kBlock != 0)
        throw EAESError("Invalid buffer size for decryption");
    const std::string_view cipher = std::string_view(data).substr(kLengthField);
    if (cipher.empty()) return {};
    return Crypt(cipher, AKey, AKeyBits, false);
}

std::string DecryptText(std::string_view AHex, std::string_view AKey, TAESKeyBits AKeyBits)
{
    std::string plain = DecryptString(AHex, AKey, AKeyBits);
    if (plain.empty()) return plain;
    // Blocks came back, so the record holds a complete length field and the eight reads below stay
    // in range.
    const std::string data = HexToStr(AHex.substr(0, 2 * kLengthField));
    uint64_t length = 0;
    for (size_t i = 0; i < kLengthField; ++i) length |= uint64_t(static_cast<unsigned char>(data[i])) << (8 * i);
    // Without this test resize would lengthen the text with zeros; a length of 17 in 32 decrypted
    // bytes passes and cuts 15.
    if (length > plain.size()) throw EAESError("Invalid buffer size for decryption");
    plain.resize(length);
    return plain;
}
