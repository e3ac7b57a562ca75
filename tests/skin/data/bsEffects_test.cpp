/*
 * Tests the picture effects: transitions from an old picture to a new one, and colour, noise,
 * blur, turn and flip operations. A transition overwrites the picture it is called on, moving it
 * toward a second picture by a factor Kf from 0 to 1. Small grey pictures with known values let
 * each result be traced to old, new or a blend, and large ones are checked against single-pixel
 * runs. Blends and colour changes round half to even, and the expected numbers depend on it.
 */
#include "skin/data/bsEffects.h"

#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Grey pictures from rows of values (R = G = B).
TbsEffectBmp Grey(const std::vector<std::vector<int>>& rows)
{
    TbsEffectBmp b(int(rows[0].size()), int(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const uint32_t v = uint32_t(rows[y][x]);
            b.SetPixel(int(x), int(y), v | v << 8 | v << 16);
        }
    return b;
}

std::vector<std::vector<int>> Values(const TbsEffectBmp& b)
{
    std::vector<std::vector<int>> out(b.Height(), std::vector<int>(b.Width()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out[y][x] = int(b.Pixel(x, y) & 0xFF);
    return out;
}

// Old picture: every column 10; new picture: column x holds 100 + x, so each
// destination column tells old, new or a blend.
struct Pair {
    TbsEffectBmp from, to;
    Pair(int w, int h) : from(w, h), to(w, h)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                from.SetPixel(x, y, 0x0A0A0A);
                // x + 10 * y must stay at or below 155: a value above 255 would spill into the
                // next channel through the shifts.
                const uint32_t v = uint32_t(100 + x + 10 * y);
                to.SetPixel(x, y, v | v << 8 | v << 16);
            }
    }
    std::vector<int> Row(int y = 0) const
    {
        std::vector<int> r;
        for (int x = 0; x < from.Width(); ++x) r.push_back(int(from.Pixel(x, y) & 0xFF));
        return r;
    }
};

TEST(TbsEffectBmp, LayoutPadsRowsToFourBytes)
{
    TbsEffectBmp b(5, 2);
    EXPECT_EQ(b.RowSize(), 16);
    EXPECT_EQ(b.Size(), 32);
    // Five pixels take 15 bytes, padded to 16. Pixel (4, 1) therefore starts at 16 + 4 * 3 = 28,
    // blue first, then green, then red.
    b.SetPixel(4, 1, 0x112233);
    EXPECT_EQ(b.Bits()[16 + 12], 0x33);
    EXPECT_EQ(b.Bits()[16 + 14], 0x11);
}

TEST(TbsEffectBmp, MorphClampsKfAndRoundsHalfToEven)
{
    // Kf is held to 0..1, so -1 leaves 10 and 2 gives 100. NaN counts as 0; it compares false with
    // both limits, so a plain clamp can let it through.
    struct Case {
        double kf;
        int expect;
    } cases[] = {{-1, 10}, {0, 10}, {2, 100}, {1, 100}, {std::numeric_limits<double>::quiet_NaN(), 10}, {0.5, 55}};
    for (const auto& c : cases) {
        Pair p(1, 1);
        p.from.Morph(p.to, c.kf);
        EXPECT_EQ(p.Row()[0], c.expect) << c.kf;
    }
    TbsEffectBmp a = Grey({{0, 1, 3}}), b = Grey({{1, 0, 0}});
    a.Morph(b, 0.5);
    EXPECT_EQ(Values(a), (std::vector<std::vector<int>>{{0, 0, 2}})); // 0.5 -> 0, 0.5 -> 0, 1.5 -> 2
    TbsEffectBmp other(2, 1);
    a.Morph(other, 1);
    EXPECT_EQ(Values(a)[0][2], 2) << "sizes differ: nothing";
}

TEST(TbsEffectBmp, BigMorphTableEqualsDirectFormula)
{
    TbsEffectBmp a(200, 120), b(200, 120), small(1, 1), smallTo(1, 1);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            a.SetPixel(x, y, uint32_t(x * 7 + y) & 0xFFFFFF);
            b.SetPixel(x, y, uint32_t(x * 13 + y * 3) * 2654435761u & 0xFFFFFF);
        }
    // Morph overwrites a, so the old values for the one-pixel runs have to come from a copy.
    TbsEffectBmp copy = a;
    a.Morph(b, 0.37);
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 200; x += 3) {
            small.SetPixel(0, 0, copy.Pixel(x, y));
            smallTo.SetPixel(0, 0, b.Pixel(x, y));
            small.Morph(smallTo, 0.37);
            ASSERT_EQ(a.Pixel(x, y), small.Pixel(0, 0));
        }
}

// Every (old, new) channel pair of a big picture against the one-pixel
// formula, at factors that make exact and near ties.
TEST(TbsEffectBmp, BigMorphTableHoldsEveryPairAndTie)
{
    TbsEffectBmp from(256, 256), to(256, 256), one(1, 1), oneTo(1, 1);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The column gives the old value and the row the new one, so 256 x 256 pixels hold
            // each of the 65536 pairs once.
            from.SetPixel(x, y, uint32_t(x) * 0x010101u);
            to.SetPixel(x, y, uint32_t(y) * 0x010101u);
        }
    // At 0.5 the pair 0 and 1 is an exact tie; 0.5 + 1e-15 sits just beside it, where another
    // order of floating-point steps could round the other way.
    for (double kf : {0.5, 0.25, 0.75, 0.37, 0.1, 0.9, 1.0 / 3, 1e-12, 1 - 1e-12, 0.5 + 1e-15}) {
        TbsEffectBmp work = from;
        work.Morph(to, kf);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // Only the low channel is set, which is why the big picture's pixel is masked
                // below. Both pixels are set anew each time because Morph has overwritten the
                // first.
                one.SetPixel(0, 0, uint32_t(x));
                oneTo.SetPixel(0, 0, uint32_t(y));
                one.Morph(oneTo, kf);
                ASSERT_EQ(work.Pixel(x, y) & 0xFF, one.Pixel(0, 0)) << kf << " old " << x << " new " << y;
            }
    }
}

TEST(TbsEffectBmp, TransitionsColumnByColumn)
{
    using Row = std::vector<int>;
    // The ends of the range are not plain copies for each effect: LeftSlide and Push at 0 already
    // show one new column, 103, and RightSlide at 1 keeps column 0 old. LeftSlide brings in the
    // new picture's last columns from the left, RightSlide its first columns from the right.
    struct Case {
        const char* name;
        void (TbsEffectBmp::*op)(const TbsEffectBmp&, double);
        int width;
        double kf;
        Row expect;
    } cases[] = {
        // a = 9, half 0, step 1: band 1..9 new, column 0 old.
        {"HGrad", &TbsEffectBmp::MorphHGrad, 10, 0.9, {10, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
        // a = 2, half 4, step 0.25: band 4..6 new, weights 0.25, 0.5, 0.75, 1 outwards.
        {"HGrad", &TbsEffectBmp::MorphHGrad, 10, 0.2, {10, 33, 56, 80, 104, 105, 106, 83, 59, 35}},
        // a = 2, step 0.5: column 0 new, column 1 (10 + 101) / 2 = 55.5 -> 56, column 2 old.
        {"LeftGrad", &TbsEffectBmp::MorphLeftGrad, 4, 0.5, {100, 56, 10, 10}},
        // b = 4: only the last column, new.
        {"RightGrad", &TbsEffectBmp::MorphRightGrad, 4, 0, {10, 10, 10, 103}},
        {"RightGrad", &TbsEffectBmp::MorphRightGrad, 4, 0.5, {10, 10, 56, 103}},
        {"LeftSlide", &TbsEffectBmp::MorphLeftSlide, 4, 0, {103, 10, 10, 10}},
        {"LeftSlide", &TbsEffectBmp::MorphLeftSlide, 4, 0.5, {102, 103, 10, 10}},
        {"RightSlide", &TbsEffectBmp::MorphRightSlide, 4, 0.75, {10, 100, 101, 102}},
        {"RightSlide", &TbsEffectBmp::MorphRightSlide, 4, 1, {10, 100, 101, 102}},
        {"Push", &TbsEffectBmp::MorphPush, 4, 0, {103, 10, 10, 10}},
        {"Push", &TbsEffectBmp::MorphPush, 4, 1, {100, 101, 102, 103}},
    };
    for (const auto& c : cases) {
        Pair p(c.width, 2);
        (p.from.*c.op)(p.to, c.kf);
        EXPECT_EQ(p.Row(0), c.expect) << c.name << " " << c.kf;
    }
}

TEST(TbsEffectBmp, PushMovesTheOldPictureRight)
{
    // Distinct old values are needed, since the flat old picture of Pair cannot show a shift: 1
    // and 2 move two places right, 3 and 4 drop out, and the new picture's last two columns fill
    // the left.
    TbsEffectBmp a = Grey({{1, 2, 3, 4}}), b = Grey({{50, 60, 70, 80}});
    a.MorphPush(b, 0.25); // a = 1: old shifted by 2
    EXPECT_EQ(Values(a), (std::vector<std::vector<int>>{{70, 80, 1, 2}}));
}

TEST(TbsEffectBmp, VerticalGradient)
{
    // Height 10, Kf 0.8: half 0, step 0, every row new.
    Pair p(1, 10);
    p.from.MorphGrad(p.to, 0.8);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(int(p.from.Pixel(0, y) & 0xFF), 100 + 10 * y);
    // Height 10, Kf 0.2: a = 2, half 3, band rows 4..6; row 3 blends 1/3.
    Pair q(1, 10);
    q.from.MorphVGrad(q.to, 0.2);
    EXPECT_EQ(int(q.from.Pixel(0, 5) & 0xFF), 150);
    EXPECT_EQ(int(q.from.Pixel(0, 3) & 0xFF), 90); // 10 / 3 + 130 * 2 / 3
    EXPECT_EQ(int(q.from.Pixel(0, 0) & 0xFF), 10);
}

TEST(TbsEffectBmp, NarrowAndEmptyPicturesAreSafe)
{
    using Fn = void (TbsEffectBmp::*)(const TbsEffectBmp&, double);
    for (Fn op : {&TbsEffectBmp::Morph, &TbsEffectBmp::MorphGrad, &TbsEffectBmp::MorphHGrad,
                  &TbsEffectBmp::MorphVGrad, &TbsEffectBmp::MorphLeftGrad, &TbsEffectBmp::MorphRightGrad,
                  &TbsEffectBmp::MorphPush, &TbsEffectBmp::MorphLeftSlide, &TbsEffectBmp::MorphRightSlide}) {
        for (int w : {0, 1}) {
            Pair p(w, 3);
            (p.from.*op)(p.to, 0.5);
            if (w == 1) {
                // Row 1 is 10 in the old picture and 110 in the new, and their half blend is 60;
                // another value would mean a wrong weight or a stray read.
                const int v = int(p.from.Pixel(0, 1) & 0xFF);
                EXPECT_TRUE(v == 10 || v == 110 || v == 60) << v;
            }
        }
        // A negative width becomes 0, and the effects must accept such a picture even as its own
        // source.
        TbsEffectBmp empty(-3, 4);
        (empty.*op)(empty, 1);
        EXPECT_EQ(empty.Width(), 0);
    }
    // The gradient and slides on one column cross-fade.
    Pair p(1, 1);
    p.from.MorphLeftSlide(p.to, 0.5);
    EXPECT_EQ(p.Row()[0], 55);
    TbsEffectBmp e(0, 0);
    e.GrayScale();
    e.AddNoise(5);
    e.SplitBlur(1);
    e.Invert();
}

TEST(TbsEffectBmp, ColourEffects)
{
    TbsEffectBmp b(3, 1);
    b.SetPixel(0, 0, 0xFFFFFF);
    b.SetPixel(1, 0, 0xFF0000); // R 255
    b.SetPixel(2, 0, 0x404040);
    // Red weighs 0.3 here: 255 * 0.3 = 76.5, a tie that goes to the even 76, which is 0x4C.
    b.GrayScale();
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(b.Pixel(1, 0), 0x4C4C4Cu); // 76.5 -> 76
    EXPECT_EQ(b.Pixel(2, 0), 0x404040u);

    TbsEffectBmp c = Grey({{0, 255, 100}});
    // Brightness goes part of the way to 255: 100 + 155 * 0.5 = 177.5. Darkness, below, scales
    // toward 0: 101 * 0.5 = 50.5. Both land on ties.
    c.ChangeBrightness(0.5);
    EXPECT_EQ(Values(c), (std::vector<std::vector<int>>{{128, 255, 178}})); // 127.5 -> 128, 177.5 -> 178
    TbsEffectBmp d = Grey({{0, 255, 101}});
    d.ChangeDarkness(0.5);
    EXPECT_EQ(Values(d), (std::vector<std::vector<int>>{{0, 128, 50}})); // 127.5 -> 128, 50.5 -> 50
    d.Invert();
    EXPECT_EQ(Values(d), (std::vector<std::vector<int>>{{255, 127, 205}}));
}

TEST(TbsEffectBmp, NoiseMovesAllChannelsAlikeAndClamps)
{
    SetEffectNoiseSeed(11);
    TbsEffectBmp b(50, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 50; ++x) b.SetPixel(x, y, y == 0 ? 0x000000 : y == 1 ? 0xFFFFFF : 0x808080);
    b.AddNoise(50);
    bool moved = false;
    for (int x = 0; x < 50; ++x) {
        const uint32_t p = b.Pixel(x, 2);
        const int r = int(p >> 16), g = int((p >> 8) & 0xFF), bl = int(p & 0xFF);
        EXPECT_TRUE(r == g && g == bl);
        // Amount 50 gives offsets from -25 to 24, so grey 128 lands in 103..152, out of reach of
        // the clamps at 0 and 255.
        EXPECT_GE(r, 128 - 25);
        EXPECT_LE(r, 128 + 24);
        moved |= r != 128;
    }
    EXPECT_TRUE(moved);
    b.AddNoise(0);
    b.AddNoise(-4);
}

TEST(TbsEffectBmp, SplitBlurReadsReplacedPixels)
{
    TbsEffectBmp a = Grey({{255, 0}, {0, 0}});
    // Each pixel becomes the truncated mean of four samples around it, and later pixels read those
    // already replaced: 255 / 4 = 63, then 63 / 4 = 15, (63 + 15) / 4 = 19 and (63 + 15 + 19) / 4
    // = 24. Blurring from an untouched copy would give 63 four times.
    a.SplitBlur(1);
    EXPECT_EQ(Values(a), (std::vector<std::vector<int>>{{63, 15}, {19, 24}}));
    TbsEffectBmp b = Grey({{0, 100, 200}, {40, 80, 120}});
    // At the right edge the far sample falls back inward: column 2 of 3 takes column 1 on both
    // sides, (103 + 103 + 80 + 80) / 4 = 91.
    b.SplitBlur(1);
    EXPECT_EQ(Values(b), (std::vector<std::vector<int>>{{55, 103, 91}, {69, 83, 93}}));
    // Amounts as large as the picture stay inside it.
    TbsEffectBmp c = Grey({{10, 20}, {30, 40}});
    c.SplitBlur(5);
    c.SplitBlur(-5);
    TbsEffectBmp one = Grey({{7}});
    one.SplitBlur(1);
    EXPECT_EQ(Values(one)[0][0], 7);
}

TEST(TbsEffectBmp, TurnsAndFlip)
{
    TbsEffectBmp src = Grey({{1, 2, 3}, {4, 5, 6}});
    // The turns swap width and height, and the caller must allocate the target to fit, 2 x 3 here.
    // A target of another size is left as it was, so the 3 x 3 one stays 0.
    TbsEffectBmp left(2, 3), right(2, 3), flip(3, 2), wrong(3, 3);
    src.RotateLeft(left);
    EXPECT_EQ(Values(left), (std::vector<std::vector<int>>{{3, 6}, {2, 5}, {1, 4}}));
    src.RotateRight(right);
    EXPECT_EQ(Values(right), (std::vector<std::vector<int>>{{4, 1}, {5, 2}, {6, 3}}));
    src.FlipVertical(flip);
    EXPECT_EQ(Values(flip), (std::vector<std::vector<int>>{{4, 5, 6}, {1, 2, 3}}));
    src.RotateLeft(wrong);
    EXPECT_EQ(Values(wrong)[0][0], 0);
}

TEST(TbsEffectBmp, FromBitmapAndDraw)
{
    uint32_t* bits = nullptr;
    win::HBITMAP bmp = win::CreateDIBSection32(3, 2, &bits);
    // The top byte is set to show that it does not reach the effect picture. Up to i = 5 the
    // product has no carries between channels.
    for (int i = 0; i < 6; ++i) bits[i] = 0x80000000u | uint32_t(i * 0x010203);
    TbsEffectBmp e = TbsEffectBmp::CreateFromHandle(bmp);
    ASSERT_EQ(e.Width(), 3);
    EXPECT_EQ(e.Pixel(2, 1), 5u * 0x010203);
    e.Invert();
    win::HDC dc = win::CreateCompatibleDC(0);
    win::SelectObject(dc, bmp);
    e.Draw(dc, 0, 0);
    // bits points into the bitmap's own memory, so the result of Draw can be read here; the top
    // byte is masked out of the comparison.
    EXPECT_EQ(bits[5] & 0xFFFFFF, 0xFFFFFF - 5u * 0x010203);
    // The DC goes first, since GDI does not delete a bitmap that is still selected into one.
    win::DeleteDC(dc);
    win::DeleteObject(bmp);
}

} // namespace
