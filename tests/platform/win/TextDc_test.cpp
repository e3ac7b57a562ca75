// The DC entry points: they read the DC's font, colours, origin, clip and
// alignment, and CP936 and UTF-16 text come out alike.

#include "platform/win/Gdi.h"
#include "support/GdiFixture.h"
#include "platform/win/Text.h"
#include "support/TextCanvas.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;
using namespace win::test;

namespace {

// Drawn pixels have a top byte of 0, so text of any colour differs from this background.
constexpr uint32_t kBack = 0xEEEEEEEEu;

// A canvas set up for red text on an untouched background. It does not own the font: the tests
// declare their ScopedFont first, so the font outlives the DC it is selected into.
struct TextDc : Canvas {
    explicit TextDc(HFONT font, int w = 80, int h = 40) : Canvas(w, h, kBack)
    {
        SelectObject(dc, font);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkMode(dc, TRANSPARENT);
    }
    std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(bits, bits + w * h); }
    RECT InkBox() const
    {
        // Starts inside out, so the first ink pixel sets all four sides. Right and bottom are
        // exclusive: a lone pixel at (3,4) gives {3,4,4,5}. A right side still at 0 means no ink,
        // and the result is an empty rectangle.
        RECT r{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (bits[y * w + x] != kBack)
                    r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                             std::max<LONG>(r.bottom, y + 1)};
        return r.right == 0 ? RECT{} : r;
    }
};

} // namespace

TEST(TextDc, Cp936AndUtf16DrawAndMeasureAlike)
{
    ScopedFont test(TestFont(-16));
    ScopedFont song(MakeFont("宋体", -14));
    for (HFONT f : {HFONT(test), HFONT(song)}) {
        TextDc a(f, 120, 40), w(f, 120, 40);
        RECT ra{2, 2, 118, 38}, rw = ra;
        int ha = DrawText(a.dc, "房间 Ab&c 宋体", -1, &ra, DT_SINGLELINE | DT_VCENTER);
        int hw = DrawTextW(w.dc, u"房间 Ab&c 宋体", -1, &rw, DT_SINGLELINE | DT_VCENTER);
        EXPECT_EQ(ha, hw);
        EXPECT_GT(ha, 0);
        EXPECT_EQ(a.Pixels(), w.Pixels());
        // Two blank canvases would also compare equal, so some ink is required.
        EXPECT_NE(a.InkBox(), RECT{});

        SIZE sa, sw;
        ASSERT_TRUE(GetTextExtentPoint32(a.dc, "房间 Abc", -1, &sa));
        ASSERT_TRUE(GetTextExtentPoint32W(a.dc, u"房间 Abc", -1, &sw));
        EXPECT_EQ(sa, sw);
        // Counts are bytes for CP936 and UTF-16 units for wide text.
        ASSERT_TRUE(GetTextExtentPoint32(a.dc, "房间 Abc", 4, &sa));
        // The first two characters take four bytes in CP936 but two UTF-16 units, so both calls
        // measure the same text.
        ASSERT_TRUE(GetTextExtentPoint32W(a.dc, u"房间 Abc", 2, &sw));
        EXPECT_EQ(sa, sw);

        a.Fill(kBack);
        w.Fill(kBack);
        // Six bytes are two double-byte characters plus "xy", which matches four wide units; the
        // "z" is left out in both.
        TextOut(a.dc, 3, 4, "中文xyz", 6);
        TextOutW(w.dc, 3, 4, u"中文xyz", 4);
        EXPECT_EQ(a.Pixels(), w.Pixels());
    }
}

TEST(TextDc, StateComesFromTheDc)
{
    ScopedFont f(TestFont(-16));
    TextDc c(f);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent, 12);
    char face[32];
    EXPECT_EQ(GetTextFace(c.dc, sizeof face, face), 10);
    EXPECT_STREQ(face, "QuenloTest");
    // A buffer of 5 holds four characters and the terminator, and the result does not count the
    // terminator. The full name above gives 10 in the same way.
    EXPECT_EQ(GetTextFace(c.dc, 5, face), 4);
    EXPECT_STREQ(face, "Quen");

    // The viewport origin moves text, the clip cuts it.
    SetViewportOrgEx(c.dc, 10, 5, nullptr);
    // The clip is given in logical units, so the origin shifts it too: columns 0 to 12 become 10
    // to 22, which is where the ink box below ends.
    IntersectClipRect(c.dc, 0, 0, 12, 30);
    RECT r{0, 0, 60, 30};
    DrawText(c.dc, "abc", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(c.InkBox(), (RECT{11, 6, 22, 20}));
    EXPECT_EQ(c.At(11, 6), 0x00FF0000u);

    // Opaque background in the DC's colour.
    c.Fill(kBack);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255));
    TextOut(c.dc, 0, 0, "a");
    // The origin is still (10,5), so this is the top left pixel of the text cell. The ink seen
    // above began at (11,6), so only the background colour can reach it.
    EXPECT_EQ(c.At(10, 5), 0x000000FFu);
}

TEST(TextDc, UpdateCpMovesTheDcPosition)
{
    ScopedFont f(TestFont(-16));
    TextDc c(f);
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 5, 6, nullptr);
    // With TA_UPDATECP the 50, 50 is ignored and text starts at the current position. "ab"
    // advances 16 and the Chinese character 16, so x goes from 5 to 37.
    TextOut(c.dc, 50, 50, "ab");
    TextOut(c.dc, 50, 50, "中");
    POINT p;
    ASSERT_TRUE(GetCurrentPositionEx(c.dc, &p));
    EXPECT_EQ(p, (POINT{37, 6}));
    EXPECT_EQ(c.InkBox(), (RECT{6, 7, 36, 21}));

    // Tab stops count from the tab origin (0), not from the text: the tab
    // after "a" at 37..45 goes to 64.
    LONG ext = TabbedTextOut(c.dc, 0, 0, "a\tb", -1, 0, nullptr, 0);
    // The extent includes the tab's gap: "a" ends at 45, the tab skips 19 to 64, and "b" ends at
    // 72, so 8 + 19 + 8 = 35. The height is in the high word.
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(ext)), 35);
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(ext)), 16);
    ASSERT_TRUE(GetCurrentPositionEx(c.dc, &p));
    EXPECT_EQ(p, (POINT{72, 6}));
}

TEST(TextDc, StockFontsAndStaleHandles)
{
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), GetStockFont(DEFAULT_GUI_FONT));
    EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), static_cast<DWORD>(OBJ_FONT));
    // Stock objects refuse deletion, while the font made next can be deleted.
    EXPECT_FALSE(DeleteObject(GetStockObject(SYSTEM_FONT)));
    HFONT own = TestFont();
    EXPECT_TRUE(DeleteObject(own));

    // A fresh DC draws with the stock system font.
    Canvas c(60, 30, kBack);
    SetTextColor(c.dc, RGB(0, 0, 0));
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 60, 30};
    EXPECT_GT(DrawText(c.dc, "宋体", -1, &r, DT_SINGLELINE), 0);
    // Counting ink shows that glyphs were really drawn; a positive height alone would not prove
    // it.
    int ink = 0;
    for (int i = 0; i < 60 * 30; ++i)
        ink += c.bits[i] != kBack;
    EXPECT_GT(ink, 20);

    // Stale DCs fail without touching anything.
    HDC gone = CreateCompatibleDC(0);
    DeleteDC(gone);
    // Preset to 7, 7 so that a failing call that still wrote its result would be noticed.
    SIZE sz{7, 7};
    TEXTMETRICA tm;
    char face[8] = "x";
    EXPECT_EQ(DrawText(gone, "a", -1, &r, 0), 0);
    EXPECT_FALSE(TextOut(gone, 0, 0, "a"));
    EXPECT_FALSE(GetTextExtentPoint32(gone, "a", -1, &sz));
    EXPECT_EQ(sz, (SIZE{7, 7}));
    EXPECT_FALSE(GetTextMetrics(gone, &tm));
    EXPECT_EQ(GetTextFace(gone, sizeof face, face), 0);
    EXPECT_EQ(TabbedTextOut(gone, 0, 0, "a", -1, 0, nullptr, 0), 0);
}
