// The pinyin routine and the generated reading table behind it. String
// literals are GBK bytes (the test is built with -fexec-charset=GBK).

#include "Client/ClientUI/room/PinyinSyllables.h"
#include "Client/ClientUI/room/UserSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// The table is laid out row by row: one row of TrailCount cells for each lead byte, so the lead
// byte picks the row and the trail byte the cell in it. Nothing checks the bounds, so both bytes
// must lie inside the table. A lead or trail byte of 0xFF would index a wrong cell or run past the
// end.
int Reading(int code)
{
    return pinyin::Readings[((code >> 8) - pinyin::FirstLead) * pinyin::TrailCount + (code & 0xFF) -
                            pinyin::FirstTrail];
}

// Lets a row name a character by its code, lead byte first: 0xB7F0 becomes the bytes B7 F0. The
// explicit char casts are needed because braces refuse a narrowing int.
std::string Code(int code) { return std::string{char(code >> 8), char(code & 0xFF)}; }

// The flags add up: 1 writes whole syllables, 2 writes initials and a question mark where there is
// no reading, 4 keeps the other single bytes. maxLen counts output bytes, so it may cut a syllable
// in the middle.
struct Case {
    const char* name;
    std::string text;
    int flags;
    int maxLen;
    std::string expected;
};

} // namespace

TEST(GbkToPinyin, Cases)
{
    // Literals such as "\xB0" "0" are split because a hex escape takes every hex digit that
    // follows it. In the number rows two results run together: 1 and 20 give "120", 1 and 10 give
    // "110".
    const Case cases[] = {
        // Chinese characters: initials, whole syllables, the cut.
        {"initials", "中国", 2, 255, "ZG"},
        {"syllables", "中国", 1, 255, "ZHONGGUO"},
        {"mixed text", "张三abc12", 2, 255, "ZSABC12"},
        {"cut to AMaxLen", "中国", 1, 3, "ZHO"},
        {"cut inside the next syllable", "中国", 3, 6, "ZHONGG"},
        {"nothing fits in 0", "中国", 1, 0, ""},
        {"negative length", "中国", 1, -5, ""},
        {"negative flags", "中国abc", -1, 255, ""},
        {"empty text", "", 7, 255, ""},
        {"no reading with flag 2", "中" + Code(0xB7F0) + "国", 2, 255, "Z?G"},
        {"no reading without flag 2", "中" + Code(0xB7F0) + "国", 1, 255, "ZHONGGUO"},
        {"no reading, syllables and ?", "中" + Code(0xB8F8), 3, 255, "ZHONG?"},
        {"symbol row has no reading", "\xA1\xA2", 2, 255, "?"},
        {"lead 0xFF is outside the table", "\xFF\xA1", 2, 255, "?"},
        {"trail 0xFF is outside the table", "\xB0\xFF", 2, 255, "?"},
        {"reading from a GBK extension row", "\x81\x40", 1, 255, "KAO"}, // 丂
        // Single bytes: letters and digits, upper-cased; the rest only with flag 4.
        {"ASCII", "a-b c_9", 0, 255, "ABC9"},
        {"ASCII with flag 4", "a-b c_9", 4, 255, "A-B C_9"},
        {"lead before a byte below 0x40", "\xB0" "0", 2, 255, "0"},
        {"lead before a byte below 0x40, flag 4", "\xB0" "0", 4, 255, "\xB0" "0"},
        {"lone lead at the end", "ab\xB0", 2, 255, "AB"},
        {"lone lead at the end, flag 4", "ab\xB0", 4, 255, "AB\xB0"},
        {"0x80 is a single byte", "\x80" "a", 2, 255, "A"},
        // Row 0xA2: the numbers the symbols show.
        {"small Roman one and ten", "\xA2\xA1\xA2\xAA", 0, 255, "110"},
        {"full stop numbers", "\xA2\xB1\xA2\xC4", 0, 255, "120"},
        {"parenthesised numbers", "\xA2\xC5\xA2\xD8", 0, 255, "120"},
        {"circled numbers", "\xA2\xD9\xA2\xE2", 0, 255, "110"},
        {"ideographic numbers", "\xA2\xE5\xA2\xEE", 0, 255, "110"},
        {"capital Roman twelve", "\xA2\xF1\xA2\xFC", 0, 255, "112"},
        {"gaps show nothing", "\xA2\xAB\xA2\xE3\xA2\xF0\xA2\xFE\xA2\xFF", 2, 255, ""},
        {"trail up to 0xA0 with flag 2", "\xA2\xA0", 2, 255, "?"},
        {"trail up to 0xA0 without flag 2", "\xA2\x40", 1, 255, ""},
        // Row 0xA3: full-width ASCII, case kept.
        {"full-width letters and digits", "\xA3\xC1\xA3\xE1\xA3\xB1", 2, 255, "Aa1"},
        {"full-width punctuation", "\xA3\xA1\xA3\xAD", 2, 255, ""},
        {"full-width punctuation, flag 4", "\xA3\xA1\xA3\xAD", 4, 255, "!-"},
        {"row 0xA3 outside full-width ASCII", "\xA3\x41\xA3\xA0\xA3\xFF", 6, 255, ""},
        // Row 0xA6: Greek transcriptions, capitals and small letters alike.
        {"alpha, theta", "\xA6\xA1\xA6\xA8", 0, 255, "ATH"},
        {"phi chi psi omega", "\xA6\xB5\xA6\xB6\xA6\xB7\xA6\xB8", 0, 255, "PHKHPSO"},
        {"small theta, small omega", "\xA6\xC8\xA6\xD8", 0, 255, "THO"},
        {"outside the Greek letters", "\xA6\xB9\xA6\xC0\xA6\xD9", 2, 255, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GbkToPinyin(c.text, c.flags, c.maxLen), c.expected) << c.name;
}

TEST(PinyinTable, PinnedReadings)
{
    // Numbers count from 1, and 0 means no reading. 0xB0D2 is pinned to "pa" although it is filed
    // among the b characters, so it also stands in the exceptions of the last test.
    const struct {
        int code;
        int number;
        std::string_view syllable;
    } rows[] = {
        {0xB0A1, 1, "a"},   {0xB6FE, 77, "er"},   {0xB9FA, 104, "guo"},
        {0xC0EE, 164, "li"}, {0xC8CB, 258, "ren"}, {0xC8FD, 270, "san"},
        {0xD2BB, 348, "yi"}, {0xD5C5, 370, "zhang"}, {0xD6D0, 376, "zhong"},
        {0xB0D2, 224, "pa"}, {0xB7F0, 0, ""},     {0xB8F8, 0, ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Reading(r.code), r.number) << std::hex << r.code;
        EXPECT_EQ(pinyin::Syllable(r.number), r.syllable) << std::hex << r.code;
    }
}

// The reading table stores positions in this list, so an entry inserted or moved would silently
// change the reading of every character that points behind it.
TEST(PinyinTable, SyllableListKeepsItsNumbering)
{
    const auto& s = pinyin::Syllables;
    // Indexes here start at 0 while syllable numbers start at 1: s[392] is number 393, and the
    // empty s[393] is number 394.
    EXPECT_EQ(s[0], "a");
    EXPECT_EQ(s[392], "zuo");
    EXPECT_EQ(s[393], "");
    const std::string_view tail[] = {"ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"};
    // Compares eleven entries, s[394] to s[404], which are the numbers 395 to 405.
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), s.begin() + 394));
    // These are numbers counted from 1, so 84 is s[83], "fu", and 220 is s[219], "yao".
    const std::set<int> outOfOrder = {84, 92, 127, 220};
    EXPECT_EQ(s[83], "fu");
    EXPECT_EQ(s[91], "ji");
    EXPECT_EQ(s[126], "qiao");
    EXPECT_EQ(s[219], "yao");

    // The empty view sorts before any syllable, so the first entry passes the order check.
    std::string_view prev;
    std::set<std::string_view> seen;
    for (int n = 1; n <= 405; ++n) {
        const auto syl = s[n - 1];
        // The empty entry would fail the length check below.
        if (n == 394)
            continue;
        EXPECT_TRUE(seen.insert(syl).second) << "twice: " << syl;
        EXPECT_GE(syl.size(), 1u);
        EXPECT_LE(syl.size(), 6u) << syl;
        EXPECT_TRUE(std::all_of(syl.begin(), syl.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << syl;
        // An entry out of order does not become prev, so number 85 is compared with number 83, not
        // with "fu". The tail after 393 follows no alphabetical order.
        if (n <= 393 && !outOfOrder.count(n)) {
            EXPECT_LT(prev, syl) << "entry " << n;
            prev = syl;
        }
    }
    // 0 and 406 lie just outside the numbering and must give an empty syllable.
    EXPECT_EQ(pinyin::Syllable(0), "");
    EXPECT_EQ(pinyin::Syllable(406), "");
}

TEST(PinyinTable, SymbolRowsAndNonCharactersHaveNoReading)
{
    // The loops visit 126 lead bytes times 191 trail bytes, 24,066 cells.
    int cells = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const int n = Reading(lead << 8 | trail);
            // 394 is refused because it names the empty entry: a cell without a reading must hold
            // 0, or it would be counted as having one.
            EXPECT_TRUE(n >= 0 && n <= 405 && n != 394) << std::hex << (lead << 8 | trail);
            if ((lead >= 0xA1 && lead <= 0xA9) || trail == 0x7F) {
                EXPECT_EQ(n, 0) << std::hex << (lead << 8 | trail);
            }
            cells += n != 0;
        }
    // Close to the historic 20,745; the reading list decides the rest.
    EXPECT_GT(cells, 20500);
    // Both bounds are exclusive, leaving room for small changes in the reading list but not for
    // many lost rows.
    EXPECT_LT(cells, 21100);
}

// The first level of GB2312 is ordered by reading, so each cell's initial is the
// letter of its code range, apart from a few characters whose common reading is
// not the one they are filed under.
TEST(PinyinTable, FirstLevelFollowsTheInitialRanges)
{
    // Each entry holds the first code of its initial and runs up to the next entry, so the rows
    // must stay in ascending order for the search below.
    const struct {
        int from;
        char initial;
    } ranges[] = {
        {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
        {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
        {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
        {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
    };
    // Characters with several readings whose common one starts elsewhere, and
    // the two cells without a reading ('-').
    const std::set<std::pair<int, char>> exceptions = {
        {0xB0D2, 'p'}, {0xB1D9, 'p'}, {0xB2B4, 'p'}, {0xB3A4, 'z'}, {0xB3D7, 's'}, {0xB7F0, '-'},
        {0xB8AC, 'p'}, {0xB8F2, 'h'}, {0xB8F8, '-'}, {0xBCF7, 'k'}, {0xBFA9, 'g'}, {0xBFFE, 'g'},
        {0xC7D1, 'j'}, {0xC8B2, 'g'}, {0xCBC5, 'c'}, {0xCFC3, 's'}, {0xD0F3, 'c'}, {0xD3F5, 'x'},
        {0xD4F8, 'c'}, {0xD4FE, 'y'}, {0xD5B7, 'n'}, {0xD7B5, 'c'},
    };
    int checked = 0;
    for (int code = 0xB0A1; code <= 0xD7F9; ++code) {
        // The codes are counted straight through, so trail bytes outside 0xA1 to 0xFE come up
        // between rows and are skipped.
        if ((code & 0xFF) < 0xA1 || (code & 0xFF) == 0xFF)
            continue;
        // Searching from the back finds the last range that starts at or before the code. The
        // first range starts where the loop does, so a match always exists. For 0xB0D2 it is the
        // one from 0xB0C5, 'b'; the reading "pa" differs and must be listed.
        const auto range = std::find_if(std::rbegin(ranges), std::rend(ranges),
                                         [code](const auto& r) { return r.from <= code; });
        const auto syl = pinyin::Syllable(Reading(code));
        // '-' equals no range letter, so a cell without a reading must be among the exceptions.
        const char initial = syl.empty() ? '-' : syl[0];
        if (initial != range->initial) {
            EXPECT_TRUE(exceptions.count({code, initial})) << std::hex << code << " reads " << syl;
        }
        ++checked;
    }
    // 39 full rows of 94 cells and 89 in the last row, 0xD7A1 to 0xD7F9, make 3,755.
    EXPECT_EQ(checked, 3755);
}
