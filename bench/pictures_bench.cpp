// Picture decoding as skins, resources and screenshots use it.
#include "platform/win/Bmp.h"
#include "platform/win/Gif.h"
#include "platform/win/Png.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <string>
#include <vector>

namespace {

// Builds a repeatable test picture by arithmetic, packed as alpha, red, green, blue from the top
// byte down. With alpha, x = 10 and y = 3 give 13, 69, 9 and 30, so the pixel is 0x0D45091E.
win::Image Photo(int w, int h, bool alpha) {
    win::Image img(w, h);
    img.hasAlpha = alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = alpha ? static_cast<uint32_t>((x + y) & 0xFF) : 0xFF;
            img.At(x, y) = a << 24 | static_cast<uint32_t>((x * 7) ^ y) % 256 << 16 | static_cast<uint32_t>(y * 3 % 256) << 8 |
                           static_cast<uint32_t>((x * y) & 0xFF);
        }
    return img;
}

// Output callback for giflib: UserData is the string given to EGifOpen. Returning n reports the
// whole block as written; a smaller count would mean a failed write.
int WriteGif(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    return n;
}

// Four 256 x 256 frames, each redrawing a moving 128 x 128 square.
std::string FourFrameGif() {
    std::string out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, WriteGif, &err);
    // Graphics control blocks belong to GIF89a, and the version goes out with the screen
    // descriptor, so it is chosen first.
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[static_cast<size_t>(i)] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                           static_cast<GifByteType>(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(gif, 256, 256, 8, 0, map);
    // giflib keeps its own copy of the colour map, so this one can go.
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(256);
    for (int f = 0; f < 4; ++f) {
        // The first frame stays on screen. Later ones are cleared to the background after a tenth
        // of a second and treat index 0 as transparent.
        GraphicsControlBlock gcb{f == 0 ? DISPOSE_DO_NOT : DISPOSE_BACKGROUND, false, 10, f == 0 ? NO_TRANSPARENT_COLOR : 0};
        GifByteType ext[4];
        // A control block applies to the image that follows, so it precedes the descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
        // The squares start at 32, 64 and 96; the last ends at 224, inside the screen.
        const int size = f == 0 ? 256 : 128, at = f == 0 ? 0 : 32 * f;
        EGifPutImageDesc(gif, at, at, size, size, false, nullptr);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                line[static_cast<size_t>(x)] = static_cast<GifPixelType>((x * 3 + y * 5 + f) & 0xFF);
            EGifPutLine(gif, line.data(), size);
        }
    }
    // Writes the trailer and frees the handle, so the string is complete only after this.
    EGifCloseFile(gif, &err);
    return out;
}

void BM_DecodePng512(benchmark::State& state) {
    const std::string file = win::EncodePng(Photo(512, 512, state.range(0) != 0));
    for (auto _ : state) {
        auto r = win::DecodePng(file);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(state.range(0) ? "RGBA" : "RGB");
    // Counts decoded pixels at four bytes each, 1,048,576 per pass for RGB and RGBA alike, not the
    // file's size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 512 * 4);
}
BENCHMARK(BM_DecodePng512)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodePng512(benchmark::State& state) {
    const win::Image img = Photo(512, 512, false);
    for (auto _ : state) {
        auto s = win::EncodePng(img);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_EncodePng512)->Unit(benchmark::kMillisecond);

void BM_DecodeGif4Frames(benchmark::State& state) {
    const std::string file = FourFrameGif();
    for (auto _ : state) {
        auto r = win::DecodeGif(file);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_DecodeGif4Frames)->Unit(benchmark::kMillisecond);

void BM_ReadBmp512(benchmark::State& state) {
    const std::string file = win::EncodeBmp(Photo(512, 512, false));
    for (auto _ : state) {
        auto r = win::ReadBmp(file);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadBmp512)->Unit(benchmark::kMillisecond);

// A paletted picture of long runs (as a run-length file decodes), written
// back with its colour table: one look-up per pixel or per run.
void BM_EncodeBmpPaletted2048(benchmark::State& state) {
    win::Image img(2048, 2048);
    img.bitDepth = 8;
    // Entry 255 carries past 24 bits, but the alpha byte is already all ones, so it stays opaque
    // and distinct.
    for (uint32_t i = 0; i < 256; ++i) img.palette.push_back(0xFF000000u | i * 0x010203u);
    // Runs are 300 pixels long and cross row ends; the palette starts over at pixel 76,800.
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = img.palette[i / 300 % 256];
    for (auto _ : state) benchmark::DoNotOptimize(win::EncodeBmp(img));
}
BENCHMARK(BM_EncodeBmpPaletted2048)->Unit(benchmark::kMillisecond);

} // namespace
