// GIF decoder: any bytes are decoded safely into full-size frames of the
// screen the file's header names. A GIF pixel is a colour or transparent:
// every composed pixel is opaque or 0x00000000, and a frame says it has
// alpha when, and only when, one of its pixels is transparent (the screen
// starts transparent, so a first frame that leaves part of it does).
// Disposals are 0 to 3, delays whole centiseconds. An animation of more
// than one frame holds its frames and working screens (the screen, and its
// copy once a frame is to be restored) within 64 MB.
#include "platform/win/Gif.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A screen runs when it is in proportion to the file, as a real picture's
    // is: up to 256 K pixels for any file, more (up to 4 M, a large photo)
    // only for a file of at least a byte per 1024 pixels. Every frame is a
    // copy of the screen, so a few bytes asking for a big screen would
    // otherwise cost each input milliseconds of copying and nothing new;
    // the large seed keeps big screens reached, and the product's own size
    // checks have unit tests.
    if (size >= 10) {
        const uint64_t pixels = uint64_t(data[6] | data[7] << 8) * uint64_t(data[8] | data[9] << 8);
        if (pixels > std::max<uint64_t>(uint64_t(1) << 18, std::min<uint64_t>(uint64_t(size) << 10, uint64_t(1) << 22)))
            return 0;
    }
    auto r = win::DecodeGif(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r)
        return 0;
    if (r->frames.empty())
        __builtin_trap();
    if (r->width != (data[6] | data[7] << 8) || r->height != (data[8] | data[9] << 8))
        __builtin_trap();
    const uint64_t screen = uint64_t(r->width) * uint64_t(r->height);
    uint64_t held = screen * (r->frames.size() + 1);
    if (std::any_of(r->frames.begin(), r->frames.end(), [](const win::GifFrame& f) { return f.disposal == 3; }))
        held += screen;
    if (r->frames.size() > 1 && held * 4 > uint64_t(64) << 20)
        __builtin_trap();
    for (const win::GifFrame& f : r->frames) {
        if (f.image.width != r->width || f.image.height != r->height ||
            f.image.pixels.size() != static_cast<size_t>(r->width) * static_cast<size_t>(r->height))
            __builtin_trap();
        if (f.disposal < 0 || f.disposal > 3 || f.delayMs < 0 || f.delayMs % 10 != 0)
            __builtin_trap();
        bool transparent = false;
        for (uint32_t p : f.image.pixels) {
            if (p != 0 && p >> 24 != 0xFF)
                __builtin_trap();
            transparent |= p == 0;
        }
        if (transparent != f.image.hasAlpha)
            __builtin_trap();
    }
    return 0;
}
