#include "platform/win/Gif.h"

#include <gif_lib.h>

#include <cstring>
#include <new>

namespace win {
namespace {

constexpr uint64_t kFrameCost = 1024;
// Every frame is handed over as a whole screen, so an animation's memory is
// its screen times its frames. Past its first frame an animation keeps them
// all, the working screens included, within 64 MB (16 M pixels) whatever its
// file holds: a big screen takes few frames, a small one many, and a single
// picture may still be as large as any picture.
constexpr uint64_t kMaxAnimationPixels = uint64_t{16} << 20;

// What an animation's frames and working screens hold, counted frame by
// frame: every frame costs at least a little, so that a tiny screen cannot
// carry millions of frames, and a frame to be undone (disposal 3) keeps a
// copy of the screen from before it, a second working screen from the first
// such frame on.
class FramesCost {
public:
    FramesCost(uint64_t screenPixels, size_t fileBytes) : screen_(screenPixels), composed_(screenPixels), file_(fileBytes) {}
    // Counts the next frame; the reason when the animation is past a cap.
    const char* Add(int disposal)
    {
        composed_ += screen_ > kFrameCost ? screen_ : kFrameCost;
        if (disposal == DISPOSE_PREVIOUS && !keepsPrevious_) {
            keepsPrevious_ = true;
            composed_ += screen_;
        }
        if (composed_ > kMaxPicturePixels || (++frames_ > 1 && composed_ > kMaxAnimationPixels))
            return "animation too large";
        // Each frame is a whole screen: tiny frames on a big screen must not
        // turn a few bytes into hundreds of megabytes.
        if (!CodedDataCovers(composed_, file_))
            return "animation too large for its file";
        return nullptr;
    }

private:
    uint64_t screen_, composed_;
    size_t file_;
    int frames_ = 0;
    bool keepsPrevious_ = false;
};

// The disposal a frame's control block asks for, as the decoder applies it.
int Disposal(int mode) { return mode >= 0 && mode <= 3 ? mode : 1; }

// The file's frames counted from its blocks alone, before any screen is
// made, so that a file past a cap costs nothing to refuse; the reason, or
// nullptr. Reads as far as the decoder would: to the trailer, a block it
// does not know or the end of the data (a frame cut short is refused by the
// decoder anyway, so it counts here too).
const char* PastCaps(std::string_view file, uint64_t screenPixels)
{
    const auto* b = reinterpret_cast<const unsigned char*>(file.data());
    const size_t n = file.size();
    auto skipBlocks = [&](size_t i) {
        while (i < n && b[i] != 0)
            i += size_t{b[i]} + 1;
        return i + 1;
    };
    auto colourTable = [](unsigned char flags) { return flags & 0x80 ? size_t{3} << ((flags & 7) + 1) : 0; };
    FramesCost cost(screenPixels, n);
    int disposal = 0;
    for (size_t i = n > 10 ? 13 + colourTable(b[10]) : n; i < n;) {
        const unsigned char kind = b[i++];
        if (kind == 0x21 && i < n) { // an extension: a control block sets the next frame's disposal
            if (b[i] == GRAPHICS_EXT_FUNC_CODE && i + 2 < n && b[i + 1] >= 1)
                disposal = (b[i + 2] >> 2) & 7;
            i = skipBlocks(i + 1);
        } else if (kind == 0x2C && i + 9 <= n) { // an image: its descriptor, colours, code size, data
            if (const char* why = cost.Add(Disposal(disposal)))
                return why;
            disposal = 0;
            i = skipBlocks(i + 9 + colourTable(b[i + 8]) + 1);
        } else {
            break;
        }
    }
    return nullptr;
}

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
    if (const char* why = PastCaps(bytes, screenPixels))
        return Fail(why);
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
    FramesCost cost(screenPixels, bytes.size());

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
        // Counted again as decoded: the blocks read first and giflib agree
        // on every file that decodes, and this holds where they might not.
        const int disposal = Disposal(gcb.DisposalMode);
        if (const char* why = cost.Add(disposal))
            return Fail(why);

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
