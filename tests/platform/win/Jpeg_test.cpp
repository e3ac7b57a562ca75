/*
 * Test images are compressed in memory with libjpeg and handed to DecodeJpeg, whose pixels are
 * compared as 32-bit values with alpha on top, then red, green and blue. JPEG is lossy, so
 * comparisons allow a small error in each channel. Damaged input is made by cutting or patching a
 * valid file, which must give an error result.
 */
#include "platform/win/Jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace win {
namespace {

// Encodes samples (RGB or grey) with libjpeg at high quality.
std::string Encode(int w, int h, int comps, const std::vector<unsigned char>& samples, bool adobe = true) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as the data grows. The caller owns it and
    // frees it once the bytes are copied.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = comps;
    c.in_color_space = comps == 4 ? JCS_CMYK : comps == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    // This has to follow jpeg_set_defaults, which sets the marker flag itself according to the
    // colour space.
    c.write_Adobe_marker = adobe;
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&samples[static_cast<size_t>(c.next_scanline) * static_cast<size_t>(w * comps)]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<char*>(buf), size);
    std::free(buf);
    return out;
}

std::string Gradient(int w, int h) {
    std::vector<unsigned char> s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column reach exactly 255, so both sides must be at
            // least 2.
            s.push_back(static_cast<unsigned char>(x * 255 / (w - 1)));
            s.push_back(static_cast<unsigned char>(y * 255 / (h - 1)));
            s.push_back(128);
        }
    return Encode(w, h, 3, s);
}

// The largest difference in any one of the four channels, so errors in different channels do not
// add up.
int Diff(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

TEST(Jpeg, DecodesColourAndGreyWithinTolerance) {
    const int w = 24, h = 17;
    auto r = DecodeJpeg(Gradient(w, h));
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->width, w);
    ASSERT_EQ(r->height, h);
    EXPECT_FALSE(r->hasAlpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t want = 0xFF000000u | static_cast<uint32_t>(x * 255 / (w - 1)) << 16 |
                                  static_cast<uint32_t>(y * 255 / (h - 1)) << 8 | 128u;
            EXPECT_LE(Diff(r->At(x, y), want), 12) << x << "," << y;
        }

    auto g = DecodeJpeg(Encode(3, 1, 1, {0, 100, 255}));
    ASSERT_TRUE(g.ok()) << g.error();
    for (int x = 0; x < 3; ++x) {
        const uint32_t px = g->At(x, 0);
        EXPECT_EQ(px >> 24, 0xFFu);
        EXPECT_EQ((px >> 16) & 0xFF, px & 0xFF) << "grey stays grey";
    }
    EXPECT_LE(Diff(g->At(1, 0), 0xFF646464), 4);

    // CMYK: stored inverted when the Adobe marker is there, plain otherwise.
    for (bool adobe : {true, false}) {
        // Both variants mean full magenta and yellow without cyan or black, which is red. With the
        // marker the samples are stored inverted, so 255 stands for no ink.
        const std::vector<unsigned char> pixel = adobe ? std::vector<unsigned char>{255, 0, 0, 255}
                                                       : std::vector<unsigned char>{0, 255, 255, 0};
        std::vector<unsigned char> red;
        for (int i = 0; i < 64; ++i)
            red.insert(red.end(), pixel.begin(), pixel.end());
        auto c = DecodeJpeg(Encode(8, 8, 4, red, adobe));
        ASSERT_TRUE(c.ok()) << c.error();
        EXPECT_LE(Diff(c->At(3, 3), 0xFFFF0000), 6) << adobe;
    }
}

TEST(Jpeg, RejectsBrokenFiles) {
    const std::string file = Gradient(16, 16);
    // Every shorter prefix must fail, from the empty string to a file lacking just its last byte.
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(DecodeJpeg(file.substr(0, n)).ok()) << "cut at " << n;

    std::string huge = file;
    const size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the two marker bytes come a two-byte length and the precision, so height starts at
    // offset 5 and width at 7. 0xFFD0 is 65488.
    huge[sof + 5] = huge[sof + 7] = '\xFF'; // 65488 x 65488
    huge[sof + 6] = huge[sof + 8] = '\xD0';
    auto r = DecodeJpeg(huge);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("too large"), std::string::npos) << r.error();

    // The explicit length of 6 keeps the zero byte, which would otherwise end the string early.
    EXPECT_FALSE(DecodeJpeg(std::string("\xFF\xD8\xFF\xC0\0\x02", 6)).ok());
    EXPECT_FALSE(DecodeJpeg("BM").ok());
}

} // namespace
} // namespace win
