#pragma once
// Drawing pieces the ribbon, its pages and the application menu share.

#include "platform/components/Graphics.h"
#include "platform/win/Types.h"
#include "skin/data/bsSkinImage.h"

class TbsSkinPicture;

namespace ribbondraw {

// Part (picture coordinates) of picture covering (0, 0, w, h) of dc:
// tiled from the origin, or stretched by type (stFull over the whole area,
// stHorz in columns of its own width, stVert in rows of its own height).
void CoverArea(win::HDC dc, const TbsSkinPicture& picture, const win::RECT& part, int w, int h, bool stretch,
               TbsStretchType type);
void FillSolid(win::HDC dc, const win::RECT& r, TColor color);
// The text's extent with DT_CALCRECT on dc's current font.
int TextWidth(win::HDC dc, const std::string& text);

} // namespace ribbondraw
