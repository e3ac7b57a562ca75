#pragma once
// The things the program's pictures show, each drawn into the unit square
// (0..100) of a canvas view: gifts, seal emblems, emoticon faces, level icons.

#include "tools/catpaint_draw.h"

#include <string>

namespace paint {

using IconFn = void (*)(Canvas&);

// By name ("rose", "heart", "cake" ...); throws for an unknown name.
IconFn Icon(const std::string& name);

// Emoticon faces: frame 0 is the resting face, frame 1 its movement (a
// blink, a tear running, a heart beating ...).
void Face(Canvas& c, const std::string& kind, int frame);

} // namespace paint
