#pragma once
// Inside the text unit: DrawText's line layout on its own, so tests can read
// the lines it makes (breaks, prefixes, ellipses) character by character.

#include "platform/win/FontEngine.h"
#include "platform/win/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace win {

struct TextLine {
    std::u32string text;            // the characters drawn, prefixes resolved
    std::vector<uint8_t> underline; // per character: 1 for a "&x" mark
    int width = 0;
};

// The lines DrawText draws for text in a rectangle of the given width.
std::vector<TextLine> LayoutText(FontRenderer& font, std::u16string_view text, int width, UINT format);

// A line read right to left, in the order it is shown from left to right. The
// program's texts hold no right-to-left letters, so only the punctuation and
// spaces at either end of the line take the reading direction and change
// sides (reversed); everything between them keeps its order.
void ReorderForRightToLeftReading(TextLine& line);

} // namespace win
