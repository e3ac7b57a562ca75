/*
 * Tests the PNG encoder and decoder against each other and against bytes built without the
 * encoder. Round trips encode an Image, read depth, colour type and tRNS from the raw bytes, then
 * decode and compare pixels and metadata. Files written directly through libpng cover layouts such
 * as Adam7, while hand-made chunks and damaged files cover rejection. The last test saves to disk
 * through a backslash path and reads the result back.
 */
#include "platform/win/Png.h"

#include "platform/win/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace win {
namespace {

struct IhdrFacts {
    int depth;
    int colorType;
    bool hasTrns;
};

// Reads the header at fixed offsets. The 8-byte signature, 4-byte length, 4-byte type, 4-byte
// width and 4-byte height put the depth at 24 and the colour type at 25. The minimum of 33 is the
// signature plus a whole IHDR chunk: 8 + 4 + 4 + 13 + 4.
IhdrFacts Facts(const std::string& png) {
    EXPECT_GE(png.size(), 33u);
    return {static_cast<unsigned char>(png[24]), static_cast<unsigned char>(png[25]),
            png.find("tRNS") != std::string::npos};
}

// Writes a PNG straight through libpng, independent of EncodePng.
std::string WriteRaw(int w, int h, int colorType, int depth, const std::vector<std::vector<png_byte>>& rows,
                     bool interlace = false, std::vector<png_color> plte = {}, std::vector<png_byte> trans = {}) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands each piece of output to this callback, and the io pointer carries the string
    // that collects it.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colorType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes out the chunks that
    // precede the image data.
    if (!plte.empty())
        png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    if (!trans.empty())
        png_set_tRNS(png, info, trans.data(), static_cast<int>(trans.size()), nullptr);
    png_write_info(png, info);
    // libpng wants an array of non-const row pointers. They only borrow the memory in rows, and
    // png_write_image runs the Adam7 passes itself when interlacing is on.
    std::vector<png_bytep> ptrs;
    for (auto& r : rows)
        ptrs.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, ptrs.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Reports a decode failure without stopping, because gtest's ASSERT macros need a function
// returning void. The empty Image returned then lets the caller's comparisons fail instead of
// dereferencing a failed result.
Image Decoded(const std::string& file) {
    auto r = DecodePng(file);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? *r : Image{};
}

TEST(Png, EncodeThenDecodeKeepsEveryColourType) {
    struct Case {
        const char* name;
        Image image;
        IhdrFacts expect;
    };
    std::vector<Case> cases;
    {
        Image img(4, 3);
        img.hasAlpha = true;
        // Alpha climbs from 0 to 231 in steps of 21. Pixel 0 is 0x00123456 and pixel 11 is
        // 0xE7DA7408, so the colour beneath a fully transparent pixel has to survive too.
        for (int i = 0; i < 12; ++i)
            img.pixels[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 21) << 24 | 0x00123456u * static_cast<uint32_t>(i + 1) % 0x1000000u;
        cases.push_back({"RGBA without metadata", img, {8, 6, false}});
    }
    {
        Image img(3, 2, 0x00FF8040); // alpha bytes of a GDI buffer mean nothing without hasAlpha
        img.At(1, 1) = 0x00010203;
        cases.push_back({"screenshot RGB", img, {8, 2, false}});
    }
    {
        Image img(5, 2);
        img.hasAlpha = true;
        img.pngColorType = 3;
        img.bitDepth = 2;
        // The entries with alpha 0x00 and 0x80 are what make a tRNS chunk necessary.
        img.palette = {0x00FF00FF, 0x80FF0000, 0xFF00FF00, 0xFF0000FF};
        // Stepping by 3 modulo 4 visits indices 0, 3, 2, 1 and repeats, so all four entries are
        // used. Five pixels of 2 bits take 10 bits, so each row also ends in the middle of a byte.
        for (int i = 0; i < 10; ++i)
            img.pixels[static_cast<size_t>(i)] = img.palette[static_cast<size_t>(i * 3) % 4];
        cases.push_back({"palette + tRNS", img, {2, 3, true}});
    }
    {
        Image img(3, 1);
        img.hasAlpha = true;
        img.pngColorType = 4;
        img.bitDepth = 8;
        // Red, green and blue agree in each pixel, which lets grey plus alpha hold them without
        // loss.
        img.pixels = {0x00000000, 0x80808080, 0xFFFFFFFF};
        cases.push_back({"grey + alpha", img, {8, 4, false}});
    }
    {
        Image img(4, 1);
        img.pngColorType = 0;
        img.bitDepth = 4;
        // A 4-bit grey sample n expands to n * 0x11, so only such values survive: here 0, 1, 14
        // and 15 give 0x00, 0x11, 0xEE and 0xFF.
        img.pixels = {0xFF000000, 0xFF111111, 0xFFEEEEEE, 0xFFFFFFFF};
        cases.push_back({"grey 4 bit", img, {4, 0, false}});
    }
    {
        Image img(3, 1);
        img.hasAlpha = true;
        img.pngColorType = 2;
        img.bitDepth = 8;
        img.transparentColor = 0xFF00FF;
        // The first pixel has the transparent colour and alpha 0. The last differs from it by one
        // step of blue and must stay opaque.
        img.pixels = {0x00FF00FF, 0xFF102030, 0xFFFF00FE};
        cases.push_back({"RGB + tRNS colour", img, {8, 2, true}});
    }
    {
        Image img(2, 1);
        img.hasAlpha = true;
        img.pngColorType = 6;
        img.bitDepth = 16;
        // Pixels hold 8 bits per channel, so widening the samples to 16 bits and narrowing them
        // again must give the same values.
        img.pixels = {0x7F102030, 0xFFFFFFFF};
        cases.push_back({"RGBA 16 bit", img, {16, 6, false}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = EncodePng(c.image);
        const IhdrFacts f = Facts(file);
        EXPECT_EQ(f.depth, c.expect.depth);
        EXPECT_EQ(f.colorType, c.expect.colorType);
        EXPECT_EQ(f.hasTrns, c.expect.hasTrns);
        const Image back = Decoded(file);
        std::vector<uint32_t> want = c.image.pixels;
        // Without hasAlpha the decoder returns opaque pixels, so 0x00FF8040 in the screenshot case
        // is expected back as 0xFFFF8040.
        if (!c.image.hasAlpha)
            for (uint32_t& px : want)
                px |= 0xFF000000u;
        EXPECT_EQ(back.pixels, want);
        // Compared with the expected header, not with the source image, because the first two
        // cases leave the source's colour type and depth unset.
        EXPECT_EQ(back.pngColorType, c.expect.colorType);
        EXPECT_EQ(back.bitDepth, c.expect.depth);
        EXPECT_EQ(back.hasAlpha, c.image.hasAlpha);
        if (c.expect.colorType == 3) {
            EXPECT_EQ(back.palette, c.image.palette);
        }
        EXPECT_EQ(back.transparentColor, c.image.transparentColor);
    }
}

// The stored colour type is only a wish: when the pixels no longer fit it, the encoder must switch
// to RGB or RGBA and keep the pixels exact.
TEST(Png, PixelsThatLeftTheirFormFallBackToRgb) {
    Image img(2, 1);
    img.pngColorType = 0; // grey, but a colour was drawn in
    img.bitDepth = 8;
    // 0xFF400000 has red 0x40 but no green or blue, so grey cannot represent it.
    img.pixels = {0xFF404040, 0xFF400000};
    EXPECT_EQ(Facts(EncodePng(img)).colorType, 2);
    EXPECT_EQ(Decoded(EncodePng(img)).pixels, img.pixels);

    img.pngColorType = 3; // palette that lost a colour, with a translucent pixel
    img.hasAlpha = true;
    img.palette = {0xFF404040};
    // The second pixel is not in the one-entry palette. Its alpha of 0x40 calls for type 6, since
    // type 2 would lose it.
    img.pixels = {0xFF404040, 0x40400000};
    EXPECT_EQ(Facts(EncodePng(img)).colorType, 6);
    EXPECT_EQ(Decoded(EncodePng(img)).pixels, img.pixels);
}

TEST(Png, DecodesFilesOfOtherWriters) {
    // Adam7 interlaced RGB.
    std::vector<std::vector<png_byte>> rows(5, std::vector<png_byte>(7 * 3));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // The largest samples are 6 * 30 = 180 and 4 * 50 = 200, so none wraps in a byte. Each
            // position has its own colour, which exposes a pixel put in the wrong place by an
            // interlace pass; (6, 4) decodes to 0xFFB4C809.
            rows[y][x * 3] = static_cast<png_byte>(x * 30);
            rows[y][x * 3 + 1] = static_cast<png_byte>(y * 50);
            rows[y][x * 3 + 2] = 9;
        }
    Image img = Decoded(WriteRaw(7, 5, PNG_COLOR_TYPE_RGB, 8, rows, true));
    ASSERT_EQ(img.width, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(img.At(x, y), 0xFF000000u | static_cast<uint32_t>(x * 30) << 16 | static_cast<uint32_t>(y * 50) << 8 | 9u);
    EXPECT_FALSE(img.hasAlpha);

    // 16-bit grey + alpha: the high byte of every sample.
    img = Decoded(WriteRaw(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {{0xAB, 0xFF, 0x12, 0x01}}));
    EXPECT_EQ(img.pixels[0], 0x12ABABABu);
    EXPECT_TRUE(img.hasAlpha);

    // 1-bit grey.
    img = Decoded(WriteRaw(3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}));
    // 0xA0 is 10100000 in binary, and its top three bits 1, 0, 1 are white, black, white.
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));

    // Palette with a tRNS shorter than the palette: the rest stay opaque.
    img = Decoded(WriteRaw(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}}, false,
                           {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0}));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x00FF0000, 0xFF00FF00, 0xFF0000FF}));
    // The row uses indices 0, 1, 2 in order, so the pixels equal the palette with its alpha merged
    // in.
    EXPECT_EQ(img.palette, img.pixels);
    EXPECT_TRUE(img.hasAlpha);
}

// Builds one PNG chunk: big-endian data length, type, data, CRC. The length counts the data alone,
// whereas the CRC covers type and data.
std::string Chunk(const std::string& type, const std::string& data) {
    std::string c;
    auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            c.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    put32(static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    c += body;
    put32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return c;
}

TEST(Png, RejectsBrokenFiles) {
    Image src(6, 4, 0xFF336699);
    src.At(2, 2) = 0xFF000000;
    const std::string file = EncodePng(src);
    ASSERT_TRUE(DecodePng(file).ok());
    // Tries each proper prefix, from the empty string to a file that lacks only the last byte of
    // the IEND checksum.
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(DecodePng(file.substr(0, n)).ok()) << "cut at " << n;

    std::string flipped = file;
    // The chunk data starts 4 bytes after the "IDAT" match, so this flips one bit in the third
    // data byte while the stored CRC stays as it was.
    flipped[file.find("IDAT") + 6] ^= 0x40;
    EXPECT_FALSE(DecodePng(flipped).ok()) << "CRC";

    // A valid header for 100000 x 100000 pixels and nothing else.
    std::string ihdr = std::string("\0\x01\x86\xA0\0\x01\x86\xA0", 8) + std::string("\x08\x06\0\0\0", 5);
    // The chunks carry correct CRCs, so a checksum error cannot be the cause of the rejection. "x"
    // is not a valid zlib stream, so the "too large" message shows that the dimensions are judged
    // before any pixels are inflated.
    const std::string huge = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", "x") + Chunk("IEND", "");
    auto r = DecodePng(huge);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("too large"), std::string::npos) << r.error();

    EXPECT_FALSE(DecodePng("GIF89a").ok());
}

TEST(Png, SavePngWritesToTheSystemPath) {
    testutil::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::filesystem::create_directory(dir / "Shots");
    Image img(3, 2, 0xFF102030);
    img.At(2, 1) = 0xFFFFFFFF;
    // The backslash path must end up as one.png inside the Shots directory created above, which
    // the read through dir confirms.
    ASSERT_TRUE(SavePng(img, dir.Path() + "Shots\\one.png"));
    auto bytes = ReadFileBytes(dir / "Shots/one.png");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(Decoded(*bytes).pixels, img.pixels);

    // An image without pixels is refused, and no empty file may be left behind.
    EXPECT_FALSE(SavePng(Image{}, dir.Path() + "empty.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    // SavePng does not create missing parent directories; it returns false.
    EXPECT_FALSE(SavePng(img, dir.Path() + "missing\\one.png"));
}

} // namespace
} // namespace win
