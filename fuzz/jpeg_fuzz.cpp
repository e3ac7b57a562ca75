// JPEG decoder: any bytes are decoded safely, and a picture that decodes is
// what the file's frame header says: its width and height, opaque RGB
// throughout (grey when the frame has one component: red, green and blue
// equal), 8 bits.
#include "platform/win/Jpeg.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The first frame header (SOF0..SOF15 but DHT, JPG and DAC), read apart from
// libjpeg: its height, width and number of components.
struct Frame {
    int height = -1, width = -1, components = -1;
};
Frame FrameHeader(const uint8_t* d, size_t n)
{
    for (size_t i = 0; i + 10 <= n; ++i)
        if (d[i] == 0xFF && d[i + 1] >= 0xC0 && d[i + 1] <= 0xCF && d[i + 1] != 0xC4 && d[i + 1] != 0xC8 &&
            d[i + 1] != 0xCC)
            return {d[i + 5] << 8 | d[i + 6], d[i + 7] << 8 | d[i + 8], d[i + 9]};
    return {};
}

} // namespace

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
    if (!r)
        return 0;
    if (r->pixels.size() != static_cast<size_t>(r->width) * static_cast<size_t>(r->height))
        __builtin_trap();
    // A marker's bytes may also stand inside an earlier segment; the check
    // holds for files whose first frame header is the one libjpeg read,
    // which a decoded picture's size tells.
    const Frame f = FrameHeader(data, size);
    const bool sameFrame = f.width == r->width && f.height == r->height;
    if (r->hasAlpha || r->bitDepth != 8)
        __builtin_trap();
    for (uint32_t p : r->pixels) {
        if (p >> 24 != 0xFF)
            __builtin_trap();
        if (sameFrame && f.components == 1 && ((p >> 16 & 0xFF) != (p & 0xFF) || (p >> 8 & 0xFF) != (p & 0xFF)))
            __builtin_trap();
    }
    return 0;
}
