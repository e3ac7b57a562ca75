#pragma once
// A decoded picture as every decoder hands it over and every encoder takes it:
// 32-bit pixels 0xAARRGGBB (bytes B, G, R, A in memory, the layout of a 32-bit
// DIB section), rows top-down without padding, straight (not premultiplied)
// alpha. Pictures without alpha have A = 0xFF.

#include <cstdint>
#include <optional>
#include <vector>

namespace win {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // width * height
    bool hasAlpha = false;        // the source carried alpha or a transparent colour

    // Facts about the source, kept so that a picture is written back in the
    // form it came in (the encoders fall back to a plain form when the pixels
    // no longer fit it). Zero / empty when unknown or not applicable.
    int bitDepth = 0;       // BMP: bits per pixel; PNG: bits per sample
    int pngColorType = -1;  // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    // Colour table, 0xAARRGGBB entries. BMP: A = 0xFF. PNG: A from tRNS.
    std::vector<uint32_t> palette;
    // tRNS of a grey or RGB PNG: the transparent colour as 0x00RRGGBB in the
    // decoded (8-bit) pixels; those pixels have A = 0.
    std::optional<uint32_t> transparentColor;

    Image() = default;
    Image(int w, int h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

} // namespace win
