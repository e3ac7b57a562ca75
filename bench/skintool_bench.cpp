// The skin drawing toolkit against memcpy of the same pixels and, for the
// blends, against pixman compositing the same operation: a 9-part frame of
// 1008x720, a 3-part strip, a morph step of 400x300, the stack blur, a PNG
// list draw, and the alpha blend of a 1008x720 picture.

#include "skin/data/bsBitmap.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsPngImageList.h"
#include "skin/data/bsSkinImage.h"
#include "platform/win/Png.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

namespace {

// Each case builds its pictures before the timed loop, repeats one drawing call inside it and
// reports bytes per second through Bytes. Fill derives the test pixels from a fixed seed, so cases
// that pass it the same size, seed and alpha flag start from the same picture, as the W x H blends
// do. BM_Memcpy copies the same byte counts those cases report, so the rates can be set side by
// side.
constexpr int W = 1008;
constexpr int H = 720;

void Fill(TbsBitmap& b, int w, int h, uint32_t seed, bool alphaClasses)
{
    b.SetSize(w, h);
    uint32_t s = seed;
    for (int i = 0; i < w * h; ++i) {
        s = s * 1103515245u + 12345u;
        uint32_t a = 255;
        // Cycles through clear, opaque and varying alpha, so a blend meets both of its extreme
        // cases and the general one. Neighbouring pixels differ in class, so there are no long
        // runs of one kind.
        if (alphaClasses) a = (i % 3 == 0) ? 0 : (i % 3 == 1) ? 255 : (s >> 24);
        // Colour is not premultiplied: a pixel with alpha 0 still carries colour. The shift drops
        // the generator's low bits, which repeat with short periods.
        b.Bits()[i] = (a << 24) | ((s >> 8) & 0xFFFFFF);
    }
}

void Bytes(benchmark::State& st, int64_t perIteration) { st.SetBytesProcessed(int64_t(st.iterations()) * perIteration); }

void BM_Memcpy(benchmark::State& st)
{
    const size_t n = size_t(st.range(0));
    std::vector<char> a(n, 1), b(n, 2);
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), n);
        // Makes the compiler treat the copy as read, so it cannot drop it.
        benchmark::ClobberMemory();
    }
    Bytes(st, int64_t(n));
}
// In order, the byte counts of the frame, the strip, the morph (3 bytes a pixel), the blur and the
// PNG draw.
BENCHMARK(BM_Memcpy)->Arg(W * H * 4)->Arg(W * 30 * 4)->Arg(400 * 300 * 3)->Arg(400 * 300 * 4)->Arg(45 * 22 * 4);

// A skin element of 120 x 90 with 20-pixel borders.
struct FrameSource {
    TbsBitmap src;
    // Corner points of the source, then its inner area: 120 - 20 = 100 and 90 - 20 = 70. The next
    // member holds the same borders in the W x H result, so an inner area of 80 x 50 has to cover
    // 968 x 680.
    TbsFramePoints p{win::POINT{20, 20}, win::POINT{100, 20}, win::POINT{20, 70}, win::POINT{100, 70},
                     win::RECT{20, 20, 100, 70}};
    TbsFramePoints n{win::POINT{20, 20}, win::POINT{W - 20, 20}, win::POINT{20, H - 20}, win::POINT{W - 20, H - 20},
                     win::RECT{20, 20, W - 20, H - 20}};
    FrameSource() { Fill(src, 120, 90, 7, false); }
};

void BM_FrameImage(benchmark::State& st)
{
    FrameSource f;
    TbsBitmap dest;
    TbsFrameStretch stretch;
    stretch.Left = stretch.Top = stretch.Right = stretch.Bottom = stretch.Effect = st.range(0) != 0;
    for (auto _ : st) BuildFrameImage(f.p, f.n, dest, f.src, win::RECT{0, 0, 120, 90}, W, H, true, stretch);
    Bytes(st, int64_t(W) * H * 4);
    st.SetLabel(st.range(0) ? "stretched" : "tiled");
}
BENCHMARK(BM_FrameImage)->Arg(0)->Arg(1);

void BM_HStripImage(benchmark::State& st)
{
    TbsBitmap src, dest;
    Fill(src, 60, 30, 3, false);
    for (auto _ : st) BuildHStripImage(10, 10, dest, src, win::RECT{0, 0, 60, 30}, W, 30, st.range(0) != 0);
    Bytes(st, int64_t(W) * 30 * 4);
    st.SetLabel(st.range(0) ? "stretched" : "tiled");
}
BENCHMARK(BM_HStripImage)->Arg(0)->Arg(1);

void BM_MorphStep(benchmark::State& st)
{
    TbsEffectBmp from(400, 300), to(400, 300), work(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            // The product wraps at 32 bits and is masked afterwards, since * binds tighter than &.
            from.SetPixel(x, y, uint32_t(x * 7 + y * 13) * 2654435761u & 0xFFFFFF);
            to.SetPixel(x, y, uint32_t(x * 3 + y * 5) * 2246822519u & 0xFFFFFF);
        }
    double kf = 0.1;
    for (auto _ : st) {
        // The morph writes into work, so each step starts again from the first picture; otherwise
        // work would drift towards the second. This copy is part of the measured time.
        std::memcpy(work.Bits(), from.Bits(), size_t(from.Size()));
        if (st.range(0) == 0)
            work.Morph(to, kf);
        else
            work.MorphHGrad(to, kf);
        // Varies the blend factor from step to step. Repeated adding of 0.1 reaches slightly less
        // than 0.9, so one more step, just under 1.0, comes before the return to 0.1.
        kf = kf >= 0.9 ? 0.1 : kf + 0.1;
        benchmark::ClobberMemory();
    }
    Bytes(st, 400 * 300 * 3);
    st.SetLabel(st.range(0) ? "gradient (with reset copy)" : "cross-fade (with reset copy)");
}
BENCHMARK(BM_MorphStep)->Arg(0)->Arg(1);

void BM_BlurBitmap(benchmark::State& st)
{
    TbsBitmap b;
    Fill(b, 400, 300, 5, false);
    // The bitmap is not refilled, so each call takes what the one before left in it.
    for (auto _ : st) BlurBitmap(b, int(st.range(0)));
    Bytes(st, 400 * 300 * 4);
}
BENCHMARK(BM_BlurBitmap)->Arg(1)->Arg(5)->Arg(12);

void BM_PngListDraw(benchmark::State& st)
{
    win::Image img(45, 22);
    // Only the low byte of i * 37 survives the shift: i = 7 gives 259, so alpha 3. As 37 is odd,
    // 990 pixels run through all 256 alphas. The colour is shifted down to 24 bits and leaves the
    // alpha alone.
    for (int i = 0; i < 45 * 22; ++i) img.pixels[size_t(i)] = (uint32_t(i * 37) << 24) | uint32_t(i * 2654435761u >> 8);
    img.hasAlpha = true;
    // Colour type 6 is RGB with alpha in the PNG format.
    img.pngColorType = 6;
    img.bitDepth = 8;
    TbsPngImageList list;
    list.SetPngWidth(45);
    list.SetPngHeight(22);
    TbsPngImage png;
    png.LoadFromData(win::EncodePng(img));
    list.PngImages.Add().SetPngImage(png);
    TbsBitmap target;
    Fill(target, 45, 22, 9, false);
    for (auto _ : st) list.DoDraw(0, target.DC(), 0, 0, 0, st.range(0) != 0);
    Bytes(st, 45 * 22 * 4);
    st.SetLabel(st.range(0) ? "enabled" : "disabled");
}
BENCHMARK(BM_PngListDraw)->Arg(1)->Arg(0);

// ---- blends ----

void BM_BlendRow(benchmark::State& st)
{
    TbsBitmap src, dst;
    Fill(src, W, H, 1, true);
    Fill(dst, W, H, 2, false);
    auto row = st.range(0) ? &BlendRowSimd : &BlendRowPlain;
    for (auto _ : st) {
        // The whole picture goes in as a single row of W * H pixels.
        row(src.Bits(), dst.Bits(), W * H);
        benchmark::ClobberMemory();
    }
    Bytes(st, int64_t(W) * H * 4);
    st.SetLabel(st.range(0) ? "vector" : "plain");
}
BENCHMARK(BM_BlendRow)->Arg(1)->Arg(0);

// The whole bitmap drawn in AlphaBlend mode onto another TbsBitmap's DC.
void BM_BitmapDrawBlended(benchmark::State& st)
{
    TbsBitmap src, dst;
    Fill(src, W, H, 1, true);
    Fill(dst, W, H, 2, false);
    src.AlphaBlend = true;
    for (auto _ : st) src.DrawToDC(dst.DC(), 0, 0);
    Bytes(st, int64_t(W) * H * 4);
}
BENCHMARK(BM_BitmapDrawBlended);

void BM_PixmanOver(benchmark::State& st)
{
    TbsBitmap src, dst;
    Fill(src, W, H, 1, true);
    Fill(dst, W, H, 2, false);
    // With straight alpha, OVER would add the full colour of clear pixels to the target. Done
    // once, outside the timed loop.
    PremultiplyAlpha(src); // pixman's OVER takes premultiplied pixels
    // pixman works directly on the bitmap's own pixels here, with the row stride in bytes. The
    // bitmap must keep its buffer until the image is released, and the release does not free that
    // buffer.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.Bits(), W * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, dst.Bits(), W * 4);
    for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
    pixman_image_unref(s);
    pixman_image_unref(d);
    Bytes(st, int64_t(W) * H * 4);
}
BENCHMARK(BM_PixmanOver);

} // namespace

namespace {

// The morph's cross-fade as pixman does it: an opaque picture over another
// through a constant half-alpha mask, 400x300 (pixman works on 4-byte pixels).
void BM_PixmanCrossFade(benchmark::State& st)
{
    TbsBitmap src, dst;
    Fill(src, 400, 300, 3, false);
    Fill(dst, 400, 300, 4, false);
    // The x8 format ignores the top byte, so both pictures count as opaque and only the mask makes
    // the blend translucent.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, 400, 300, src.Bits(), 400 * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, 400, 300, dst.Bits(), 400 * 4);
    // 0x8000 of 0xFFFF is about one half; only the mask's alpha counts. The target is not reset,
    // so each pass halves its remaining distance to the source.
    const pixman_color_t half{0, 0, 0, 0x8000};
    pixman_image_t* m = pixman_image_create_solid_fill(&half);
    for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, 400, 300);
    pixman_image_unref(m);
    pixman_image_unref(s);
    pixman_image_unref(d);
    // Counted at 3 bytes a pixel to match BM_MorphStep, though pixman's pixels take 4.
    Bytes(st, 400 * 300 * 3);
}
BENCHMARK(BM_PixmanCrossFade);

// The PNG list draw's blend as pixman does it: 45x22 translucent over a target.
void BM_PixmanPngOver(benchmark::State& st)
{
    TbsBitmap src, dst;
    // Alpha comes in the three classes of Fill here, while BM_PngListDraw spreads it over all
    // values.
    Fill(src, 45, 22, 7, true);
    Fill(dst, 45, 22, 9, false);
    PremultiplyAlpha(src);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, 45, 22, src.Bits(), 45 * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 45, 22, dst.Bits(), 45 * 4);
    for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, 45, 22);
    pixman_image_unref(s);
    pixman_image_unref(d);
    Bytes(st, 45 * 22 * 4);
}
BENCHMARK(BM_PixmanPngOver);

} // namespace
