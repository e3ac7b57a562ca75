/*
 * Draws solid rectangles, frames and a focus frame on a bitmap, and measures text. Fill and Frame
 * set the canvas brush afresh on each call, so neither relies on what an earlier call left there,
 * while SkinFocusFrame selects its own brush into the bitmap's DC.
 */
#include "skin/boxes/bsBoxPaint.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsUtils.h"

namespace boxpaint {

void Fill(TbsBitmap& b, const win::RECT& r, TColor color)
{
    TCanvas* c = b.GetCanvas();
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(color);
    c->FillRect(r);
    c->Refresh();
}

void Frame(TbsBitmap& b, const win::RECT& r, TColor color)
{
    TCanvas* c = b.GetCanvas();
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(color);
    c->FrameRect(r);
    c->Refresh();
}

void FramedFill(TbsBitmap& b, const win::RECT& r, TColor frame, TColor fill)
{
    // The outer fill must come first, as it covers the inside too: for 0,0,10,6 the second fill
    // takes 1,1,9,5 and leaves the edge.
    Fill(b, r, frame);
    Fill(b, win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, fill);
}

void SkinFocusFrame(TbsBitmap& b, const TbsSkinData* data)
{
    const win::HBRUSH brush = win::CreateSolidBrush(::ColorToRGB(data ? data->SkinColors.CBtnFace : clBtnFace));
    const win::HGDIOBJ old = win::SelectObject(b.DC(), brush);
    DrawSkinFocusRect(b.DC(), win::RECT{0, 0, b.Width(), b.Height()});
    // The old brush goes back first, since GDI does not delete a brush properly while a DC still
    // holds it.
    win::SelectObject(b.DC(), old);
    win::DeleteObject(brush);
}

// fallback is read only without skin strings, and must not be null then.
uint8_t TextCharset(const TbsSkinData* data, TFont* fallback)
{
    if (data && data->GetResourceStrData()) return data->GetResourceStrData()->CharSet;
    return fallback->GetCharset();
}

win::SIZE TextSize(win::HDC dc, const std::string& text)
{
    const std::string_view t = text.empty() ? std::string_view(" ") : std::string_view(text);
    win::SIZE sz{};
    win::GetTextExtentPoint32(dc, t, static_cast<int>(t.size()), &sz);
    if (text.empty()) sz.cx = 0;
    return sz;
}

} // namespace boxpaint
