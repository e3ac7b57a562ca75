/*
 * Small GDI helpers that work on a DC the caller supplies: covering an area from part of a
 * picture, filling a rectangle with one colour and measuring the width of a text.
 */
#include "skin/ribbon/bsRibbonDraw.h"

#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

using namespace win;

void ribbondraw::CoverArea(HDC dc, const TbsSkinPicture& picture, const RECT& part, int w, int h, bool stretch,
                           TbsStretchType type)
{
    if (w <= 0 || h <= 0 || IsNullRect(part) || picture.Empty()) return;
    TbsBitmapDC source(picture.Handle());
    TbsBitmap area;
    BuildAreaImage(part, RECT{0, 0, w, h}, area, type, stretch, h, w, RECT{0, 0, 0, 0}, source);
    // When no image was built, dc keeps what it had.
    if (area.Empty()) return;
    BitBlt(dc, 0, 0, w, h, area.DC(), 0, 0, SRCCOPY);
}

void ribbondraw::FillSolid(HDC dc, const RECT& r, TColor color)
{
    HBRUSH b = CreateSolidBrush(::ColorToRGB(color));
    FillRect(dc, &r, b);
    DeleteObject(b);
}

int ribbondraw::TextWidth(HDC dc, const std::string& text)
{
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT sizes r to the text and draws nothing.
    DrawText(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    return RectWidth(r);
}
