/*
 * Checks font creation, measuring and drawing through the win layer. The Font tests work on
 * handles and LOGFONTA records: what goes in through CreateFontIndirectA is read back through
 * GetFontLogFont, and the test font gives metrics that can be worked out from its height alone.
 * The RealFont tests go through name resolution to real faces, so their results depend on the
 * fonts installed on the machine. Where glyph shapes matter, text is drawn on a TextCanvas and its
 * ink is counted or bounded instead of being compared with a stored picture.
 */
#include "platform/win/Font.h"

#include "platform/win/Encoding.h"
#include "platform/win/FontEngine.h"
#include "platform/win/GdiObject.h"
#include "platform/win/Text.h"
#include "support/TextCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace win;
using namespace win::test;

TEST(Font, LogFontRoundTripsAndHandlesDie)
{
    LOGFONTA lf;
    lf.lfHeight = -14;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfCharSet = GB2312_CHARSET;
    SetLogFontFace(&lf, "宋体");
    HFONT f = CreateFontIndirectA(&lf);
    ASSERT_NE(f, 0u);
    GdiKind kind;
    ASSERT_TRUE(GdiKindOf(f, &kind));
    EXPECT_EQ(kind, GdiKind::Font);

    LOGFONTA back;
    ASSERT_TRUE(GetFontLogFont(f, &back));
    EXPECT_EQ(back.lfHeight, -14);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_EQ(back.lfCharSet, GB2312_CHARSET);
    EXPECT_STREQ(back.lfFaceName, "宋体");

    EXPECT_TRUE(GdiRemove(f));
    // The same handle that answered a moment ago must now fail, so a removed font cannot be read
    // through a stale handle.
    EXPECT_FALSE(GetFontLogFont(f, &back));
    EXPECT_EQ(CreateFontIndirectA(nullptr), 0u);
    EXPECT_FALSE(GetFontLogFont(0, &back));
}

TEST(Font, FaceNamesAreCutAtWholeCharacters)
{
    // 16 double-byte characters take 32 bytes: only 15 fit with the NUL.
    std::string longName;
    for (int i = 0; i < 16; ++i)
        longName += "宋";
    LOGFONTA lf;
    // The leading "a" shifts the character boundaries by one byte, so whole characters end exactly
    // at byte 31 and the field is filled up to its NUL.
    SetLogFontFace(&lf, "a" + longName);
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
    // Without the "a" the boundary before the limit is at byte 30. Byte 31 would begin a character
    // that does not fit, so it is left out and the name comes back one byte shorter than the field
    // allows.
    SetLogFontFace(&lf, longName);
    EXPECT_EQ(std::strlen(lf.lfFaceName), 30u);
    EXPECT_EQ(std::string(lf.lfFaceName), longName.substr(0, 30));

    // A LOGFONT without a NUL and with absurd sizes is made safe.
    std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);
    // The height is clamped to the limit with its sign kept, since the sign selects between cell
    // height and em height.
    lf.lfHeight = -2000000000;
    HFONT f = CreateFontIndirectA(&lf);
    LOGFONTA back;
    ASSERT_TRUE(GetFontLogFont(f, &back));
    EXPECT_EQ(std::strlen(back.lfFaceName), 31u);
    EXPECT_EQ(back.lfHeight, -kMaxFontPixels);
    GdiRemove(f);
}

// Asking twice for a stock id gives the same handle, and GdiRemove refuses it. The LOGFONTA is
// read after that refusal to show that the font is still alive.
TEST(Font, StockFontsAreSharedAndUndeletable)
{
    for (int id : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                   SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        SCOPED_TRACE(id);
        HFONT f = GetStockFont(id);
        ASSERT_NE(f, 0u);
        EXPECT_EQ(GetStockFont(id), f);
        EXPECT_FALSE(GdiRemove(f));
        LOGFONTA lf;
        EXPECT_TRUE(GetFontLogFont(f, &lf));
    }
    // Ids that name no stock font answer 0; there is no fallback to a default font.
    for (int id : {0, 9, 15, 18, -1})
        EXPECT_EQ(GetStockFont(id), 0u) << id;
}

TEST(Font, TestFontMetricsFollowTheHeight)
{
    // The sign of lfHeight makes no difference for the test font, and 0 selects 16. The ascents
    // fit four fifths of the height rounded down, with the descent taking the rest: 13 gives 10
    // and 3. The average width is half the height rounded down, so 13 gives 6.
    struct Case {
        int lfHeight;
        LONG height, ascent, descent, ave, max;
    } cases[] = {
        {-16, 16, 12, 4, 8, 16},
        {16, 16, 12, 4, 8, 16},
        {0, 16, 12, 4, 8, 16},
        {-20, 20, 16, 4, 10, 20},
        {13, 13, 10, 3, 6, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lfHeight);
        ScopedFont f(TestFont(c.lfHeight));
        TEXTMETRICA tm = TextMetricsOf(f);
        EXPECT_EQ(tm.tmHeight, c.height);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
        EXPECT_EQ(tm.tmAveCharWidth, c.ave);
        EXPECT_EQ(tm.tmMaxCharWidth, c.max);
        EXPECT_EQ(tm.tmInternalLeading, 0);
        // Single-byte characters advance h/2, double-byte ones h.
        EXPECT_EQ(TextExtentOf(f, u"ab"), (SIZE{2 * (c.height / 2), c.height}));
        // At height 13 "ab" is 12 wide, not 13, because each half is rounded before the sum; the
        // two double-byte characters take 26.
        EXPECT_EQ(TextExtentOf(f, u"中文"), (SIZE{2 * c.height, c.height}));
    }
}

TEST(RealFont, CjkAndLatinNamesResolveToInstalledFaces)
{
    // Chinese and English names of one font must reach the same family, and a name that matches
    // nothing ends at the CJK face instead of failing.
    struct Case {
        const char* face;
        const char* family; // start of the resolved family
    } cases[] = {
        {"宋体", "WenQuanYi Micro Hei"}, {"SimSun", "WenQuanYi Micro Hei"}, {"微软雅黑", "WenQuanYi Micro Hei"},
        {"黑体", "WenQuanYi Micro Hei"}, {"Arial", "Liberation Sans"}, {"tahoma", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"}, {"NoSuchFaceAnywhere", "WenQuanYi Micro Hei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        ScopedFont f(MakeFont(c.face, -16));
        // With position 0, rfind can match only at the start, so this is a prefix test that still
        // allows a longer family name.
        EXPECT_EQ(FontRendererFor(f)->ResolvedFamily().rfind(c.family, 0), 0u)
            << FontRendererFor(f)->ResolvedFamily();
    }
}

TEST(RealFont, SongTiDrawsAntialiasedChineseText)
{
    ScopedFont f(MakeFont("宋体", -16));
    TextCanvas c(120, 30, f);
    RECT r{0, 0, 120, 30};
    EXPECT_EQ(DrawTextOn(c.st, AnsiToWide("宋体文字 abc"), &r, DT_SINGLELINE), TextMetricsOf(f).tmHeight);
    EXPECT_GT(c.InkCount(), 100);
    // Pure red without green or blue is fully covered ink. A red value between 0x81 and 0xFE is a
    // blended edge. Both must occur, since a renderer without antialiasing would give only the
    // first kind.
    bool partial = false, full = false;
    for (uint32_t p : c.pixels) {
        if (p == kPaper)
            continue;
        EXPECT_EQ(p >> 24, 0u); // text writes alpha 0
        uint32_t red = (p >> 16) & 0xFF;
        full |= red == 0xFF && (p & 0xFFFF) == 0;
        partial |= red > 0x80 && red < 0xFF;
    }
    EXPECT_TRUE(full);
    EXPECT_TRUE(partial);
}

TEST(RealFont, LatinFaceTakesMissingCharactersFromTheCjkFace)
{
    ScopedFont arial(MakeFont("Arial", -16));
    ScopedFont song(MakeFont("宋体", -16));
    SIZE a = TextExtentOf(arial, u"中");
    // Equal advances show that the character was measured from the CJK face at the same em size.
    // The ink count below shows that drawing falls back as well as measuring.
    EXPECT_EQ(a.cx, TextExtentOf(song, u"中").cx);
    TextCanvas c(40, 30, arial);
    RECT r{0, 0, 40, 30};
    DrawTextOn(c.st, u"中", &r, DT_SINGLELINE);
    EXPECT_GT(c.InkCount(), 20);
}

TEST(RealFont, HeightSignAndStyles)
{
    // A positive height is the whole cell, a negative one the em.
    ScopedFont cell(MakeFont("Arial", 20));
    ScopedFont em(MakeFont("Arial", -20));
    TEXTMETRICA tc = TextMetricsOf(cell), te = TextMetricsOf(em);
    EXPECT_EQ(tc.tmHeight, 20);
    EXPECT_EQ(tc.tmAscent + tc.tmDescent, 20);
    EXPECT_GT(te.tmHeight, 20);
    // What the cell has beyond the 20 pixel em is the internal leading: a cell of 23 would have to
    // report 3.
    EXPECT_EQ(te.tmInternalLeading, te.tmHeight - 20);

    // Bold (a real face) is wider and darker; synthetic bold for the CJK face too.
    for (const char* face : {"Arial", "宋体"}) {
        SCOPED_TRACE(face);
        ScopedFont reg(MakeFont(face, -20));
        ScopedFont bold(MakeFont(face, -20, FW_BOLD));
        ScopedFont ital(MakeFont(face, -20, FW_NORMAL, true));
        TextCanvas cr(200, 30, reg), cb(200, 30, bold), ci(200, 30, ital);
        RECT r{0, 0, 200, 30};
        DrawTextOn(cr.st, u"Hello 中文", &r, DT_SINGLELINE);
        DrawTextOn(cb.st, u"Hello 中文", &r, DT_SINGLELINE);
        DrawTextOn(ci.st, u"Hello 中文", &r, DT_SINGLELINE);
        EXPECT_GT(cb.InkCount(), cr.InkCount());
        // The advance may stay equal while the ink must grow, hence the weaker comparison here.
        // For italics only a difference is required, because a slant does not say whether the ink
        // count rises or falls.
        EXPECT_GE(TextExtentOf(bold, u"Hello").cx, TextExtentOf(reg, u"Hello").cx);
        EXPECT_NE(ci.pixels, cr.pixels);
    }
}

TEST(RealFont, SizesOfOneFaceEachDrawAtTheirOwnSize)
{
    // The sizes of a face share it: a glyph comes at its own font's size
    // whichever size loaded a glyph last.
    DropRecentFontFacesForTests();
    ScopedFont small(MakeFont("宋体", -11));
    ScopedFont large(MakeFont("宋体", -31));
    // The order of these measurements matters. The small font loads one glyph, the large font
    // another, and then each is asked for the glyph that the other size loaded. Shared state left
    // at the wrong size would give the other font's advance.
    const LONG smallAdvance = TextExtentOf(small, u"鑫").cx;
    const LONG largeAdvance = TextExtentOf(large, u"淼").cx;
    EXPECT_GT(largeAdvance, 2 * smallAdvance);
    EXPECT_EQ(TextExtentOf(small, u"淼").cx, smallAdvance);
    EXPECT_EQ(TextExtentOf(large, u"鑫").cx, largeAdvance);
    // A glyph new to the small size, drawn after the large one loaded.
    TextCanvas c(40, 20, small);
    RECT r{0, 0, 40, 20};
    DrawTextOn(c.st, u"森", &r, DT_SINGLELINE);
    // The start values are crossed, so a canvas without ink leaves bottom below top and fails the
    // first check after the loop.
    int top = 20, bottom = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (c.Ink(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(bottom, top);
    // An 11 pixel em gets one row of slack for antialiasing. The same glyph at 31 pixels would
    // cover far more rows.
    EXPECT_LE(bottom - top + 1, 12);
}
