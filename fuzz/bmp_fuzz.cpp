// BMP reader: any bytes are read safely, a stream read never reports more
// bytes than it was given, and what was read is written back unchanged.
#include "platform/win/Bmp.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (size_t offset : {size_t{0}, size_t{1}}) {
        auto r = win::ReadBmp(bytes, offset);
        if (!r)
            continue;
        if (r->size > size - offset || r->size < 14)
            __builtin_trap();
        auto again = win::DecodeBmp(win::EncodeBmp(r->image));
        if (!again || again->pixels != r->image.pixels)
            __builtin_trap();
    }
    return 0;
}
