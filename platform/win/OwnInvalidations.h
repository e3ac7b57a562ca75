#pragma once
// How many times a window itself was asked to repaint (InvalidateRect,
// InvalidateRgn, RedrawWindow with RDW_INVALIDATE on it), shown or not; a
// repaint reaching it from an ancestor, or its showing, moving or
// uncovering, is not counted (0 for no window). Something drawn in the
// window that is not a window of its own (a windowless control) changes
// only through these.

#include "platform/win/Types.h"

#include <cstdint>

namespace win {

uint32_t GetOwnInvalidationCount(HWND hwnd);

} // namespace win
