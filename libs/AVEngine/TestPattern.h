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

// Draws frame `frame` into pixels (kPatternWidth * kPatternHeight). Lines
// are CP936 text; characters the small built-in font lacks show as boxes.
void DrawTestPattern(uint32_t* pixels, uint32_t frame, const std::vector<std::string>& lines);

// Draws text with the built-in 5 x 7 font, each dot `scale` pixels square.
void DrawSmallText(uint32_t* pixels, int width, int height, int x, int y, const std::string& text, int scale,
                   uint32_t colour);

} // namespace av
