#pragma once
// A TColor as a screenshot pixel reads it.

#include "skin/controls/SkinControlKit.h"

// 0x00BBGGRR (system colours resolved) to the 0xRRGGBB of a screenshot pixel.
using skinctl::Rgb;
