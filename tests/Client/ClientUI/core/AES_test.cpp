#include "Client/ClientUI/core/AES.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kKey = "wqk";

TEST(AES, RememberedPasswordVector)
{
    // Length 6 in clear (little-endian), then one AES-128 block of "abcdef"
    // and ten zero bytes under the key "wqk" filled up with zeros.
    const std::string hex = EncryptString("abcdef", kKey, kb128);
    EXPECT_EQ(hex, "0600000000000000C7B28F4316119A7EE9F4426C06F174B2");
    EXPECT_EQ(DecryptString(hex, kKey, kb128), std::string("abcdef") + std::string(10, '\0'));
    // Lower-case digits read back as well.
    EXPECT_EQ(DecryptString("0600000000000000c7b28f4316119a7ee9f4426c06f174b2", kKey, kb128).substr(0, 6),
              "abcdef");
}

TEST(AES, KnownAnswersForEachKeySize)
{
    // The cipher examples of the AES standard: plaintext 00 11 .. FF, key 00 01 02 ...
    std::string plain, key;
    for (int i = 0; i < 16; ++i) plain += static_cast<char>(i * 0x11);
    for (int i = 0; i < 32; ++i) key += static_cast<char>(i);
    const struct {
        TAESKeyBits bits;
        size_t keyLen;
        const char* cipher;
    } cases[] = {
        {kb128, 16, "69C4E0D86A7B0430D8CDB78070B4C55A"},
        {kb192, 24, "DDA97CA4864CDFE06EAF70A0EC0D7191"},
        {kb256, 32, "8EA2B7CA516745BFEAFC49904B496089"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyLen);
        const std::string k = key.substr(0, c.keyLen);
        EXPECT_EQ(EncryptString(plain, k, c.bits), std::string("1000000000000000") + c.cipher);
        // A longer key is cut to the key size.
        EXPECT_EQ(EncryptString(plain, key + "extra", c.bits), EncryptString(plain, k, c.bits));
        EXPECT_EQ(DecryptString(EncryptString(plain, k, c.bits), k, c.bits), plain);
    }
}

TEST(AES, LengthAloneAndEmptyText)
{
    EXPECT_EQ(EncryptString("", kKey, kb128), "0000000000000000");
    EXPECT_EQ(DecryptString("0000000000000000", kKey, kb128), "");
    EXPECT_EQ(DecryptString("0600000000000000", kKey, kb128), "");
    EXPECT_EQ(DecryptString("", kKey, kb128), "");
    // 17 bytes take two blocks.
    EXPECT_EQ(EncryptString(std::string(17, 'x'), kKey, kb128).size(), 16u + 64u);
}

TEST(AES, DecryptTextGivesBackExactlyWhatWasEncrypted)
{
    for (const std::string& plain : std::vector<std::string>{" a b ", "pw ", "  ", "abcdef", "", std::string(16, 'x'),
                                                          std::string(17, ' ')}) {
        SCOPED_TRACE("[" + plain + "]");
        EXPECT_EQ(DecryptText(EncryptString(plain, kKey, kb128), kKey, kb128), plain);
    }
    // A length field beyond the one block that follows it is damage.
    EXPECT_THROW(DecryptText("1100000000000000C7B28F4316119A7EE9F4426C06F174B2", kKey, kb128), EAESError);
}

TEST(AES, MalformedInputThrows)
{
    const char* bad[] = {
        "06000000000000",                                    // length field cut short
        "0600000000000000C7B28F43",                          // not a whole block
        "0600000000000000C7B28F4316119A7EE9F4426C06F174B200", // a block and a byte
    };
    for (const char* hex : bad) {
        SCOPED_TRACE(hex);
        try {
            DecryptString(hex, kKey, kb128);
            ADD_FAILURE() << "no error";
        } catch (const EAESError& e) {
            EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
        }
    }
    EXPECT_THROW(DecryptString("06000000000000G0", kKey, kb128), EConvertError);
}

TEST(AES, HexConversions)
{
    EXPECT_EQ(StrToHex(std::string("\x00\x0a\xff\x7f", 4)), "000AFF7F");
    EXPECT_EQ(StrToHex(""), "");
    const struct {
        const char* hex;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"41", "A"},
        {"0aFf", "\x0a\xff"},
        {"414", "A\x04"}, // a single last digit is read alone
    };
    for (const auto& c : cases) EXPECT_EQ(HexToStr(c.hex), c.bytes) << c.hex;
    for (const char* bad : {"4G", " 41", "-1", "0x"}) EXPECT_THROW(HexToStr(bad), EConvertError) << bad;
}

} // namespace
