// PNG decoder: any bytes are decoded safely, and a decoded picture encodes
// and decodes back to the same pixels.
#include "platform/win/Png.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto r = win::DecodePng(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r)
        return 0;
    if (r->pixels.size() != static_cast<size_t>(r->width) * static_cast<size_t>(r->height))
        __builtin_trap();
    if (r->pixels.size() <= 1u << 20) {
        auto again = win::DecodePng(win::EncodePng(*r));
        if (!again || again->pixels != r->pixels)
            __builtin_trap();
    }
    return 0;
}
