#pragma once
// Shared by the edit tests: colours as the screen shows them.

#include "SkinControlKit.h"

namespace editkit {

using ::Rgb;

} // namespace editkit
