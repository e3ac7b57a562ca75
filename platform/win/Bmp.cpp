/*
 * Turns BMP data into pictures of 32-bit ARGB pixels and writes such pictures back as uncompressed
 * BMP. Reading goes strictly forward: headers, channel masks, colour table, then either run-length
 * codes or plain rows. Each step relies on the size checks made before it, so their order matters.
 * A reading failure comes back as a result carrying a message, while encoding has no failure
 * result and picks the smallest pixel form that loses nothing.
 */
#include "platform/win/Bmp.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <unordered_map>

namespace win {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t kFileHeaderSize = 14;

// Multi-byte values are put together byte by byte, so the data may start at any address and the
// processor's byte order plays no part.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
    // The casts come before the shifts: a byte of 0x80 or more promoted to int and shifted by 24
    // would not fit in a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const unsigned char* p) { return static_cast<int32_t>(U32(p)); }

PictureResult<BmpRead> Fail(const char* what) { return PictureResult<BmpRead>::Fail(std::string("BMP: ") + what); }

// One colour component of a 16- or 32-bit pixel. With bits at 0 there is no such component and the
// mask is not used.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Widens or narrows the component to 0..255. Up to seven bits are scaled with rounding, so the
    // largest value becomes exactly 255: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132. From eight
    // bits on, the top eight are kept.
    uint32_t Get(uint32_t v) const {
        // An absent alpha mask reads as 255, which makes the picture opaque.
        if (bits == 0)
            return 0xFF;
        uint32_t x = (v & mask) >> shift;
        if (bits >= 8)
            return x >> (bits - 8);
        uint32_t max = (1u << bits) - 1;
        return (x * 255 + max / 2) / max;
    }
};

// A mask must be one run of bits inside the pixel.
bool MakeChannel(uint32_t mask, int bpp, Channel& out) {
    // The channel is reset first, so a zero mask succeeds and leaves it absent. ReadBmp refuses
    // zero colour masks earlier, so only alpha gets here with one.
    out = Channel{};
    if (mask == 0)
        return true;
    // The test for 32 comes first because shifting a 32-bit value by 32 is undefined.
    if (bpp < 32 && (mask >> bpp) != 0)
        return false;
    int shift = std::countr_zero(mask);
    uint32_t run = mask >> shift;
    // Adding 1 to an unbroken run of ones clears them all: 0x1F + 1 = 0x20 shares no bit with
    // 0x1F. A gap leaves some: 0x1B + 1 = 0x1C still shares 0x18 and is refused.
    if ((run & (run + 1)) != 0)
        return false;
    out.mask = mask;
    out.shift = shift;
    out.bits = std::popcount(mask);
    return true;
}

// Nothing is masked here, so each argument must already lie in 0..255 or it spills into its
// neighbour.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// Run-length pixels (RLE8, RLE4) of a bottom-up picture, from data[0, size)
// into img (already filled with colour 0). Runs and deltas that cross the
// row's end are cut there, and anything past the last row is dropped, so no
// input writes outside the picture. The read stops at the end-of-picture
// code or at the end of the data; returns the bytes read, or 0 when an
// absolute run is cut off by the end of the data.
size_t DecodeRle(const unsigned char* data, size_t size, bool rle4, Image& img, size_t colours)
{
    const int64_t w = img.width, rows = img.height;
    int64_t x = 0, row = 0;
    // Writes one pixel if the position is inside the picture, and moves x on either way. The codes
    // count rows from the bottom, so in a picture of 3 rows, row 0 lands in y = 2.
    auto put = [&](uint32_t index) {
        if (x < w && row < rows) {
            const size_t y = static_cast<size_t>(rows - 1 - row);
            img.pixels[y * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                index < colours ? img.palette[index] : 0xFF000000u;
        }
        ++x;
    };
    size_t pos = 0;
    // Every code is at least two bytes, so a single leftover byte ends the loop.
    while (pos + 2 <= size && row < rows) {
        const uint32_t n = data[pos], c = data[pos + 1];
        pos += 2;
        if (n > 0) {
            // In RLE4 the two halves of the byte alternate, high half first: n = 3 with c = 0x12
            // draws 1, 2, 1. A run doesn't wrap into the next row.
            for (uint32_t i = 0; i < n && x < w; ++i)
                put(rle4 ? ((i & 1) ? (c & 0x0F) : (c >> 4)) : c);
            continue;
        }
        if (c == 0) { // end of row
            x = 0;
            ++row;
        } else if (c == 1) { // end of picture
            break;
        } else if (c == 2) { // move right and up
            if (pos + 2 > size)
                break;
            // Both distances are unsigned, so the position never moves back. Pixels skipped over
            // keep the colour the picture was filled with.
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
        } else { // c pixels as they are, padded to a whole word
            // Five RLE4 pixels take 3 bytes and are stored in 4. Only the 3 must be present, since
            // the last padding byte may be missing at the end of the data; hence the min below.
            const size_t bytes = rle4 ? (c + 1) / 2 : c;
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (pos + bytes > size)
                return 0;
            for (uint32_t i = 0; i < c; ++i) {
                const uint32_t b = data[pos + (rle4 ? i / 2 : i)];
                put(rle4 ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            pos = std::min(size, pos + padded);
        }
    }
    return pos;
}

} // namespace

// Reads the picture that starts at offset in a larger buffer; positions in its headers count from
// there. On success, size tells how many bytes the picture takes up.
PictureResult<BmpRead> ReadBmp(std::string_view bytes, size_t offset) {
    if (offset > bytes.size())
        return Fail("offset past the end");
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    const size_t avail = bytes.size() - offset;
    // The 4 extra bytes are the info header's own size, which is read before the full header
    // length can be checked.
    if (avail < kFileHeaderSize + 4)
        return Fail("truncated header");
    if (p[0] != 'B' || p[1] != 'M')
        return Fail("not a BMP file");
    const uint32_t bfSize = U32(p + 2);
    const uint32_t bfOffBits = U32(p + 10);
    const uint32_t hdrSize = U32(p + 14);
    if (hdrSize != 12 && hdrSize != 40 && hdrSize != 52 && hdrSize != 56 && hdrSize != 108 && hdrSize != 124)
        return Fail("unsupported info header size");
    if (avail < kFileHeaderSize + hdrSize)
        return Fail("truncated header");
    const unsigned char* h = p + kFileHeaderSize;

    // The 12-byte header has 16-bit unsigned sizes, 3-byte colour entries and no compression
    // field, so the defaults above stand.
    const bool core = hdrSize == 12;
    int64_t width, height;
    uint32_t planes, bpp, compression = kBiRgb, clrUsed = 0;
    if (core) {
        width = U16(h + 4);
        height = U16(h + 6);
        planes = U16(h + 8);
        bpp = U16(h + 10);
    } else {
        width = I32(h + 4);
        height = I32(h + 8);
        planes = U16(h + 12);
        bpp = U16(h + 14);
        compression = U32(h + 16);
        clrUsed = U32(h + 32);
    }
    if (planes != 1)
        return Fail("plane count is not 1");
    if (width <= 0 || height == 0)
        return Fail("empty or negative size");
    // A negative height means the rows are stored from the top down.
    const bool topDown = height < 0;
    // Held in 64 bits, even the lowest 32-bit height can be negated, and the product below cannot
    // overflow.
    const int64_t rows = topDown ? -height : height;
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) > kMaxPicturePixels)
        return Fail("picture too large");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail("unsupported bit count");
    const bool rle = compression == kBiRle8 || compression == kBiRle4;
    if (compression == kBiBitfields) {
        if (bpp != 16 && bpp != 32)
            return Fail("bit fields need 16 or 32 bits per pixel");
    } else if (rle) {
        if (bpp != (compression == kBiRle8 ? 8u : 4u))
            return Fail("run-length coding does not match the bit count");
        if (topDown)
            return Fail("a run-length picture is bottom-up");
    } else if (compression != kBiRgb) {
        return Fail("unsupported compression");
    }

    // From here pos marks the end of what has been read of the headers; the colour table starts
    // wherever it stops.
    size_t pos = kFileHeaderSize + hdrSize;
    Channel red, green, blue, alpha;
    if (compression == kBiBitfields) {
        const unsigned char* m;
        // After a 40-byte header the masks are 12 separate bytes, so pos moves past them. Longer
        // headers hold them at the same place, but inside the header, already counted.
        if (hdrSize == 40) {
            if (avail < pos + 12)
                return Fail("truncated colour masks");
            m = p + pos;
            pos += 12;
        } else {
            m = h + 40;
        }
        uint32_t rm = U32(m), gm = U32(m + 4), bm = U32(m + 8);
        // Only headers of 56 bytes or more have room for an alpha mask.
        uint32_t am = hdrSize >= 56 ? U32(h + 52) : 0;
        if (rm == 0 || gm == 0 || bm == 0 || (rm & gm) || (rm & bm) || (gm & bm) || (am & (rm | gm | bm)))
            return Fail("bad colour masks");
        if (!MakeChannel(rm, static_cast<int>(bpp), red) || !MakeChannel(gm, static_cast<int>(bpp), green) ||
            !MakeChannel(bm, static_cast<int>(bpp), blue) || !MakeChannel(am, static_cast<int>(bpp), alpha))
            return Fail("bad colour masks");
    } else if (bpp == 16) {
        // Without masks, 16-bit pixels are 5-5-5. Alpha stays absent and the top bit is ignored.
        MakeChannel(0x7C00, 16, red);
        MakeChannel(0x03E0, 16, green);
        MakeChannel(0x001F, 16, blue);
    }

    // This also keeps the subtraction that measures the colour table's room from wrapping.
    if (bfOffBits < pos)
        return Fail("pixel offset inside the headers");
    const size_t palStart = pos;
    const size_t entrySize = core ? 3 : 4;
    size_t colours = 0;
    if (bpp <= 8) {
        const size_t maxColours = size_t{1} << bpp;
        if (clrUsed > maxColours)
            return Fail("colour count larger than the bit count allows");
        // Whole entries that fit between the headers and the pixels: with pixels at 1078 and the
        // table at 54, 1024 / 4 = 256.
        const size_t room = (bfOffBits - palStart) / entrySize;
        if (clrUsed != 0) {
            if (room < clrUsed)
                return Fail("colour table overlaps the pixels");
            colours = clrUsed;
        } else {
            // A count of 0 means a full table, cut to the room there is: a 4-bit picture with
            // space for 10 entries gets 10.
            colours = room < maxColours ? room : maxColours;
        }
        // The run-length path fills with palette[0], so at least one entry must exist.
        if (colours == 0)
            return Fail("missing colour table");
    }

    // The picture with its colour table, once the data is known to be there;
    // its pixels are left to the caller, which writes each one once.
    BmpRead out;
    Image& img = out.image;
    auto makeImage = [&]() -> bool {
        try {
            img.palette.resize(colours);
            img.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(rows));
        } catch (const std::bad_alloc&) {
            return false;
        }
        img.width = static_cast<int>(width);
        img.height = static_cast<int>(rows);
        img.bitDepth = static_cast<int>(bpp);
        for (size_t i = 0; i < colours; ++i) {
            const unsigned char* e = p + palStart + i * entrySize;
            // Entries are stored blue, green, red. A fourth byte is ignored and the colour made
            // opaque.
            img.palette[i] = Argb(0xFF, e[2], e[1], e[0]);
        }
        return true;
    };

    if (rle) {
        if (bfOffBits > avail)
            return Fail("truncated pixel data");
        // This field lies past the end of a 12-byte header, but that header never sets a
        // compression, so it cannot get here.
        const uint32_t sizeImage = U32(h + 20);
        // The stated size counts only if it is non-zero and fits; otherwise the data runs to the
        // end of the buffer.
        const size_t dataSize = sizeImage != 0 && sizeImage <= avail - bfOffBits ? sizeImage : avail - bfOffBits;
        // Codes reach few pixels per byte: a picture far larger than its data
        // could cover is refused before its pixels are allocated.
        // (A small picture may end early by the end code; a row-by-row
        // encoder's end-of-row codes cover up to 4096 pixels a byte.)
        if (!CodedDataCovers(static_cast<uint64_t>(width) * static_cast<uint64_t>(rows), dataSize))
            return Fail("run-length data too short for the picture's size");
        if (!makeImage())
            return Fail("out of memory");
        // Pixels no run reaches show colour 0.
        img.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), img.palette[0]);
        const size_t used = DecodeRle(p + bfOffBits, dataSize, compression == kBiRle4, img, colours);
        if (used == 0 && dataSize != 0)
            return Fail("truncated run-length data");
        const size_t end = bfOffBits + used;
        // The header's file size is used when it covers the pixels and stays in the buffer. With
        // end = 1000 and 5000 bytes available, 1200 is taken as it is, while 0 gives 1000.
        out.size = (bfSize >= end && bfSize <= avail) ? bfSize : end;
        return out;
    }

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    const uint64_t dataSize = rowBytes * static_cast<uint64_t>(rows);
    // The offset is compared first, as the subtraction would wrap if it were past the end.
    if (bfOffBits > avail || dataSize > avail - bfOffBits)
        return Fail("truncated pixel data");
    const uint64_t end = bfOffBits + dataSize;

    out.size = (bfSize >= end && bfSize <= avail) ? bfSize : static_cast<size_t>(end);
    if (!makeImage())
        return Fail("out of memory");
    // Here hasAlpha follows from the format alone; the pixels' alpha values are not looked at.
    const bool rawAlpha = bpp == 32 && compression == kBiRgb;
    img.hasAlpha = rawAlpha || alpha.bits > 0;

    // Each row is decoded into a row that stays in the cache and appended, so
    // the picture's memory is written once, in order (no fill before).
    const int w = static_cast<int>(width);
    std::vector<uint32_t> line;
    try {
        line.resize(static_cast<size_t>(w));
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    }
    uint32_t* const dst = line.data();
    for (int64_t y = 0; y < rows; ++y) {
        // y counts output rows from the top, r the rows as stored.
        const int64_t r = topDown ? y : rows - 1 - y;
        const unsigned char* src = p + bfOffBits + static_cast<uint64_t>(r) * rowBytes;
        switch (bpp) {
        case 1:
        case 4:
        case 8: {
            const uint32_t perByte = 8 / bpp;
            const uint32_t valueMask = (1u << bpp) - 1;
            for (int x = 0; x < w; ++x) {
                const uint32_t byte = src[static_cast<uint32_t>(x) / perByte];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 gives shift 4 and
                // x = 3 gives shift 0, both in byte 1.
                const uint32_t shift = 8 - bpp * (static_cast<uint32_t>(x) % perByte + 1);
                const uint32_t index = (byte >> shift) & valueMask;
                dst[x] = index < colours ? img.palette[index] : 0xFF000000u;
            }
            break;
        }
        case 16:
            for (int x = 0; x < w; ++x) {
                const uint32_t v = U16(src + 2 * x);
                dst[x] = Argb(alpha.Get(v), red.Get(v), green.Get(v), blue.Get(v));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                dst[x] = Argb(0xFF, src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            // Stored as blue, green, red, alpha, the four bytes read low byte first are already an
            // ARGB pixel.
            if (rawAlpha) {
                for (int x = 0; x < w; ++x)
                    dst[x] = U32(src + 4 * x);
            } else {
                for (int x = 0; x < w; ++x) {
                    const uint32_t v = U32(src + 4 * x);
                    dst[x] = Argb(alpha.Get(v), red.Get(v), green.Get(v), blue.Get(v));
                }
            }
            break;
        }
        // makeImage reserved room for every row, so appending doesn't reallocate.
        img.pixels.insert(img.pixels.end(), line.begin(), line.end());
    }
    return out;
}

// For a buffer that starts with the picture; the byte count ReadBmp also reports is dropped.
PictureResult<Image> DecodeBmp(std::string_view bytes) {
    auto r = ReadBmp(bytes, 0);
    if (!r)
        return PictureResult<Image>::Fail(r.error());
    return std::move(r->image);
}

// Writes a 40-byte info header and bottom-up rows. The colour-table form is tried first; one pixel
// that doesn't fit sends the whole picture to 24 bits, or 32 with alpha. Negative sizes count as
// 0.
std::string EncodeBmp(const Image& image) {
    const int w = image.width > 0 ? image.width : 0;
    const int h = image.height > 0 ? image.height : 0;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);

    // Palette form when the colour table still holds every pixel.
    int bpp = image.hasAlpha ? 32 : 24;
    std::vector<uint8_t> indexes;
    const size_t colours = image.palette.size();
    // Indexes are single bytes, hence at most 256 colours, and each pixel must exist because the
    // row loop reads an index for each.
    if (colours > 0 && colours <= 256 && image.pixels.size() >= count) {
        std::unordered_map<uint32_t, uint8_t> lookup;
        // Going from the last entry to the first lets the lowest index win when a colour appears
        // twice.
        for (size_t i = colours; i-- > 0;)
            lookup[image.palette[i] & 0xFFFFFFu] = static_cast<uint8_t>(i);
        indexes.resize(count);
        bool fits = true;
        // Neighbours mostly share a colour: the table is asked only when the
        // colour changes.
        uint32_t lastColour = 0;
        uint8_t lastIndex = 0;
        // Without this flag a first black pixel would match the initial lastColour and get index 0
        // without a lookup.
        bool haveLast = false;
        for (size_t i = 0; i < count && fits; ++i) {
            const uint32_t px = image.pixels[i];
            // Table entries are written without alpha, so a pixel that isn't fully opaque rules
            // this form out.
            if (image.hasAlpha && (px >> 24) != 0xFF) {
                fits = false;
                break;
            }
            const uint32_t colour = px & 0xFFFFFFu;
            if (!haveLast || colour != lastColour) {
                auto it = lookup.find(colour);
                if (it == lookup.end()) {
                    fits = false;
                    break;
                }
                lastColour = colour, lastIndex = it->second, haveLast = true;
            }
            indexes[i] = lastIndex;
        }
        if (fits) {
            const int d = image.bitDepth;
            // The original depth is kept only if the table still fits: 16 colours at depth 4 stay
            // at 4, but 20 go to 8.
            bpp = ((d == 1 || d == 4) && colours <= (size_t{1} << d)) ? d : 8;
        } else {
            indexes.clear();
        }
    }
    const bool paletted = bpp <= 8;

    const uint32_t rowBytes = static_cast<uint32_t>((static_cast<uint64_t>(w) * bpp + 31) / 32 * 4);
    // Both headers plus 4 bytes per colour: 256 colours put the pixels at 54 + 1024 = 1078.
    const uint32_t offBits = 14 + 40 + (paletted ? static_cast<uint32_t>(colours) * 4 : 0);
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(h);
    std::string out;
    out.reserve(offBits + imageSize);
    out += "BM";
    Put32(out, offBits + imageSize);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    // A positive height declares bottom-up rows, which the loop from h - 1 down to 0 must match.
    Put32(out, static_cast<uint32_t>(h));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bpp));
    Put32(out, kBiRgb);
    Put32(out, imageSize);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, paletted ? static_cast<uint32_t>(colours) : 0);
    Put32(out, 0);
    // Written low byte first, an entry comes out as blue, green, red and a zero byte; the mask
    // clears the alpha.
    if (paletted)
        for (size_t i = 0; i < colours; ++i)
            Put32(out, image.palette[i] & 0xFFFFFFu);

    std::string row(rowBytes, '\0');
    for (int y = h - 1; y >= 0; --y) {
        // The buffer is reused and the indexed forms OR their bits into it, so the previous row
        // must be cleared. The padding stays zero too.
        std::memset(row.data(), 0, row.size());
        const size_t base = static_cast<size_t>(y) * static_cast<size_t>(w);
        auto* dst = reinterpret_cast<unsigned char*>(row.data());
        for (int x = 0; x < w; ++x) {
            // Pixels missing from a too short array are written as opaque black. This happens only
            // in the 24- and 32-bit forms.
            const uint32_t px = base + x < image.pixels.size() ? image.pixels[base + x] : 0xFF000000u;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const uint32_t perByte = 8 / static_cast<uint32_t>(bpp);
                // The reverse of the unpacking in ReadBmp: at 1 bit, x = 0 gives shift 7, so index
                // 1 sets 0x80.
                const uint32_t shift = 8 - static_cast<uint32_t>(bpp) * (static_cast<uint32_t>(x) % perByte + 1);
                dst[static_cast<uint32_t>(x) / perByte] |= static_cast<unsigned char>(indexes[base + x] << shift);
                break;
            }
            case 24:
                dst[3 * x] = static_cast<unsigned char>(px);
                dst[3 * x + 1] = static_cast<unsigned char>(px >> 8);
                dst[3 * x + 2] = static_cast<unsigned char>(px >> 16);
                break;
            default:
                dst[4 * x] = static_cast<unsigned char>(px);
                dst[4 * x + 1] = static_cast<unsigned char>(px >> 8);
                dst[4 * x + 2] = static_cast<unsigned char>(px >> 16);
                dst[4 * x + 3] = static_cast<unsigned char>(px >> 24);
                break;
            }
        }
        out += row;
    }
    return out;
}

} // namespace win
