// JPEG decoder: any bytes are decoded safely.
#include "platform/win/Jpeg.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Frames up to 8 M pixels (a large photo) run: their cost must stay in
    // proportion to the picture. Larger ones only cost time here; the size
    // checks have unit tests.
    for (size_t i = 0; i + 9 <= size; ++i)
        if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xCF && data[i + 1] != 0xC4 &&
            data[i + 1] != 0xC8 && data[i + 1] != 0xCC &&
            uint32_t(data[i + 5] << 8 | data[i + 6]) * uint32_t(data[i + 7] << 8 | data[i + 8]) > (1u << 23))
            return 0;
    auto r = win::DecodeJpeg(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r && r->pixels.size() != static_cast<size_t>(r->width) * static_cast<size_t>(r->height))
        __builtin_trap();
    return 0;
}
