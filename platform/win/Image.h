#pragma once
// A decoded picture as every decoder hands it over and every encoder takes it:
// 32-bit pixels 0xAARRGGBB (bytes B, G, R, A in memory, the layout of a 32-bit
// DIB section), rows top-down without padding, straight (not premultiplied)
// alpha. Pictures without alpha have A = 0xFF.

#include <cstdint>
#include <vector>

namespace win {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // width * height
    bool hasAlpha = false;        // the source carried alpha or a transparent colour

    Image() = default;
    Image(int w, int h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

} // namespace win
