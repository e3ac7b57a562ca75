#include "platform/win/Encoding.h"

#include <gtest/gtest.h>

using namespace win;

TEST(Encoding, SourceLiteralsAreGbkBytes)
{
    // The build stores literals as CP936: 宋体 is CB CE CC E5.
    EXPECT_EQ(std::string("宋体"), std::string("\xCB\xCE\xCC\xE5"));
    EXPECT_EQ(AnsiToUtf8("宋体"), Utf8Bytes(u8"宋体"));
}

TEST(Encoding, RoundTripsThroughUtf8AndUtf16)
{
    const std::string ansi = "Abc 宋体 123 房间";
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(ansi)), ansi);
    EXPECT_EQ(WideToAnsi(AnsiToWide(ansi)), ansi);
    EXPECT_EQ(AnsiToWide("宋体"), u"宋体");
    EXPECT_EQ(WideToUtf8(u"宋体"), Utf8Bytes(u8"宋体"));
    EXPECT_EQ(Utf8ToWide(Utf8Bytes(u8"房间")), u"房间");
    EXPECT_EQ(AnsiToUtf8(""), "");
}

TEST(Encoding, UnconvertibleAndMalformedInputBecomesQuestionMarks)
{
    // A lone lead byte at the end, and a character CP936 lacks.
    EXPECT_EQ(AnsiToUtf8("ab\xCB"), "ab?");
    EXPECT_EQ(Utf8ToAnsi(Utf8Bytes(u8"a\U0001F600b")), "a?b");
    EXPECT_EQ(Utf8ToAnsi("a\xFF" "b"), "a?b");
    // One mark for a whole character of four bytes, up to the last there is.
    EXPECT_EQ(Utf8ToAnsi("a\xF4\x8F\xBF\xBF" "b"), "a?b");
    EXPECT_EQ(WideToAnsi(u"x\xD800y"), "x?y");
}

// What the user brings in leaves out what the code page cannot hold and says
// so; a question mark the user did bring stays and is no loss.
TEST(Encoding, TextFromOutsideLeavesOutWhatTheCodePageCannotHold)
{
    struct Case {
        std::string utf8, ansi;
        bool dropped;
    };
    const Case cases[] = {
        {std::string(Utf8Bytes(u8"Tom\U0001F600\u00df\u00e9")), "Tom\xA8\xA6", true},
        {"a\xFF" "b?", "ab?", true},
        {std::string(Utf8Bytes(u8"房间?")), "房间?", false},
        {"", "", false},
        // The edges of the code page: the last ideograph it holds and the
        // next, the euro at its one-byte place, the last full-width sign and
        // the next; a character of four bytes.
        {std::string(Utf8Bytes(u8"\u9FA5\u9FA6")), "\xFD\x9B", true},
        {std::string(Utf8Bytes(u8"\u20AC")), "\x80", false},
        {std::string(Utf8Bytes(u8"\uFFE5\uFFE6")), "\xA3\xA4", true},
        {std::string(Utf8Bytes(u8"a\U00020000b")), "ab", true},
        // A sequence cut short, at the end or before other text.
        {"ab\xE9\xBE", "ab", true},
        {"ab\xF0\x9F\x98", "ab", true},
        {"\xE9\xBEx", "x", true},
    };
    for (const Case& c : cases) {
        bool dropped = !c.dropped;
        EXPECT_EQ(Utf8ToAnsiDropping(c.utf8, &dropped), c.ansi) << c.utf8;
        EXPECT_EQ(dropped, c.dropped) << c.utf8;
    }
}

TEST(Encoding, LeadByteRange)
{
    EXPECT_FALSE(IsDBCSLeadByte(0x80));
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_TRUE(IsDBCSLeadByte(0xFE));
    EXPECT_FALSE(IsDBCSLeadByte(0xFF));
    EXPECT_FALSE(IsDBCSLeadByte('A'));
}

TEST(Encoding, CharLenPairsOnlyALeadWithATrail)
{
    struct Case {
        std::string_view text;
        size_t at;
        size_t len;
    } cases[] = {
        {"\xCB\xCE", 0, 2},       // an ordinary character
        {"\x81\x40", 0, 2},       // the lowest trail byte
        {"\xFE\xFE", 0, 2},       // the highest lead and trail bytes
        {"ab\xCB", 2, 1},         // a lone lead byte at the end
        {"\xCB\x3F", 0, 1},       // a byte below 0x40 is no trail ('?')
        {"\xCB\x22", 0, 1},       // ...so a quote after a stray lead survives
        {"\xCB\x7F", 0, 1},       // 0x7F is no trail
        {"\xCB\xFF", 0, 1},       // nor is 0xFF
        {"\x80\x40", 0, 1},       // 0x80 is no lead
        {"\xFF\x40", 0, 1},       // nor is 0xFF
        {"a\xCB\xCE", 0, 1},      // ASCII
        {"a\xCB\xCE", 1, 2},      // from the middle of a string
        {"ab", 2, 1},              // at the end a walk still moves on
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharLen(c.text, c.at), c.len) << testing::PrintToString(std::string(c.text)) << " at " << c.at;
}

TEST(Encoding, AsciiLowerCaseFoldsEveryByte)
{
    EXPECT_EQ(AsciiLowerCase("Skin/Main.BMP"), "skin/main.bmp");
    EXPECT_EQ(AsciiLower('Z'), 'z');
    EXPECT_EQ(AsciiUpper('q'), 'Q');
    EXPECT_EQ(AsciiUpper('['), '[');
}

TEST(Encoding, CaseMappingLeavesTrailBytesAlone)
{
    // 丂 is 81 40, 瓳 is AD 61 ('a' as trail), 猇 is AA 42 ('B' as trail).
    const std::string s = "a\x81\x40z\xAD\x61q\xAA\x42";
    EXPECT_EQ(AnsiUpperCase(s), "A\x81\x40Z\xAD\x61Q\xAA\x42");
    EXPECT_EQ(AnsiLowerCase("ABC\xAA\x42"), "abc\xAA\x42");
    // Only ASCII letters change; high single bytes such as 0x80 stay.
    EXPECT_EQ(AnsiUpperCase("\x80x"), "\x80X");
    // A lead byte with no trail after it is a character of its own.
    EXPECT_EQ(AnsiUpperCase("\xCB" "1a\xCB"), "\xCB" "1A\xCB");
}

TEST(Encoding, CompareTextIgnoresAsciiCaseOnly)
{
    EXPECT_TRUE(AnsiSameText("Debug.TXT", "debug.txt"));
    EXPECT_TRUE(AnsiSameText("宋体", "宋体"));
    // Trail bytes 'a' and 'A' are different characters.
    EXPECT_FALSE(AnsiSameText("\xAD\x61", "\xAD\x41"));
    EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
    EXPECT_GT(AnsiCompareText("abcd", "ABC"), 0);
}
