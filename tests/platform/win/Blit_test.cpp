// Blits: raster operations, clipping against source and destination,
// overlapping copies, stretch sampling, alpha blending and colour keys.

#include "support/GdiFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace win {
namespace {

using test::Canvas;

constexpr uint32_t kSentinel = 0xEEEEEEEEu;

TEST(GdiBlit, RasterOperationsOnAllFourBytes)
{
    const uint32_t S = 0x12F0CC0Fu, D = 0xA5AA5533u;
    const COLORREF brush = RGB(0x3C, 0x99, 0x66);
    const uint32_t P = 0x003C9966u; // the brush as a pixel: alpha 0
    struct Case {
        DWORD rop;
        uint32_t want;
    };
    const Case cases[] = {
        {SRCCOPY, S},           {SRCPAINT, S | D},       {SRCAND, S & D},      {SRCINVERT, S ^ D},
        {SRCERASE, S & ~D},     {NOTSRCCOPY, ~S},        {NOTSRCERASE, ~(S | D)}, {MERGECOPY, S & P},
        {MERGEPAINT, ~S | D},   {PATCOPY, P},            {PATINVERT, P ^ D},   {DSTINVERT, ~D},
        {BLACKNESS, 0u},        {WHITENESS, 0x00FFFFFFu},
        {0x00E20746, (S & P) | (~S & D)}, // "DSPDxax": a ternary code without a name
    };
    Canvas src(3, 1, S), dst(3, 1, D);
    HBRUSH b = CreateSolidBrush(brush);
    SelectObject(dst.dc, b);
    for (const Case& c : cases) {
        dst.Fill(D);
        ASSERT_TRUE(BitBlt(dst.dc, 1, 0, 1, 1, src.dc, 0, 0, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(dst.At(1, 0), c.want) << std::hex << c.rop;
        EXPECT_EQ(dst.At(0, 0), D);
        EXPECT_EQ(dst.At(2, 0), D);
    }
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
}

TEST(GdiBlit, SourceOutsideItsBitmapIsNotCopied)
{
    Canvas src(2, 2, 0x11111111u), dst(4, 4);
    // Asks for 4x4 starting one pixel left/up of the source: only the 2x2 that exists lands.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, -1, -1, SRCCOPY));
    EXPECT_EQ(dst.Mask(0x11111111u), "....\n.##.\n.##.\n....\n");
    EXPECT_EQ(dst.At(0, 0), kSentinel);
    // Destination clip and origins apply; the source DC's origin moves the source.
    dst.Fill(kSentinel);
    SetViewportOrgEx(src.dc, 1, 0, nullptr); // logical (0,0) of src = pixel (1,0)
    SetWindowOrgEx(dst.dc, -2, 0, nullptr);  // logical (0,0) of dst = pixel (2,0)
    IntersectClipRect(dst.dc, -2, 0, 1, 4);  // pixels x < 3
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Mask(0x11111111u), "..#.\n..#.\n....\n....\n");
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, 0xBAD, 0, 0, SRCCOPY));
}

TEST(GdiBlit, OverlappingCopiesWithinOneBitmap)
{
    Canvas c(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            c.At(x, y) = static_cast<uint32_t>(y * 10 + x);
    // Scroll down-right by one, then up-left by one: both directions read the original pixels.
    ASSERT_TRUE(BitBlt(c.dc, 1, 1, 4, 4, c.dc, 0, 0, SRCCOPY));
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(c.At(x, y), static_cast<uint32_t>((y - 1) * 10 + x - 1));
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 4, 4, c.dc, 1, 1, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.At(x, y), static_cast<uint32_t>(y * 10 + x));
    // Within one row, each way.
    ASSERT_TRUE(BitBlt(c.dc, 1, 0, 4, 1, c.dc, 0, 0, SRCCOPY));
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(c.At(x, 0), static_cast<uint32_t>(x - 1));
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 4, 1, c.dc, 1, 0, SRCCOPY));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(c.At(x, 0), static_cast<uint32_t>(x));

    // Stretching and blending in place read the picture as it was.
    Canvas r(6, 1);
    for (int x = 0; x < 6; ++x)
        r.At(x, 0) = 0xFF000000u | static_cast<uint32_t>(x + 1);
    ASSERT_TRUE(StretchBlt(r.dc, 0, 0, 6, 1, r.dc, 1, 0, 3, 1, SRCCOPY));
    const uint32_t want[] = {2, 2, 3, 3, 4, 4}; // columns 1 + ((2i+1)*3)/12
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(r.At(x, 0), 0xFF000000u | want[x]) << x;
    ASSERT_TRUE(AlphaBlend(r.dc, 1, 0, 5, 1, r.dc, 0, 0, 5, 1, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(r.At(x, 0), 0xFF000000u | want[x - 1]) << x; // opaque source: a plain shift
}

TEST(GdiBlit, StretchSamplingRule)
{
    Canvas src(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            src.At(x, y) = static_cast<uint32_t>(0xAB000000u | (y << 8) | x);
    auto row = [](Canvas& c, int y) {
        std::vector<uint32_t> v;
        for (int x = 0; x < c.w; ++x)
            v.push_back(c.At(x, y) & 0xFFFFu);
        return v;
    };
    using V = std::vector<uint32_t>;
    struct Case {
        int x, w, sx, sw;
        V want; // low bytes: source column, 0xEEEE untouched
    };
    const Case cases[] = {
        {0, 5, 0, 3, {0, 0, 1, 2, 2}},              // enlarge 3 -> 5
        {0, 2, 0, 5, {1, 3, 0xEEEE, 0xEEEE, 0xEEEE}}, // shrink 5 -> 2
        {5, -5, 0, 3, {2, 2, 1, 0, 0}},             // mirrored by the destination
        {0, 5, 3, -3, {2, 2, 1, 0, 0}},             // mirrored by the source
        {5, -5, 3, -3, {0, 0, 1, 2, 2}},            // both: not mirrored
        {0, 4, 3, 4, {3, 4, 0xEEEE, 0xEEEE, 0xEEEE}}, // source partly outside: not copied
    };
    for (const Case& c : cases) {
        Canvas dst(5, 1);
        ASSERT_TRUE(StretchBlt(dst.dc, c.x, 0, c.w, 1, src.dc, c.sx, 0, c.sw, 1, SRCCOPY));
        EXPECT_EQ(row(dst, 0), c.want) << c.x << " " << c.w << " " << c.sx << " " << c.sw;
    }
    // Rows follow the same rule, and all four bytes are copied.
    Canvas dst(2, 4);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 4, src.dc, 1, 0, 1, 3, SRCCOPY));
    const uint32_t want[] = {0, 1, 1, 2}; // ((2i+1)*3)/8
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(dst.At(1, y), 0xAB000001u | (want[y] << 8)) << y;
}

// Only the rows stretched (columns 1:1): each row is its source row copied,
// for shrinking, enlarging and mirrored rows, with the destination's clip
// cutting columns on the left, and within one bitmap.
TEST(GdiBlit, StretchOfRowsOnlyCopiesWholeSourceRows)
{
    Canvas src(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            src.At(x, y) = static_cast<uint32_t>(0xAB000000u | (y << 8) | x);
    struct Case {
        int h, sy, sh;
    };
    for (const Case c : {Case{3, 0, 5}, Case{7, 1, 3}, Case{4, 4, -4}}) {
        Canvas dst(6, 8);
        IntersectClipRect(dst.dc, 2, 0, 6, 8);
        ASSERT_TRUE(StretchBlt(dst.dc, 1, 0, 5, c.h, src.dc, 1, c.sy, 5, c.sh, SRCCOPY));
        for (int y = 0; y < c.h; ++y) {
            // Row centres sampled, as in StretchSamplingRule.
            const int step = static_cast<int>((2 * y + 1) * static_cast<int64_t>(std::abs(c.sh)) / (2 * c.h));
            const int sy = c.sh > 0 ? c.sy + step : c.sy - 1 - step;
            for (int x = 0; x < 6; ++x) {
                const uint32_t want = x < 2 ? 0xEEEEEEEEu : 0xAB000000u | (sy << 8) | x;
                EXPECT_EQ(dst.At(x, y), want) << c.h << " " << c.sh << " " << x << "," << y;
            }
        }
    }
    // Within one bitmap: the rows read are those before the copy.
    Canvas one(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            one.At(x, y) = static_cast<uint32_t>((y << 8) | x);
    ASSERT_TRUE(StretchBlt(one.dc, 0, 1, 4, 3, one.dc, 0, 0, 4, 2, SRCCOPY));
    const int rows[] = {0, 0, 1, 1}; // row 0 kept; rows 1-3 from ((2i+1)*2)/6 = 0, 1, 1
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(one.At(x, y) & 0xFFFFu, static_cast<uint32_t>((rows[y] << 8) | x)) << x << "," << y;
}

// The stepped column map against the rule written out, for spans that
// shrink, enlarge and mirror, and that start left of the visible area (the
// first visible column is not the span's first).
TEST(GdiBlit, StretchColumnsFollowTheRuleForManySizes)
{
    const int kSrc = 300;
    Canvas src(kSrc, 1);
    for (int x = 0; x < kSrc; ++x)
        src.At(x, 0) = 0xFF000000u | static_cast<uint32_t>(x);
    const int kDst = 257;
    for (int w : {1, 2, 3, 7, 64, 255, 257, 1000}) {
        for (int sw : {1, 2, 5, 13, 299, 300}) {
            for (bool mirror : {false, true}) {
                for (int x0 : {0, -9}) {
                    Canvas dst(kDst, 1);
                    const int x = mirror ? x0 + w : x0;
                    ASSERT_TRUE(StretchBlt(dst.dc, x, 0, mirror ? -w : w, 1, src.dc, 0, 0, sw, 1, SRCCOPY));
                    for (int p = std::max(0, x0); p < std::min(kDst, x0 + w); ++p) {
                        const int64_t i = p - x0, j = mirror ? w - 1 - i : i;
                        const uint32_t want = static_cast<uint32_t>(((2 * j + 1) * sw) / (2 * int64_t{w}));
                        ASSERT_EQ(dst.At(p, 0) & 0xFFFFFFu, want) << w << " " << sw << " " << mirror << " " << x0 << " " << p;
                    }
                }
            }
        }
    }
}

// The blend written out channel by channel with exact rounding.
uint32_t Round255(uint32_t x) { return (2 * x + 255) / 510; }
uint32_t RefBlend(uint32_t s, uint32_t d, uint32_t k, bool premul)
{
    uint32_t out = 0;
    uint32_t sa = Round255((s >> 24) * k);
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t sc = (s >> sh) & 0xFF, dc = (d >> sh) & 0xFF, r;
        if (premul)
            r = std::min<uint32_t>(255, Round255(sc * k) + Round255(dc * (255 - sa)));
        else
            r = Round255(sc * k + dc * (255 - k));
        out |= r << sh;
    }
    return out;
}

TEST(GdiBlit, AlphaBlendFormulas)
{
    // Pinned values: half-transparent premultiplied red over opaque white.
    {
        Canvas s(1, 1, 0x80800000u), d(1, 1, 0xFFFFFFFFu);
        ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, 1, 1, s.dc, 0, 0, 1, 1, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
        EXPECT_EQ(d.At(0, 0), 0xFFFF7F7Fu);
        ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, 1, 1, s.dc, 0, 0, 1, 1, {AC_SRC_OVER, 0, 128, 0}));
        // alpha: (0x80 * 128 + 0xFF * 127) / 255 = 191.25 -> 0xBF
        EXPECT_EQ(d.At(0, 0), 0xBFBF3F3Fu);
    }
    // A row long enough for the vector loops and their tails, every constant alpha class.
    const int n = 37;
    Canvas s(n, 1), d(n, 1);
    std::vector<uint32_t> dst0(n);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int trial = 0; trial < 40; ++trial) {
        for (int i = 0; i < n; ++i) {
            uint32_t a = next() >> 24;
            if (i % 7 == 0) a = 0;
            if (i % 7 == 1) a = 255;
            uint32_t r = (next() >> 24) * a / 255, g = (next() >> 24) * a / 255, b = (next() >> 24) * a / 255;
            if (trial % 4 == 3) r = next() >> 24; // not premultiplied: saturates
            s.At(i, 0) = (a << 24) | (r << 16) | (g << 8) | b;
            d.At(i, 0) = dst0[static_cast<size_t>(i)] = next();
        }
        for (BYTE fmt : {BYTE{0}, AC_SRC_ALPHA}) {
            for (uint32_t k : {255u, 254u, 128u, 1u, 0u}) {
                for (int i = 0; i < n; ++i)
                    d.At(i, 0) = dst0[static_cast<size_t>(i)];
                BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(k), fmt};
                ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, n, 1, s.dc, 0, 0, n, 1, bf));
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(d.At(i, 0), RefBlend(s.At(i, 0), dst0[static_cast<size_t>(i)], k, fmt != 0))
                        << "trial " << trial << " k " << k << " fmt " << int(fmt) << " i " << i;
            }
        }
    }
    EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 1, 1, s.dc, 0, 0, 1, 1, {1, 0, 255, 0}));
    EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, -1, 1, s.dc, 0, 0, 1, 1, {AC_SRC_OVER, 0, 255, 0}));
}

TEST(GdiBlit, AlphaBlendStretchesLikeStretchBlt)
{
    Canvas s(3, 1), d(5, 1, 0);
    for (int x = 0; x < 3; ++x)
        s.At(x, 0) = 0xFF000000u | static_cast<uint32_t>(x + 1);
    ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, 5, 1, s.dc, 0, 0, 3, 1, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    const uint32_t want[] = {1, 1, 2, 3, 3};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(d.At(x, 0), 0xFF000000u | want[x]);
}

TEST(GdiBlit, TransparentBltKeysOnExactRgb)
{
    Canvas s(4, 1), d(4, 1);
    s.At(0, 0) = 0x00FF00FFu; // the key
    s.At(1, 0) = 0x7FFF00FFu; // the key with another alpha: still transparent
    s.At(2, 0) = 0x00FF00FEu; // one off: copied
    s.At(3, 0) = 0x12345678u;
    ASSERT_TRUE(TransparentBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, 4, 1, RGB(255, 0, 255)));
    EXPECT_EQ(d.At(0, 0), kSentinel);
    EXPECT_EQ(d.At(1, 0), kSentinel);
    EXPECT_EQ(d.At(2, 0), 0x00FF00FEu);
    EXPECT_EQ(d.At(3, 0), 0x12345678u);
    // Stretched 2 -> 4: columns 0 0 1 1.
    Canvas d2(4, 1);
    ASSERT_TRUE(TransparentBlt(d2.dc, 0, 0, 4, 1, s.dc, 2, 0, 2, 1, RGB(0x34, 0x56, 0x78)));
    EXPECT_EQ(d2.At(0, 0), 0x00FF00FEu);
    EXPECT_EQ(d2.At(1, 0), 0x00FF00FEu);
    EXPECT_EQ(d2.At(2, 0), kSentinel);
    EXPECT_EQ(d2.At(3, 0), kSentinel);
}

TEST(GdiBlit, PatBltFillsWithTheBrushAndAlphaZero)
{
    Canvas c(3, 2, 0xFF000000u);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(c.dc, b);
    ASSERT_TRUE(PatBlt(c.dc, 1, 0, 5, 1, PATCOPY));
    EXPECT_EQ(c.Mask(0x00010203u), ".##\n...\n");
    ASSERT_TRUE(PatBlt(c.dc, 0, 1, 1, 1, DSTINVERT));
    EXPECT_EQ(c.At(0, 1), 0x00FFFFFFu);
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY)); // needs a source
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(PatBlt(c.dc, 0, 0, 1, 1, PATCOPY)); // a null brush paints nothing
    EXPECT_EQ(c.At(0, 0), 0xFF000000u);
    ASSERT_TRUE(PatBlt(c.dc, 0, 0, 1, 1, BLACKNESS)); // needs no brush
    EXPECT_EQ(c.At(0, 0), 0u);
    DeleteObject(b);
}

} // namespace
} // namespace win

namespace win {
namespace {

// Every drawing call with wild coordinates, origins and clips stays inside
// its pixels (the sanitizer build catches any stray access).
TEST(GdiBlit, WildCoordinatesStayInside)
{
    Canvas a(13, 7), b(5, 9);
    uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const int edges[] = {0, 1, -1, 2, 5, 7, 13, -13, 100000, -100000, INT32_MAX, INT32_MIN, INT32_MAX - 3,
                         INT32_MIN + 3};
    auto v = [&] { return (next() >> 8) % 3 == 0 ? edges[(next() >> 8) % 14] : static_cast<int>((next() >> 8) % 31) - 15; };
    const BLENDFUNCTION blends[] = {{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, {AC_SRC_OVER, 0, 77, 0}};
    for (int i = 0; i < 3000; ++i) {
        Canvas& d = (next() & 1) ? a : b;
        Canvas& s = (next() & 1) ? a : b;
        SetViewportOrgEx(d.dc, v(), v(), nullptr);
        SetWindowOrgEx(s.dc, v(), v(), nullptr);
        if (next() & 1)
            IntersectClipRect(d.dc, v(), v(), v(), v());
        else
            SelectClipRgn(d.dc, 0);
        switch ((next() >> 8) % 8) {
        case 0: BitBlt(d.dc, v(), v(), v(), v(), s.dc, v(), v(), SRCCOPY); break;
        case 1: BitBlt(d.dc, v(), v(), v(), v(), s.dc, v(), v(), MERGECOPY); break;
        case 2: StretchBlt(d.dc, v(), v(), v(), v(), s.dc, v(), v(), v(), v(), SRCCOPY); break;
        case 3: AlphaBlend(d.dc, v(), v(), v(), v(), s.dc, v(), v(), v(), v(), blends[next() & 1]); break;
        case 4: TransparentBlt(d.dc, v(), v(), v(), v(), s.dc, v(), v(), v(), v(), 0); break;
        case 5: PatBlt(d.dc, v(), v(), v(), v(), PATINVERT); break;
        case 6: {
            POINT pts[4] = {{v(), v()}, {v(), v()}, {v(), v()}, {v(), v()}};
            Polygon(d.dc, pts, 4);
            Polyline(d.dc, pts, 4);
            break;
        }
        default:
            RoundRect(d.dc, v(), v(), v(), v(), v(), v());
            Ellipse(d.dc, v(), v(), v(), v());
            break;
        }
    }
    // The storm leaves both DCs usable: with plain origins and no clip a copy
    // lands exactly where it is asked to and nowhere else.
    for (Canvas* c : {&a, &b}) {
        SetViewportOrgEx(c->dc, 0, 0, nullptr);
        SetWindowOrgEx(c->dc, 0, 0, nullptr);
        SelectClipRgn(c->dc, 0);
    }
    a.Fill(0x00112233u);
    b.Fill(kSentinel);
    ASSERT_TRUE(BitBlt(b.dc, 1, 2, 3, 4, a.dc, 5, 1, SRCCOPY));
    EXPECT_EQ(b.Mask(0x00112233u), ".....\n.....\n.###.\n.###.\n.###.\n.###.\n.....\n.....\n.....\n");
}

} // namespace
} // namespace win
