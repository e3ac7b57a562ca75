#pragma once
// Shared by the edit tests: colours as the screen shows them.

#include "skin/controls/SkinControlKit.h"

namespace editkit {

// A colour (system colours resolved) as 0xRRGGBB.
inline uint32_t Rgb(TColor c)
{
    const win::COLORREF v = ColorToRGB(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

} // namespace editkit
