/*
 * Pins down the text, number and date helpers with fixed inputs and exact expected outputs. Tables
 * are used where one function has many edge cases, and single checks elsewhere. Non-ASCII literals
 * are taken as double-byte text, so several cases use characters whose second byte equals an ASCII
 * letter or a backslash. Failures are expected as exceptions, and where callers may see the
 * wording, the message itself is compared. The tests share no state and can run in any order.
 */
#include "platform/components/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

TEST(Format, Conversions)
{
    // Each result is computed while the array is being built, so an exception from one row ends
    // the test before any row is compared.
    struct Case {
        std::string got, want;
    };
    const std::string name = "宋体";
    const Case cases[] = {
        {Format("%d", 42), "42"},
        {Format("%d", -7), "-7"},
        {Format("%.3d", 5), "005"},
        {Format("%.3d", -5), "-005"},
        {Format("%3d", 5), "  5"},
        {Format("%-3d|", 5), "5  |"},
        {Format("%03d", -5), "-05"},
        {Format("%.04X", 255), "00FF"},
        {Format("%.6x", 0xBEEF), "00beef"},
        {Format("%X", -1), "FFFFFFFF"},
        {Format("%x", int64_t(-1)), "ffffffffffffffff"},
        {Format("%u", -1), "4294967295"},
        {Format("%u", uint64_t(18446744073709551615ull)), "18446744073709551615"},
        {Format("%d", int64_t(-9223372036854775807LL - 1)), "-9223372036854775808"},
        {Format("%s=%d%%", "a", 1), "a=1%"},
        {Format("[%6s]", "ab"), "[    ab]"},
        {Format("[%-6s]", std::string("ab")), "[ab    ]"},
        {Format("%.3s", name), "宋"}, // 3 bytes would cut the second character
        {Format("%s", static_cast<const char*>(nullptr)), ""},
        {Format("%sLog\\%s-%s.log", "C:\\", "05", "09"), "C:\\Log\\05-09.log"},
        {Format("no args"), "no args"},
        {Format("%d", 1, 2), "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Format, MismatchedOrMissingArgumentsRaise)
{
    // Each line breaks a different rule: text for a number, a number for text, too few arguments,
    // an unknown conversion letter, a percent sign with nothing after it, and an absurd width.
    // Surplus arguments are not an error, as the last row of the table above shows.
    EXPECT_THROW(Format("%d", "text"), EConvertError);
    EXPECT_THROW(Format("%s", 5), EConvertError);
    EXPECT_THROW(Format("%d %d", 5), EConvertError);
    EXPECT_THROW(Format("%q", 5), EConvertError);
    EXPECT_THROW(Format("50%", 5), EConvertError);
    EXPECT_THROW(Format("%999999999d", 5), EConvertError);
    try {
        Format("%d", "x");
    } catch (const Exception& e) {
        // The message quotes the whole format string, so a failure can be traced to its call.
        EXPECT_EQ(e.Message, "Format '%d' invalid or incompatible with argument");
    }
}

TEST(Conversions, StrToIntDefTable)
{
    struct Case {
        const char* text;
        int32_t want;
    };
    // -99 is the fallback and is not the value of any valid row, so getting it back means the text
    // was refused. Hexadecimal input may fill all 32 bits: "$FFFFFFFF" is the bit pattern of -1,
    // while "$100000000" needs a 33rd bit and is refused. Leading blanks are skipped but a
    // trailing blank makes the text invalid.
    const Case cases[] = {
        {"0", 0},
        {"123", 123},
        {"-123", -123},
        {"+7", 7},
        {"  42", 42},
        {"$FF", 255},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", -99},
        {"$100000000", -99},
        {"", -99},
        {"$", -99},
        {"0x", -99},
        {"-", -99},
        {"12a", -99},
        {"12 ", -99},
        {"1.5", -99},
        {"ＡＢ", -99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToIntDef(c.text, -99), c.want) << c.text;
}

TEST(Conversions, StrToIntRaisesWithTheText)
{
    EXPECT_EQ(StrToInt("$7F"), 127);
    try {
        StrToInt("abc");
        // Reached only if nothing was thrown; without it a silent success would pass.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'abc' is not a valid integer value");
    }
}

TEST(Conversions, IntToStrAndHex)
{
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(int64_t(1) << 40), "1099511627776");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The digit count is a minimum and does not shorten the result. The argument's type sets the
    // length for negative numbers: -1 gives 8 digits as a 32-bit value and 16 as a 64-bit one.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t(-1), 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0x1234u, 0), "1234");
}

TEST(Strings, TrimKeepsDoubleByteCharacters)
{
    // Control characters such as 0x01 count as blank too, not just spaces, tabs and line ends.
    EXPECT_EQ(Trim(" \t\r\n 房间 \x01"), "房间");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \n"), "  a");
    EXPECT_EQ(Trim(" \x81\x40 "), "\x81\x40"); // trail byte 0x40 is not blank
    EXPECT_EQ(Trim("   "), "");
}

TEST(Strings, StringReplaceNeverMatchesInsideADoubleByteCharacter)
{
    const std::string hanA = "\xB0\x41"; // a double-byte character whose trail byte is 'A'
    const std::string hanBackslash = "\x95\x5C"; // trail byte '\'
    // Plain and all-occurrence replacement.
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", rfNone), "a+b-c");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", rfReplaceAll), "a+b+c");
    EXPECT_EQ(StringReplace("AbAB", "ab", "x", rfReplaceAll | rfIgnoreCase), "xx");
    // An empty pattern matches nothing and returns the text unchanged, rather than looping or
    // inserting between characters.
    EXPECT_EQ(StringReplace("aaa", "", "x", rfReplaceAll), "aaa");
    // The search goes on after the replaced part and does not look at the inserted text again: two
    // pairs become "aa". Rescanning would shrink it further to "a".
    EXPECT_EQ(StringReplace("aaaa", "aa", "a", rfReplaceAll), "aa");
    // 'A' / 'a' inside the character is not a match; the single byte after it is.
    EXPECT_EQ(StringReplace(hanA + "A", "A", "-", rfReplaceAll), hanA + "-");
    EXPECT_EQ(StringReplace(hanA + "a", "a", "-", rfReplaceAll | rfIgnoreCase), hanA + "-");
    EXPECT_EQ(StringReplace("C:" + hanBackslash + "\\x", "\\", "/", rfReplaceAll), "C:" + hanBackslash + "/x");
    // Case folding leaves the bytes of double-byte characters alone.
    EXPECT_EQ(StringReplace("房间" + hanA, "房间" + hanA, "ok", rfIgnoreCase), "ok");
    // The two characters differ only in the trail byte, 0x61 against 0x41. Folding byte by byte
    // would make them equal.
    EXPECT_EQ(StringReplace("\xB0\x61", "\xB0\x41", "x", rfIgnoreCase), "\xB0\x61");
    // A pattern ending in a lone lead byte does not take half a character.
    EXPECT_EQ(StringReplace("x\xB0\x41", "x\xB0", "y", rfReplaceAll), "x\xB0\x41");
}

TEST(Strings, PosCopyAndCase)
{
    const std::string hanBackslash = "\x95\x5C";
    // Positions are counted in bytes from 1, which leaves 0 free to mean "not found"; an empty
    // search text also gives 0.
    EXPECT_EQ(Pos("=", "key=value"), 4);
    EXPECT_EQ(Pos("z", "key"), 0);
    EXPECT_EQ(Pos("", "key"), 0);
    // Byte 2 has the value of a backslash but belongs to the double-byte character, so the first
    // real one is byte 3.
    EXPECT_EQ(Pos("\\", hanBackslash + "\\"), 3);
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    // A start of 0 is treated as 1 and does not use up any of the count; otherwise the result
    // would be just "a".
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    // A count past the end is cut to what is left, and a start past the end or a negative count
    // gives an empty string.
    EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 2, -1), "");
    EXPECT_EQ(UpperCase("ab\xB0\x61z"), "AB\xB0\x61Z");
    EXPECT_EQ(LowerCase("AB\xB0\x41Z"), "ab\xB0\x41z");
    EXPECT_TRUE(SameText("Section", "SECTION"));
}

TEST(Dates, FormatDateTimePatterns)
{
    // A date is a whole number of days and a time is a fraction of a day, so adding them gives one
    // moment.
    const TDateTime dt = EncodeDate(2026, 3, 5) + EncodeTime(7, 8, 9, 0);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", dt), "2026-03-05 07:08:09");
    EXPECT_EQ(FormatDateTime("mm", dt), "03");
    EXPECT_EQ(FormatDateTime("dd", dt), "05");
    EXPECT_EQ(FormatDateTime("hh:nn:ss", dt), "07:08:09");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", dt), "2026-03-05");
    // "mm" means minutes right after the hours and the month anywhere else, so the same pattern
    // gives 08 first and 03 second. "nn" is minutes wherever it stands.
    EXPECT_EQ(FormatDateTime("hh:mm mm [yyyy]", dt), "07:08 03 [2026]");
    EXPECT_EQ(DateTimeToStr(dt), "2026-03-05 07:08:09");
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
    // Milliseconds are dropped, not rounded. Rounding 23:59:59.999 up would move the text on to
    // March 1.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999)), "2024-02-29 23:59:59");
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(FormatDateTime("yyyy", 1e12), EConvertError);
    EXPECT_THROW(FormatDateTime("yyyy", std::nan("")), EConvertError);
    const std::string now = DateTimeToStr(Now());
    EXPECT_EQ(now.size(), 19u);
    // Comparing as text works because four-digit years sort in numeric order; it needs a system
    // clock set to 2024 or later.
    EXPECT_GE(now.substr(0, 4), "2024");
}

TEST(Exceptions, MessagesAndHierarchy)
{
    try {
        Abort();
    } catch (const Exception& e) {
        // The caught reference has the base type, so the cast checks that the object thrown is
        // really an EAbort.
        EXPECT_NE(dynamic_cast<const EAbort*>(&e), nullptr);
    }
    const EReadError r("Stream read error");
    const EStreamError& base = r;
    EXPECT_STREQ(base.what(), "Stream read error");
    const EStringListError l("x");
    EXPECT_NE(dynamic_cast<const EListError*>(&l), nullptr);
}
