// The colour model: conversions between TColor, RGB bytes, the dialog's
// integer HSV and floating HSL, with their rounding at the range ends.

#include "skin/boxes/bsPSPColor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ColorModel, RGBToHSVAndHSL)
{
    struct Row {
        uint8_t r, g, b;
        int h, s, v; // h -1: left as it was (grey)
        double hh, hs, hl;
    };
    const Row rows[] = {
        {255, 0, 0, 0, 100, 100, 0, 1, 0.5},
        {0, 255, 0, 120, 100, 100, 1.0 / 3, 1, 0.5},        // nearest(1/3 x 359) = 119.67
        {0, 0, 255, 239, 100, 100, 2.0 / 3, 1, 0.5},        // nearest(2/3 x 359)
        {0, 255, 255, 180, 100, 100, 0.5, 1, 0.5},          // 179.5 to the even 180
        {128, 128, 128, -1, 0, 50, 0, 0, 128 / 255.0},     // grey: no hue
        {0, 0, 0, -1, 0, 0, 0, 0, 0},
        {255, 255, 255, -1, 0, 100, 0, 0, 1},
        {255, 255, 254, 60, 0, 100, 1.0 / 6, 1, 509 / 510.0}, // d = 1: S rounds to 0, the hue stays
        {255, 0, 255, 299, 100, 100, 5.0 / 6, 1, 0.5},     // magenta: a negative hue wraps
        {255, 0, 1, 359, 100, 100, 1 - 1.0 / 1530, 1, 0.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.r) + "," + std::to_string(r.g) + "," + std::to_string(r.b));
        int h = -1, s = -1, v = -1;
        RGBToHSV(r.r, r.g, r.b, h, s, v);
        EXPECT_EQ(h, r.h);
        EXPECT_EQ(s, r.s);
        EXPECT_EQ(v, r.v);
        const THSLValue hsl = RGBToHSL(r.r, r.g, r.b);
        EXPECT_NEAR(hsl.H, r.hh, 1e-12);
        EXPECT_NEAR(hsl.S, r.hs, 1e-12);
        EXPECT_NEAR(hsl.L, r.hl, 1e-12);
        EXPECT_GE(hsl.H, 0);
        EXPECT_LT(hsl.H, 1);
    }
}

TEST(ColorModel, HSVToRGB)
{
    struct Row {
        int h, s, v;
        TRGBBytes rgb;
    };
    const Row rows[] = {
        {0, 100, 100, {255, 0, 0}},     {120, 100, 100, {0, 255, 0}},   {240, 100, 100, {0, 0, 255}},
        {360, 100, 100, {255, 0, 255}}, {0, 0, 50, {128, 128, 128}},    {200, 0, 100, {255, 255, 255}},
        {0, 0, 0, {0, 0, 0}},           {239, 100, 100, {0, 4, 255}},   {60, 50, 100, {255, 255, 128}},
        {359, 100, 100, {255, 0, 4}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.h) + "," + std::to_string(r.s) + "," + std::to_string(r.v));
        EXPECT_EQ(HSVToRGB(r.h, r.s, r.v), r.rgb);
    }
}

TEST(ColorModel, TColorBytesAndTheThreeForms)
{
    EXPECT_EQ(ColorToRGBBytes(0x123456), (TRGBBytes{0x56, 0x34, 0x12}));
    EXPECT_EQ(RGBBytesToColor(0x56, 0x34, 0x12), 0x123456);
    EXPECT_EQ(RGBBytesToColor(255, 255, 255), 0xFFFFFF);

    TPSPColor c;
    c.SetHSL(THSLValue{0.5, 1, 0.5});
    EXPECT_EQ(c.FRGB, (TRGBBytes{0, 255, 255}));
    EXPECT_EQ(c.HSLBytes, (TRGBBytes{128, 255, 128})) << "127.5 rounds to the even 128";
    c.SetRGB(0x0000FF);
    EXPECT_EQ(c.FRGB, (TRGBBytes{255, 0, 0}));
    EXPECT_EQ(c.HSLBytes, (TRGBBytes{0, 255, 128}));
    c.SetHSLBytes(0x00FF00 | 85); // H 85/255 = 1/3, S 1, L 0
    EXPECT_EQ(c.FRGB, (TRGBBytes{0, 0, 0}));
    c.SetHSLBytes(128 << 16 | 0 << 8 | 10);
    EXPECT_EQ(c.FRGB, (TRGBBytes{128, 128, 128})) << "no saturation: grey of the lightness";
    TPSPColor copy;
    copy.Assign(c);
    EXPECT_EQ(copy.FRGB, c.FRGB);
    EXPECT_EQ(copy.HSLBytes, c.HSLBytes);

    // Every colour of a coarse cube comes back through the HSL bytes within
    // the bytes' resolution (a step of 1/255 in S or L moves a channel by up to 5).
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) {
                TPSPColor a, back;
                a.SetRGB(RGBBytesToColor(uint8_t(r), uint8_t(g), uint8_t(b)));
                back.SetHSLBytes(a.HSLBytes.R | a.HSLBytes.G << 8 | a.HSLBytes.B << 16);
                EXPECT_NEAR(back.FRGB.R, r, 6);
                EXPECT_NEAR(back.FRGB.G, g, 6);
                EXPECT_NEAR(back.FRGB.B, b, 6);
            }
}

} // namespace
