/*
 * Measures a text and draws it within the label's bounds. DrawFlags turns the properties into
 * DrawText flags for AdjustBounds as well as Paint, so measured and drawn lines agree. Changes of
 * text or font arrive in Dispatch, which fits the bounds and then repaints. While the form is
 * loading AdjustBounds does nothing, and Loaded makes up for it.
 */
#include "platform/components/Label.h"

#include "platform/components/WinControl.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

using namespace win;

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    ControlStyle = csReplicatable | csSetCaption | csDoubleClicks | csClickEvents;
    SetParentColor(true);
    width_ = 65;
    height_ = 17;
}

UINT TLabel::DrawFlags() const
{
    UINT f = (wordWrap_ ? DT_WORDBREAK : 0) | DrawTextBiDiModeFlagsReadingOnly();
    // Right-to-left alignment mirrors the sides.
    const bool right = (alignment_ == TAlignment::taRightJustify) != UseRightToLeftAlignment();
    // Under right-to-left alignment a left-justified label gives false != true and so DT_RIGHT, a
    // right-justified one neither flag. Centring has no side and is tested first.
    if (alignment_ == TAlignment::taCenter) f |= DT_CENTER;
    else if (right) f |= DT_RIGHT;
    if (!ShowAccelChar) f |= DT_NOPREFIX;
    return f;
}

void TLabel::AdjustBounds()
{
    if (!autoSize_ || (ComponentState() & csLoading)) return;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    const std::string text = GetText();
    // Without wrapping the width starts at 0 and DT_CALCRECT widens it to the longest line.
    RECT r{0, 0, wordWrap_ ? width_ : 0, 0};
    // A blank stands in for an empty text, so the label keeps the height of one line.
    DrawText(dc, text.empty() ? std::string(" ") : text, -1, &r, DrawFlags() | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    int left = left_;
    // Keeps the right edge in place: left 10, width 65 and a text 40 wide give left 35, and the
    // edge stays at 75.
    if (DrawFlags() & DT_RIGHT) left = left_ + width_ - RectW(r);
    SetBounds(left, top_, RectW(r), RectH(r));
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::SetAutoSize(bool on)
{
    if (on == autoSize_) return;
    autoSize_ = on;
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment a)
{
    if (a == alignment_) return;
    alignment_ = a;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout l)
{
    if (l == layout_) return;
    layout_ = l;
    Invalidate();
}

void TLabel::SetWordWrap(bool on)
{
    if (on == wordWrap_) return;
    wordWrap_ = on;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool on)
{
    if (on == transparent_) return;
    transparent_ = on;
    // What shows behind the text is painted by the parent, so the parent has to repaint.
    if (Parent()) Parent()->Invalidate();
}

void TLabel::Paint()
{
    TCanvas* c = Canvas();
    const RECT client{0, 0, width_, height_};
    if (!transparent_) {
        c->Brush()->SetColor(GetColor());
        c->FillRect(client);
    }
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    HDC dc = c->GetHandle();
    c->TextExtent(""); // selects the font into the DC
    SetTextColor(dc, ColorToRGB(GetEnabled() ? Font()->GetColor() : clGrayText));
    SetBkMode(dc, TRANSPARENT);
    const std::string text = GetText();
    RECT r = client;
    if (layout_ != TTextLayout::tlTop) {
        RECT calc = client;
        DrawText(dc, text, -1, &calc, DrawFlags() | DT_CALCRECT);
        // A text taller than the label makes this negative: 17 - 27 = -10 moves the top up by 5
        // when centred and by 10 at the bottom.
        const int spare = RectH(client) - RectH(calc);
        r.top += layout_ == TTextLayout::tlCenter ? spare / 2 : spare;
    }
    DrawText(dc, text, -1, &r, DrawFlags());
}

void TLabel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        AdjustBounds();
        Invalidate();
        return;
    default: break;
    }
    TGraphicControl::Dispatch(m);
}
