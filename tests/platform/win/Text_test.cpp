// Text layout and drawing with the fixed-metric test font at 16 pixels:
// single-byte characters advance 8, double-byte ones 16, lines are 16 high,
// the baseline is 12 below the top, and each glyph is a box inset by 1.

#include "platform/win/Text.h"

#include "platform/win/Encoding.h"
#include "platform/win/FontEngine.h"
#include "support/TextCanvas.h"
#include "platform/win/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace win;
using namespace win::test;

namespace {

// Gives each test its own 16-pixel font, built before the test body and released after it. Break
// and ellipsis tests compare the strings from Lines, while drawing tests hand the font to a
// TextCanvas and check pixels.
class TextTest : public ::testing::Test {
protected:
    ScopedFont font{TestFont(-16)};

    // Runs the layout step alone, with no canvas, and keeps just the text of each line. Underline
    // flags are dropped here, so prefix tests call LayoutText directly.
    std::vector<std::u32string> Lines(std::u16string_view text, int width, UINT format)
    {
        std::vector<std::u32string> out;
        for (const TextLine& l : LayoutText(*FontRendererFor(font), text, width, format))
            out.push_back(l.text);
        return out;
    }
};

} // namespace

// Measures with DT_CALCRECT, which keeps left and top and rewrites right and bottom. For "ab" at
// (10, 20), two 8-pixel advances give right 26 and one line gives bottom 36. A final line break
// adds no further line, "a\r\rb" makes three lines, and text with nothing to show shrinks the
// rectangle to its corner.
TEST_F(TextTest, CalcRectPerFlag)
{
    // The in width matters just for breaking and ellipses. "aa bb" is exactly 40 wide, so width 40
    // gives two lines, while 39 puts each word on its own line, 16 wide and 48 high. A tab reaches
    // the stop at 64 with DT_EXPANDTABS, so "\tx" is 72 wide, but counts as one 8-pixel character
    // without it.
    struct Case {
        const char* text; // CP936
        UINT format;
        RECT in;
        RECT out;
        int ret;
    } cases[] = {
        {"abc", DT_SINGLELINE, {0, 0, 0, 0}, {0, 0, 24, 16}, 16},
        {"ab", DT_SINGLELINE, {10, 20, 10, 20}, {10, 20, 26, 36}, 16},
        {"中文a", DT_SINGLELINE, {0, 0, 0, 0}, {0, 0, 40, 16}, 16},
        {"ab\ncd", 0, {0, 0, 0, 0}, {0, 0, 16, 32}, 32},
        {"ab\r\ncde\r", 0, {0, 0, 0, 0}, {0, 0, 24, 32}, 32},
        {"a\r\rb", 0, {0, 0, 0, 0}, {0, 0, 8, 48}, 48},
        {"ab\ncd", DT_SINGLELINE, {0, 0, 0, 0}, {0, 0, 40, 16}, 16},
        {"", 0, {5, 5, 50, 50}, {5, 5, 5, 5}, 0},
        {"&", 0, {5, 5, 50, 50}, {5, 5, 5, 5}, 0},
        {"&", DT_NOPREFIX, {5, 5, 50, 50}, {5, 5, 13, 21}, 16},
        {"\n", 0, {0, 0, 0, 0}, {0, 0, 0, 16}, 16},
        {"aa bb cc", DT_WORDBREAK, {0, 0, 40, 0}, {0, 0, 40, 32}, 32},
        {"aa bb cc", DT_WORDBREAK, {0, 0, 39, 0}, {0, 0, 16, 48}, 48},
        {"a verylongword b", DT_WORDBREAK, {0, 0, 40, 0}, {0, 0, 96, 48}, 48},
        {"中文字", DT_WORDBREAK, {0, 0, 40, 0}, {0, 0, 32, 32}, 32},
        {"&File", 0, {0, 0, 0, 0}, {0, 0, 32, 16}, 16},
        {"&File", DT_NOPREFIX, {0, 0, 0, 0}, {0, 0, 40, 16}, 16},
        {"a&&b", 0, {0, 0, 0, 0}, {0, 0, 24, 16}, 16},
        {"\tx", DT_EXPANDTABS, {0, 0, 0, 0}, {0, 0, 72, 16}, 16},
        {"\tx", 0, {0, 0, 0, 0}, {0, 0, 16, 16}, 16},
        {"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 40, 0}, {0, 0, 40, 16}, 16},
        {"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 10, 0}, {0, 0, 24, 16}, 16},
        {"abcd", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 40, 0}, {0, 0, 32, 16}, 16},
        {"abc", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {0, 0, 100, 100}, {0, 0, 24, 16}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " format " + std::to_string(c.format));
        // The canvas is just 8 by 8 while expected sizes reach 96 by 48, so a result limited by
        // the target would fail.
        TextCanvas canvas(8, 8, font);
        RECT r = c.in;
        // The return value is the text height, not the bottom edge: the case starting at y 20
        // returns 16 although its bottom is 36.
        EXPECT_EQ(DrawTextOn(canvas.st, AnsiToWide(c.text), &r, c.format | DT_CALCRECT), c.ret);
        EXPECT_EQ(r, c.out);
        EXPECT_EQ(canvas.InkCount(), 0); // measuring draws nothing
    }
}

// Checks where lines break, using widths just at or under a sum of advances. A line may fill the
// width exactly, and the blank at the break is neither shown nor counted.
TEST_F(TextTest, WordBreakAtBlanksAndBesideDoubleByteCharacters)
{
    using L = std::vector<std::u32string>;
    // "aa bb" takes 5 * 8 = 40 pixels, an exact fit. Adding " cc" would need 64, so the last word
    // moves down.
    EXPECT_EQ(Lines(u"aa bb cc", 40, DT_WORDBREAK), (L{U"aa bb", U"cc"}));
    // Blanks at a break vanish, leading blanks of a paragraph stay.
    EXPECT_EQ(Lines(u"  aa    bb", 40, DT_WORDBREAK), (L{U"  aa", U"bb"}));
    // A word wider than the line stays whole on its own line.
    EXPECT_EQ(Lines(u"a verylongword b", 40, DT_WORDBREAK), (L{U"a", U"verylongword", U"b"}));
    // Chinese breaks between characters, and beside Latin words.
    EXPECT_EQ(Lines(u"中文字符", 40, DT_WORDBREAK), (L{U"中文", U"字符"}));
    // "ab中" takes 8 + 8 + 16 = 32 pixels, and the next character would bring it to 48. No blank is
    // needed between the Latin letters and the Chinese character for them to share a line.
    EXPECT_EQ(Lines(u"ab中文", 40, DT_WORDBREAK), (L{U"ab中", U"文"}));
    // Paragraph breaks come first; single-line ignores breaks of both kinds.
    EXPECT_EQ(Lines(u"aa\r\nbb cc dd", 40, DT_WORDBREAK), (L{U"aa", U"bb cc", U"dd"}));
    // DT_SINGLELINE wins over DT_WORDBREAK, so the 64-pixel text stays in one piece although the
    // width is 40.
    EXPECT_EQ(Lines(u"aa bb cc", 40, DT_WORDBREAK | DT_SINGLELINE), (L{U"aa bb cc"}));
    // A zero width still makes progress, one unit per line.
    EXPECT_EQ(Lines(u"a b", 0, DT_WORDBREAK), (L{U"a", U"b"}));
}

// The three dots take 3 * 8 = 24 pixels, and that room is set aside before counting how many whole
// characters still fit.
TEST_F(TextTest, EllipsesKeepWholeCharacters)
{
    using L = std::vector<std::u32string>;
    const UINT end = DT_SINGLELINE | DT_END_ELLIPSIS;
    // The text needs 64 pixels and has 40. After 24 for the dots, 16 remain, which is room for two
    // letters.
    EXPECT_EQ(Lines(u"abcdefgh", 40, end), (L{U"ab..."}));
    // A text exactly as wide as the line is not shortened: 8 * 8 = 64.
    EXPECT_EQ(Lines(u"abcdefgh", 64, end), (L{U"abcdefgh"}));
    // Even the dots do not fit in 10 pixels, yet they stay whole. This is why the measured width
    // can exceed the rectangle given.
    EXPECT_EQ(Lines(u"abcdefgh", 10, end), (L{U"..."}));
    // 中 needs 16 pixels and only 15 are left after "ab...": it goes whole.
    EXPECT_EQ(Lines(u"ab中文字", 55, end), (L{U"ab..."}));
    // One pixel more than the case before: 16 for "ab", 16 for the Chinese character and 24 for
    // the dots make exactly 56.
    EXPECT_EQ(Lines(u"ab中文字", 56, end), (L{U"ab中..."}));
    // Each overflowing line of a multi-line text is cut on its own.
    EXPECT_EQ(Lines(u"abcdefgh\nab", 40, DT_END_ELLIPSIS), (L{U"ab...", U"ab"}));

    // The path form keeps the last part with its separator and cuts the middle. The expected first
    // result has 15 characters, so it fills the 120 pixels exactly.
    const UINT path = DT_SINGLELINE | DT_PATH_ELLIPSIS;
    EXPECT_EQ(Lines(u"C:\\dir\\subdir\\file.txt", 120, path), (L{U"C:\\...\\file.txt"}));
    EXPECT_EQ(Lines(u"C:/dir/subdir/file.txt", 200, path), (L{U"C:/dir/subdir/file.txt"}));
    // No separator, or the last part alone too wide: cut at the end.
    EXPECT_EQ(Lines(u"abcdefgh", 40, path), (L{U"ab..."}));
    // The last part with its separator is 13 characters, 104 pixels, so it cannot be kept in 64.
    // Cutting at the end leaves five characters and the dots, 8 * 8 = 64.
    EXPECT_EQ(Lines(u"C:\\a\\longfilename", 64, path), (L{U"C:\\a\\..."}));
}

// The marks and blanks at each end change sides and are also reversed among themselves, while the
// middle stays as it was. In "  ab: " the tail ": " comes to the front as " :" and the two blanks
// go to the end.
TEST_F(TextTest, RightToLeftReadingMovesTheMarksAtEitherEnd)
{
    const struct {
        std::u32string in, shown;
    } cases[] = {
        {U"：选择区域", U"选择区域："},
        {U"选择区域：", U"：选择区域"},
        {U"  ab: ", U" :ab  "},
        {U"a, b", U"a, b"}, // marks between letters keep their place
        {U"：", U"："},
        {U"", U""},
        {U"12:30", U"12:30"},
    };
    for (const auto& c : cases) {
        TextLine l;
        l.text = c.in;
        // The underline list must hold one flag per character, so that both can be reordered
        // together.
        l.underline.assign(c.in.size(), 0);
        // Flagging the first character lets the test follow it: in "：选择区域" the flag must go from
        // index 0 to index 4. The empty text has no element to flag.
        if (!l.underline.empty()) l.underline[0] = 1;
        ReorderForRightToLeftReading(l);
        EXPECT_EQ(l.text, c.shown);
        // An assertion rather than an expectation, because the flags are indexed below by a
        // position found in the text.
        ASSERT_EQ(l.underline.size(), c.shown.size());
        // The underline mark travels with its character.
        if (!c.in.empty() && std::count(c.in.begin(), c.in.end(), c.in[0]) == 1) {
            // The lookup finds the first match only, so the check above leaves out texts whose
            // first character occurs twice, such as the one that starts with two blanks.
            EXPECT_EQ(l.underline[l.text.find(c.in[0])], 1);
        }
    }
}

// A single & marks the character after it and is not shown, && shows one &, and an & at the end
// disappears. "&ab&&c&" therefore becomes four characters, with a flag on the first alone.
TEST_F(TextTest, PrefixesUnderlineTheMarkedCharacter)
{
    // Width 100 is ample for the 32 pixels shown, and without DT_WORDBREAK the text stays on one
    // line. The size check that follows must stop the test on failure, since lines[0] is read
    // next.
    auto lines = LayoutText(*FontRendererFor(font), u"&ab&&c&", 100, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, U"ab&c");
    EXPECT_EQ(lines[0].underline, (std::vector<uint8_t>{1, 0, 0, 0}));

    TextCanvas c(40, 16, font);
    RECT r{0, 0, 40, 16};
    DrawTextOn(c.st, u"&ab", &r, 0);
    // Row 13 is the underline (baseline 12 + 1): across a's whole advance only.
    EXPECT_EQ(c.Row(13, 0, 18), "########.######...");
    // Row 12 crosses just the glyph boxes: columns 1 to 6 for a and 9 to 14 for b. This proves the
    // underline does not reach up a row.
    EXPECT_EQ(c.Row(12, 0, 18), ".######..######...");
    // The boxes end at row 14 because of their inset, so the last row of the cell is empty.
    EXPECT_EQ(c.Row(15, 0, 18), "..................");

    // The canvas keeps its pixels between draws, so the old underline would still show in row 13
    // without clearing.
    c.Clear();
    DrawTextOn(c.st, u"&ab", &r, DT_NOPREFIX);
    // With DT_NOPREFIX the & is drawn as a character of its own, giving three boxes in 24 pixels
    // and no underline.
    EXPECT_EQ(c.Row(13, 0, 26), ".######..######..######...");
}

// The rectangle is 100 by 50 and the text 16 by 16. Centring starts at 10 + (100 - 16) / 2 = 52,
// so ink starts at 53; vertical centring starts at 10 + (50 - 16) / 2 = 27, so ink starts at 28.
TEST_F(TextTest, AlignmentInTheRectangle)
{
    struct Case {
        UINT format;
        RECT ink; // of "ab" (16 x 16 cell, ink inset by 1)
    } cases[] = {
        {DT_SINGLELINE, {11, 11, 25, 25}},
        {DT_SINGLELINE | DT_CENTER, {53, 11, 67, 25}},
        {DT_SINGLELINE | DT_RIGHT, {95, 11, 109, 25}},
        {DT_SINGLELINE | DT_VCENTER, {11, 28, 25, 42}},
        {DT_SINGLELINE | DT_BOTTOM, {11, 45, 25, 59}},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, {53, 28, 67, 42}},
        // Vertical placement needs a single line.
        {DT_VCENTER, {11, 11, 25, 25}},
        {DT_CENTER, {53, 11, 67, 25}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        // The canvas is larger than the rectangle on each side, so text placed wrongly outside it
        // can still show up in the ink box.
        TextCanvas c(130, 80, font);
        RECT r{10, 10, 110, 60};
        // The result stays the text height of 16 for centred and bottom placement too; the offset
        // from the top is not added.
        EXPECT_EQ(DrawTextOn(c.st, u"ab", &r, k.format), 16);
        EXPECT_EQ(c.InkBox(), k.ink);
    }
}

// The ink box excludes its right and bottom edges. The eight letters would ink columns 1 to 62 and
// rows 1 to 14, so the rectangle cuts both directions unless DT_NOCLIP is given.
TEST_F(TextTest, ClippedToTheRectangleAndTheDeviceClip)
{
    TextCanvas c(100, 40, font);
    RECT r{0, 0, 20, 10};
    DrawTextOn(c.st, u"abcdefgh", &r, DT_SINGLELINE);
    EXPECT_EQ(c.InkBox(), (RECT{1, 1, 20, 10}));

    c.Clear();
    DrawTextOn(c.st, u"abcdefgh", &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(c.InkBox(), (RECT{1, 1, 63, 15}));

    // The device clip and origin: logical (0,0) sits at device (30,5).
    pixman_region32_t clip;
    // The clip is in device pixels and does not move with the origin. The ink starts at (31, 6),
    // is cut at device column 40, and ends at 5 + 15 = 20 because the clip reaches further down.
    pixman_region32_init_rect(&clip, 0, 0, 40, 40);
    c.Clear();
    c.st.origin = POINT{30, 5};
    // The drawing state holds a pointer to the region, so the region must stay initialised until
    // the last draw through this state.
    c.st.clip = &clip;
    r = RECT{0, 0, 100, 40};
    DrawTextOn(c.st, u"abcdefgh", &r, DT_SINGLELINE);
    EXPECT_EQ(c.InkBox(), (RECT{31, 6, 40, 20}));
    pixman_region32_fini(&clip);
}

// Transparent drawing changes just the inked pixels, and the colours are written with a zero top
// byte. The corner at (0, 0) lies in the letter's cell but outside its box, so it keeps the paper
// value.
TEST_F(TextTest, PixelsCarryTheColoursAndAlphaZero)
{
    TextCanvas c(40, 20, font);
    RECT r{0, 0, 40, 20};
    DrawTextOn(c.st, u"a", &r, DT_SINGLELINE);
    EXPECT_EQ(c.At(1, 1), 0x00FF0000u);
    EXPECT_EQ(c.At(0, 0), kPaper);

    // Opaque: the line's cell takes the background colour, nothing beyond it.
    c.Clear();
    c.st.bkMode = 2;
    DrawTextOn(c.st, u"a", &r, DT_SINGLELINE);
    EXPECT_EQ(c.At(0, 0), 0x000000FFu);
    // (7, 15) is the last pixel of the 8 by 16 cell, while (8, 0) and (0, 16) are the first ones
    // past it. Together they pin down the size of the background fill.
    EXPECT_EQ(c.At(7, 15), 0x000000FFu);
    // The glyph must still be visible, so the background has to go down before the text.
    EXPECT_EQ(c.At(1, 1), 0x00FF0000u);
    EXPECT_EQ(c.At(8, 0), kPaper);
    EXPECT_EQ(c.At(0, 16), kPaper);
}

TEST_F(TextTest, UnderlineAndStrikeOutFonts)
{
    ScopedFont styled(TestFont(-16, true, true));
    TextCanvas c(40, 16, styled);
    RECT r{0, 0, 40, 16};
    DrawTextOn(c.st, u"ab", &r, DT_SINGLELINE);
    // The underline spans both full advances, 16 pixels, and so also fills the gaps between the
    // boxes.
    EXPECT_EQ(c.Row(13, 0, 18), "################..");
    // Strike-out: ascent / 3 + 1 = 5 rows above the baseline.
    EXPECT_EQ(c.Row(7, 0, 18), "################..");
    // The row above the strike-out shows plain boxes again, so the line does not spread upwards.
    EXPECT_EQ(c.Row(6, 0, 18), ".######..######...");
}

TEST_F(TextTest, Cp936AndUtf16DrawAlike)
{
    // The plain literal has to reach the program as CP936 bytes. The assertion below checks that
    // first, since the comparisons of extents mean nothing if the conversion differs.
    const std::string ansi = "房间 abc 宋体\tx";
    const std::u16string wide = u"房间 abc 宋体\tx";
    ASSERT_EQ(AnsiToWide(ansi), wide);
    EXPECT_EQ(TextExtentOf(font, AnsiToWide(ansi)), TextExtentOf(font, wide));
    // Four double-byte characters and seven single-byte ones make 64 + 56 = 120. The tab counts as
    // an ordinary 8-pixel character here.
    EXPECT_EQ(TextExtentOf(font, wide), (SIZE{16 * 4 + 8 * 7, 16}));
}

// The alignment says which point of the 16 by 16 text cell lies at (50, 50). TA_RIGHT starts the
// cell at 50 - 16 = 34, TA_CENTER at 42, and TA_BASELINE puts its top at 50 - 12 = 38; ink begins
// one pixel further in.
TEST_F(TextTest, TextOutPlacesByAlignment)
{
    struct Case {
        UINT align;
        RECT ink; // "ab" at (50, 50)
    } cases[] = {
        {TA_LEFT | TA_TOP, {51, 51, 65, 65}},
        {TA_RIGHT | TA_TOP, {35, 51, 49, 65}},
        {TA_CENTER | TA_TOP, {43, 51, 57, 65}},
        {TA_LEFT | TA_BASELINE, {51, 39, 65, 53}},
        {TA_LEFT | TA_BOTTOM, {51, 35, 65, 49}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.align);
        TextCanvas c(100, 100, font);
        c.st.textAlign = k.align;
        POINT next{};
        EXPECT_EQ(TextOutOn(c.st, 50, 50, 0, nullptr, u"ab", &next), (SIZE{16, 16}));
        EXPECT_EQ(c.InkBox(), k.ink);
    }

    // TA_UPDATECP draws at the current position and moves it.
    TextCanvas c(100, 100, font);
    c.st.textAlign = TA_UPDATECP;
    c.st.currentPos = POINT{10, 20};
    POINT next{};
    // The coordinates (70, 70) are ignored under TA_UPDATECP. The text advances 8 + 8 + 16 = 32
    // from x 10, so the next position is 42 and y stays 20.
    TextOutOn(c.st, 70, 70, 0, nullptr, u"ab中", &next);
    EXPECT_EQ(c.InkBox(), (RECT{11, 21, 41, 35}));
    EXPECT_EQ(next, (POINT{42, 20}));
    c.st.textAlign = TA_UPDATECP | TA_RIGHT;
    TextOutOn(c.st, 0, 0, 0, nullptr, u"ab", &next);
    // The position moves left by the width when right-aligned: 10 - 16 = -6. It starts from 10
    // again, not 42, so the new position comes back through next alone and the caller has to store
    // it in the state.
    EXPECT_EQ(next, (POINT{-6, 20}));
}

// The opaque rectangle counts as ink here. Clipping cuts the text at column 12; without it, text
// starting at x 2 inks up to 2 + 24 - 1 = 25, while the fill still sets the bottom at 20.
TEST_F(TextTest, ExtTextOutOpaqueAndClippedRectangle)
{
    TextCanvas c(60, 30, font);
    RECT r{0, 0, 12, 20};
    TextOutOn(c.st, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &r, u"abc", nullptr);
    // The rectangle takes the background even in transparent mode.
    EXPECT_EQ(c.At(0, 19), 0x000000FFu);
    EXPECT_EQ(c.At(3, 3), 0x00FF0000u);
    EXPECT_EQ(c.InkBox(), (RECT{0, 0, 12, 20}));

    c.Clear();
    TextOutOn(c.st, 2, 2, ETO_OPAQUE, &r, u"abc", nullptr);
    EXPECT_EQ(c.InkBox(), (RECT{0, 0, 25, 20}));
}

// A tab moves to the next stop beyond the current position. With one stop of 20, a ends at 8 and b
// starts at 20, then b ends at 28 and c starts at 40. With origin 5 the stop lies at 5 + 20 = 25.
TEST_F(TextTest, TabbedTextOutStops)
{
    struct Case {
        std::vector<int> stops;
        int origin;
        const char16_t* text;
        LONG width;
        int x; // where the last character's ink starts
    } cases[] = {
        {{}, 0, u"a\tb", 72, 65},             // every 8 average widths
        {{20}, 0, u"a\tb\tc", 48, 41},        // one stop repeats
        {{20}, 5, u"a\tb", 33, 26},           // counted from the origin
        {{10, 30}, 0, u"a\tb\tc\td", 54, 47}, // past the last stop: one blank
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        TextCanvas c(100, 20, font);
        // No stops are passed as a count of zero and a null pointer, which selects the default
        // spacing.
        SIZE sz = TabbedTextOutOn(c.st, 0, 0, k.text, static_cast<int>(k.stops.size()),
                                  k.stops.empty() ? nullptr : k.stops.data(), k.origin, nullptr);
        EXPECT_EQ(sz, (SIZE{k.width, 16}));
        EXPECT_EQ(c.InkBox().right, k.x + 6);
        // Ink in this column and none in the one before it fix the left edge of the last letter
        // exactly, which the total width alone would not do.
        EXPECT_TRUE(c.Ink(k.x, 8));
        EXPECT_FALSE(c.Ink(k.x - 1, 8));
    }
}

TEST_F(TextTest, HostileInputNeverEscapesTheTarget)
{
    TextCanvas c(30, 30, font);
    // Both surrogates stand without a partner, and the & is followed by a tab, so the text has no
    // well-formed pair and its marked character has no glyph box of its own.
    std::u16string junk = u"\xD800x\xDC00&";
    junk += std::u16string(2000, u'\t');
    // The first rectangle is 4000000000 wide, more than a 32-bit int can hold, the second has its
    // edges swapped, and the third ends at the largest int. The loop has no expectations; each
    // call just has to return.
    for (RECT r : {RECT{-2000000000, -2000000000, 2000000000, 2000000000}, RECT{50, 50, -50, -50},
                   RECT{2147483600, 0, 2147483647, 30}}) {
        for (UINT f : {0u, DT_WORDBREAK | DT_EXPANDTABS, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS,
                       DT_PATH_ELLIPSIS | DT_NOCLIP | DT_RIGHT}) {
            // Each flag set gets a fresh copy, since the call receives a pointer through which it
            // could change the rectangle.
            RECT rr = r;
            DrawTextOn(c.st, junk, &rr, f);
        }
    }
    // Origin and text position are both near the int limit, so their sum does not fit in 32 bits.
    c.st.origin = POINT{2147483000, -2147483000};
    TextOutOn(c.st, 2147483000, 0, 0, nullptr, u"abc", nullptr);
    // The smallest int is written as a subtraction because 2147483648 is no int literal.
    int big[] = {2147483647, -2147483647 - 1};
    TabbedTextOutOn(c.st, 0, 0, u"a\tb\tc", 2, big, -2147483647, nullptr);
    // The widest possible line: the largest font, every character a tab.
    ScopedFont huge(TestFont(-100000));
    c.st.font = huge;
    c.st.origin = POINT{};
    std::u16string tabs(300000, u'\t');
    RECT wide{0, 0, 10, 10};
    DrawTextOn(c.st, tabs + u"x", &wide, DT_EXPANDTABS | DT_CALCRECT);
    // The measured width has to stay large and positive; a sum that wrapped round to a negative
    // value would fail here. The next draw then right-aligns against this huge edge.
    EXPECT_GT(wide.right, 100000000);
    DrawTextOn(c.st, tabs + u"x", &wide, DT_EXPANDTABS | DT_NOCLIP | DT_RIGHT);
    // The height of 16 expected below needs the small font back.
    c.st.font = font;

    // With an empty target the height is still computed and returned, though there is nowhere to
    // draw. A null rectangle, in contrast, gives 0.
    c.st.target = DibPixels{};
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(DrawTextOn(c.st, u"ab", &r, 0), 16);
    EXPECT_EQ(DrawTextOn(c.st, u"ab", nullptr, 0), 0);
}

// Layouts are kept between draws: each draw in a run of changes (width, font,
// text, flags) shows what a first draw of it shows, taken on a thread that
// has kept nothing yet.
TEST_F(TextTest, KeptLayoutsDrawAsFreshOnes)
{
    ScopedFont large{TestFont(-24)};
    // The second step repeats the first, so a kept layout can be used again. The steps after it
    // change width, font, text or flags, mostly one at a time, so a layout reused in spite of such
    // a change would give a different picture.
    const struct {
        const char16_t* text;
        int width;
        bool largeFont;
        UINT format;
    } steps[] = {
        {u"aa bb cc", 80, false, DT_WORDBREAK},
        {u"aa bb cc", 80, false, DT_WORDBREAK},
        {u"aa bb cc", 39, false, DT_WORDBREAK},
        {u"aa bb cc", 39, true, DT_WORDBREAK},
        {u"aa bb cd", 39, true, DT_WORDBREAK},
        {u"&aa bb cd", 39, true, DT_WORDBREAK},
        {u"&aa bb cd", 39, true, DT_WORDBREAK | DT_NOPREFIX},
        {u"&aa bb cd", 39, true, DT_SINGLELINE | DT_END_ELLIPSIS},
        {u"aa\tb", 80, false, DT_EXPANDTABS},
        {u"aa\tb", 80, false, 0},
    };
    // Measures and then draws the same text on a new canvas, so old pixels cannot hide a
    // difference. The measured rectangle goes out through calc and the pixels are returned.
    auto draw = [&](const auto& s, RECT* calc) {
        TextCanvas c(100, 80, s.largeFont ? large.h : font.h);
        RECT r{2, 2, 2 + s.width, 78};
        *calc = r;
        DrawTextOn(c.st, s.text, calc, s.format | DT_CALCRECT);
        DrawTextOn(c.st, s.text, &r, s.format);
        return c.pixels;
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.width << " " << s.largeFont << " " << s.format);
        RECT keptCalc, freshCalc;
        // This draw runs on the test's own thread, which has already been through the earlier
        // steps and may hold their layouts.
        const std::vector<uint32_t> kept = draw(s, &keptCalc);
        std::vector<uint32_t> fresh;
        // A new thread is started for each step, so no layout carries over. The join must come
        // before the comparison, because the thread writes fresh and freshCalc by reference.
        std::thread([&] { fresh = draw(s, &freshCalc); }).join();
        EXPECT_TRUE(kept == fresh);
        EXPECT_TRUE(EqualRect(&keptCalc, &freshCalc));
    }
}
