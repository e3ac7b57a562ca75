/*
 * Checks the skin drawing, text and layout routines by feeding them small inputs and comparing
 * returned numbers or the pixels left behind. Drawing tests paint on a blank Surface and read it
 * back as a set of coordinates or as single pixel values, which works because the bitmap starts at
 * zero and the test font has fixed widths. A fake image list and fake controls record the calls
 * made on them, so positions and paired calls can be checked too. The Windows version and the
 * screen geometry are set through functions whose state lives outside the test that calls them.
 */
#include "skin/data/bsUtils.h"

#include "support/SkinPictures.h"
#include "platform/win/Encoding.h"
#include "platform/win/Font.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <utility>

namespace {

using namespace win;
using Pixels = std::set<std::pair<int, int>>;

// A zeroed drawing surface with the fixed-metric test font of height h.
struct Surface {
    TbsBitmap bmp;
    HFONT font = 0;
    // The font, transparent background and blue text colour stay selected in the bitmap's DC, so
    // text routines that draw with the DC's own settings use them. RGB(0, 0, 255) reads back from
    // the bitmap as 0x000000FF, the value later tests compare with.
    Surface(int w, int h, int fontHeight = 10)
    {
        bmp.SetSize(w, h);
        font = CreateFontA(fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kTestFontFace);
        SelectObject(bmp.DC(), font);
        SetBkMode(bmp.DC(), TRANSPARENT);
        SetTextColor(bmp.DC(), RGB(0, 0, 255));
    }
    ~Surface()
    {
        // GDI must not delete a font that is still selected into a DC, so a stock font replaces it
        // first. The bitmap and its DC are still alive here, because members are destroyed after
        // this body ends.
        SelectObject(bmp.DC(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    HDC dc() const { return bmp.DC(); }
    // Collects the coordinates of pixels that differ from zero in any byte, alpha included.
    // Something drawn in pure black with zero alpha would not be seen, which is why the shape
    // tests draw in white.
    Pixels Set() const
    {
        Pixels out;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                if (*bmp.GetPixelPtr(x, y) != 0) out.insert({x, y});
        return out;
    }
    // The leftmost and topmost non-zero pixel.
    POINT First() const
    {
        // The two minima are taken separately, so x and y may come from different pixels. A blank
        // surface gives (width, height), a point outside the bitmap.
        POINT p{bmp.Width(), bmp.Height()};
        for (auto [x, y] : Set()) {
            p.x = std::min<LONG>(p.x, x);
            p.y = std::min<LONG>(p.y, y);
        }
        return p;
    }
};

// Both ends are inclusive, unlike the right and bottom of a RECT: Span(3, 10, 11, 12) is 8 columns
// by 2 rows, 16 pixels. An end below its start gives an empty set.
Pixels Span(int x0, int x1, int y0, int y1)
{
    Pixels out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

// Union of the parts. Overlapping spans are harmless since a set keeps one copy of a coordinate,
// so a frame can be written as four full sides that share corners.
Pixels Join(std::initializer_list<Pixels> parts)
{
    Pixels out;
    for (const auto& p : parts) out.insert(p.begin(), p.end());
    return out;
}

// Pins the edge rules, which differ between the routines: a zero width alone makes a rectangle
// null, a point on the right and bottom edge counts as inside, equal rectangles are not inside one
// another, and rectangles that only touch at y = 10 do not overlap vertically.
TEST(RectRoutines, Rules)
{
    EXPECT_TRUE(IsNullRect(RECT{5, 5, 5, 10}));
    EXPECT_FALSE(IsNullRect(RECT{5, 5, 6, 10}));
    EXPECT_TRUE(IsPointInRect(RECT{0, 0, 10, 10}, POINT{10, 10}));
    EXPECT_FALSE(RectInRect(RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}));
    EXPECT_TRUE(RectInRect(RECT{1, 1, 9, 9}, RECT{0, 0, 10, 10}));
    EXPECT_TRUE(IsNullPoint(POINT{0, 15}));
    EXPECT_FALSE(IsNullPoint(POINT{3, 15}));
    EXPECT_TRUE(RectOverlapsVert(RECT{0, 5, 3, 30}, RECT{10, 0, 20, 10}));
    EXPECT_FALSE(RectOverlapsVert(RECT{0, 10, 3, 30}, RECT{10, 0, 20, 10}));
    RECT r{3, 3, 8, 6}, out;
    CenterRectIn(r, RECT{10, 20, 20, 30}, out); // 5 x 3 in 10 x 10: offsets 2 and 3
    EXPECT_EQ(out, (RECT{12, 23, 17, 26}));
    // CenterRectIn also moves its first argument, so callers cannot rely on the source rectangle
    // staying put.
    EXPECT_EQ(r, out);
    RECT n{1, 2, 3, 4};
    SetNullRect(n);
    EXPECT_EQ(n, RECT{});
    EXPECT_EQ(MaxOf(3, -2), 3);
    EXPECT_EQ(MinOf(3, -2), -2);
    // Each channel is averaged with the fraction dropped: (255 + 0) / 2 = 127 and (11 + 10) / 2 =
    // 10.
    EXPECT_EQ(MiddleColor(RGB(255, 0, 11), RGB(0, 255, 10)), RGB(127, 127, 10));
    // With the high bit set, the low part is a system colour index that has to be looked up, not a
    // colour value.
    EXPECT_EQ(ColorToRGB(0x80000000u | COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
}

// Runs the four predicates against each version in the table. The version is set through a global
// function, so the label streamed into each check names the version that failed.
TEST(Versions, Predicates)
{
    struct Case {
        int major, minor;
        bool w7, vista, xp, w2k;
    } cases[] = {{4, 0, false, false, false, false}, {5, 0, false, false, false, true},
                 {5, 1, false, false, true, true},   {5, 2, false, false, false, true},
                 {6, 0, false, true, true, true},    {6, 1, true, true, true, true}};
    for (const auto& c : cases) {
        SetWindowsVersion(c.major, c.minor);
        EXPECT_EQ(IsWindows7(), c.w7) << c.major << "." << c.minor;
        EXPECT_EQ(IsVistaOrLater(), c.vista) << c.major << "." << c.minor;
        EXPECT_EQ(IsWinXPOrLater(), c.xp) << c.major << "." << c.minor;
        EXPECT_EQ(IsWin2000OrLater(), c.w2k) << c.major << "." << c.minor;
    }
    // Leaves version 6.1 in force for the tests that run afterwards, whichever row comes last in
    // the table.
    SetWindowsVersion(6, 1);
}

TEST(Screen, AreasFromTheLayer)
{
    // The work area is made smaller than the screen at top and bottom, so a mix-up of the full
    // area and the work area would show in the results.
    SetScreenGeometryForTests(SIZE{1280, 800}, RECT{0, 30, 1280, 770});
    RECT r;
    GetScreenArea(false, r);
    EXPECT_EQ(r, (RECT{0, 0, 1280, 800}));
    GetMonitorArea(0, true, r);
    EXPECT_EQ(r, (RECT{0, 30, 1280, 770}));
    EXPECT_FALSE(IsMultiMonitor());
}

// A pop-up opens below its anchor, above it where the room below is short,
// and always inside the work area, whichever edge the anchor is near.
TEST(PopupPlace, BelowAboveAndInsideTheWorkArea)
{
    // Expected points follow three steps: take the anchor's left and bottom, go above if the popup
    // would pass the work area's bottom, then push the result inside. For the bottom edge, 720 +
    // 150 = 870 exceeds 770, so the top becomes 700 - 150 = 550. Ending exactly on the edge still
    // fits: 620 + 150 = 770.
    const RECT work{0, 30, 1280, 770}; // a taskbar above
    struct Case {
        const char* where;
        RECT anchor;
        SIZE popup;
        POINT expected;
    } cases[] = {
        {"middle", {500, 300, 600, 320}, {200, 150}, {500, 320}},
        {"bottom edge: above", {500, 700, 600, 720}, {200, 150}, {500, 550}},
        {"just fits below", {500, 600, 600, 620}, {200, 150}, {500, 620}},
        {"right edge: moved left", {1150, 300, 1250, 320}, {200, 150}, {1080, 320}},
        {"left of the work area", {-50, 300, 50, 320}, {200, 150}, {0, 320}},
        {"over the taskbar above", {500, 0, 600, 20}, {200, 150}, {500, 30}},
        {"below the work area", {500, 775, 600, 795}, {200, 150}, {500, 620}},
        {"bottom-right corner", {1200, 740, 1270, 760}, {200, 150}, {1080, 590}},
        {"too tall for either side, anchor low", {500, 600, 600, 620}, {200, 650}, {500, 30}},
        {"too tall for either side, anchor high", {500, 100, 600, 120}, {200, 700}, {500, 30}},
        {"taller and wider than the work area", {1200, 740, 1270, 760}, {1400, 900}, {0, 30}},
    };
    // Where the popup cannot fit, the left and top edges win, so its start stays visible: a 1400 x
    // 900 popup lands at (0, 30). An anchor below the work area needs both steps: above gives 775
    // - 150 = 625, whose bottom would be 775, so it moves up to 620.
    for (const Case& c : cases) EXPECT_EQ(PopupPlace(c.anchor, c.popup, work), c.expected) << c.where;
}

// A margin of -1 centres glyph and text as one block; other margins measure from the side the
// glyph is on. Centred with the glyph left, the block is 16 + 4 + 40 = 60 wide, so the glyph
// starts at (100 - 60) / 2 = 20 and the text at 20 + 16 + 4 = 40. With the glyph right and margin
// 3, the glyph starts at 100 - 3 - 16 = 81 and the text at 81 - 4 - 40 = 37.
TEST(CalcButtonLayout, EveryLayoutWithMarginAndCentred)
{
    const RECT r{0, 0, 100, 20};
    struct Case {
        int layout, margin;
        POINT glyph, text;
    } cases[] = {
        {blGlyphLeft, -1, {20, 2}, {40, 4}},
        {blGlyphLeft, 3, {3, 2}, {23, 4}},
        {blGlyphRight, -1, {64, 2}, {20, 4}},
        {blGlyphRight, 3, {81, 2}, {37, 4}},
        {blGlyphTop, -1, {42, -6}, {30, 13}},
        {blGlyphTop, 3, {42, 3}, {30, 23}},
        {blGlyphBottom, -1, {42, 10}, {30, -6}},
        {blGlyphBottom, 3, {42, 1}, {30, -16}},
        {7, 3, {0, 0}, {0, 0}}, // unknown: both set to the rectangle's corner
    };
    for (const auto& c : cases) {
        // Both outputs start at a value no case expects, so a layout that leaves one of them
        // unwritten fails.
        POINT g{-99, -99}, t{-99, -99};
        CalcButtonLayout(c.layout, r, 16, 16, 40, 13, c.margin, 4, g, t);
        EXPECT_EQ(g, c.glyph) << c.layout << " " << c.margin;
        EXPECT_EQ(t, c.text) << c.layout << " " << c.margin;
    }
    POINT g, t;
    // With a glyph of zero size the spacing of 4 must not count: (100 - 40) / 2 = 30, where
    // counting it would give a different start.
    CalcButtonLayout(blGlyphLeft, r, 0, 0, 40, 13, -1, 4, g, t);
    EXPECT_EQ(t, (POINT{30, 4})) << "no glyph, no spacing";
}

// Compares the full pixel set of each shape, so a stray pixel fails just as a missing one does.
// The minimise case is drawn at (2, 3) to show that the offset is applied: its bar starts 1 right
// and 8 down from there, at (3, 11).
TEST(Shapes, GlyphPixelSets)
{
    const COLORREF c = RGB(255, 255, 255);
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
        Pixels expect;
    } cases[] = {
        {"minimise", [&](HDC dc) { DrawMinimizeGlyph(dc, 2, 3, c); }, Span(3, 10, 11, 12)},
        {"close",
         [&](HDC dc) { DrawCloseGlyph(dc, 0, 0, c); },
         [] {
             // Two crossing diagonals, each two pixels wide, over rows 1 to 8. Near the middle
             // they share pixels, for i = 4 the columns are 5, 5, 6 and 4, and the set absorbs the
             // duplicate.
             Pixels p;
             for (int i = 0; i < 8; ++i) {
                 p.insert({1 + i, 1 + i});
                 p.insert({9 - i, 1 + i});
                 p.insert({2 + i, 1 + i});
                 p.insert({8 - i, 1 + i});
             }
             return p;
         }()},
        {"maximise", [&](HDC dc) { DrawMaximizeGlyph(dc, 0, 0, c); },
         Join({Span(0, 10, 0, 1), Span(0, 0, 0, 9), Span(10, 10, 0, 9), Span(0, 10, 9, 9)})},
        {"roll up", [&](HDC dc) { DrawRollUpGlyph(dc, 0, 0, c); },
         Join({Span(1, 8, 6, 6), Span(2, 7, 5, 5), Span(3, 6, 4, 4), Span(4, 5, 3, 3)})},
        {"roll down", [&](HDC dc) { DrawRollDownGlyph(dc, 0, 0, c); },
         Join({Span(4, 5, 5, 5), Span(3, 6, 4, 4), Span(2, 7, 3, 3), Span(1, 8, 2, 2)})},
        {"min to tray", [&](HDC dc) { DrawMinToTrayGlyph(dc, 0, 0, c); }, Span(2, 6, 2, 6)},
        {"square mark", [&](HDC dc) { DrawSquareMark(dc, 1, 1, c); }, Span(1, 6, 1, 6)},
        {"check mark", [&](HDC dc) { DrawCheckMark(dc, 0, 0, c); },
         [] {
             // One seven-point stroke, down to (2, 7) and up to (6, 3), repeated three times with
             // each copy one row higher. That makes every column three pixels tall, 21 pixels in
             // all.
             Pixels p;
             for (int i = 0; i < 3; ++i)
                 for (auto pt : {std::pair{0, 5}, {1, 6}, {2, 7}, {3, 6}, {4, 5}, {5, 4}, {6, 3}})
                     p.insert({pt.first, pt.second - i});
             return p;
         }()},
        {"arrow left", [&](HDC dc) { DrawArrowImage(dc, RECT{0, 0, 10, 10}, c, 1); },
         Join({Span(3, 3, 5, 5), Span(4, 4, 4, 6), Span(5, 5, 3, 7), Span(6, 6, 2, 8)})},
        {"arrow down", [&](HDC dc) { DrawArrowImage(dc, RECT{0, 0, 10, 10}, c, 4); },
         Join({Span(5, 5, 7, 7), Span(4, 6, 6, 6), Span(3, 7, 5, 5), Span(2, 8, 4, 4)})},
        {"big arrow up", [&](HDC dc) { DrawBigArrowImage(dc, RECT{0, 0, 12, 12}, c, 3); },
         Join({Span(6, 6, 4, 4), Span(5, 7, 5, 5), Span(4, 8, 6, 6), Span(3, 9, 7, 7), Span(2, 10, 8, 8),
               Span(1, 11, 9, 9)})},
        {"unknown arrow", [&](HDC dc) { DrawArrowImage(dc, RECT{0, 0, 10, 10}, c, 5); }, {}},
        {"small down arrow", [&](HDC dc) { DrawSmallDownArrow(dc, RECT{0, 0, 10, 10}, c); },
         Join({Span(3, 7, 5, 5), Span(4, 6, 6, 6), Span(5, 5, 7, 7)})},
    };
    for (const auto& k : cases) {
        // A new surface for each case keeps the pixels of one shape out of the next comparison.
        Surface s(16, 16);
        k.draw(s.dc());
        EXPECT_EQ(s.Set(), k.expect) << k.name;
    }
}

TEST(Shapes, Frame3DAndFocusRect)
{
    Surface s(8, 8);
    // The rectangle excludes its right and bottom, so the frame covers columns 0 to 3 and rows 0
    // to 2. The second colour owns the top-right and bottom-left corners, which is why red stops
    // at (2, 0) and (0, 1).
    DrawFrame3D(s.dc(), RECT{0, 0, 4, 3}, RGB(255, 0, 0), RGB(0, 255, 0));
    Pixels red, green;
    // Bitmap pixels hold red in the high colour byte, while a COLORREF holds it in the low one, so
    // RGB(255, 0, 0) reads back as 0x00FF0000.
    for (auto [x, y] : s.Set()) (*s.bmp.GetPixelPtr(x, y) == 0x00FF0000u ? red : green).insert({x, y});
    EXPECT_EQ(red, (Pixels{{0, 0}, {1, 0}, {2, 0}, {0, 1}}));
    EXPECT_EQ(green, (Pixels{{3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}}));

    // The two rectangles differ by one in width, and that shifts the dot pattern: with 5 x 5 the
    // top-left corner stays blank, with 6 x 5 it gets a dot.
    Surface even(8, 8), odd(8, 8);
    DrawSkinFocusRect(even.dc(), RECT{0, 0, 5, 5});
    DrawSkinFocusRect(odd.dc(), RECT{0, 0, 6, 5});
    EXPECT_FALSE(even.Set().count({0, 0}));
    EXPECT_TRUE(odd.Set().count({0, 0}));
    // Dots alternate along each edge and meet at the corners.
    EXPECT_EQ(even.Set(), (Pixels{{1, 0}, {3, 0}, {4, 1}, {4, 3}, {3, 4}, {1, 4}, {0, 3}, {0, 1}}));
    EXPECT_EQ(*odd.bmp.GetPixelPtr(0, 0), 0x000000FFu) << "in the font colour";
}

// The ellipsis takes 15 pixels, so a limit of 25 leaves 10: two single-byte characters or one
// double-byte one. At 24 only 9 are left and no double-byte character fits, so none is cut in
// half. The ellipsis stays even when it is wider than the limit, as with 10. The same cases run
// through the wide version, converted back for comparison.
TEST(Text, FittingKeepsWholeCharacters)
{
    Surface s(10, 10); // test font 10: single-byte characters 5 wide, double-byte 10
    struct Case {
        std::string in;
        int max;
        std::string out;
    } cases[] = {
        {"abcdef", 30, "abcdef"},
        {"abcdef", 25, "ab..."},
        {"abcdef", 10, "..."},
        {"\xD6\xD0\xCE\xC4\xD7\xD6", 25, "\xD6\xD0..."}, // three Chinese characters: one fits
        {"\xD6\xD0\xCE\xC4\xD7\xD6", 24, "..."},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        FitTextToWidth(s.dc(), t, c.max);
        EXPECT_EQ(t, c.out) << c.max;
        std::u16string w = AnsiToWide(c.in);
        FitWideTextToWidth(s.dc(), w, c.max);
        EXPECT_EQ(WideToAnsi(w), c.out) << c.max;
    }
    EXPECT_EQ(WideTextWidth(s.dc(), u"abc"), 15);
    EXPECT_EQ(WideTextHeight(s.dc(), u"abc"), 10);
}

TEST(Text, CentringRules)
{
    // A capital W widens the rectangle by 2: the text moves right by 1.
    Surface big(30, 12), small(30, 12);
    DrawTextCentered(big.dc(), "W", RECT{0, 0, 20, 10});
    DrawTextCentered(small.dc(), "w", RECT{0, 0, 20, 10});
    EXPECT_EQ(big.First().x, small.First().x + 1);
    // Odd font heights move a vertically centred line up by one.
    Surface even(30, 20, 10), odd(30, 20, -11);
    DrawTextVCentered(even.dc(), "a", RECT{0, 0, 30, 20});
    DrawTextVCentered(odd.dc(), "a", RECT{0, 0, 30, 20});
    EXPECT_EQ(even.First().y, 5 + 1);    // (20 - 10) / 2, box inset 1
    // Top moved up by 1: (21 - 11) / 2 from -1, box inset 1.
    EXPECT_EQ(odd.First().y, -1 + 5 + 1);
    Surface right(30, 12);
    // Alignment 1 puts the text at the right: 30 - 5 = 25, plus the one-pixel inset of the glyph
    // box.
    DrawTextAligned(right.dc(), "a", RECT{0, 0, 30, 10}, 1);
    EXPECT_EQ(right.First().x, 25 + 1);
    Surface none(30, 12);
    DrawTextAligned(none.dc(), "", RECT{0, 0, 30, 10}, 1);
    DrawRectText(none.dc(), "", RECT{0, 0, 30, 10});
    EXPECT_TRUE(none.Set().empty());
    Surface rect(30, 12);
    DrawRectTextOffset(rect.dc(), "a", RECT{0, 0, 30, 10}, 3);
    EXPECT_EQ(rect.First(), (POINT{5 + 1, 0 + 1}));
}

// Four 5-pixel characters fill the 20-pixel width, so the 8-letter word must either break into
// "abcd" and "efgh" or be cut to "a...", which is also four characters wide. The expected picture
// comes from DrawText with the finished string, so the test depends on how the words are split and
// not on fixed pixel positions.
TEST(Text, MultiLineBreaksOrCutsLongWords)
{
    struct Case {
        bool breakLong;
        const char* drawnAs;
    } cases[] = {{true, "abcd efgh ij"}, {false, "a...  ij"}};
    for (const auto& c : cases) {
        Surface got(40, 40), expect(40, 40);
        DrawMultiLineText(got.dc(), "abcdefgh ij", RECT{0, 0, 20, 40}, c.breakLong);
        RECT r{0, 0, 20, 40};
        DrawText(expect.dc(), c.drawnAs, -1, &r, DT_WORDBREAK | DT_CENTER);
        EXPECT_EQ(got.Set(), expect.Set()) << c.drawnAs;
    }
}

// A list that records where its images were drawn.
struct FakeList : IbsImageList {
    // Mutable because Draw is const in the interface. Draw leaves no pixels, so anything found on
    // the surface afterwards was painted by the routine under test.
    mutable std::vector<std::pair<POINT, bool>> draws;
    int GetWidth() const override { return 8; }
    int GetHeight() const override { return 6; }
    int GetCount() const override { return 2; }
    void Draw(HDC, int x, int y, int, bool enabled) const override { draws.push_back({POINT{x, y}, enabled}); }
};

TEST(ButtonFace, ImageCaptionAndMark)
{
    Surface s(60, 30);
    FakeList list;
    DrawImageAndText(s.dc(), RECT{0, 0, 60, 30}, -1, RGB(255, 0, 0), true, false, true, &list, 1, "", blGlyphLeft, 4);
    ASSERT_EQ(list.draws.size(), 1u);
    // Centred with the spacing (half-width (8 + 4) / 2), moved by (1, 1) for the down state.
    EXPECT_EQ(list.draws[0].first, (POINT{24 + 1, 12 + 1}));
    EXPECT_FALSE(list.draws[0].second);
    EXPECT_EQ(s.Set(), Span(25, 32, 17, 19)) << "mark lines under the glyph";

    Surface plain(60, 30);
    // Index 5 is beyond the list's count of 2, so the image is treated as absent and nothing is
    // left to underline.
    DrawImageAndText(plain.dc(), RECT{0, 0, 60, 30}, -1, RGB(255, 0, 0), true, true, false, &list, 5, "", blGlyphLeft, 4);
    EXPECT_EQ(plain.Set(), Span(4, 57, 4, 25)) << "no glyph, no caption: the solid mark";

    // The glyph strip: cell 2 of 4 of a 16 x 4 coded strip.
    TbsBitmap strip;
    skintest::MakeCoded(strip, 16, 4);
    Surface g(40, 20);
    // The 16-pixel strip splits into four cells 4 wide, and cells count from 1, so cell 2 starts
    // at source x = 4. Margin 2 sets the left edge and (20 - 4) / 2 = 8 the top, hence pixel (5,
    // 10) shows source (4 + 3, 2).
    DrawGlyphAndText(g.dc(), RECT{0, 0, 40, 20}, 2, RGB(255, 0, 0), false, false, 2, 4, strip, "", blGlyphLeft, 0);
    EXPECT_EQ(skintest::Decode(*g.bmp.GetPixelPtr(2, 8)), (skintest::Origin{4, 0, 0}));
    EXPECT_EQ(skintest::Decode(*g.bmp.GetPixelPtr(5, 10)), (skintest::Origin{7, 2, 0}));
    Surface bad(40, 20);
    DrawGlyphAndText(bad.dc(), RECT{0, 0, 40, 20}, 2, RGB(255, 0, 0), false, false, 2, 0, strip, "", blGlyphLeft, 0);
    EXPECT_TRUE(bad.Set().empty()) << "no cells: no glyph";
}

// A parent that paints a coded picture and a list of children.
struct FakeControl : IbsPaintControl {
    FakeControl* parent = nullptr;
    RECT bounds;
    bool visible = true, windowless = true, form = false, throwInPaint = false;
    TbsColor fill = 0;
    // The running count must return to 0 when each switch on is matched by a switch off; the peak
    // proves that the flag was on at some moment.
    int paintCopy = 0, maxPaintCopy = 0;
    std::vector<FakeControl*> children;
    const TbsBitmap* picture = nullptr;

    IbsPaintControl* GetParent() override { return parent; }
    RECT GetBoundsRect() override { return bounds; }
    bool IsVisible() override { return visible; }
    bool IsWindowless() override { return windowless; }
    void SetPaintCopy(bool on) override
    {
        paintCopy += on ? 1 : -1;
        maxPaintCopy = std::max(maxPaintCopy, paintCopy);
    }
    SIZE GetClientSize() override { return SIZE{RectWidth(bounds), RectHeight(bounds)}; }
    int GetControlCount() override { return int(children.size()); }
    IbsPaintControl* GetControl(int i) override { return children[size_t(i)]; }
    bool IsForm() override { return form; }
    void EraseBackground(HDC dc) override
    {
        // Copies to logical (0, 0), so the caller's viewport origin decides which part of the
        // picture reaches the target.
        BitBlt(dc, 0, 0, picture->Width(), picture->Height(), picture->DC(), 0, 0, SRCCOPY);
    }
    void PaintWindow(HDC) override
    {
        if (throwInPaint) throw std::runtime_error("paint failed");
    }
    void PaintTo(HDC dc) override
    {
        HBRUSH b = CreateSolidBrush(fill);
        // Larger than the sibling's bounds on purpose: without clipping by the caller, the fill
        // would spill over pixels the test expects from the parent.
        RECT r{0, 0, 100, 100};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
};

// The control sits at (10, 20) in its parent, so target pixel (x, y) must show parent pixel (x +
// 10, y + 20). Only a visible, windowless sibling listed before the control may paint over that.
TEST(DrawParentImage, ParentAndEarlierWindowlessSiblings)
{
    TbsBitmap picture;
    skintest::MakeCoded(picture, 100, 80);
    FakeControl parent, control, before, after, hidden, windowed;
    parent.bounds = RECT{0, 0, 100, 80};
    parent.picture = &picture;
    control.bounds = RECT{10, 20, 40, 50};
    before.bounds = RECT{5, 15, 25, 35};
    before.fill = RGB(1, 2, 3);
    // These three cover the control exactly, so painting any one of them would replace the
    // parent's picture in the pixels checked below.
    hidden.bounds = windowed.bounds = after.bounds = RECT{10, 20, 40, 50};
    hidden.visible = false;
    windowed.windowless = false;
    after.fill = RGB(9, 9, 9);
    parent.children = {&before, &hidden, &windowed, &control, &after};
    for (auto* c : parent.children) c->parent = &parent;

    TbsBitmap dest;
    dest.SetSize(30, 30);
    DrawParentImage(&control, dest.DC());
    EXPECT_EQ(*dest.GetPixelPtr(20, 20), skintest::Code(30, 40));
    EXPECT_EQ(*dest.GetPixelPtr(29, 0), skintest::Code(39, 20));
    // The sibling covers the parent's (5..24, 15..34): dest (0..14, 0..14), clipped to its size.
    EXPECT_EQ(*dest.GetPixelPtr(14, 14) & 0xFFFFFF, 0x010203u);
    EXPECT_EQ(*dest.GetPixelPtr(15, 5), skintest::Code(25, 25));
    EXPECT_EQ(parent.paintCopy, 0);
    EXPECT_EQ(parent.maxPaintCopy, 1);
    EXPECT_EQ(before.maxPaintCopy, 1);
    EXPECT_EQ(after.maxPaintCopy, 0);
    POINT org;
    GetViewportOrgEx(dest.DC(), &org);
    EXPECT_EQ(org, (POINT{0, 0})) << "the DC state comes back";

    TbsBitmap part;
    part.SetSize(10, 10);
    // The rectangle is in the control's coordinates and its corner lands at the target's (0, 0):
    // parent pixel (10 + 20, 20 + 5) = (30, 25).
    DrawParentImageRect(&control, RECT{20, 5, 30, 15}, part.DC());
    EXPECT_EQ(*part.GetPixelPtr(0, 0), skintest::Code(30, 25));

    parent.throwInPaint = true;
    EXPECT_THROW(DrawParentImage(&control, dest.DC()), std::runtime_error);
    EXPECT_EQ(parent.paintCopy, 0) << "removed also when painting fails";
    // A null control must simply return; an exception or a crash here would fail the test.
    DrawParentImage(nullptr, dest.DC());
}

TEST(GlowText, GlowBehindTheText)
{
    // Glow size 0: a bitmap of R's size, no blur, tinted and blended.
    Surface s(40, 20);
    // With offset 3 the glow covers columns 6 to 8 and rows 6 to 13. Pixel (8, 12) lies outside
    // the text itself, so it shows the unmixed glow colour, with 200 as 0xC8.
    const RECT r{2, 2, 22, 12};
    const int h = DrawGlowText(s.dc(), r, "a", 0, RGB(0, 200, 0), 3, DT_LEFT);
    EXPECT_EQ(h, 10);
    // The glyph box of "a" is (3..5, 3..10); its glow lands 3 further.
    EXPECT_EQ(*s.bmp.GetPixelPtr(8, 12), 0xFF00C800u);
    EXPECT_EQ(*s.bmp.GetPixelPtr(4, 4), 0x000000FFu) << "the text itself on top";
    EXPECT_EQ(*s.bmp.GetPixelPtr(12, 12), 0u);

    Surface soft(40, 20);
    DrawGlowTextW(soft.dc(), r, u"a", 2, RGB(0, 200, 0), 0, DT_LEFT);
    const TbsColor near = *soft.bmp.GetPixelPtr(6, 5); // next to the glyph: a partial glow
    // Blurring spreads the glow past the glyph's last column, 5, and thins it there, so green must
    // be present but below the full 200.
    EXPECT_NE(near, 0u);
    EXPECT_LT((near >> 8) & 0xFF, 200u);

    Surface vista(60, 40);
    EXPECT_EQ(DrawVistaGlowText(vista.dc(), RECT{12, 12, 42, 22}, u"ab", RGB(255, 255, 255), DT_LEFT), 10);
    EXPECT_NE(*vista.bmp.GetPixelPtr(8, 16), 0u) << "the glow reaches out of R";
    Surface large(60, 40);
    DrawVistaGlowTextLarge(large.dc(), RECT{14, 14, 44, 24}, u"ab", RGB(255, 255, 255), DT_LEFT);
    EXPECT_NE(*large.bmp.GetPixelPtr(9, 18), 0u);
}

// A glow drawn again (the last one is kept) looks as one drawn afresh, after
// a glow of another text, colour, font, size or rectangle.
TEST(GlowText, AGlowDrawnAgainLooksAsAFreshOne)
{
    struct Case {
        std::u16string text;
        COLORREF color;
        int fontHeight, glowSize, width;
    };
    // The first two rows are equal, so the second draw can reuse the kept glow. Each later row
    // changes one thing from the row before: text, colour, font height, glow size, then width.
    const Case cases[] = {{u"ab", RGB(0, 200, 0), 10, 2, 30}, {u"ab", RGB(0, 200, 0), 10, 2, 30},
                          {u"abc", RGB(0, 200, 0), 10, 2, 30}, {u"abc", RGB(200, 0, 0), 10, 2, 30},
                          {u"abc", RGB(200, 0, 0), 14, 2, 30}, {u"abc", RGB(200, 0, 0), 14, 3, 30},
                          {u"abc", RGB(200, 0, 0), 14, 3, 24}};
    auto draw = [](const Case& c) {
        Surface s(50, 30, c.fontHeight);
        // Centring makes the width visible in the pixels: going from 30 to 24 moves the text 3 to
        // the left, which left alignment would not show.
        DrawGlowTextW(s.dc(), RECT{6, 6, 6 + c.width, 22}, c.text, c.glowSize, c.color, 1, DT_CENTER);
        return std::vector<TbsColor>(s.bmp.Bits(), s.bmp.Bits() + 50 * 30);
    };
    std::vector<std::vector<TbsColor>> first;
    for (const Case& c : cases) first.push_back(draw(c));
    // Draws the cases again in reverse, so each glow now follows a different neighbour than in the
    // first pass. A kept glow reused for the wrong settings would differ from the first picture.
    for (size_t i = std::size(cases); i-- > 0;) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(draw(cases[i]) == first[i]);
    }
    // Starts at 2 because rows 0 and 1 are the same case. It proves the changes are visible;
    // otherwise the comparison above could pass with a stale glow.
    for (size_t i = 2; i < std::size(cases); ++i) EXPECT_TRUE(first[i - 1] != first[i]) << i << " draws something else";
}

TEST(ReflectionText, FadingMirrorUnderTheText)
{
    Surface s(30, 30);
    DrawReflectionText(s.dc(), RECT{0, 0, 20, 10}, "a", RGB(0, 0, 255), 0, DT_LEFT);
    // Row i of the text (t = 0, b = 10) gets alpha trunc(red * (0.7 - (10 - i) / 10)),
    // and lands mirrored at row 10 + (9 - i).
    for (int i = 1; i <= 8; ++i) {
        // Repeats the fade in single precision with the same truncation, since a row such as i =
        // 5, near 0.2 * 255 = 51, could come out one lower if computed otherwise. Row 8 gets 0.5 *
        // 255, cut to 127, and row 1 falls below zero and is held at 0.
        float f = 0.7f - static_cast<float>(10 - i) / 10.0f;
        if (f < 0) f = 0;
        const uint32_t a = static_cast<uint32_t>(255.0f * f);
        TbsColor expect = 0;
        const TbsColor src = (a << 24) | 0x0000FF;
        RowRoutines().BlendRow(&src, &expect, 1);
        EXPECT_EQ(*s.bmp.GetPixelPtr(2, 10 + 9 - i), expect) << "row " << i;
    }
    EXPECT_EQ(*s.bmp.GetPixelPtr(2, 5), 0x000000FFu) << "the text itself";
}

} // namespace
