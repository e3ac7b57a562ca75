#include "platform/win/Gif.h"

#include <gif_lib.h>

#include <cstring>
#include <new>

namespace win {
namespace {

constexpr uint64_t kFrameCost = 1024;
// Every frame is handed over as a whole screen, so an animation's memory is
// its screen times its frames. Past its first frame an animation keeps them
// all, the working screen included, within 64 MB (16 M pixels) whatever its
// file holds: a big screen takes few frames, a small one many, and a single
// picture may still be as large as any picture.
constexpr uint64_t kMaxAnimationPixels = uint64_t{16} << 20;

struct Input {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

int ReadInput(GifFileType* gif, GifByteType* out, int length) {
    auto* in = static_cast<Input*>(gif->UserData);
    if (length <= 0)
        return 0;
    size_t n = static_cast<size_t>(length);
    if (n > in->size - in->pos)
        n = in->size - in->pos;
    if (n == 0)
        return 0; // an empty input may have no data pointer at all
    std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    GifFileType* gif = nullptr;
    ~GifCloser() {
        if (gif) {
            int err = 0;
            DGifCloseFile(gif, &err);
        }
    }
};

PictureResult<GifAnimation> Fail(const std::string& what) { return PictureResult<GifAnimation>::Fail("GIF: " + what); }

std::string LibError(const GifFileType* gif) {
    const char* s = GifErrorString(gif->Error);
    return s ? s : "bad file";
}

uint32_t Colour(const ColorMapObject* map, int index) {
    if (index < 0 || index >= map->ColorCount)
        return 0xFF000000u;
    const GifColorType& c = map->Colors[index];
    return 0xFF000000u | (static_cast<uint32_t>(c.Red) << 16) | (static_cast<uint32_t>(c.Green) << 8) | c.Blue;
}

PictureResult<GifAnimation> Decode(std::string_view bytes) {
    Input in{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    int openError = 0;
    GifCloser closer;
    closer.gif = DGifOpen(&in, ReadInput, &openError);
    GifFileType* gif = closer.gif;
    if (!gif) {
        const char* s = GifErrorString(openError);
        return Fail(s ? s : "bad file");
    }
    GifAnimation anim;
    const uint64_t screenPixels = static_cast<uint64_t>(gif->SWidth) * static_cast<uint64_t>(gif->SHeight);
    if (gif->SWidth <= 0 || gif->SHeight <= 0)
        return Fail("empty logical screen");
    if (screenPixels > kMaxPicturePixels)
        return Fail("picture too large");
    anim.width = gif->SWidth;
    anim.height = gif->SHeight;
    if (gif->SColorMap)
        anim.backgroundColor = Colour(gif->SColorMap, gif->SBackGroundColor);

    const int sw = anim.width, sh = anim.height;
    // Made once the first frame's first line is read: a file that breaks
    // before costs no screen.
    std::vector<uint32_t> screen;
    std::vector<uint32_t> saved;
    std::vector<GifPixelType> line;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    uint64_t composed = screenPixels;

    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            if (!anim.frames.empty())
                break; // ends between frames
            return Fail(LibError(gif));
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                if (!anim.frames.empty())
                    break;
                return Fail(LibError(gif));
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && ext) {
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_ERROR)
                    return Fail("bad graphics control block");
            }
            bool netscape = code == APPLICATION_EXT_FUNC_CODE && ext && ext[0] == 11 &&
                            (std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(ext + 1, "ANIMEXTS1.0", 11) == 0);
            bool cut = false;
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    cut = true;
                    break;
                }
                if (netscape && ext && ext[0] >= 3 && ext[1] == 1) {
                    anim.loopCount = ext[2] | (ext[3] << 8);
                    netscape = false;
                }
            }
            if (cut) {
                if (!anim.frames.empty())
                    break;
                return Fail(LibError(gif));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return Fail(LibError(gif));
        const GifImageDesc& d = gif->Image;
        if (d.Width <= 0 || d.Height <= 0)
            return Fail("empty frame");
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map || !map->Colors)
            return Fail("frame without colour table");
        // Every frame costs at least a little, so that a tiny screen cannot
        // carry millions of frames.
        composed += screenPixels > kFrameCost ? screenPixels : kFrameCost;
        if (composed > kMaxPicturePixels || (!anim.frames.empty() && composed > kMaxAnimationPixels))
            return Fail("animation too large");
        // Each frame is a whole screen: tiny frames on a big screen must not
        // turn a few bytes into hundreds of megabytes.
        if (!CodedDataCovers(composed, bytes.size()))
            return Fail("animation too large for its file");

        const int disposal = gcb.DisposalMode >= 0 && gcb.DisposalMode <= 3 ? gcb.DisposalMode : 1;
        if (disposal == DISPOSE_PREVIOUS)
            saved = screen;
        line.resize(static_cast<size_t>(d.Width));
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
            for (int row = start; row < d.Height; row += step) {
                if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR)
                    return Fail(LibError(gif));
                if (screen.empty())
                    screen.assign(static_cast<size_t>(screenPixels), 0);
                const int y = d.Top + row;
                if (y < 0 || y >= sh)
                    continue;
                uint32_t* dst = &screen[static_cast<size_t>(y) * static_cast<size_t>(sw)];
                for (int x = 0; x < d.Width; ++x) {
                    const int sx = d.Left + x;
                    if (sx < 0 || sx >= sw)
                        break;
                    if (line[static_cast<size_t>(x)] == gcb.TransparentColor)
                        continue;
                    dst[sx] = Colour(map, line[static_cast<size_t>(x)]);
                }
            }
        }

        GifFrame frame;
        frame.image.width = sw;
        frame.image.height = sh;
        frame.image.pixels = screen;
        frame.image.bitDepth = map->BitsPerPixel;
        for (uint32_t px : screen)
            if ((px >> 24) != 0xFF) {
                frame.image.hasAlpha = true;
                break;
            }
        frame.delayMs = gcb.DelayTime * 10;
        frame.disposal = disposal;
        frame.transparentIndex = gcb.TransparentColor;
        anim.frames.push_back(std::move(frame));
        // giflib keeps a record of every frame it has seen; we need none.
        GifFreeSavedImages(gif);
        gif->ImageCount = 0;

        if (disposal == DISPOSE_BACKGROUND) {
            for (int y = d.Top; y < d.Top + d.Height && y < sh; ++y)
                for (int x = d.Left; x < d.Left + d.Width && x < sw; ++x)
                    if (x >= 0 && y >= 0)
                        screen[static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)] = 0;
        } else if (disposal == DISPOSE_PREVIOUS) {
            screen.swap(saved);
        }
        gcb = GraphicsControlBlock{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    if (anim.frames.empty())
        return Fail("no frames");
    return anim;
}

} // namespace

PictureResult<GifAnimation> DecodeGif(std::string_view bytes) {
    try {
        return Decode(bytes);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    }
}

} // namespace win
