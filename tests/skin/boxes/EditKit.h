#pragma once
// Shared by the edit tests: colours as the screen shows them.

#include "skin/controls/SkinControlKit.h"

namespace editkit {

// A colour (system colours resolved) as 0xRRGGBB: the kit's own.
using skinctl::Rgb;

} // namespace editkit
