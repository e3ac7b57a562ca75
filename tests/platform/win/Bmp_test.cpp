/*
 * Tests the BMP reader and writer mostly against files assembled in memory, so that each header
 * field and pixel byte is under the test's control. A test fills a BmpSpec, Build turns it into a
 * byte string, and DecodeBmp or ReadBmp reads that string back for comparison with pixels worked
 * out by hand or by a second calculation. Two tests start from EncodeBmp instead and check what it
 * wrote. Malformed input is made by overriding spec fields, by cutting the byte string, or by
 * changing its signature. No state is shared between tests.
 */
#include "platform/win/Bmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win {
namespace {

// Appends the low 16 bits, low byte first as BMP stores numbers. Higher bits are dropped, so a
// negative size cast to uint32_t keeps its 16-bit two's complement form.
void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Reads a little-endian number back. The cast to unsigned char comes first because where char is
// signed a byte such as 0x80 would widen to 0xFFFFFF80 and its set bits would swamp the other
// three bytes. The caller must make sure that four bytes exist at the position.
uint32_t Get32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// A BMP file laid out field by field; pixel rows are given as raw bytes.
struct BmpSpec {
    // The size the header declares, which also selects the layout Build writes: 12 gives the short
    // core form, and any other value gives the 40-byte fields, extended when the value is above
    // 40.
    uint32_t hdrSize = 40;
    int32_t width = 0, height = 0;
    uint32_t planes = 1, bpp = 24, compression = 0, clrUsed = 0;
    std::vector<uint32_t> masks;   // R, G, B[, A]: in the header (52+) or after it (40)
    std::vector<uint32_t> palette; // 0x00RRGGBB
    std::string rows;
    // Left empty, these are computed by Build so that they match the bytes; a test sets them to
    // make the file header lie.
    std::optional<uint32_t> offBits, bfSize;
};

// Builds the info header, masks and colour table first, because the 14-byte file header in front
// needs their total length. Nothing is validated: values that contradict each other are written as
// given, which the rejection tests rely on.
std::string Build(const BmpSpec& b) {
    std::string h;
    Put32(h, b.hdrSize);
    if (b.hdrSize == 12) {
        Put16(h, static_cast<uint32_t>(b.width));
        Put16(h, static_cast<uint32_t>(b.height));
        Put16(h, b.planes);
        Put16(h, b.bpp);
    } else {
        Put32(h, static_cast<uint32_t>(b.width));
        Put32(h, static_cast<uint32_t>(b.height));
        Put16(h, b.planes);
        Put16(h, b.bpp);
        Put32(h, b.compression);
        // The image size field follows the bytes actually supplied, so for run-length data it is
        // the coded length rather than width times height.
        Put32(h, static_cast<uint32_t>(b.rows.size()));
        Put32(h, 2835);
        Put32(h, 2835);
        Put32(h, b.clrUsed);
        Put32(h, 0);
        // Longer headers have room for the masks inside their declared size, so they go in here
        // and zeros fill the rest. A 124-byte header has 84 bytes beyond the first 40: four masks
        // take 16 and 68 stay zero.
        if (b.hdrSize > 40) {
            std::string extra;
            for (uint32_t m : b.masks)
                Put32(extra, m);
            extra.resize(b.hdrSize - 40, '\0');
            h += extra;
        }
        if (b.hdrSize == 40)
            for (uint32_t m : b.masks)
                Put32(h, m);
    }
    // Table entries are stored blue, green, red. The fourth, zero byte is left out after a core
    // header, whose entries are three bytes long.
    for (uint32_t c : b.palette) {
        h.push_back(static_cast<char>(c & 0xFF));
        h.push_back(static_cast<char>((c >> 8) & 0xFF));
        h.push_back(static_cast<char>((c >> 16) & 0xFF));
        if (b.hdrSize != 12)
            h.push_back('\0');
    }
    // By default the pixels start straight after everything in h. With a 40-byte header and two
    // colours that is 14 + 40 + 8 = 62.
    const uint32_t off = b.offBits.value_or(static_cast<uint32_t>(14 + h.size()));
    std::string f = "BM";
    Put32(f, b.bfSize.value_or(static_cast<uint32_t>(14 + h.size() + b.rows.size())));
    Put32(f, 0);
    Put32(f, off);
    return f + h + b.rows;
}

// Takes ints so that values above 0x7F can be listed without a narrowing error for char.
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v)
        s.push_back(static_cast<char>(b));
    return s;
}

// Decodes a file that is expected to be good. On failure it records the error and returns an empty
// image, so the caller carries on without touching a missing value and its own comparisons then
// fail too.
Image Decoded(const std::string& file) {
    auto r = DecodeBmp(file);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? *r : Image{};
}

TEST(Bmp, WriteThenReadKeepsPixelsForEveryCanonicalForm) {
    struct Case {
        const char* name;
        int w, h;
        bool alpha;
        std::vector<uint32_t> palette;
        int bitDepth;
        int expectBpp;
    };
    const Case cases[] = {
        {"24 bit, odd width", 5, 3, false, {}, 0, 24},
        {"32 bit keeps alpha", 3, 2, true, {}, 0, 32},
        {"8 bit palette", 7, 2, false, {0xFF000000, 0xFF102030, 0xFFFFFFFF, 0xFF00FF00, 0xFFAA0000}, 8, 8},
        {"4 bit palette", 9, 3, false, {0xFF000000, 0xFF102030, 0xFFFFFFFF}, 4, 4},
        {"1 bit mask", 17, 2, false, {0xFF000000, 0xFFFFFFFF}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(c.w, c.h);
        img.hasAlpha = c.alpha;
        img.palette = c.palette;
        img.bitDepth = c.bitDepth;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // The direct-colour cases are at most 5 wide and 3 high, so the channels reach 160
                // and 140 and stay within a byte. In the wider palette cases x * 40 can overflow
                // its channel, but those pixels are replaced below.
                uint32_t px = 0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 70) << 8 | 7u;
                // Alpha varies per pixel and is 0 at (0,0) while blue is 7, so a round trip that
                // cleared the colour of fully transparent pixels would be noticed.
                if (c.alpha)
                    px = (px & 0xFFFFFFu) | static_cast<uint32_t>((x * 97 + y * 13) & 0xFF) << 24;
                // Takes colours straight from the palette, stepping through its entries along each
                // diagonal, since a single pixel outside the palette would make the writer choose
                // direct colour.
                if (!c.palette.empty())
                    px = c.palette[static_cast<size_t>(x + y) % c.palette.size()];
                img.At(x, y) = px;
            }
        const std::string file = EncodeBmp(img);
        EXPECT_EQ(Get32(file, 2), file.size()) << "bfSize";
        // Byte 28 is the low byte of the bit count: 14 for the file header, then 4 + 4 + 4 + 2 for
        // header size, width, height and planes.
        EXPECT_EQ(static_cast<uint32_t>(static_cast<unsigned char>(file[28])), static_cast<uint32_t>(c.expectBpp));
        // The extra bytes must neither disturb the decoding nor be counted in the reported size.
        auto r = ReadBmp(file + "trailing");
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->size, file.size());
        EXPECT_EQ(r->image.width, c.w);
        EXPECT_EQ(r->image.height, c.h);
        EXPECT_EQ(r->image.pixels, img.pixels);
        EXPECT_EQ(r->image.hasAlpha, c.alpha);
        EXPECT_EQ(r->image.palette, c.palette);
    }
}

// The image still claims a two-colour palette and depth 1, but 0xFF123456 is in neither entry.
// Writing it as 1 bit would lose the colour, so the writer has to go to 24 bits.
TEST(Bmp, PaletteThatNoLongerHoldsThePixelsFallsBackToDirectColour) {
    Image img(2, 1);
    img.palette = {0xFF000000, 0xFFFFFFFF};
    img.bitDepth = 1;
    img.At(0, 0) = 0xFF000000;
    img.At(1, 0) = 0xFF123456; // drawn over after loading
    const std::string file = EncodeBmp(img);
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(Decoded(file).pixels, img.pixels);
}

TEST(Bmp, ReadsHandMadeFilesOfEveryLayout) {
    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<uint32_t> pixels; // top-down
        bool hasAlpha;
    };
    const uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000;
    std::vector<Case> cases;
    {
        BmpSpec s; // 1 bpp, bottom-up: row 0 in the file is the bottom row
        s.width = 3, s.height = 2, s.bpp = 1, s.palette = {0x000000, 0xFFFFFF};
        // 0xA0 is 1010 0000, giving white, black, white for the bottom row; 0x40 is 0100 0000,
        // giving black, white, black for the top one. Each row is padded to four bytes.
        s.rows = Bytes({0xA0, 0, 0, 0, /*top*/ 0x40, 0, 0, 0});
        cases.push_back({"1 bpp bottom-up", s, {K, W, K, W, K, W}, false});
    }
    {
        BmpSpec s; // 4 bpp, short colour table: index 15 is outside it
        s.width = 3, s.height = 1, s.bpp = 4, s.clrUsed = 3, s.palette = {0xFF0000, 0x00FF00, 0x0000FF};
        // The nibbles are 1, 2 and 15, high nibble first. Index 15 lies past the three entries and
        // is expected to come out opaque black, not as an error.
        s.rows = Bytes({0x12, 0xF0, 0, 0});
        cases.push_back({"4 bpp short palette", s, {G, B, K}, false});
    }
    {
        BmpSpec s; // 8 bpp top-down
        s.width = 2, s.height = -2, s.bpp = 8, s.clrUsed = 4, s.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        s.rows = Bytes({0, 1, 0, 0, 2, 3, 0, 0});
        cases.push_back({"8 bpp top-down", s, {R, G, B, W}, false});
    }
    {
        BmpSpec s; // 16 bpp 5-6-5 bit fields, masks after the 40-byte header
        s.width = 4, s.height = 1, s.bpp = 16, s.compression = 3, s.masks = {0xF800, 0x07E0, 0x001F};
        // The last pixel is 0x8410, with red 16 of 31, green 32 of 63 and blue 16 of 31. Scaled to
        // 255 and rounded, these are 132, 130 and 132, hence 0x848284; the six-bit green needs its
        // own scale.
        s.rows = Bytes({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84});
        cases.push_back({"16 bpp 565", s, {R, G, B, 0xFF848284}, false});
    }
    {
        BmpSpec s; // 16 bpp BI_RGB is 5-5-5
        s.width = 2, s.height = 1, s.bpp = 16;
        s.rows = Bytes({0x00, 0x7C, 0xFF, 0x7F});
        cases.push_back({"16 bpp 555", s, {R, W}, false});
    }
    {
        BmpSpec s; // 32 bpp bit fields in an unusual order, no alpha mask
        s.width = 1, s.height = 1, s.bpp = 32, s.compression = 3, s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
        // The stored value is 0x00332211. The masks take red from the lowest byte, so the result
        // is 0x112233, and without an alpha mask the pixel becomes opaque despite its zero top
        // byte.
        s.rows = Bytes({0x11, 0x22, 0x33, 0x00});
        cases.push_back({"32 bpp bit fields", s, {0xFF112233}, false});
    }
    {
        BmpSpec s; // V5 header with an alpha mask
        s.hdrSize = 124, s.width = 2, s.height = 1, s.bpp = 32, s.compression = 3;
        s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        s.rows = Bytes({0x30, 0x20, 0x10, 0x80, 0x01, 0x02, 0x03, 0x00});
        cases.push_back({"32 bpp V5 alpha", s, {0x80102030, 0x00030201}, true});
    }
    {
        BmpSpec s; // 32 bpp BI_RGB: the fourth byte is kept as it is
        s.width = 2, s.height = 1, s.bpp = 32;
        s.rows = Bytes({1, 2, 3, 0, 4, 5, 6, 0xFF});
        cases.push_back({"32 bpp raw alpha", s, {0x00030201, 0xFF060504}, true});
    }
    {
        BmpSpec s; // V4 header, 24 bpp, odd width (row padding)
        s.hdrSize = 108, s.width = 1, s.height = 2, s.bpp = 24;
        s.rows = Bytes({0xFF, 0, 0, 0, /*top*/ 0, 0, 0xFF, 0});
        cases.push_back({"24 bpp V4", s, {R, B}, false});
    }
    {
        BmpSpec s; // core header, 3-byte colour table entries
        s.hdrSize = 12, s.width = 2, s.height = 1, s.bpp = 8, s.palette = {0x0000FF, 0xFF0000};
        // The file has just two colours for 8 bpp, and a core header has no field to say so. The
        // pixels begin at 14 + 12 + 6 = 32, far short of a full 256-entry table.
        s.rows = Bytes({1, 0, 0, 0});
        cases.push_back({"core header", s, {R, B}, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image img = Decoded(Build(c.spec));
        // The height is not compared with the spec, where it is negative for the top-down case; a
        // wrong row count shows up as a pixel vector of another length.
        EXPECT_EQ(img.width, c.spec.width);
        EXPECT_EQ(img.pixels, c.pixels);
        EXPECT_EQ(img.hasAlpha, c.hasAlpha);
        EXPECT_EQ(img.bitDepth, static_cast<int>(c.spec.bpp));
    }
}

// Pictures of several rows and odd widths in every direct and palette depth,
// stored bottom-up and top-down: each pixel lands in its place (rows in order,
// padding skipped, nothing left over from before it was written).
TEST(Bmp, EveryDepthPutsEachRowInItsPlaceBothWays) {
    const int w = 7, h = 5;
    // The odd factors are invertible modulo 256, so values along one row or one column never
    // repeat at these sizes. At 24 and 32 bpp a shifted or swapped row therefore cannot match by
    // accident.
    const auto channel = [](int x, int y, int k) { return static_cast<uint32_t>((x * 37 + y * 91 + k * 53) & 0xFF); };
    for (const uint32_t bpp : {1u, 4u, 8u, 16u, 24u, 32u}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(bpp) + (topDown ? " bpp top-down" : " bpp bottom-up"));
            BmpSpec s;
            s.width = w, s.height = topDown ? -h : h, s.bpp = bpp;
            // Palette depths get a full table of 2, 16 or 256 entries, which lets clrUsed stay 0.
            // Direct depths get 0, and that value also selects the branch below.
            const size_t colours = bpp <= 8 ? (size_t{1} << bpp) : 0;
            for (size_t i = 0; i < colours; ++i)
                s.palette.push_back(static_cast<uint32_t>(i * 0x010305u + 0x102030u) & 0xFFFFFFu);
            std::vector<uint32_t> expected(static_cast<size_t>(w * h));
            std::vector<std::string> rows(h); // top row first
            for (int y = 0; y < h; ++y) {
                std::string& row = rows[static_cast<size_t>(y)];
                uint32_t bits = 0;
                int filled = 0;
                for (int x = 0; x < w; ++x) {
                    uint32_t& px = expected[static_cast<size_t>(y * w + x)];
                    const uint32_t r = channel(x, y, 0), g = channel(x, y, 1), b = channel(x, y, 2), a = channel(x, y, 3);
                    if (colours) {
                        const uint32_t index = (r + g) % colours;
                        px = 0xFF000000u | s.palette[index];
                        // The leftmost pixel ends up in the highest bits. The depths 1, 4 and 8
                        // all divide 8, so the count reaches exactly 8 and no pixel straddles two
                        // bytes.
                        bits = bits << bpp | index;
                        if ((filled += static_cast<int>(bpp)) == 8) {
                            row.push_back(static_cast<char>(bits)), bits = 0, filled = 0;
                        }
                    } else if (bpp == 16) { // 5-5-5
                        const uint32_t r5 = r >> 3, g5 = g >> 3, b5 = b >> 3;
                        Put16(row, r5 << 10 | g5 << 5 | b5);
                        // Widens 5 bits to 8 with rounding: 16 becomes (16 * 255 + 15) / 31 = 132.
                        px = 0xFF000000u | ((r5 * 255 + 15) / 31) << 16 | ((g5 * 255 + 15) / 31) << 8 | (b5 * 255 + 15) / 31;
                    } else if (bpp == 24) {
                        row += Bytes({static_cast<int>(b), static_cast<int>(g), static_cast<int>(r)});
                        px = 0xFF000000u | r << 16 | g << 8 | b;
                    } else {
                        Put32(row, a << 24 | r << 16 | g << 8 | b);
                        px = a << 24 | r << 16 | g << 8 | b;
                    }
                }
                // Seven pixels do not fill the last byte at 1 bpp (7 bits) or 4 bpp (4 bits), so
                // the remainder is moved up to the high end, where the reader looks first.
                if (filled)
                    row.push_back(static_cast<char>(bits << (8 - filled)));
                // Rounds the row up to a multiple of four, for example 21 to 24 bytes at 24 bpp.
                // The filler is not zero, so padding read as pixels would show.
                row.resize((row.size() + 3) / 4 * 4, '\xEE');
            }
            for (int i = 0; i < h; ++i)
                s.rows += rows[static_cast<size_t>(topDown ? i : h - 1 - i)];
            const Image img = Decoded(Build(s));
            ASSERT_EQ(img.width, w);
            ASSERT_EQ(img.height, h);
            EXPECT_EQ(img.pixels, expected);
        }
    }
}

TEST(Bmp, StreamReadConsumesExactlyTheFilesSize) {
    BmpSpec a;
    a.width = 1, a.height = 1, a.bpp = 24, a.rows = Bytes({1, 2, 3, 0});
    BmpSpec b = a;
    b.rows = Bytes({4, 5, 6, 0, 0xEE, 0xEE}); // two bytes beyond the rows, covered by bfSize
    const std::string fa = Build(a), fb = Build(b);
    // The leading byte puts the first picture at offset 1, which catches a reader that takes
    // positions from the start of the string instead of from its start argument.
    const std::string stream = std::string(1, '\0') + fa + fb + "tail";

    auto ra = ReadBmp(stream, 1);
    ASSERT_TRUE(ra.ok()) << ra.error();
    EXPECT_EQ(ra->size, fa.size());
    // The second read begins where the first one said it ended, so a size wrong by even one byte
    // would miss the signature.
    auto rb = ReadBmp(stream, 1 + ra->size);
    ASSERT_TRUE(rb.ok()) << rb.error();
    EXPECT_EQ(rb->size, fb.size());
    EXPECT_EQ(rb->image.pixels[0], 0xFF060504u);

    // bfSize that does not cover the rows, or reaches past the bytes: the rows' end.
    for (uint32_t lie : {0u, 10u, 100000u}) {
        BmpSpec c = a;
        c.bfSize = lie;
        auto r = ReadBmp(Build(c) + "next");
        ASSERT_TRUE(r.ok()) << r.error();
        // 14 + 40 + 4: the headers and one padded 24-bit row. The size must come from the rows
        // when bfSize cannot be right.
        EXPECT_EQ(r->size, 58u) << lie;
    }
    EXPECT_FALSE(ReadBmp(stream, stream.size() + 1).ok());
}

TEST(Bmp, ReadsRunLengthPicturesInsideTheirBounds) {
    // Palette index per pixel, top row first; '.' is a pixel no run reached
    // (colour 0 as well).
    struct Case {
        const char* name;
        uint32_t bpp;
        int width, height;
        // Codes fill the bottom row first. In the first case {3, 1} draws three pixels of index 1,
        // {0, 0} ends the row, {0, 3, 2, 3, 1, 0} gives three literal pixels and a padding byte,
        // and {0, 1} ends the picture. In the delta case {0, 2, 2, 1} moves two right and one row
        // up. Pixels beyond a row's end are dropped, not carried into the next row.
        std::string data;
        const char* rows;
    } cases[] = {
        {"RLE8 runs, absolute run, rows", 8, 4, 2, Bytes({3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1}), "231.|111."},
        {"run crossing the row's end", 8, 4, 2, Bytes({6, 2, 0, 1}), "....|2222"},
        {"absolute run crossing the row's end", 8, 2, 2, Bytes({0, 3, 1, 2, 3, 0, 0, 0, 1, 3}), "3.|12"},
        {"delta", 8, 4, 2, Bytes({0, 2, 2, 1, 1, 3, 0, 1}), "..3.|...."},
        {"rows past the picture's end", 8, 2, 1, Bytes({1, 1, 0, 0, 2, 2, 0, 0, 0, 3, 1, 1, 1, 0}), "1."},
        {"delta past the picture's end", 8, 2, 2, Bytes({0, 2, 255, 255, 2, 1, 0, 0, 2, 1}), "..|.."},
        {"no end code", 8, 3, 1, Bytes({2, 2}), "22."},
        {"RLE4 run", 4, 5, 1, Bytes({5, 0x12, 0, 1}), "12121"},
        {"RLE4 absolute run", 4, 4, 1, Bytes({0, 3, 0x31, 0x20, 1, 0x10, 0, 1}), "3121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.width = c.width, s.height = c.height, s.bpp = c.bpp, s.compression = c.bpp == 8 ? 1 : 2;
        s.clrUsed = 4, s.palette = {0x000000, 0x110000, 0x002200, 0x000033};
        s.rows = c.data;
        const Image img = Decoded(Build(s));
        ASSERT_EQ(img.width, c.width);
        std::string got;
        for (int y = 0; y < img.height; ++y) {
            if (y) got += '|';
            for (int x = 0; x < img.width; ++x) {
                const uint32_t px = img.At(x, y) & 0xFFFFFF;
                // Turns colours back into indices through the palette, whose four entries differ.
                // A colour outside it adds no character, so the string comes out short and the
                // comparison fails.
                for (int i = 0; i < 4; ++i)
                    if (px == s.palette[static_cast<size_t>(i)]) got += i == 0 ? '.' : char('0' + i);
            }
        }
        EXPECT_EQ(got, c.rows);
    }
    // An absolute run the data cuts short is refused.
    BmpSpec cut;
    cut.width = 4, cut.height = 1, cut.bpp = 8, cut.compression = 1, cut.clrUsed = 2, cut.palette = {0, 0xFFFFFF};
    // The run promises five literal pixels and two follow. This differs from the "no end code"
    // case above, where the data stops between codes and the picture is accepted.
    cut.rows = Bytes({0, 5, 1, 1});
    EXPECT_FALSE(DecodeBmp(Build(cut)).ok());
}

// A few bytes of codes must not make the reader allocate a huge picture; a
// wide one coded row by row still reads.
TEST(Bmp, RunLengthPicturesAreSizedByTheirData) {
    auto rle = [](int width, int height, std::string data) {
        BmpSpec s;
        s.width = width, s.height = height, s.bpp = 8, s.compression = 1;
        s.clrUsed = 2, s.palette = {0x000000, 0xFFFFFF};
        s.rows = std::move(data);
        return DecodeBmp(Build(s));
    };
    std::string rows;
    // Each row costs at least its two-byte end code, so 3 million pixels are backed by about 2000
    // bytes.
    for (int y = 0; y < 1000; ++y) rows += y == 0 ? Bytes({3, 1, 0, 0}) : Bytes({0, 0});
    auto wide = rle(3000, 1000, rows + Bytes({0, 1}));
    ASSERT_TRUE(wide.ok()) << wide.error();
    // The first coded row is the bottom one, so the run of three shows up in row 999, and x = 3 is
    // the first pixel after it.
    EXPECT_EQ(wide->At(0, 999) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(wide->At(3, 999) & 0xFFFFFF, 0u);
    EXPECT_TRUE(rle(1000, 1000, Bytes({0, 1})).ok()) << "a small picture ended early";

    auto huge = rle(4000, 3933, Bytes({5, 1, 0, 1})); // 15.7 M pixels from 4 bytes
    ASSERT_FALSE(huge.ok());
    // The message matters: "too short" shows that the data length caused the refusal, not the
    // limit on dimensions, which reports "too large".
    EXPECT_NE(huge.error().find("too short"), std::string::npos) << huge.error();
}

TEST(Bmp, RejectsEveryTruncation) {
    BmpSpec s;
    s.width = 3, s.height = 2, s.bpp = 8, s.clrUsed = 2, s.palette = {0, 0xFFFFFF};
    // Two rows of three pixels, each padded to four bytes. The file is exactly 14 + 40 + 8 + 8 =
    // 70 bytes with nothing to spare, so every shorter prefix has lost something required.
    s.rows = std::string(8, '\1');
    const std::string file = Build(s);
    ASSERT_TRUE(DecodeBmp(file).ok());
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(DecodeBmp(file.substr(0, n)).ok()) << n;
}

TEST(Bmp, RejectsLyingHeaders) {
    BmpSpec base;
    base.width = 2, base.height = 2, base.bpp = 8, base.clrUsed = 2, base.palette = {0, 0xFFFFFF};
    base.rows = std::string(8, '\0');
    struct Case {
        const char* name;
        // Applied to a fresh copy of the base before Build runs, so computed fields follow the
        // change. Clearing the palette, for instance, moves the pixel offset from 62 to 54 and
        // leaves no room for a table.
        std::function<void(BmpSpec&)> change;
        // Matching part of the message makes sure the intended check refused the file, since a bad
        // header could also fail for some unrelated reason.
        const char* error; // part of the message
    };
    const Case cases[] = {
        {"huge dimensions", [](BmpSpec& s) { s.width = 100000, s.height = 100000; }, "too large"},
        {"huge top-down", [](BmpSpec& s) { s.width = 70000, s.height = -70000; }, "too large"},
        {"lowest height", [](BmpSpec& s) { s.height = INT32_MIN; }, "too large"},
        {"rows beyond the data", [](BmpSpec& s) { s.height = 3; }, "truncated"},
        {"zero width", [](BmpSpec& s) { s.width = 0; }, "size"},
        {"negative width", [](BmpSpec& s) { s.width = -2; }, "size"},
        {"zero height", [](BmpSpec& s) { s.height = 0; }, "size"},
        {"planes", [](BmpSpec& s) { s.planes = 0; }, "plane"},
        {"bit count", [](BmpSpec& s) { s.bpp = 7; }, "bit count"},
        {"RLE8 at 4 bpp", [](BmpSpec& s) { s.compression = 1, s.bpp = 4; }, "run-length"},
        {"RLE4 at 8 bpp", [](BmpSpec& s) { s.compression = 2; }, "run-length"},
        {"top-down RLE", [](BmpSpec& s) { s.compression = 1, s.height = -2; }, "bottom-up"},
        {"unknown compression", [](BmpSpec& s) { s.compression = 4; }, "compression"},
        {"bit fields at 8 bpp", [](BmpSpec& s) { s.compression = 3; }, "bit fields"},
        {"offset past the end", [](BmpSpec& s) { s.offBits = 4000; }, "truncated"},
        {"offset inside the header", [](BmpSpec& s) { s.offBits = 40; }, "inside the headers"},
        {"zero palette", [](BmpSpec& s) { s.clrUsed = 0, s.palette.clear(); }, "colour table"},
        {"colour count over 256", [](BmpSpec& s) { s.clrUsed = 300; }, "colour count"},
        {"colour table over the pixels", [](BmpSpec& s) { s.clrUsed = 200; }, "overlaps"},
        {"header size", [](BmpSpec& s) { s.hdrSize = 20; }, "header size"},
    };
    for (const Case& c : cases) {
        BmpSpec s = base;
        c.change(s);
        auto r = DecodeBmp(Build(s));
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.name << ": " << r.error();
    }

    BmpSpec m;
    m.width = 1, m.height = 1, m.bpp = 32, m.compression = 3, m.rows = std::string(4, '\0');
    for (std::vector<uint32_t> masks : std::vector<std::vector<uint32_t>>{
             {0xFF0000, 0x00FF00, 0},        // missing blue
             {0xFF0000, 0x0FF000, 0x0000FF}, // overlapping
             {0xF0F000, 0x000F00, 0x0000FF}, // not one run of bits
         }) {
        m.masks = masks;
        EXPECT_FALSE(DecodeBmp(Build(m)).ok());
    }
    m.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    // Eight bytes after the 40-byte header hold two of the three masks.
    EXPECT_FALSE(DecodeBmp(Build(m).substr(0, 14 + 40 + 8)).ok()) << "masks cut off";
    // Green and blue are well-formed and disjoint here, so the red mask at bits 16 to 20 is the
    // one thing left to object to.
    m.bpp = 16, m.masks = {0x1F0000, 0xF800, 0x07E0}; // red outside 16 bits
    EXPECT_FALSE(DecodeBmp(Build(m)).ok());

    // Swaps the two signature letters and keeps the rest of the file, so nothing else differs from
    // the base.
    EXPECT_FALSE(DecodeBmp("MB" + Build(base).substr(2)).ok());
    // The throwing wrapper has to turn a failed result into a PictureError; a bare signature is
    // enough to make decoding fail.
    EXPECT_THROW(TakeOrThrow(DecodeBmp("BM")), PictureError);
}

} // namespace
} // namespace win
