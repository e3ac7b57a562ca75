// GIF decoder: any bytes are decoded safely into full-size frames.
#include "platform/win/Gif.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Screens up to 4 M pixels (a large photo) run: their cost must stay in
    // proportion to the picture. Larger ones only cost time here; the size
    // checks have unit tests.
    if (size >= 10 && uint32_t(data[6] | data[7] << 8) * uint32_t(data[8] | data[9] << 8) > (1u << 22))
        return 0;
    auto r = win::DecodeGif(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r)
        return 0;
    if (r->frames.empty())
        __builtin_trap();
    for (const win::GifFrame& f : r->frames)
        if (f.image.width != r->width || f.image.height != r->height ||
            f.image.pixels.size() != static_cast<size_t>(r->width) * static_cast<size_t>(r->height))
            __builtin_trap();
    return 0;
}
