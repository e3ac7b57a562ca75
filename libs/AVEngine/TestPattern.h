#pragma once
// The picture the own stream sends when no camera can be had: eight colour
// bars across the top half (they never move, so a receiver can be checked
// against them), and below them the sender's caption lines, the time of day
// and a white square that moves with every frame.

#include <cstdint>
#include <string>
#include <vector>

namespace av {

constexpr int kPatternWidth = 320, kPatternHeight = 240;

// The bars, left to right, as 0xFFRRGGBB; each is kPatternWidth / 8 wide.
extern const uint32_t kPatternBars[8];

// The caption strip below the bars: two lines of CP936 text drawn once with
// the system's font (the nickname is usually Chinese), as coverage 0..255 of
// kPatternWidth x kCaptionHeight pixels. Empty for no lines.
constexpr int kCaptionHeight = 40;
struct CaptionStrip {
    std::vector<uint8_t> coverage; // empty: no caption
};
CaptionStrip RenderCaption(const std::vector<std::string>& lines);

// Draws frame `frame` into pixels (kPatternWidth * kPatternHeight) with the
// caption strip RenderCaption made (or none), in the pattern's current
// settings (DeviceControls.h).
void DrawTestPattern(uint32_t* pixels, uint32_t frame, const CaptionStrip& caption = {});

// Draws text with the built-in 5 x 7 font, each dot `scale` pixels square.
void DrawSmallText(uint32_t* pixels, int width, int height, int x, int y, const std::string& text, int scale,
                   uint32_t colour);

} // namespace av
