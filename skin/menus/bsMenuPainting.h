#pragma once
// Drawing steps the menus, the images menu and the hint share: text on a
// canvas's DC, the 9-part frame of a popup element at a new size, and the
// window region cut from its mask.

#include "platform/components/Canvas.h"
#include "platform/win/Types.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"

class TbsDataSkinLabelControl;
class TBitmap;

// The canvas's DC with its font and colour selected and a clear background,
// for the routines that draw text on the DC directly.
win::HDC MenuTextDC(TCanvas* c);

// The stretch flags of a popup, hint or similar element.
template <class D>
TbsFrameStretch ElementStretch(const D& d)
{
    TbsFrameStretch st;
    st.Left = d.LeftStretch;
    st.Top = d.TopStretch;
    st.Right = d.RightStretch;
    st.Bottom = d.BottomStretch;
    st.Effect = d.StretchEffect;
    st.Type = static_cast<TbsStretchType>(d.StretchType);
    return st;
}

// The whole picture as a frame of width x height on dc at (0, 0).
void DrawElementFrame(win::HDC dc, const TbsSkinPicture& picture, const TbsFramePoints& from,
                      const TbsFramePoints& to, int width, int height, bool drawClient, const TbsFrameStretch& st);

// Gives the window the region of mask at the new geometry (or none) and
// keeps the region in owned (the previous one is deleted).
void ApplyElementRegion(win::HWND hwnd, win::HRGN& owned, const TbsSkinPicture* mask, const TbsFramePoints& from,
                        const TbsFramePoints& to, int width, int height, bool redraw);

// A "label" element's strip width pixels wide with text centred in its
// client part, drawn into b (made the strip's size).
void BuildLabelStrip(TBitmap& b, const TbsDataSkinLabelControl& label, const TbsSkinPicture& picture, int width,
                     const std::u16string& text, uint8_t charset);
