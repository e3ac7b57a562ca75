/*
 * Checks the bitmap's pixel arithmetic against values worked out by hand or by a slower, direct
 * form of the same formula. The tests go from blending single rows through sizing, copying and
 * drawing onto device contexts to blur, alpha masks and the canvas. Where the place of a pixel
 * matters, MakeCoded fills the source so that Decode can tell which source position a copied pixel
 * came from. ScopedVariant and PlainTarget undo their work at the end of their scope, so neither a
 * blend variant nor a device context is left over for a later test.
 */
#include "skin/data/bsBitmap.h"

#include "platform/components/Canvas.h"
#include "platform/components/Graphics.h"

#include "support/SkinPictures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace win;
using skintest::Code;
using skintest::Decode;
using skintest::Fill;
using skintest::MakeCoded;

// Switches the blend variant for one test and back.
struct ScopedVariant {
    // Initialised before the constructor's body runs, so it holds the variant from before the
    // switch. The destructor restores it even when a failed ASSERT leaves the test early.
    TbsBlendVariant old = CurrentBlendVariant();
    explicit ScopedVariant(TbsBlendVariant v) { SelectBlendVariant(v); }
    ~ScopedVariant() { SelectBlendVariant(old); }
};

TEST(BlendRow, BothVariantsOnChosenValues)
{
    struct Case {
        // The two forms differ in alpha as well as in rounding. For 0x803264C8 over opaque black
        // both halve the colours, 50, 100, 200 to 25, 50, 100, but plain writes alpha 255 and simd
        // blends alpha like a colour: (128 * 128 + 255 * 128) >> 8 = 191, which is 0xBF.
        TbsColor s, d, plain, simd;
    } cases[] = {
        // a = 128 white over white: the 255 form loses one step, the 256 form not;
        // its alpha is (128 * 128 + 255 * 128) >> 8.
        {0x80FFFFFF, 0xFFFFFFFF, 0xFFFEFEFE, 0xBFFFFFFF},
        // (B200, G100, R50, A128) over opaque black.
        {0x803264C8, 0xFF000000, 0xFF193264, 0xBF193264},
        {0x0012345F, 0xAB998877, 0xAB998877, 0xAB998877}, // a = 0: unchanged
        {0xFF123456, 0x00ABCDEF, 0xFF123456, 0xFF123456}, // a = 255: copy
        // a = 1 over transparent white: alpha (1 + 0) >> 8 = 0 in the 256 form.
        {0x01000000, 0x00FFFFFF, 0xFFFDFDFD, 0x00FEFEFE},
    };
    for (const auto& c : cases) {
        // The blend writes over its destination, so d is set back before the second variant runs.
        TbsColor d = c.d;
        BlendRowPlain(&c.s, &d, 1);
        EXPECT_EQ(d, c.plain) << std::hex << c.s << " over " << c.d;
        d = c.d;
        BlendRowSimd(&c.s, &d, 1);
        EXPECT_EQ(d, c.simd) << std::hex << c.s << " over " << c.d;
    }
}

TEST(BlendRow, VectorLoopMatchesTheFormulaOnEveryLength)
{
    std::mt19937 rng(7);
    // The lengths run from an empty row past several vector widths, so leftover pixels at the end
    // of a row are covered too.
    for (int n = 0; n <= 19; ++n) {
        std::vector<TbsColor> s(n), d(n), expect(n);
        for (int i = 0; i < n; ++i) {
            s[i] = rng();
            d[i] = rng();
            // Mix in the two special alphas.
            if (i % 5 == 1) s[i] &= 0x00FFFFFF;
            if (i % 5 == 2) s[i] |= 0xFF000000;
            const uint32_t a = s[i] >> 24;
            if (a == 0) expect[i] = d[i];
            else if (a == 255) expect[i] = s[i];
            else {
                // All four channels, alpha included, use the same formula. A channel of 100 at a =
                // 64 over 200 gives (6400 + 38400) >> 8 = 175. The result can't exceed 255, so no
                // channel spills into the next.
                uint32_t o = 0;
                for (int sh = 0; sh < 32; sh += 8)
                    o |= ((((s[i] >> sh) & 0xFF) * a + ((d[i] >> sh) & 0xFF) * (256 - a)) >> 8) << sh;
                expect[i] = o;
            }
        }
        BlendRowSimd(s.data(), d.data(), n);
        EXPECT_EQ(d, expect) << "length " << n;
    }
}

TEST(TbsBitmap, SetSizeRules)
{
    TbsBitmap b;
    EXPECT_TRUE(b.Empty());
    // A negative size counts by its magnitude, so -10 makes a width of 10.
    b.SetSize(-10, 5);
    EXPECT_EQ(b.Width(), 10);
    EXPECT_EQ(b.Height(), 5);
    EXPECT_EQ(*b.GetPixelPtr(9, 4), 0u);
    *b.GetPixelPtr(3, 2) = 0x12345678;
    // A size with a zero side must leave the pixels alone, or the check after the next call would
    // fail.
    b.SetSize(0, 5);
    b.SetSize(10, 5);
    EXPECT_EQ(*b.GetPixelPtr(3, 2), 0x12345678u) << "same size keeps the pixels";
    b.SetSize(4, 4);
    EXPECT_EQ(*b.GetPixelPtr(3, 2), 0u) << "a new size starts from zero";
    // Rows lie one after another from the top without padding, so row 1 starts four pixels in.
    EXPECT_EQ(b.GetScanLine(1), b.Bits() + 4);
}

// A renewed bitmap is a new one of that size, in the same memory while the
// size stays: nothing of what its last user drew, named or set stays.
TEST(TbsBitmap, RenewStartsAfreshInTheSameMemory)
{
    TbsBitmap b;
    b.SetSize(6, 4);
    b.Name = "look";
    b.AlphaBlend = b.Transparent = true;
    TCanvas* used = b.GetCanvas();
    used->Brush()->SetColor(clRed);
    used->FillRect(win::RECT{0, 0, 6, 4});
    // A shifted window origin is left behind on purpose, as one more thing that Renew has to
    // clear.
    win::SetWindowOrgEx(b.DC(), 2, 1, nullptr);
    const TbsColor* memory = b.Bits();

    // The height of -4 counts as 4, so the size is unchanged and the memory has to stay the same.
    b.Renew(6, -4);
    EXPECT_EQ(b.Bits(), memory);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(*b.GetPixelPtr(x, y), 0u) << x << "," << y;
    EXPECT_EQ(b.Name, "");
    EXPECT_FALSE(b.AlphaBlend);
    EXPECT_FALSE(b.Transparent);
    // Starts at -1, so a call that fails to fill it in can't pass for an origin of zero.
    win::POINT origin{-1, -1};
    win::GetWindowOrgEx(b.DC(), &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    TbsBitmap fresh;
    EXPECT_EQ(b.GetCanvas()->Brush()->GetColor(), fresh.GetCanvas()->Brush()->GetColor());
    b.GetCanvas()->FillRect(win::RECT{0, 0, 1, 1});
    EXPECT_NE(*b.GetPixelPtr(0, 0), 0u) << "its canvas draws on it";

    b.Renew(3, 2);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(*b.GetPixelPtr(2, 1), 0u);
    b.Renew(0, 2);
    EXPECT_TRUE(b.Empty()) << "as a new bitmap given no size";
}

TEST(TbsBitmap, EmptyBitmapOperationsOnlyResetFlags)
{
    TbsBitmap b;
    // Both flags are set first so that clearing them can be seen. The calls after the checks have
    // no pixels to work on and must not give the bitmap a size.
    b.AlphaBlend = b.Transparent = true;
    b.CheckAlphaBlend();
    b.SetTransparentColor(0x7F007F);
    EXPECT_FALSE(b.AlphaBlend);
    EXPECT_FALSE(b.Transparent);
    b.SetAlpha(3);
    b.ClampColorToAlpha();
    PremultiplyAlpha(b);
    BlurBitmap(b, 2);
    EXPECT_TRUE(b.Empty());
}

TEST(TbsBitmap, TransparentColorWithinFive)
{
    TbsBitmap b;
    b.SetSize(2, 1);
    *b.GetPixelPtr(0, 0) = 0xFF84057A; // R132 G5 B122: differences 5, 5, 5
    *b.GetPixelPtr(1, 0) = 0xFF85007F; // R133: difference 6
    // A pixel is replaced by the key when its red, green and blue are each at most 5 away. In the
    // second pixel green and blue match exactly, yet red alone keeps it as it is.
    b.SetTransparentColor(0x7F007F);
    EXPECT_TRUE(b.Transparent);
    EXPECT_EQ(*b.GetPixelPtr(0, 0), kbsTransparentKey);
    EXPECT_EQ(*b.GetPixelPtr(1, 0), 0xFF85007Fu);
}

TEST(TbsBitmap, CheckAlphaBlendAndClamp)
{
    TbsBitmap b;
    b.SetSize(2, 1);
    *b.GetPixelPtr(0, 0) = 0xFF102030;
    *b.GetPixelPtr(1, 0) = 0x00102030;
    // Alphas of 0 and 255 alone do not ask for blending; the 0x15 set below does.
    b.CheckAlphaBlend();
    EXPECT_FALSE(b.AlphaBlend);
    *b.GetPixelPtr(1, 0) = 0x15102030;
    b.CheckAlphaBlend();
    EXPECT_TRUE(b.AlphaBlend);
    // Each colour channel is cut down to the pixel's alpha: at alpha 0x15, 0x10 stays while 0x20
    // and 0x30 become 0x15. Full alpha changes nothing.
    b.ClampColorToAlpha();
    EXPECT_EQ(*b.GetPixelPtr(1, 0), 0x15101515u);
    EXPECT_EQ(*b.GetPixelPtr(0, 0), 0xFF102030u);
}

TEST(TbsBitmap, CopyIntoBitmapClipsAndRejectsOutsideSources)
{
    TbsBitmap src, dst;
    MakeCoded(src, 6, 4);
    dst.SetSize(5, 5);
    // The source area is 4 by 3 and would cover columns -2 to 1 and rows 3 to 5. Clipping leaves
    // columns 0 and 1 and rows 3 and 4, and pixel (0, 3) comes from source (1 + 2, 1) = (3, 1).
    src.DrawRectToBitmap(dst, -2, 3, RECT{1, 1, 5, 4});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const TbsColor p = *dst.GetPixelPtr(x, y);
            if (x < 2 && y >= 3)
                EXPECT_EQ(Decode(p), (skintest::Origin{x + 3, y - 2, 0})) << x << "," << y;
            else
                EXPECT_EQ(p, 0u) << x << "," << y;
        }
    // A source rectangle reaching outside the source draws nothing.
    TbsBitmap dst2;
    dst2.SetSize(5, 5);
    // Column 7 is past the source's width of 6, so the whole draw is refused and not clipped. The
    // next call passes a rectangle of no width.
    src.DrawRectToBitmap(dst2, 0, 0, RECT{4, 0, 7, 2});
    src.DrawRectToBitmap(dst2, 0, 0, RECT{2, 2, 2, 3});
    for (int i = 0; i < 25; ++i) EXPECT_EQ(dst2.Bits()[i], 0u);
}

// A picture moved within itself along its rows, each way, copies the
// pixels as they were (the rows overlap).
TEST(TbsBitmap, CopyWithinOneBitmapAlongItsRows)
{
    TbsBitmap b;
    MakeCoded(b, 6, 2);
    // Moves columns 0 to 4 one to the right. A plain copy from left to right would overwrite
    // column 1 before reading it and repeat column 0 along the row.
    b.DrawRectToBitmap(b, 1, 0, RECT{0, 0, 5, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 6; ++x) EXPECT_EQ(Decode(*b.GetPixelPtr(x, y)), (skintest::Origin{x - 1, y, 0}));
    // Columns 1 to 5 hold the original columns 0 to 4 by now, so moving them back restores their
    // places.
    b.DrawRectToBitmap(b, 0, 0, RECT{1, 0, 6, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Decode(*b.GetPixelPtr(x, y)), (skintest::Origin{x, y, 0}));
}

TEST(TbsBitmap, DrawOntoAnotherBitmapsDcUsesItsWindowOrigin)
{
    TbsBitmap src, dst;
    MakeCoded(src, 3, 3);
    dst.SetSize(40, 40);
    SetWindowOrgEx(dst.DC(), 10, 20, nullptr);
    SetViewportOrgEx(dst.DC(), 5, 5, nullptr); // not consulted
    // The window origin is subtracted: (15, 25) - (10, 20) = (5, 5). Adding the viewport origin as
    // well would put the picture at (10, 10), which has to stay empty.
    src.DrawToDC(dst.DC(), 15, 25);
    EXPECT_EQ(*dst.GetPixelPtr(5, 5), Code(0, 0));
    EXPECT_EQ(*dst.GetPixelPtr(7, 7), Code(2, 2));
    EXPECT_EQ(*dst.GetPixelPtr(10, 10), 0u);
}

// A plain DC of the drawing layer (no TbsBitmap behind it).
struct PlainTarget {
    HDC dc = CreateCompatibleDC(0);
    // Must be declared before bmp: members are initialised in this order, and the initialiser of
    // bmp writes the address of the pixels here.
    uint32_t* bits = nullptr;
    HBITMAP bmp;
    PlainTarget(int w, int h, uint32_t fill) : bmp(CreateDIBSection32(w, h, &bits))
    {
        SelectObject(dc, bmp);
        std::fill(bits, bits + w * h, fill);
    }
    ~PlainTarget()
    {
        // The context goes first, because the bitmap is still selected into it.
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

TEST(TbsBitmap, DrawToPlainDcInEachMode)
{
    TbsBitmap src;
    src.SetSize(2, 1);
    *src.GetPixelPtr(0, 0) = 0x80FFFFFF;
    *src.GetPixelPtr(1, 0) = kbsTransparentKey;
    {
        // The expected 0xFF alpha belongs to the plain form, so the variant is fixed here. The two
        // blocks below copy pixels without blending and don't need it.
        ScopedVariant v(TbsBlendVariant::Plain);
        PlainTarget t(4, 1, 0xFF000000);
        src.AlphaBlend = true;
        src.DrawToDC(t.dc, 1, 0);
        EXPECT_EQ(t.bits[0], 0xFF000000u);
        EXPECT_EQ(t.bits[1], 0xFF7F7F7Fu); // 255 * 128 >> 8
        EXPECT_EQ(t.bits[2], 0xFF000000u); // alpha 0 leaves it
    }
    {
        PlainTarget t(4, 1, 0xFF000000);
        src.AlphaBlend = false;
        src.Transparent = true;
        // Keyed drawing skips the key pixel and copies the other one whole, alpha byte included.
        src.DrawToDC(t.dc, 1, 0);
        EXPECT_EQ(t.bits[1], 0x80FFFFFFu);
        EXPECT_EQ(t.bits[2], 0xFF000000u);
    }
    {
        PlainTarget t(4, 1, 0xFF000000);
        src.Transparent = false;
        // With neither flag set, even the key pixel is copied.
        src.DrawToDC(t.dc, 1, 0);
        EXPECT_EQ(t.bits[1], 0x80FFFFFFu);
        EXPECT_EQ(t.bits[2], kbsTransparentKey);
    }
}

TEST(TbsBitmap, FillRect)
{
    TbsBitmap b;
    b.SetSize(4, 3);
    Fill(b, 0xFF102030);
    b.FillRect(RECT{10, 10, 20, 20}, 0xFFFFFFFF);
    b.AlphaBlend = true;
    // Under AlphaBlend a colour of alpha 0 leaves the pixels as they are.
    b.FillRect(RECT{0, 0, 4, 3}, 0x00FFFFFF);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b.Bits()[i], 0xFF102030u);
    b.AlphaBlend = false;
    // Clipped to columns 0 and 1 and rows 1 and 2. Without AlphaBlend the value is stored as
    // given, not mixed by its alpha.
    b.FillRect(RECT{-1, 1, 2, 9}, 0x12345678);
    EXPECT_EQ(*b.GetPixelPtr(1, 2), 0x12345678u);
    EXPECT_EQ(*b.GetPixelPtr(2, 2), 0xFF102030u);
    EXPECT_EQ(*b.GetPixelPtr(0, 0), 0xFF102030u);
}

uint32_t Red(const TbsBitmap& b, int x, int y) { return (*b.GetPixelPtr(x, y) >> 16) & 0xFF; }

TEST(BlurBitmap, TriangleWeightsWithRepeatedEdges)
{
    TbsBitmap b;
    b.SetSize(5, 5);
    Fill(b, 0xFF000000);
    *b.GetPixelPtr(2, 2) = 0x00FFFFFF;
    // Radius 1 weighs neighbours 1, 2, 1 and divides by 4, first along rows and then along
    // columns, cutting off fractions each time. The row pass gives 63, 127, 63; the column pass
    // turns 127 into 63 and 31, and 63 into 31 and 15. Alpha ends at 255, although the middle
    // pixel started at 0.
    BlurBitmap(b, 1);
    const uint32_t expect[5][5] = {{0, 0, 0, 0, 0},
                                   {0, 15, 31, 15, 0},
                                   {0, 31, 63, 31, 0},
                                   {0, 15, 31, 15, 0},
                                   {0, 0, 0, 0, 0}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(Red(b, x, y), expect[y][x]) << x << "," << y;
            EXPECT_EQ(*b.GetPixelPtr(x, y) >> 24, 255u);
        }

    TbsBitmap corner;
    corner.SetSize(3, 3);
    Fill(corner, 0xFF000000);
    *corner.GetPixelPtr(0, 0) = 0xFFFFFFFF;
    // Outside the picture the edge pixel repeats. The row pass gives 255 * 3 / 4 = 191 at the
    // corner and 63 beside it; the column pass then gives 191 * 3 / 4 = 143 and 63 * 3 / 4 = 47.
    BlurBitmap(corner, 1);
    EXPECT_EQ(Red(corner, 0, 0), 143u);
    EXPECT_EQ(Red(corner, 1, 0), 47u);
    EXPECT_EQ(Red(corner, 0, 1), 47u);
    EXPECT_EQ(Red(corner, 1, 1), 15u);
}

TEST(BlurBitmap, RunningSumEqualsDirectSumForWiderRadii)
{
    std::mt19937 rng(3);
    for (int radius : {2, 3, 7}) {
        TbsBitmap b;
        b.SetSize(9, 6);
        for (int i = 0; i < 54; ++i) b.Bits()[i] = rng();
        // The blur works in place, so the input is copied first for the direct sum.
        std::vector<TbsColor> orig(b.Bits(), b.Bits() + 54);
        BlurBitmap(b, radius);
        // The sum of the weights: radius 2 has 1 + 2 + 3 + 2 + 1 = 9.
        const int ds = (radius + 1) * (radius + 1);
        auto at = [&](int x, int y, int sh) { return int((orig[std::clamp(y, 0, 5) * 9 + std::clamp(x, 0, 8)] >> sh) & 0xFF); };
        for (int sh : {0, 8, 16}) {
            std::vector<int> pass1(54);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 9; ++x) {
                    int s = 0;
                    for (int d = -radius; d <= radius; ++d) s += at(x + d, y, sh) * (radius + 1 - std::abs(d));
                    // The division is done after each pass, because one division at the end would
                    // round differently.
                    pass1[y * 9 + x] = s / ds;
                }
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 9; ++x) {
                    int s = 0;
                    for (int d = -radius; d <= radius; ++d)
                        s += pass1[std::clamp(y + d, 0, 5) * 9 + x] * (radius + 1 - std::abs(d));
                    ASSERT_EQ(int((*b.GetPixelPtr(x, y) >> sh) & 0xFF), s / ds) << radius << " " << x << "," << y;
                }
        }
    }
}

TEST(BlurBitmap, RadiusZeroChangesNothing)
{
    TbsBitmap b;
    MakeCoded(b, 3, 3);
    *b.GetPixelPtr(1, 1) = 0x12345678;
    // Radius 0 must leave the alpha byte alone too, where a real blur sets it to 255.
    BlurBitmap(b, 0);
    EXPECT_EQ(*b.GetPixelPtr(1, 1), 0x12345678u);
    EXPECT_EQ(*b.GetPixelPtr(2, 0), Code(2, 0));
}

TEST(AlphaFromMask, TruncatedMeanAndClampedSmallMask)
{
    TbsBitmap b, m;
    b.SetSize(3, 2);
    Fill(b, 0xFF405060);
    m.SetSize(2, 1);
    *m.GetPixelPtr(0, 0) = 0x00010100; // (1 + 1 + 0) div 3 = 0
    *m.GetPixelPtr(1, 0) = 0x00C86400; // (200 + 100 + 0) div 3 = 100
    AlphaFromMask(b, m);
    EXPECT_EQ(*b.GetPixelPtr(0, 0), 0x00405060u);
    EXPECT_EQ(*b.GetPixelPtr(1, 0), 0x64405060u);
    // Beyond the mask its last column and row repeat.
    EXPECT_EQ(*b.GetPixelPtr(2, 1), 0x64405060u);
    EXPECT_EQ(*b.GetPixelPtr(0, 1), 0x00405060u);

    // Can follow on the same bitmap because AlphaFromMask changed only the alpha byte and left the
    // colours whole.
    AlphaFromMaskPremultiplied(b, m);
    EXPECT_EQ(*b.GetPixelPtr(1, 0), 0x64191F26u); // 0x40*100/255 = 25.1, 0x50 -> 31.4, 0x60 -> 37.6
}

TEST(ColorToBsColor, SwapsRedAndBlue)
{
    EXPECT_EQ(ColorToBsColor(RGB(1, 2, 3)), 0xFF010203u);
}

} // namespace

namespace {

// The canvas draws on the bitmap's pixels, follows the DC across a resize,
// and Draw puts the bitmap on another canvas in its own mode.
TEST(TbsBitmapCanvas, DrawsOnThePixelsAndFollowsResize)
{
    TbsBitmap b;
    // Taken while the bitmap is still empty; the same canvas has to serve after both size changes.
    TCanvas* c = b.GetCanvas();
    c->Brush()->SetColor(clRed);
    c->FillRect(win::RECT{0, 0, 4, 4}); // empty bitmap: nothing, no fault
    b.SetSize(4, 3);
    c->FillRect(win::RECT{1, 1, 3, 2});
    EXPECT_EQ(*b.GetPixelPtr(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(*b.GetPixelPtr(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(*b.GetPixelPtr(3, 1) & 0xFFFFFF, 0u);
    b.SetSize(6, 6);
    EXPECT_EQ(b.GetCanvas(), c);
    c->Brush()->SetColor(clBlue);
    c->FillRect(win::RECT{5, 5, 6, 6});
    EXPECT_EQ(*b.GetPixelPtr(5, 5) & 0xFFFFFF, 0x0000FFu);

    TbsBitmap dest;
    dest.SetSize(8, 8);
    dest.FillRect(win::RECT{0, 0, 8, 8}, 0xFF00FF00u);
    b.Transparent = true;
    b.FillRect(win::RECT{0, 0, 6, 6}, kbsTransparentKey);
    // One visible pixel in a field of key colour. Drawn at offset (1, 1), it lands at (3, 3).
    b.FillRect(win::RECT{2, 2, 3, 3}, 0xFF123456u);
    b.Draw(dest.GetCanvas(), 1, 1);
    EXPECT_EQ(*dest.GetPixelPtr(3, 3) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(*dest.GetPixelPtr(2, 2) & 0xFFFFFF, 0x00FF00u); // keyed out
    b.Draw(nullptr, 0, 0);
}

} // namespace
