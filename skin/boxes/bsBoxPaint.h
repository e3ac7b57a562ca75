#pragma once
// Drawing pieces the skinned list box and combo box share: solid fills on
// an off-screen bitmap, the skin's focus frame, the text charset rule and
// the default look's hot and pressed button fills.

#include "platform/components/Graphics.h"
#include "platform/win/Types.h"
#include "skin/data/bsBitmap.h"

#include <cstdint>
#include <string>

class TbsSkinData;

namespace boxpaint {

constexpr TColor kHotFill = 0xD2BDB6;
constexpr TColor kDownFill = 0xB59385;

void Fill(TbsBitmap& b, const win::RECT& r, TColor color);
void Frame(TbsBitmap& b, const win::RECT& r, TColor color);
// A one-pixel frame around a fill.
void FramedFill(TbsBitmap& b, const win::RECT& r, TColor frame, TColor fill);
// The skin's focus frame around the whole bitmap in the skin's button face colour.
void SkinFocusFrame(TbsBitmap& b, const TbsSkinData* data);
// The charset item and caption text take: the skin's resource strings',
// else the fallback font's.
uint8_t TextCharset(const TbsSkinData* data, TFont* fallback);
// The extent of text on dc; an empty text has no width but a line's height.
win::SIZE TextSize(win::HDC dc, const std::string& text);

} // namespace boxpaint
