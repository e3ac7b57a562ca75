/*
 * Draws a framed panel and keeps its children inside the frame. A setter given a new value stores
 * it, realigns the children and asks for a repaint. Paint works inward from the edge with one
 * shrinking rectangle, so its steps and the inset summed in AdjustClientRect must stay in
 * agreement.
 */
#include "platform/components/Panel.h"

#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <algorithm>

using namespace win;

TPanel::TPanel(TComponent* owner) : TCustomControl(owner)
{
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks |
                   csReplicatable;
    width_ = 185;
    height_ = 41;
}

void TPanel::SetBevelOuter(TPanelBevel b)
{
    if (b == bevelOuter_) return;
    bevelOuter_ = b;
    Realign();
    Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel b)
{
    if (b == bevelInner_) return;
    bevelInner_ = b;
    Realign();
    Invalidate();
}

void TPanel::SetBevelWidth(int w)
{
    // The width never drops below 1, so a bevel is turned off with bvNone and not with width 0:
    // SetBevelWidth(0) at the default 1 clamps to 1 and returns unchanged.
    w = std::max(w, 1);
    if (w == bevelWidth_) return;
    bevelWidth_ = w;
    Realign();
    Invalidate();
}

void TPanel::SetBorderWidth(int w)
{
    w = std::max(w, 0);
    if (w == borderWidth_) return;
    borderWidth_ = w;
    Realign();
    Invalidate();
}

void TPanel::AdjustClientRect(RECT& r)
{
    // Each bevel other than bvNone takes bevelWidth_, bvSpace included. With a border of 4 and two
    // bevels of width 2 the inset is 4 + 2 + 2 = 8, so a 185 by 41 panel leaves 169 by 25.
    int inset = borderWidth_;
    if (bevelOuter_ != TPanelBevel::bvNone) inset += bevelWidth_;
    if (bevelInner_ != TPanelBevel::bvNone) inset += bevelWidth_;
    InflateRect(&r, -inset, -inset);
}

namespace {

// A bevel of width w inside r: light top-left and dark bottom-right (raised)
// or the other way (lowered); bvSpace is a plain band.
void Bevel(TCanvas* c, RECT& r, TPanelBevel b, int w, TColor face)
{
    if (b == TPanelBevel::bvNone) return;
    const TColor light = b == TPanelBevel::bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor dark = b == TPanelBevel::bvLowered ? clBtnHighlight : clBtnShadow;
    for (int i = 0; i < w; ++i) {
        if (b == TPanelBevel::bvSpace) {
            c->Brush()->SetColor(face);
            c->FrameRect(r);
        } else {
            c->Brush()->SetColor(light);
            // The light strips stop one pixel short of the far corners, so the top-right and
            // bottom-left pixels belong to the dark strips.
            c->FillRect(RECT{r.left, r.top, r.right - 1, r.top + 1});
            c->FillRect(RECT{r.left, r.top, r.left + 1, r.bottom - 1});
            c->Brush()->SetColor(dark);
            c->FillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom});
            c->FillRect(RECT{r.right - 1, r.top, r.right, r.bottom});
        }
        // r is the caller's rectangle: after w rounds it has lost w pixels per side, and the next
        // layer starts inside this bevel.
        InflateRect(&r, -1, -1);
    }
}

} // namespace

void TPanel::Paint()
{
    TCanvas* c = Canvas();
    RECT r{0, 0, width_, height_};
    Bevel(c, r, bevelOuter_, bevelWidth_, GetColor());
    InflateRect(&r, -borderWidth_, -borderWidth_);
    Bevel(c, r, bevelInner_, bevelWidth_, GetColor());
    c->Brush()->SetColor(GetColor());
    c->FillRect(r);
    const std::string text = GetText();
    if (text.empty()) return;
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    c->TextExtent("");
    HDC dc = c->GetHandle();
    SetTextColor(dc, ColorToRGB(GetEnabled() ? Font()->GetColor() : clGrayText));
    SetBkMode(dc, TRANSPARENT);
    // Left alignment adds no flag, as DT_LEFT is zero.
    UINT f = DT_SINGLELINE | DT_VCENTER;
    if (Alignment == TAlignment::taCenter) f |= DT_CENTER;
    else if (Alignment == TAlignment::taRightJustify) f |= DT_RIGHT;
    DrawText(dc, text, -1, &r, f);
}

void TPanel::Dispatch(TMessage& m)
{
    if (m.Msg == CM_TEXTCHANGED) {
        Invalidate();
        return;
    }
    // Paint covers every pixel (bevels and fill), so erasing first only
    // fills the same pixels twice. A kind that paints less drops csOpaque.
    if (m.Msg == WM_ERASEBKGND && (ControlStyle & csOpaque) && !(ComponentState() & csDesigning)) {
        m.Result = 1;
        return;
    }
    TCustomControl::Dispatch(m);
}
