/*
 * Turns PNG bytes into an Image and back through libpng, with pixels as 32-bit 0xAARRGGBB values.
 * DecodePng has ReadInto expand the picture to four bytes a pixel and note the file's depth,
 * colour type, palette and key colour in the Image. EncodePng uses those notes: Plan packs rows in
 * the noted form if the pixels fit it, otherwise as 8-bit RGB or RGBA, and WritePng feeds them to
 * libpng. libpng reports errors by longjmp, which skips destructors, so DecodePng and Encode hold
 * the buffers and guards, not ReadInto and WritePng.
 */
#include "platform/win/Png.h"

#include "platform/win/Files.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>
#include <unordered_map>

namespace win {
namespace {

static_assert(std::endian::native == std::endian::little,
              "pixels are read and written as B, G, R, A bytes");

// State shared with libpng's callbacks. Everything with a destructor lives
// here, outside the frames libpng may jump over.
struct ReadState {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::string error;
    Image image;
    std::vector<png_bytep> rows;
};

// libpng requires that its error handler not return: this stores the message unless one is already
// there, then jumps back to the setjmp of the running ReadInto or WritePng.
void OnError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<std::string*>(png_get_error_ptr(png));
    try { // nothing may be thrown through libpng
        if (st && st->empty())
            *st = msg ? msg : "error";
    } catch (...) {
    }
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t length) {
    auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
    if (length > st->size - st->pos)
        png_error(png, "truncated file");
    std::memcpy(out, st->data + st->pos, length);
    st->pos += length;
}

// Scales a sample to 8 bits: 2-bit 2 gives 2 * 255 / 3 = 170. At 16 bits the high byte is kept, as
// png_set_strip_16 does, so a key colour matches the decoded pixels.
uint32_t Expand(uint32_t v, int depth) {
    if (depth == 16)
        return v >> 8;
    if (depth == 8)
        return v & 0xFF;
    const uint32_t max = (1u << depth) - 1;
    return (v & max) * 255 / max;
}

// Plain C-like frame: no objects with destructors between setjmp and the
// libpng calls that may jump back to it.
bool ReadInto(png_structp png, png_infop info, ReadState* st) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, st, OnRead);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    // Checked before the pixel buffer is sized, in 64 bits because the 32-bit product could wrap;
    // 8192 x 8192 just passes. Under this cap both sides also fit an int.
    if (w == 0 || h == 0 || static_cast<uint64_t>(w) * h > kMaxPicturePixels) {
        st->error = "picture too large";
        return false;
    }
    Image& img = st->image;
    img.bitDepth = depth;
    img.pngColorType = colorType;

    png_colorp plte = nullptr;
    int plteCount = 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &plte, &plteCount) && plte) {
        png_bytep trans = nullptr;
        int transCount = 0;
        png_get_tRNS(png, info, &trans, &transCount, nullptr);
        img.palette.resize(static_cast<size_t>(plteCount));
        for (int i = 0; i < plteCount; ++i) {
            // tRNS may be shorter than the palette; entries past its end are opaque. With 4
            // colours and 2 alphas, entries 2 and 3 get 0xFF.
            const uint32_t a = (trans && i < transCount) ? trans[i] : 0xFF;
            img.palette[static_cast<size_t>(i)] =
                (a << 24) | (static_cast<uint32_t>(plte[i].red) << 16) | (static_cast<uint32_t>(plte[i].green) << 8) | plte[i].blue;
        }
    }
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTrns && (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_RGB)) {
        png_color_16p tc = nullptr;
        png_get_tRNS(png, info, nullptr, nullptr, &tc);
        if (tc) {
            if (colorType == PNG_COLOR_TYPE_GRAY) {
                const uint32_t g = Expand(tc->gray, depth);
                img.transparentColor = (g << 16) | (g << 8) | g;
            } else {
                img.transparentColor = (Expand(tc->red, depth) << 16) | (Expand(tc->green, depth) << 8) | Expand(tc->blue, depth);
            }
        }
    }
    img.hasAlpha = hasTrns || (colorType & PNG_COLOR_MASK_ALPHA) != 0;

    // Palettes and low-depth grey are expanded, tRNS becomes real alpha, 16 bits are cut to 8,
    // grey is tripled, and 0xFF is added where there is no alpha. The calls must precede
    // png_read_update_info, which applies them to the row size.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows are slices of img.pixels with no gap between them, so a longer row from libpng
    // would run into the next one and past the end.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        st->error = "unexpected row layout";
        return false;
    }

    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.pixels.resize(static_cast<size_t>(w) * h);
    // Pointers are taken once pixels has its final size, since a resize may move it. Keeping them
    // in ReadState means a jump cannot leak them.
    st->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        st->rows[y] = reinterpret_cast<png_bytep>(&img.pixels[static_cast<size_t>(y) * w]);
    png_read_image(png, st->rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data fails too.
    png_read_end(png, nullptr);
    return true;
}

struct ReadGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteGuard() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void OnWrite(png_structp png, png_bytep data, size_t length) {
    bool failed = false;
    try { // nothing may be thrown through libpng
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        failed = true;
    }
    // Raised after the handler has ended, because a longjmp out of a catch block would leave the
    // caught exception unfinished.
    if (failed)
        png_error(png, "out of memory");
}
void OnFlush(png_structp) {}

// The form a picture is written in and its rows, packed.
struct WritePlan {
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    std::vector<png_color> plte;
    std::vector<png_byte> trans;
    std::optional<png_color_16> transColor;
    std::vector<png_byte> data; // rows, rowBytes each
    size_t rowBytes = 0;
};

// A pixel buffer shorter than width * height reads as opaque black beyond its end.
uint32_t PixelAt(const Image& img, size_t i) { return i < img.pixels.size() ? img.pixels[i] : 0xFF000000u; }

// Packs the pixels as palette indexes. Returns false if the palette is empty, too long or lacks a
// pixel's colour; plan may then be half filled, and Plan resets it.
bool PlanPalette(const Image& img, WritePlan& plan) {
    const size_t n = img.palette.size();
    if (n == 0 || n > 256)
        return false;
    std::unordered_map<uint32_t, uint8_t> lookup;
    // Going from the last entry down lets the lowest index win when a colour occurs twice. Without
    // alpha, entries and pixels are both forced opaque so they match.
    for (size_t i = n; i-- > 0;)
        lookup[img.hasAlpha ? img.palette[i] : (img.palette[i] | 0xFF000000u)] = static_cast<uint8_t>(i);
    int depth = img.bitDepth;
    // The noted depth is kept if it can index the palette: 16 colours fit 4 bits, 17 move to 8.
    if ((depth != 1 && depth != 2 && depth != 4 && depth != 8) || n > (size_t{1} << depth))
        depth = 8;
    const size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
    plan.rowBytes = (w * static_cast<size_t>(depth) + 7) / 8;
    plan.data.assign(plan.rowBytes * h, 0);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            uint32_t px = PixelAt(img, y * w + x);
            if (!img.hasAlpha)
                px |= 0xFF000000u;
            auto it = lookup.find(px);
            if (it == lookup.end())
                return false;
            const size_t bit = x * static_cast<size_t>(depth);
            // Indexes fill a byte from its high bits: at depth 2, pixel 5 starts at bit 10, so it
            // lands in byte 1, shifted by 8 - 2 - 2 = 4. The OR needs the zeroed buffer.
            plan.data[y * plan.rowBytes + bit / 8] |= static_cast<png_byte>(it->second << (8 - depth - static_cast<int>(bit % 8)));
        }
    plan.colorType = PNG_COLOR_TYPE_PALETTE;
    plan.depth = depth;
    plan.plte.resize(n);
    bool anyTrans = false;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = img.palette[i];
        plan.plte[i] = png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
        anyTrans |= img.hasAlpha && (c >> 24) != 0xFF;
    }
    if (anyTrans) {
        // Trailing opaque entries are left out, as a reader takes missing ones as opaque: alphas
        // 0, 255, 128, 255 store three values.
        size_t last = 0;
        for (size_t i = 0; i < n; ++i)
            if ((img.palette[i] >> 24) != 0xFF)
                last = i + 1;
        plan.trans.resize(last);
        for (size_t i = 0; i < last; ++i)
            plan.trans[i] = static_cast<png_byte>(img.palette[i] >> 24);
    }
    return true;
}

// Grey (0, 4) or colour (2, 6) at 8 or 16 bits, grey also at 1, 2 and 4.
bool PlanDirect(const Image& img, int colorType, int depth, bool withKey, WritePlan& plan) {
    const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    const int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
    const size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
    const uint32_t key = withKey ? *img.transparentColor & 0xFFFFFFu : 0;
    plan.rowBytes = (w * static_cast<size_t>(channels * depth) + 7) / 8;
    plan.data.assign(plan.rowBytes * h, 0);
    const uint32_t maxLevel = depth < 8 ? (1u << depth) - 1 : 255;
    for (size_t y = 0; y < h; ++y) {
        png_byte* row = &plan.data[y * plan.rowBytes];
        for (size_t x = 0; x < w; ++x) {
            uint32_t px = PixelAt(img, y * w + x);
            if (!img.hasAlpha)
                px |= 0xFF000000u;
            const uint32_t a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            // On reading, a key makes all pixels of its colour transparent, so an opaque pixel of
            // that colour cannot be stored, nor a see-through one of another.
            if (withKey) {
                // Only opaque pixels and transparent key pixels fit.
                if ((px & 0xFFFFFFu) == key ? a != 0 : a != 0xFF)
                    return false;
            } else if (!alpha && a != 0xFF) {
                return false;
            }
            if (grey && (r != g || g != b))
                return false;
            uint32_t samples[4];
            int n = 0;
            if (grey) {
                samples[n++] = r;
            } else {
                samples[n++] = r;
                samples[n++] = g;
                samples[n++] = b;
            }
            if (alpha)
                samples[n++] = a;
            for (int c = 0; c < n; ++c) {
                const uint32_t v = samples[c];
                if (depth == 16) {
                    const size_t o = (x * static_cast<size_t>(channels) + static_cast<size_t>(c)) * 2;
                    // Writing the byte twice gives v * 257: 0x80 becomes 0x8080, 255 the full
                    // 65535, and the high byte returns v on reading.
                    row[o] = static_cast<png_byte>(v);
                    row[o + 1] = static_cast<png_byte>(v);
                } else if (depth == 8) {
                    row[x * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<png_byte>(v);
                } else {
                    // The value must be an exact level: at depth 2, 170 * 3 = 510 is a multiple of
                    // 255 and gives level 2, while 100 * 3 = 300 is not and fails.
                    if ((v * maxLevel) % 255 != 0)
                        return false;
                    const uint32_t level = v * maxLevel / 255;
                    const size_t bit = x * static_cast<size_t>(depth);
                    row[bit / 8] |= static_cast<png_byte>(level << (8 - depth - static_cast<int>(bit % 8)));
                }
            }
        }
    }
    plan.colorType = colorType;
    plan.depth = depth;
    if (withKey) {
        png_color_16 tc{};
        const uint32_t r = (key >> 16) & 0xFF, g = (key >> 8) & 0xFF, b = key & 0xFF;
        // Scales the key just as the samples were scaled, or a reader would not match it to them.
        auto scale = [&](uint32_t v) -> png_uint_16 {
            if (depth == 16)
                return static_cast<png_uint_16>(v * 257);
            return static_cast<png_uint_16>(depth < 8 ? v * maxLevel / 255 : v);
        };
        if (grey) {
            if (r != g || g != b || (depth < 8 && (r * maxLevel) % 255 != 0))
                return false;
            tc.gray = scale(r);
        } else {
            tc.red = scale(r);
            tc.green = scale(g);
            tc.blue = scale(b);
        }
        plan.transColor = tc;
    }
    return true;
}

WritePlan Plan(const Image& img) {
    WritePlan plan;
    const int ct = img.pngColorType, d = img.bitDepth;
    if (ct == PNG_COLOR_TYPE_PALETTE && PlanPalette(img, plan))
        return plan;
    // A failed attempt may have left data behind. Palette pictures that fail skip the next branch
    // and go to the RGB or RGBA fallback.
    plan = WritePlan{};
    const bool validDepth = d == 8 || d == 16 || (ct == PNG_COLOR_TYPE_GRAY && (d == 1 || d == 2 || d == 4));
    if ((ct == PNG_COLOR_TYPE_GRAY || ct == PNG_COLOR_TYPE_RGB || ct == PNG_COLOR_TYPE_GRAY_ALPHA ||
         ct == PNG_COLOR_TYPE_RGB_ALPHA) && validDepth) {
        const bool key = img.transparentColor.has_value() && (ct == PNG_COLOR_TYPE_GRAY || ct == PNG_COLOR_TYPE_RGB);
        if (PlanDirect(img, ct, d, key, plan))
            return plan;
        plan = WritePlan{};
    }
    bool opaque = true;
    if (img.hasAlpha)
        for (uint32_t px : img.pixels)
            if ((px >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    // This cannot fail, so the result is ignored: there is no key, 8 bits hold each value, and RGB
    // is chosen when alpha is 255 throughout or unused.
    PlanDirect(img, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, 8, false, plan);
    return plan;
}

bool WritePng(png_structp png, png_infop info, const Image* img, const WritePlan* plan, std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(img->width), static_cast<png_uint_32>(img->height), plan->depth,
                 plan->colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plan->plte.empty())
        png_set_PLTE(png, info, plan->plte.data(), static_cast<int>(plan->plte.size()));
    if (!plan->trans.empty())
        png_set_tRNS(png, info, plan->trans.data(), static_cast<int>(plan->trans.size()), nullptr);
    if (plan->transColor) {
        png_color_16 tc = *plan->transColor;
        png_set_tRNS(png, info, nullptr, 0, &tc);
    }
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, info);
    return true;
}

std::string Encode(const Image& image) {
    WritePlan plan = Plan(image);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = plan.data.data() + y * plan.rowBytes;
    std::string out;
    std::string error;
    // Declared after out and error, so it is destroyed first, while the strings libpng points to
    // still exist.
    WriteGuard g;
    g.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!g.png)
        return {};
    g.info = png_create_info_struct(g.png);
    if (!g.info)
        return {};
    png_set_write_fn(g.png, &out, OnWrite, OnFlush);
    if (!WritePng(g.png, g.info, &image, &plan, &rows))
        return {};
    return out;
}

} // namespace

PictureResult<Image> DecodePng(std::string_view bytes) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return PictureResult<Image>::Fail("PNG: not a PNG file");
    try {
        ReadState st;
        st.data = reinterpret_cast<const unsigned char*>(bytes.data());
        st.size = bytes.size();
        // Destroyed before st, which libpng holds pointers into.
        ReadGuard g;
        g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st.error, OnError, OnWarning);
        if (!g.png)
            return PictureResult<Image>::Fail("PNG: out of memory");
        g.info = png_create_info_struct(g.png);
        if (!g.info)
            return PictureResult<Image>::Fail("PNG: out of memory");
        if (!ReadInto(g.png, g.info, &st))
            return PictureResult<Image>::Fail("PNG: " + (st.error.empty() ? std::string("bad file") : st.error));
        return std::move(st.image);
    } catch (const std::bad_alloc&) {
        return PictureResult<Image>::Fail("PNG: out of memory");
    }
}

std::string EncodePng(const Image& image) {
    // Encode casts the sides to size_t, where a negative one would become huge.
    if (image.width <= 0 || image.height <= 0)
        return {};
    try {
        return Encode(image);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool SavePng(const Image& image, std::string_view path) {
    const std::string bytes = EncodePng(image);
    // An empty result means encoding failed; the file is then not written, so one already at path
    // stays as it was.
    return !bytes.empty() && WriteFileAtomic(path, bytes);
}

} // namespace win
