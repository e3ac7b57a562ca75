// The blits of a 1008x720 frame against memcpy of the frame and against
// pixman compositing the same operation.

#include "platform/win/Gdi.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

namespace {

using namespace win;

constexpr int W = 1008;
constexpr int H = 720;

// One block of pixels reachable in two ways: through dc for the platform's blits and through img
// for pixman. Both sides of a comparison therefore work on the same layout and contents.
struct Frame {
    HDC dc = 0;
    HBITMAP bmp = 0;
    // Points into the bitmap's own memory, so it is valid only while bmp exists.
    uint32_t* bits = nullptr;
    pixman_image_t* img = nullptr;
    int w, h;

    Frame(int width, int height, uint32_t seed) : w(width), h(height)
    {
        dc = CreateCompatibleDC(0);
        bmp = CreateDIBSection32(w, h, &bits);
        SelectObject(dc, bmp);
        // Premultiplied pixels with every alpha class: clear, opaque, partial.
        uint32_t s = seed;
        for (int i = 0; i < w * h; ++i) {
            // A fixed generator makes the pixels depend only on the seed, so every run blends the
            // same data.
            s = s * 1103515245u + 12345u;
            uint32_t a = (i % 3 == 0) ? 0 : (i % 3 == 1) ? 255 : (s >> 24);
            uint32_t c = (s >> 8) & 0xFF;
            // Scaling by alpha keeps each colour no larger than its alpha, as premultiplied pixels
            // require: 200 at alpha 128 becomes 25600 / 255 = 100, and alpha 0 gives an all-zero
            // pixel.
            c = c * a / 255;
            bits[i] = (a << 24) | (c << 16) | (c << 8) | c;
        }
        // pixman wraps the existing bits without copying them. The last argument is the row length
        // in bytes, 4032 for a full frame.
        img = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits, w * 4);
    }
    ~Frame()
    {
        // The image goes before the memory it wraps, and the DC before the bitmap that is still
        // selected into it.
        pixman_image_unref(img);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

// Counts destination bytes, 1008 * 720 * 4 = 2,903,040 per iteration, even where the source is
// half size, so the rates can be compared across benchmarks.
void SetBytes(benchmark::State& st) { st.SetBytesProcessed(int64_t(st.iterations()) * W * H * 4); }

void BM_Memcpy(benchmark::State& st)
{
    Frame src(W, H, 1), dst(W, H, 2);
    for (auto _ : st) {
        std::memcpy(dst.bits, src.bits, size_t{W} * H * 4);
        // Makes the compiler treat the copied memory as observed, so it cannot drop the repeated
        // copies.
        benchmark::ClobberMemory();
    }
    SetBytes(st);
}
BENCHMARK(BM_Memcpy);

void BM_BitBlt(benchmark::State& st)
{
    Frame src(W, H, 1), dst(W, H, 2);
    for (auto _ : st)
        BitBlt(dst.dc, 0, 0, W, H, src.dc, 0, 0, SRCCOPY);
    SetBytes(st);
}
BENCHMARK(BM_BitBlt);

void BM_PixmanSrc(benchmark::State& st)
{
    Frame src(W, H, 1), dst(W, H, 2);
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_SRC, src.img, nullptr, dst.img, 0, 0, 0, 0, 0, 0, W, H);
    SetBytes(st);
}
BENCHMARK(BM_PixmanSrc);

void BM_AlphaBlend(benchmark::State& st)
{
    Frame src(W, H, 1), dst(W, H, 2);
    // 255 leaves only the per-pixel alpha at work, while 128 also scales the whole source to about
    // half. The target is not reset, so each pass blends over the previous result.
    BYTE k = static_cast<BYTE>(st.range(0));
    for (auto _ : st)
        AlphaBlend(dst.dc, 0, 0, W, H, src.dc, 0, 0, W, H, {AC_SRC_OVER, 0, k, AC_SRC_ALPHA});
    SetBytes(st);
}
BENCHMARK(BM_AlphaBlend)->Arg(255)->Arg(128);

void BM_PixmanOver(benchmark::State& st)
{
    Frame src(W, H, 1), dst(W, H, 2);
    int k = static_cast<int>(st.range(0));
    // Multiplying by 257 widens 8 bits to 16 exactly: 255 becomes 65535 and 128 becomes 32896.
    pixman_color_t c{0, 0, 0, static_cast<uint16_t>(k * 257)};
    // A fully opaque mask would change nothing, so at 255 none is passed and pixman does a plain
    // OVER.
    pixman_image_t* mask = k == 255 ? nullptr : pixman_image_create_solid_fill(&c);
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_OVER, src.img, mask, dst.img, 0, 0, 0, 0, 0, 0, W, H);
    if (mask)
        pixman_image_unref(mask);
    SetBytes(st);
}
BENCHMARK(BM_PixmanOver)->Arg(255)->Arg(128);

// Enlarge a half-size picture to the frame, nearest neighbour.
void BM_StretchBlt(benchmark::State& st)
{
    Frame src(W / 2, H / 2, 1), dst(W, H, 2);
    for (auto _ : st)
        StretchBlt(dst.dc, 0, 0, W, H, src.dc, 0, 0, W / 2, H / 2, SRCCOPY);
    SetBytes(st);
}
BENCHMARK(BM_StretchBlt);

void BM_PixmanStretch(benchmark::State& st)
{
    Frame src(W / 2, H / 2, 1), dst(W, H, 2);
    pixman_transform_t t;
    // pixman's transform maps destination to source coordinates, so a scale of 0.5 enlarges
    // twofold: the last column, centred at 1007.5, reads source column 503.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src.img, &t);
    pixman_image_set_filter(src.img, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : st)
        pixman_image_composite32(PIXMAN_OP_SRC, src.img, nullptr, dst.img, 0, 0, 0, 0, 0, 0, W, H);
    SetBytes(st);
}
BENCHMARK(BM_PixmanStretch);

// pixman has no colour key: its plain copy is the yardstick.
void BM_TransparentBlt(benchmark::State& st)
{
    // The clear pixels are all zero, so at least a third of the source matches the black key and
    // is skipped.
    Frame src(W, H, 1), dst(W, H, 2);
    for (auto _ : st)
        TransparentBlt(dst.dc, 0, 0, W, H, src.dc, 0, 0, W, H, RGB(0, 0, 0));
    SetBytes(st);
}
BENCHMARK(BM_TransparentBlt);

void BM_TransparentBltStretch(benchmark::State& st)
{
    // Combines the colour key with the twofold enlargement of BM_StretchBlt.
    Frame src(W / 2, H / 2, 1), dst(W, H, 2);
    for (auto _ : st)
        TransparentBlt(dst.dc, 0, 0, W, H, src.dc, 0, 0, W / 2, H / 2, RGB(0, 0, 0));
    SetBytes(st);
}
BENCHMARK(BM_TransparentBltStretch);

} // namespace
