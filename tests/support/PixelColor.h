#pragma once
// A TColor as a screenshot pixel reads it.

#include "platform/components/Graphics.h"

#include <cstdint>

// 0x00BBGGRR (system colours resolved) to the 0xRRGGBB of a screenshot pixel.
inline uint32_t Rgb(TColor c)
{
    const uint32_t v = ::ColorToRGB(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
