/*
 * Paints and runs a panel with a caption, a close button and a roll button, which can shrink to a
 * strip and grow back. GetSkinData copies the element's areas; CaptionArea and LayoutButtons turn
 * them into places for the current size and roll state, which painting and hit testing share.
 * buttons_[0] is the close button and buttons_[1] the roll button; the mouse methods keep their
 * MouseIn and Down flags. SetRollState keeps the full size in RealWidth or RealHeight, and
 * rolling_ lets the panel's own resizing past the limit in SetBounds. A SkinElementIndex of -1
 * selects the unskinned look, measured by defaultCaptionHeight_.
 */
#include "skin/controls/bsSkinExPanel.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/controls/bsSkinButton.h" // the family's hot and pressed fills
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

#include <algorithm>

namespace {

// Right and bottom edges outside, as the window system tests.
bool PtIn(const win::RECT& r, win::POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Text reading upward with its start at (x, y) (the bottom end), as a font
// turned by 90 degrees draws it: drawn level in a turned copy of the area,
// then turned back. Clipped to clip.
void DrawUpwardText(win::HDC dc, int x, int y, const std::string& text, const win::RECT& clip)
{
    if (text.empty()) return;
    win::SIZE sz{};
    win::GetTextExtentPoint32(dc, text, int(text.size()), &sz);
    const int tw = sz.cx, th = sz.cy;
    if (tw <= 0 || th <= 0) return;
    // The turned text covers (x, y - tw) .. (x + th, y).
    TbsBitmap area, level;
    // The sides are swapped between the two bitmaps: text 40 wide and 12 high needs an area 12
    // wide and 40 high, whose top is at y - 40.
    area.SetSize(th, tw);
    level.SetSize(tw, th);
    // What is already painted there comes along, because the text is drawn without a background of
    // its own.
    win::BitBlt(area.DC(), 0, 0, th, tw, dc, x, y - tw, win::SRCCOPY);
    // area (th x tw) -> level (tw x th): level(u, v) = area(v, tw - 1 - u).
    for (int v = 0; v < th; ++v)
        for (int u = 0; u < tw; ++u) *level.GetPixelPtr(u, v) = *area.GetPixelPtr(v, tw - 1 - u);
    // The new bitmap's DC has neither the font nor the text colour, so both are taken from dc,
    // where the caller must have selected them.
    const win::HGDIOBJ oldFont = win::SelectObject(level.DC(), win::GetCurrentObject(dc, win::OBJ_FONT));
    win::SetTextColor(level.DC(), win::GetTextColor(dc));
    win::SetBkMode(level.DC(), win::TRANSPARENT);
    win::TextOut(level.DC(), 0, 0, text);
    // The font belongs to the caller and must not stay selected in a DC that goes away with the
    // bitmap.
    win::SelectObject(level.DC(), oldFont);
    // The inverse of the mapping above. For tw = 40, column 0, where the text starts, goes to row
    // 39 at the bottom, and column 39 to row 0.
    for (int v = 0; v < th; ++v)
        for (int u = 0; u < tw; ++u) *area.GetPixelPtr(v, tw - 1 - u) = *level.GetPixelPtr(u, v);
    // Saving the DC limits the narrower clip to this one draw.
    const int saved = win::SaveDC(dc);
    win::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    area.DrawToDC(dc, x, y - tw);
    win::RestoreDC(dc, saved);
}

} // namespace

TbsSkinExPanel::TbsSkinExPanel(TComponent* owner)
    : TbsSkinCustomControl(owner), glyph_(std::make_unique<TBitmap>())
{
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks |
                   csReplicatable;
    DrawFrameInParts = true;
    SetBounds(GetLeft(), GetTop(), 150, 100);
    SetSkinDataName("expanel");
}

TbsSkinExPanel::~TbsSkinExPanel() { DestroyOwned(); }

// ---------------------------------------------------------------- writers

void TbsSkinExPanel::SetGlyph(const TBitmap& value)
{
    glyph_->Assign(value);
    Repaint();
}

void TbsSkinExPanel::SetNumGlyphs(int value)
{
    // One or two cells; with two, the second is drawn while the panel is disabled (see
    // DrawCaptionContent).
    numGlyphs_ = std::clamp(value, 1, 2);
    Repaint();
}

void TbsSkinExPanel::SetSpacing(int32_t value)
{
    spacing_ = value;
    Repaint();
}

void TbsSkinExPanel::SetCaptionImageIndex(int32_t value)
{
    if (value == captionImageIndex_) return;
    captionImageIndex_ = value;
    Repaint();
}

void TbsSkinExPanel::SetDefaultCaptionHeight(int32_t value)
{
    defaultCaptionHeight_ = value;
    // Unskinned, the client area starts below this height (AdjustClientRect), so the children have
    // to be realigned as well.
    if (SkinElementIndex == -1) {
        Repaint();
        Realign();
    }
}

void TbsSkinExPanel::SetRollKind(TbsExPanelRollKind value)
{
    rollKind_ = value;
    Repaint();
}

void TbsSkinExPanel::SetShowRollButton(bool value)
{
    showButton_[1] = value;
    Repaint();
}

void TbsSkinExPanel::SetShowCloseButton(bool value)
{
    showButton_[0] = value;
    Repaint();
}

void TbsSkinExPanel::Close()
{
    // Hidden first, so OnClose finds the panel already invisible.
    SetVisible(false);
    if (OnClose && !Designing()) OnClose(this);
}

// The width left by a horizontal roll. Unskinned, the strip is as thick as the caption is high;
// skinned, it takes the thickness of its own rolled picture. GetRollHeight does the same for a
// vertical roll.
int TbsSkinExPanel::GetRollWidth() const
{
    return SkinElementIndex == -1 ? defaultCaptionHeight_ : RectWidth(RollHSkinRect);
}

int TbsSkinExPanel::GetRollHeight() const
{
    return SkinElementIndex == -1 ? defaultCaptionHeight_ : RectHeight(RollVSkinRect);
}

void TbsSkinExPanel::SetRollState(bool value)
{
    if (value == rollState_) return;
    rollState_ = value;
    // Set until the sizes are done, so that SetBounds takes them as given. For example, an
    // unskinned 150 x 100 panel with a caption height of 20, rolled vertically, keeps 100 in
    // RealHeight and becomes 150 x 20; unrolling sets 100 again.
    rolling_ = true;
    if (value) {
        // The strip is built as one picture of its own, not as four borders and a client fill.
        DrawFrameInParts = false;
        // A minimum size could keep the panel from shrinking to the strip, so the constraints are
        // put aside until it is unrolled.
        saved_ = Constraints();
        SetConstraints(TSizeConstraints{});
        // Alignment stays off for as long as the panel is rolled, so the children are not squeezed
        // into the strip. The unrolling branch makes the matching EnableAlign call, and the two
        // must stay paired.
        DisableAlign();
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(false);
        if (rollKind_ == rkRollVertical) {
            // 0 means that no full height is kept. If one is kept already, neither it nor the
            // current height is touched; RealWidth works the same way.
            if (RealHeight == 0) {
                RealHeight = GetHeight();
                SetHeight(GetRollHeight());
            }
        } else if (RealWidth == 0) {
            RealWidth = GetWidth();
            SetWidth(GetRollWidth());
        }
    } else {
        DrawFrameInParts = true;
        SetConstraints(saved_);
        if (rollKind_ == rkRollHorizontal) {
            SetWidth(RealWidth);
            // Back to 0, or the next roll would neither store the width nor shrink the panel.
            RealWidth = 0;
        } else {
            SetHeight(RealHeight);
            RealHeight = 0;
        }
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(true);
        EnableAlign();
    }
    // Cleared before the event, so a handler that resizes a rolled panel is held to the strip's
    // thickness.
    rolling_ = false;
    Repaint();
    if (OnChangeRollState && !Designing()) OnChangeRollState(this);
}

void TbsSkinExPanel::SetBounds(int left, int top, int width, int height)
{
    // From outside, only the length of a rolled panel can change. Rolled vertically with a strip
    // height of 20, a request for 300 x 200 gives 300 x 20.
    if (rollState_ && !rolling_) {
        if (rollKind_ == rkRollHorizontal)
            width = GetRollWidth();
        else
            height = GetRollHeight();
    }
    TbsSkinCustomControl::SetBounds(left, top, width, height);
}

void TbsSkinExPanel::AdjustClientRect(win::RECT& r)
{
    // The designer uses the unskinned measures even when the panel has a skin element. If the base
    // leaves r at (0, 0, 150, 100), a caption height of 20 makes it (1, 20, 149, 99).
    if (SkinElementIndex == -1 || Designing()) {
        TbsSkinCustomControl::AdjustClientRect(r);
        r.top += defaultCaptionHeight_;
        r.left += 1;
        r.right -= 1;
        r.bottom -= 1;
        return;
    }
    r = NewClientRect;
}

// ---------------------------------------------------------------- skin

void TbsSkinExPanel::GetSkinData()
{
    // Must come first: the check below relies on the SkinElementIndex it leaves.
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    const auto* d = dynamic_cast<const TbsDataSkinExPanelControl*>(SkinData()->ControlList[SkinElementIndex].get());
    // An element of another kind leaves this class's areas as they were.
    if (!d) return;
    RollHSkinRect = d->RollHSkinRect;
    RollVSkinRect = d->RollVSkinRect;
    RollLeftOffset = d->RollLeftOffset;
    RollRightOffset = d->RollRightOffset;
    RollTopOffset = d->RollTopOffset;
    RollBottomOffset = d->RollBottomOffset;
    RollVCaptionRect = d->RollVCaptionRect;
    RollHCaptionRect = d->RollHCaptionRect;
    CloseButtonRect = d->CloseButtonRect;
    CloseButtonActiveRect = d->CloseButtonActiveRect;
    CloseButtonDownRect = d->CloseButtonDownRect;
    // Fills in missing button states: a null active area falls back to the normal one, and a null
    // pressed area to the active one just settled. With only a normal area given, all three states
    // look the same.
    auto states = [](const win::RECT& n, const win::RECT& a, const win::RECT& dn, win::RECT& on, win::RECT& oa,
                     win::RECT& od) {
        on = n;
        oa = IsNullRect(a) ? n : a;
        od = IsNullRect(dn) ? oa : dn;
    };
    states(d->HRollButtonRect, d->HRollButtonActiveRect, d->HRollButtonDownRect, HRollButtonRect,
           HRollButtonActiveRect, HRollButtonDownRect);
    states(d->HRestoreButtonRect, d->HRestoreButtonActiveRect, d->HRestoreButtonDownRect, HRestoreButtonRect,
           HRestoreButtonActiveRect, HRestoreButtonDownRect);
    states(d->VRollButtonRect, d->VRollButtonActiveRect, d->VRollButtonDownRect, VRollButtonRect,
           VRollButtonActiveRect, VRollButtonDownRect);
    states(d->VRestoreButtonRect, d->VRestoreButtonActiveRect, d->VRestoreButtonDownRect, VRestoreButtonRect,
           VRestoreButtonActiveRect, VRestoreButtonDownRect);
    CaptionRect = d->CaptionRect;
    FontName = d->FontName;
    FontHeight = d->FontHeight;
    FontStyle = d->FontStyle;
    FontColor = d->FontColor;
    ButtonsTransparent = d->ButtonsTransparent;
    ButtonsTransparentColor = d->ButtonsTransparentColor;
}

void TbsSkinExPanel::ChangeSkinData()
{
    TbsSkinCustomControl::ChangeSkinData();
    // The new skin's strip may have another thickness, so a rolled panel takes it at once. An
    // unrolled one only has its children realigned to the new client area.
    rolling_ = true;
    if (!rollState_)
        Realign();
    else if (rollKind_ == rkRollVertical)
        SetHeight(GetRollHeight());
    else
        SetWidth(GetRollWidth());
    rolling_ = false;
}

// ---------------------------------------------------------------- layout

win::RECT TbsSkinExPanel::CaptionArea() const
{
    // The unskinned caption is the same whichever way the panel is rolled.
    if (SkinElementIndex == -1) return win::RECT{2, 2, GetWidth() - 2, defaultCaptionHeight_ - 1};
    if (!rollState_) {
        win::RECT c = CaptionRect;
        // Keeps the caption's distance from the right edge as in the skin. With a SkinRect 100
        // wide, a caption ending at 90 and a panel 250 wide, the caption ends at 240, still 10
        // from the edge.
        c.right += GetWidth() - RectWidth(SkinRect);
        return c;
    }
    if (rollKind_ == rkRollVertical) {
        win::RECT c = RollVCaptionRect;
        c.right += GetWidth() - RectWidth(RollVSkinRect);
        return c;
    }
    win::RECT c = RollHCaptionRect;
    // This strip grows downward, so it is the bottom edge that follows the panel's size.
    c.bottom += GetHeight() - RectHeight(RollHSkinRect);
    return c;
}

void TbsSkinExPanel::LayoutButtons()
{
    // Must run before anything reads the buttons' areas. The close button is placed first, because
    // the roll button is measured from it.
    win::RECT& close = buttons_[0].R;
    win::RECT& roll = buttons_[1].R;
    if (SkinElementIndex == -1) {
        // With a caption height of 20, ch is 14. On a panel 150 wide the close button spans 134 to
        // 148 and the roll button 120 to 134, both from 3 to 17 down.
        const int ch = defaultCaptionHeight_ - 6;
        if (!VerticalStrip()) {
            // A hidden close button leaves an area that matters only for the edge the roll button
            // is placed against. At a width of 150 its left is 148, so the roll button moves up to
            // the place of the close button. The other branches do likewise.
            close = showButton_[0] ? win::RECT{GetWidth() - ch - 2, 3, GetWidth() - 2, ch + 3}
                                   : win::RECT{GetWidth() - 2, 0, 0, 0};
            roll = win::RECT{close.left - ch, 3, close.left, ch + 3};
        } else {
            close = showButton_[0] ? win::RECT{3, 3, ch + 3, ch + 3} : win::RECT{0, 0, 0, 3};
            roll = win::RECT{3, close.bottom, ch + 3, close.bottom + ch};
        }
    } else {
        const win::RECT t = CaptionArea();
        // The gap between the two buttons, needed only when the close button is there.
        const int g = showButton_[0] ? 2 : 0;
        if (!VerticalStrip()) {
            close = showButton_[0] ? win::RECT{t.right - RectWidth(CloseButtonRect), t.top, t.right,
                                               t.top + RectHeight(CloseButtonRect)}
                                   : win::RECT{t.right, 0, 0, 0};
            // The roll picture sets the button's size in both states, so the button keeps this
            // size when the restore picture is shown.
            roll = win::RECT{close.left - RectWidth(VRollButtonRect) - g, t.top, close.left - g,
                             t.top + RectHeight(VRollButtonRect)};
        } else {
            close = showButton_[0] ? win::RECT{t.left, t.top, t.left + RectWidth(CloseButtonRect),
                                               t.top + RectHeight(CloseButtonRect)}
                                   : win::RECT{0, 0, 0, t.top};
            roll = win::RECT{t.left, close.bottom + g, t.left + RectWidth(HRollButtonRect),
                             close.bottom + g + RectHeight(HRollButtonRect)};
        }
    }
    // Cleared last, so that DrawButton's null check passes over it.
    if (!showButton_[1]) roll = win::RECT{};
}

// The length of caption taken by the shown buttons, including the gap that LayoutButtons leaves
// between skinned ones; needs LayoutButtons first. Two buttons of 14 take 28 unskinned and 30
// skinned.
int TbsSkinExPanel::ButtonsUsed() const
{
    int used = 0;
    for (int i = 0; i < 2; ++i)
        if (showButton_[i])
            used += VerticalStrip() ? RectHeight(buttons_[i].R) : RectWidth(buttons_[i].R);
    if (SkinElementIndex != -1 && showButton_[0] && showButton_[1]) used += 2;
    return used;
}

// ---------------------------------------------------------------- painting

void TbsSkinExPanel::DrawButton(win::HDC dc, int index)
{
    const TCaptionButton& btn = buttons_[index];
    const win::RECT& r = btn.R;
    if (IsNullRect(r)) return;
    // An element without its picture also gets the unskinned button.
    if (SkinElementIndex == -1 || !Picture) {
        TCanvas c;
        c.SetHandle(dc);
        c.Brush()->SetColor(clBtnFace);
        c.FillRect(r);
        // The pressed fill needs the pointer on the button as well: dragged off, a held button
        // looks normal until the pointer returns.
        if (btn.MouseIn) {
            c.Brush()->SetColor(clNavy);
            c.FillRect(r);
            c.Brush()->SetColor(btn.Down ? kbsButtonDownFill : kbsButtonHotFill);
            c.FillRect(win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
        }
        c.SetHandle(0);
        win::RECT g = r;
        // Only the left and top edges move, by 2, so the middle of the glyph's area shifts by 1
        // pixel right and down.
        if (btn.Down && btn.MouseIn) {
            g.left += 2;
            g.top += 2;
        }
        if (index == 0) {
            DrawCloseGlyphCentered(dc, g, 0);
        } else {
            const int kind = rollKind_ == rkRollVertical ? (rollState_ ? 4 : 3) : (rollState_ ? 2 : 1);
            DrawArrowImage(dc, g, 0, kind);
        }
        return;
    }
    // The normal, active and pressed areas for what a click would do next: roll while the panel is
    // open, restore while it is rolled.
    const win::RECT *n, *a, *d;
    if (index == 0) {
        n = &CloseButtonRect;
        a = &CloseButtonActiveRect;
        d = &CloseButtonDownRect;
    } else if (!rollState_ && rollKind_ == rkRollVertical) {
        n = &VRollButtonRect;
        a = &VRollButtonActiveRect;
        d = &VRollButtonDownRect;
    } else if (!rollState_) {
        n = &HRollButtonRect;
        a = &HRollButtonActiveRect;
        d = &HRollButtonDownRect;
    } else if (rollKind_ == rkRollVertical) {
        n = &VRestoreButtonRect;
        a = &VRestoreButtonActiveRect;
        d = &VRestoreButtonDownRect;
    } else {
        n = &HRestoreButtonRect;
        a = &HRestoreButtonActiveRect;
        d = &HRestoreButtonDownRect;
    }
    const win::RECT& src = btn.Down && btn.MouseIn ? *d : btn.MouseIn ? *a : *n;
    // With no area for this state, the caption's background stays visible.
    if (IsNullRect(src)) return;
    TbsBitmap piece;
    CopyPictureArea(piece, *Picture, src);
    // Without transparency the piece is stretched to the button's area; with it, the piece is
    // drawn at its own size from the top left corner.
    if (!ButtonsTransparent) {
        win::StretchBlt(dc, r.left, r.top, RectWidth(r), RectHeight(r), piece.DC(), 0, 0, piece.Width(),
                        piece.Height(), win::SRCCOPY);
        return;
    }
    // A TColor may name a system colour, so it is resolved to RGB before it is compared with
    // pixels.
    piece.SetTransparentColor(ColorToBsColor(::ColorToRGB(ButtonsTransparentColor)));
    piece.Transparent = true;
    piece.DrawToDC(dc, r.left, r.top);
}

void TbsSkinExPanel::DrawCaptionContent(TbsBitmap& b, win::RECT k, TColor color, const TFont& font)
{
    const win::HDC dc = b.DC();
    TFont f;
    f.Assign(font);
    // f has to live as long as it is selected; the old font is put back at the end, before f is
    // destroyed.
    const win::HGDIOBJ oldFont = win::SelectObject(dc, f.Handle());
    win::SetTextColor(dc, ColorToRGB(color));
    win::SetBkMode(dc, win::TRANSPARENT);
    // The image list is used only when there is no glyph, and only for an index it really has.
    const bool image = glyph_->Empty() && CaptionImageList && captionImageIndex_ >= 0 &&
                       captionImageIndex_ < CaptionImageList->GetCount();
    const int cells = std::max(numGlyphs_, 1);
    // The glyph is a row of equal cells: 32 pixels with two cells gives a width of 16.
    const int gw = glyph_->Empty() ? 0 : glyph_->GetWidth() / cells, gh = glyph_->GetHeight();
    // Cells count from 1 here.
    const int cell = !GetEnabled() && numGlyphs_ == 2 ? 2 : 1;
    if (!VerticalStrip()) {
        if (image) {
            const int ih = CaptionImageList->GetHeight();
            // Centred by height: in a caption from 0 to 20, an image 16 high starts at 10 - 8 = 2.
            // What it takes, plus the spacing, comes off the left of the text's area.
            CaptionImageList->Draw(dc, k.left, k.top + RectHeight(k) / 2 - ih / 2, captionImageIndex_, GetEnabled());
            k.left += CaptionImageList->GetWidth() + spacing_;
        } else if (gw > 0) {
            DrawGlyphStripFrame(dc, k.left, k.top + RectHeight(k) / 2 - gh / 2, cell, cells, GlyphRef(*glyph_));
            k.left += gw + spacing_;
        }
        DrawRectText(dc, GetCaption(), k);
    } else {
        win::SIZE sz{};
        const std::string text = GetCaption();
        win::GetTextExtentPoint32(dc, text, int(text.size()), &sz);
        // Turned upward, the text's height becomes its width. In a strip starting at 2 and 16
        // wide, text 12 high starts at 2 + 8 - 6 = 4.
        const int x = k.left + RectWidth(k) / 2 - sz.cy / 2;
        // The strip is filled from the bottom upward: y is the lower end of the next piece, first
        // the picture, then the text.
        int y = k.bottom - (SkinElementIndex == -1 ? 2 : 0);
        if (image) {
            const int iw = CaptionImageList->GetWidth(), ih = CaptionImageList->GetHeight();
            CaptionImageList->Draw(dc, k.left + RectWidth(k) / 2 - iw / 2, y - ih, captionImageIndex_, GetEnabled());
            y -= ih + spacing_ + (SkinElementIndex == -1 ? 2 : 0);
        } else if (gw > 0) {
            DrawGlyphStripFrame(dc, k.left + RectWidth(k) / 2 - gw / 2, y - gh, cell, cells, GlyphRef(*glyph_));
            y -= gh + spacing_ + (SkinElementIndex == -1 ? 2 : 0);
        }
        DrawUpwardText(dc, x, y, text, k);
    }
    win::SelectObject(dc, oldFont);
}

void TbsSkinExPanel::CreateControlDefaultImage(TbsBitmap& b)
{
    const int w = GetWidth(), h = GetHeight();
    TCanvas* c = b.GetCanvas();
    // A one pixel border comes from filling the whole area with the shadow colour and then all but
    // the edge with the face colour.
    auto frame = [&](const win::RECT& r) {
        c->Brush()->SetColor(clBtnShadow);
        c->FillRect(r);
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    };
    auto bevel = [&](const win::RECT& r) {
        // Highlight on the top and left, face on the right and bottom.
        c->Brush()->SetColor(clBtnHighlight);
        c->FillRect(win::RECT{r.left, r.top, r.right, r.top + 1});
        c->FillRect(win::RECT{r.left, r.top, r.left + 1, r.bottom});
    };
    // Has to precede ButtonsUsed, which measures the areas set here.
    LayoutButtons();
    win::RECT k;
    if (!VerticalStrip()) {
        frame(win::RECT{0, 0, w, h});
        frame(win::RECT{0, 0, w, defaultCaptionHeight_});
        bevel(win::RECT{1, 1, w - 1, defaultCaptionHeight_ - 1});
        k = win::RECT{2, 2, w - 2, defaultCaptionHeight_ - 2};
        k.left += 2;
        // With a width of 150 and two buttons of 14, the text's area ends at 148 - 30 = 118, 2
        // short of the roll button at 120.
        k.right -= ButtonsUsed() + 2;
    } else {
        frame(win::RECT{0, 0, w, h});
        bevel(win::RECT{1, 1, w - 1, h - 1});
        k = win::RECT{2, 2, w - 2, h - 2};
        // In the upright strip the buttons sit at the top, so the text loses room there.
        k.top += ButtonsUsed() + 2;
    }
    // Takes the canvas's own tools out of the DC, since the caption is drawn on that DC directly.
    c->Refresh();
    TFont font;
    font.Assign(*DefaultFont());
    const TbsSkinData* data = SkinData();
    // The character set of the skin's strings replaces the font's own, so the caption is drawn in
    // the same one.
    if (data && data->GetResourceStrData()) font.SetCharset(data->GetResourceStrData()->CharSet);
    DrawCaptionContent(b, k, DefaultFont()->GetColor(), font);
    for (int i = 0; i < 2; ++i)
        if (showButton_[i]) DrawButton(b.DC(), i);
}

void TbsSkinExPanel::CreateControlSkinImage(TbsBitmap& b)
{
    TFont font;
    SkinFaceFont(font, UseSkinFont, FontName, FontHeight, FontStyle, *DefaultFont(), SkinData());
    const int w = GetWidth(), h = GetHeight();
    if (!rollState_) {
        TbsSkinCustomControl::CreateControlSkinImage(b);
    } else if (rollKind_ == rkRollVertical) {
        // A rolled panel has its own picture in the skin. The strip's thickness comes from that
        // picture, and only its length follows the panel.
        BuildHStripImage(RollLeftOffset, RollRightOffset, b, TbsBitmapDC(Picture->Handle()), RollVSkinRect, w,
                         RectHeight(RollVSkinRect), TopStretch);
    } else {
        BuildVStripImage(RollTopOffset, RollBottomOffset, b, TbsBitmapDC(Picture->Handle()), RollHSkinRect,
                         RectWidth(RollHSkinRect), h, TopStretch);
    }
    LayoutButtons();
    win::RECT t = CaptionArea();
    if (VerticalStrip())
        t.top += ButtonsUsed();
    else
        t.right -= ButtonsUsed();
    DrawCaptionContent(b, t, FontColor, font);
    for (int i = 0; i < 2; ++i)
        if (showButton_[i]) DrawButton(b.DC(), i);
}

// ---------------------------------------------------------------- mouse

void TbsSkinExPanel::RedrawButtons()
{
    // The buttons are part of the panel's one-piece picture.
    Repaint();
}

void TbsSkinExPanel::HitTestButtons(int x, int y)
{
    if (!showButton_[0] && !showButton_[1]) return;
    // The size or the roll state may have changed since the last paint, so the areas are worked
    // out again.
    LayoutButtons();
    OldActiveButton = ActiveButton;
    ActiveButton = -1;
    for (int i = 0; i < 2; ++i)
        if (showButton_[i] && PtIn(buttons_[i].R, win::POINT{x, y})) {
            ActiveButton = i;
            break;
        }
    // A pressed button keeps the other from lighting up.
    if (CaptureButton != -1 && ActiveButton != CaptureButton && ActiveButton != -1) ActiveButton = -1;
    // The flags and the picture change only when the pointer enters or leaves a button, so moving
    // within one costs no repaint.
    if (ActiveButton == OldActiveButton) return;
    if (OldActiveButton != -1) buttons_[OldActiveButton].MouseIn = false;
    if (ActiveButton != -1) buttons_[ActiveButton].MouseIn = true;
    RedrawButtons();
}

void TbsSkinExPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A press can arrive without a move before it, so the button under the pointer is looked up
    // now.
    HitTestButtons(x, y);
    if (ActiveButton != -1) {
        // Remembers which button is held until the release, while ActiveButton goes on following
        // the pointer.
        CaptureButton = ActiveButton;
        buttons_[CaptureButton].MouseIn = true;
        buttons_[CaptureButton].Down = true;
        RedrawButtons();
    }
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
}

void TbsSkinExPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
    if (CaptureButton == -1) return;
    const int index = CaptureButton;
    TCaptionButton& btn = buttons_[index];
    btn.Down = false;
    // Released elsewhere, the button loses its highlight, and the check below then skips its
    // action.
    if (ActiveButton != index) btn.MouseIn = false;
    RedrawButtons();
    if (btn.MouseIn) {
        // Cleared before the action, so that the test after it may light either button.
        CaptureButton = -1;
        if (index == 0)
            Close();
        else
            SetRollState(!rollState_);
        // Rolling moves the buttons under a pointer that stays where it was, so the highlight is
        // found again in the new layout.
        HitTestButtons(x, y);
        Repaint();
    }
    CaptureButton = -1;
}

void TbsSkinExPanel::MouseMove(TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseMove(shift, x, y);
    HitTestButtons(x, y);
}

// ---------------------------------------------------------------- messages

int TbsSkinExPanel::NCHitTest(win::POINT p)
{
    // Takes a point in client coordinates and returns a hit code, or -1 to leave the answer to the
    // inherited handling.
    LayoutButtons();
    const win::RECT c = CaptionArea();
    if (Moveable && IsPointInRect(c, p)) {
        bool onButton = false;
        for (int i = 0; i < 2; ++i)
            if (showButton_[i] && PtIn(buttons_[i].R, p)) onButton = true;
        if (!onButton) {
            // Once a point counts as caption, the window system sends non-client moves that do not
            // reach MouseMove, so a lit button has to be put out here.
            if (ActiveButton != -1) {
                ActiveButton = -1;
                buttons_[0].MouseIn = buttons_[1].MouseIn = false;
                Repaint();
            }
            // Makes the window system drag the panel as it would drag a window by its title.
            return win::HTCAPTION;
        }
    }
    if (Sizeable && !rollState_) {
        const int w = GetWidth(), h = GetHeight();
        win::RECT br, re, be;
        if (SkinElementIndex == -1) {
            // Unskinned, the grips are the outer 2 pixels: on a 150 x 100 panel the corner is
            // (148, 98) to (150, 100). Skinned, everything right of and below the client area is a
            // grip.
            br = {w - 2, h - 2, w, h};
            re = {w - 2, 0, w, h - 2};
            be = {0, h - 2, w - 2, h};
        } else {
            const win::RECT& n = NewClientRect;
            br = {n.right, n.bottom, w, h};
            re = {n.right, 0, w, n.bottom};
            be = {0, n.bottom, n.right, h};
        }
        if (PtIn(br, p)) return win::HTBOTTOMRIGHT;
        if (PtIn(be, p)) return win::HTBOTTOM;
        if (PtIn(re, p)) return win::HTRIGHT;
    }
    return -1;
}

void TbsSkinExPanel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case win::WM_NCHITTEST:
        if ((Sizeable || Moveable) && !Designing()) {
            // The message packs screen coordinates as two signed 16-bit halves. The sign matters
            // on a monitor left of or above the main one, where 0xFFF6 means -10, not 65526.
            const win::POINT screen{int16_t(m.LParam & 0xFFFF), int16_t((m.LParam >> 16) & 0xFFFF)};
            const int code = NCHitTest(ScreenToClient(screen));
            if (code != -1) {
                m.Result = code;
                return;
            }
        }
        break;
    case win::WM_NCLBUTTONDOWN: {
        // The window system sizes a child by its edges as it moves one by
        // its caption.
        const win::WPARAM edge = m.WParam == win::WPARAM(win::HTBOTTOMRIGHT) ? win::WMSZ_BOTTOMRIGHT
                                 : m.WParam == win::WPARAM(win::HTBOTTOM)    ? win::WMSZ_BOTTOM
                                 : m.WParam == win::WPARAM(win::HTRIGHT)     ? win::WMSZ_RIGHT
                                                                             : 0;
        // 0 stands for any other hit, which goes on to the inherited handling. Otherwise the edge
        // in the low bits of SC_SIZE tells the window system which side to drag.
        if (edge && Sizeable && HandleAllocated()) {
            win::SendMessage(Handle(), win::WM_SYSCOMMAND, win::SC_SIZE | edge, m.LParam);
            return;
        }
        break;
    }
    case win::WM_SIZE:
    case win::WM_SIZING:
        // The inherited handling takes in the new size before the children are aligned to it.
        TbsSkinCustomControl::Dispatch(m);
        if (Sizeable) Realign();
        return;
    case CM_TEXTCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        // The caption is part of the panel's own picture, so a new text shows only after a
        // repaint.
        Repaint();
        return;
    case CM_MOUSEENTER:
        TbsSkinCustomControl::Dispatch(m);
        // CM_MOUSELEAVE clears the highlight but not ActiveButton. Testing a point outside the
        // panel resets it; otherwise, coming back onto the same button would count as no change
        // and leave it dark.
        if (!Designing()) HitTestButtons(-1, -1);
        return;
    case CM_MOUSELEAVE:
        TbsSkinCustomControl::Dispatch(m);
        if (!Designing()) {
            bool changed = false;
            for (auto& b : buttons_)
                if (b.MouseIn) {
                    b.MouseIn = false;
                    changed = true;
                }
            // Repaints only if a button was lit, so a pointer that merely crossed the panel costs
            // nothing.
            if (changed) RedrawButtons();
        }
        return;
    default: break;
    }
    TbsSkinCustomControl::Dispatch(m);
}
