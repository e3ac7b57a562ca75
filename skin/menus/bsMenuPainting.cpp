/*
 * Redraws skin elements at new sizes and shapes windows to match. Frames and label strips take the
 * same path: the picture is opened as a source DC, stretched into a temporary bitmap, then copied
 * to the target at (0, 0). Nothing is kept here between calls; the region handle lives with the
 * caller.
 */
#include "skin/menus/bsMenuPainting.h"

#include "platform/components/Bitmap.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

HDC MenuTextDC(TCanvas* c)
{
    c->TextExtent(" "); // selects the font and its colour
    const HDC dc = c->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    return dc;
}

void DrawElementFrame(HDC dc, const TbsSkinPicture& picture, const TbsFramePoints& from, const TbsFramePoints& to,
                      int width, int height, bool drawClient, const TbsFrameStretch& st)
{
    if (!picture.Handle()) return;
    TbsBitmapDC source(picture.Handle());
    TbsBitmap frame;
    BuildPopupFrameImage(from, to, frame, source, RECT{0, 0, picture.Width(), picture.Height()}, width, height,
                         drawClient, st);
    frame.DrawToDC(dc, 0, 0);
}

// owned is read before it is written, so it must start as 0 or a valid region. Without a usable
// mask it ends as 0.
void ApplyElementRegion(HWND hwnd, HRGN& owned, const TbsSkinPicture* mask, const TbsFramePoints& from,
                        const TbsFramePoints& to, int width, int height, bool redraw)
{
    HRGN rgn = 0;
    if (mask && mask->Handle()) {
        TbsBitmapDC m(mask->Handle());
        BuildFrameRegion(rgn, from, to, m, width, height);
    }
    // The window keeps its own copy; ours goes with the window's owner.
    if (rgn) {
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, rgn, 0, RGN_COPY);
        SetWindowRgn(hwnd, copy, redraw);
    } else if (owned) {
        // Reached only when an earlier call shaped the window, so one that never had a region is
        // left alone.
        SetWindowRgn(hwnd, 0, redraw);
    }
    if (owned) DeleteObject(owned);
    owned = rgn;
}

void BuildLabelStrip(TBitmap& b, const TbsDataSkinLabelControl& l, const TbsSkinPicture& picture, int width,
                     const std::u16string& text, uint8_t charset)
{
    b.SetPixelFormat(TPixelFormat::pf32bit);
    b.SetSize(std::max(1, width), std::max(1, RectHeight(l.SkinRect)));
    if (picture.Handle() && !IsNullRect(l.SkinRect)) {
        TbsBitmapDC from(picture.Handle());
        TbsBitmap strip;
        BuildHStripImage(l.LeftTopPoint.x, RectWidth(l.SkinRect) - l.RightTopPoint.x, strip, from, l.SkinRect, width,
                         RectHeight(l.SkinRect), l.StretchEffect);
        strip.DrawToDC(b.Canvas()->GetHandle(), 0, 0);
    }
    TCanvas* c = b.Canvas();
    c->Font()->SetColor(l.FontColor);
    c->Font()->SetName(l.FontName);
    c->Font()->SetHeight(l.FontHeight);
    c->Font()->SetStyle(l.FontStyle);
    c->Font()->SetCharset(charset);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    // Keeps the skin's right margin at any width: with a skin 100 wide, client right 90 and a
    // strip of 150, the text ends at 150 + 90 - 100 = 140.
    RECT tr{l.ClientRect.left, l.ClientRect.top, b.GetWidth() + l.ClientRect.right - RectWidth(l.SkinRect),
            b.GetHeight()};
    // abs is needed because heights may be negative: -13 % 2 is -1, not 1.
    if (std::abs(l.FontHeight) % 2 == 1) tr.top -= 1;
    DrawTextWide(MenuTextDC(c), text, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
