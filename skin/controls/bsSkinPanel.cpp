/*
 * Draws and runs a container panel with an optional border, caption bar, check box and roll-up
 * arrow, either from the active skin or in plain system colours when SkinElementIndex is -1.
 * Painting and layout both start by refreshing the skin fields through GetSkinData, and CalcSize
 * must run before NewClientRect is used. The caption rectangle stored while painting is the one a
 * skinned panel later tests mouse clicks against. Rolling up hides the children and shrinks the
 * height, with RealHeight holding the old height, or -1 while nothing is rolled. A derived panel
 * adds a paint event on top of the finished picture.
 */
#include "skin/controls/bsSkinPanel.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

namespace {

// The lines of a 3D frame: top-left colour, bottom-right colour; r shrinks by 1.
void Frame3D(TCanvas* c, win::RECT& r, TColor topLeft, TColor bottomRight)
{
    c->Pen()->SetColor(topLeft);
    c->MoveTo(r.left, r.bottom - 1);
    c->LineTo(r.left, r.top);
    c->LineTo(r.right - 1, r.top);
    c->Pen()->SetColor(bottomRight);
    c->LineTo(r.right - 1, r.bottom - 1);
    c->LineTo(r.left, r.bottom - 1);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

} // namespace

TbsSkinPanel::TbsSkinPanel(TComponent* owner) : TbsSkinCustomControl(owner), glyph_(std::make_unique<TBitmap>())
{
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks |
                   csReplicatable;
    DrawFrameInParts = true;
    SetBounds(GetLeft(), GetTop(), 150, 150);
    NewClientRect = {};
    SetSkinDataName("panel");
}

// The body runs before glyph_ and the other members are destroyed, so whatever DestroyOwned
// reaches can still use them.
TbsSkinPanel::~TbsSkinPanel() { DestroyOwned(); }

// ---------------------------------------------------------------- writers

void TbsSkinPanel::SetRibbonStyle(bool value)
{
    if (value == ribbonStyle_) return;
    ribbonStyle_ = value;
    Repaint();
}

void TbsSkinPanel::SetImagePosition(TbsImagePosition value)
{
    if (value == imagePosition_) return;
    imagePosition_ = value;
    Repaint();
}

void TbsSkinPanel::SetTransparentMode(bool value)
{
    if (value == transparentMode_) return;
    transparentMode_ = value;
    Repaint();
    // Children that show this panel through themselves must repaint too; at design time and during
    // loading that broadcast is left out.
    if (!Designing() && !(ComponentState() & csLoading)) BroadcastParentBackgroundChanged();
}

void TbsSkinPanel::SetCaptionImageIndex(int32_t value)
{
    if (value == captionImageIndex_) return;
    captionImageIndex_ = value;
    Repaint();
}

void TbsSkinPanel::SetCheckedMode(bool value)
{
    checkedMode_ = value;
    Repaint();
}

// The new state is stored first, so controls and the OnChecked handler already read it from the
// panel. The children follow it only with both AutoEnabledControls and checkedMode_ on, while
// OnChecked fires in either mode.
void TbsSkinPanel::SetChecked(bool value)
{
    // No change test: every write re-applies Enabled and tells OnChecked.
    checked_ = value;
    if (checkedMode_) Repaint();
    if (AutoEnabledControls && checkedMode_)
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetEnabled(checked_);
    if (OnChecked) OnChecked(this);
}

void TbsSkinPanel::SetDefaultAlignment(TAlignment value)
{
    defaultAlignment_ = value;
    // Only the unskinned caption uses this alignment; a skinned one takes Alignment from the skin
    // element, so no repaint is needed then.
    if (SkinElementIndex == -1 && captionMode_) Repaint();
}

void TbsSkinPanel::SetRollUpMode(bool value)
{
    rollUpMode_ = value;
    if (SkinElementIndex == -1 && captionMode_) Repaint();
}

void TbsSkinPanel::SetDefaultCaptionHeight(int32_t value)
{
    defaultCaptionHeight_ = value;
    if (SkinElementIndex == -1 && captionMode_) {
        Repaint();
        // AdjustClientRect takes the caption height off the client area, so aligned children have
        // to be laid out again.
        Realign();
    }
}

void TbsSkinPanel::SetBorderStyle(TbsSkinBorderStyle value)
{
    borderStyle_ = value;
    if (SkinElementIndex == -1) {
        Repaint();
        // An unskinned border takes one pixel from each side of the client area, which moves
        // aligned children.
        Realign();
    }
}

void TbsSkinPanel::SetCaptionMode(bool value)
{
    captionMode_ = value;
    Repaint();
    Realign();
}

void TbsSkinPanel::SetGlyph(const TBitmap& value)
{
    glyph_->Assign(value);
    Repaint();
}

void TbsSkinPanel::SetNumGlyphs(TbsSkinPanelNumGlyphs value)
{
    // Clamped to 1..2 because the glyph width is divided by this number; 0 becomes 1 and 5 becomes
    // 2.
    numGlyphs_ = value < 1 ? 1 : value > 2 ? 2 : value;
    Repaint();
}

void TbsSkinPanel::SetSpacing(int32_t value)
{
    spacing_ = value;
    Repaint();
}

// Rolls the panel up or down once per change of state. The order matters: limits come off before
// the height shrinks, and go back only after ApplyRollUp has restored the height.
// OnChangeRollUpState fires last, when size and limits are final.
void TbsSkinPanel::SetRollUpState(bool value)
{
    if (value == rollUpState_) return;
    if (!rollUpMode_) {
        SetConstraints(TSizeConstraints{SavedMaxWidth, SavedMinWidth, SavedMaxHeight, SavedMinHeight});
        rollUpState_ = false;
        return;
    }
    // The limits are kept while rolled up and written back when it rolls
    // down (saving them again at the roll down would keep the zeros).
    if (value) {
        const TSizeConstraints c = Constraints();
        SavedMaxWidth = c.MaxWidth;
        SavedMinWidth = c.MinWidth;
        SavedMaxHeight = c.MaxHeight;
        SavedMinHeight = c.MinHeight;
        // With the old minimum height still in force the panel could not shrink to its caption.
        SetConstraints(TSizeConstraints{});
    }
    rollUpState_ = value;
    ApplyRollUp(value);
    if (!value) SetConstraints(TSizeConstraints{SavedMaxWidth, SavedMinWidth, SavedMaxHeight, SavedMinHeight});
    if (OnChangeRollUpState) OnChangeRollUpState(this);
}

// RealHeight doubles as the guard: -1 means not rolled, so a second call in the same direction
// changes nothing. DisableAlign on the way up is paired with EnableAlign on the way down, which
// keeps the children from being laid out in the shrunken panel.
void TbsSkinPanel::ApplyRollUp(bool up)
{
    Rolling = true;
    if (up && RealHeight == -1) {
        RealHeight = GetHeight();
        DisableAlign();
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(false);
        if (SkinElementIndex == -1)
            SetHeight(defaultCaptionHeight_ + 1);
        else
            SetHeight(GetHeight() + NewClientRect.top - NewClientRect.bottom);
    } else if (!up && RealHeight != -1) {
        SetHeight(RealHeight);
        RealHeight = -1;
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(true);
        EnableAlign();
    }
    Rolling = false;
}

// ---------------------------------------------------------------- skin

void TbsSkinPanel::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    // Reset before the early returns, so an index from a former skin cannot be looked up in the
    // new one.
    BGPictureIndex = -1;
    if (SkinElementIndex == -1) return;
    const auto* d = dynamic_cast<const TbsDataSkinPanelControl*>(SkinData()->ControlList[SkinElementIndex].get());
    // An element of another kind leaves the remaining fields at their former values.
    if (!d) return;
    CaptionRect = d->CaptionRect;
    Alignment = d->Alignment;
    FontName = d->FontName;
    FontStyle = d->FontStyle;
    FontHeight = d->FontHeight;
    FontColor = d->FontColor;
    BGPictureIndex = d->BGPictureIndex;
    CheckImageRect = d->CheckImageRect;
    UncheckImageRect = d->UncheckImageRect;
    MarkFrameRect = d->MarkFrameRect;
    FrameRect = d->FrameRect;
    FrameLeftOffset = d->FrameLeftOffset;
    FrameRightOffset = d->FrameRightOffset;
    FrameTextRect = d->FrameTextRect;
}

// A new skin may have a caption of another height, so a rolled-up panel has to be shrunk again.
// RealHeight is set to -1 to let ApplyRollUp enter its roll-up branch; that branch records the
// already rolled height, so the true full height is put back afterwards.
void TbsSkinPanel::ChangeSkinData()
{
    TbsSkinCustomControl::ChangeSkinData();
    if (rollUpState_) {
        const int32_t saved = RealHeight;
        RealHeight = -1;
        ApplyRollUp(true);
        RealHeight = saved;
    } else {
        Realign();
    }
}

void TbsSkinPanel::SetBounds(int left, int top, int width, int height)
{
    TbsSkinCustomControl::SetBounds(left, top, width, height);
    // The unskinned border and caption are drawn from the current width and height, so a new size
    // makes the old picture stale.
    if (SkinElementIndex == -1) Repaint();
}

void TbsSkinPanel::GetAdjustedClientRect(win::RECT& r)
{
    r = {0, 0, GetWidth(), GetHeight()};
    AdjustClientRect(r);
}

// Gives the area left for children. Unskinned or at design time it is worked out from border and
// caption: {0, 0, 150, 150} with a border and a caption height of 22 becomes {1, 23, 149, 149}, or
// {1, 1, 149, 127} in ribbon style, where the caption sits at the bottom.
void TbsSkinPanel::AdjustClientRect(win::RECT& r)
{
    TbsSkinCustomControl::AdjustClientRect(r);
    GetSkinData();
    if (SkinElementIndex == -1 || Designing()) {
        if (borderStyle_ != bvNone) r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (captionMode_) {
            if (ribbonStyle_)
                r.bottom -= defaultCaptionHeight_;
            else
                r.top += defaultCaptionHeight_;
        }
        return;
    }
    // With a background picture or a tiled client the children may use the whole rectangle as the
    // inherited method left it.
    if (BGPictureIndex != -1 || TiledClient()) return;
    // CalcSize works on local copies, so nothing it does to these numbers resizes the panel.
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    r = NewClientRect;
}

bool TbsSkinPanel::TiledClient() const { return borderStyle_ == bvNone && !captionMode_ && ResizeMode == 1; }

// ---------------------------------------------------------------- painting

void TbsSkinPanel::PaintTile(win::HDC dc, const TbsSkinPicture& p, const win::RECT& src, const win::RECT& stretchInto)
{
    const int tw = RectWidth(src), th = RectHeight(src);
    // An empty source would also divide by zero in the tile counts below.
    if (tw <= 0 || th <= 0) return;
    TbsBitmap tile;
    CopyPictureArea(tile, p, src);
    const int w = GetWidth(), h = GetHeight();
    if (!StretchEffect) {
        // The <= covers the remainder: width 150 with tiles of 64 gives 150 / 64 = 2, so tiles 0,
        // 1 and 2 are drawn and reach 192. What lies past the edge is left to clipping.
        for (int j = 0; j <= h / th; ++j)
            for (int i = 0; i <= w / tw; ++i) tile.DrawToDC(dc, i * tw, j * th);
    } else if (StretchType == stFull) {
        win::StretchBlt(dc, stretchInto.left, stretchInto.top, RectWidth(stretchInto), RectHeight(stretchInto),
                        tile.DC(), 0, 0, tw, th, win::SRCCOPY);
    } else if (StretchType == stHorz) {
        // Repeated across, with each tile stretched to the full height; the last branch does the
        // same downwards with the full width.
        for (int i = 0; i <= w / tw; ++i) win::StretchBlt(dc, i * tw, 0, tw, h, tile.DC(), 0, 0, tw, th, win::SRCCOPY);
    } else {
        for (int j = 0; j <= h / th; ++j) win::StretchBlt(dc, 0, j * th, w, th, tile.DC(), 0, 0, tw, th, win::SRCCOPY);
    }
}

// Chooses one of several paint paths. Transparent mode comes first but needs a usable skin
// picture; an unskinned panel goes to the inherited Paint even when transparentMode_ is set. Tiled
// clients and background pictures are drawn straight to the canvas, and the remaining cases fall
// back to the inherited Paint.
void TbsSkinPanel::Paint()
{
    if (GetWidth() <= 0 || GetHeight() <= 0) return;
    GetSkinData();
    const bool skinned = SkinElementIndex != -1 && Picture && Picture->Handle();
    int w = GetWidth(), h = GetHeight();
    // Brings NewClientRect up to date for the stretched background at the end.
    if (skinned) CalcSize(w, h);
    if (transparentMode_ && skinned) {
        PaintTransparent();
        return;
    }
    if (!skinned || (!DrawFrameInParts && StretchEffect)) {
        TbsSkinCustomControl::Paint();
        return;
    }
    const win::HDC dc = Canvas()->GetHandle();
    if (TiledClient() && DrawFrameInParts) {
        // SkinClientRect counts from the corner of SkinRect, so that corner is added to get
        // picture coordinates: 100 and 4 give 104.
        const win::RECT src{SkinRect.left + SkinClientRect.left, SkinRect.top + SkinClientRect.top,
                            SkinRect.left + SkinClientRect.right, SkinRect.top + SkinClientRect.bottom};
        PaintTile(dc, *Picture, src, win::RECT{0, 0, GetWidth(), GetHeight()});
        return;
    }
    const TbsSkinPicture* bg = BGPictureIndex == -1 ? nullptr : SkinData()->GetActivePicture(BGPictureIndex);
    // An index outside the picture list is a fault of the skin: no background.
    if (!bg || !bg->Handle()) {
        TbsSkinCustomControl::Paint();
        return;
    }
    // Stretched into the client area only, the picture leaves the ring
    // around it bare (black on screen): the element's own frame fills it.
    if (StretchEffect && StretchType == stFull) TbsSkinCustomControl::Paint();
    PaintTile(dc, *bg, win::RECT{0, 0, bg->Width(), bg->Height()}, NewClientRect);
}

// Composes everything in a bitmap and copies it to the canvas in one go, so the half-drawn stages
// never show. In caption mode the result looks like a group box: a frame whose top line runs at
// half the caption height and is broken by the text.
void TbsSkinPanel::PaintTransparent()
{
    TbsBitmap b;
    b.SetSize(GetWidth(), GetHeight());
    // The parent's picture, replayed into the bitmap at this panel's place.
    PaintParentInto(this, b.DC());
    TCanvas* c = b.GetCanvas();
    c->Refresh();
    const TbsSkinData* data = SkinData();
    const TColor shadow = data ? data->SkinColors.CBtnShadow : clBtnShadow;
    c->Pen()->SetColor(shadow);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    if (!captionMode_) {
        if (borderStyle_ != bvNone) c->Rectangle(0, 0, GetWidth(), GetHeight());
    } else {
        SetupCaptionFont(c, UseSkinFont);
        const std::string caption = GetCaption();
        int x = 5;
        const int th = c->TextHeight(caption) + 5;
        // Stored for MouseUp before x moves past the check image, so a click on the check image
        // also counts as a click on the caption.
        NewCaptionRect = {x, 0, GetWidth(), th};
        if (checkedMode_) {
            const win::RECT& cr = checked_ ? CheckImageRect : UncheckImageRect;
            // Both states are centred by the height of CheckImageRect, and the text is shifted by
            // its width, so toggling does not move the caption.
            DrawSkinPiece(5, th / 2 - RectHeight(CheckImageRect) / 2, b, cr);
            x += RectWidth(CheckImageRect) + 5;
        }
        const win::RECT r{x, 0, GetWidth(), th};
        c->Font()->SetColor(data ? data->SkinColors.CBtnText : clBtnText);
        const int tw = c->TextWidth(caption);
        c->TextRect(r, r.left, (th - c->TextHeight(caption)) / 2, caption);
        const int m = th / 2;
        c->Pen()->SetColor(shadow);
        // The top line resumes 3 pixels after the text and a short stub covers the left end; the
        // lines after that close the right, bottom and left sides. A text height of 13 gives th =
        // 18 and puts the line at m = 9.
        c->MoveTo(r.left + tw + 3, m);
        c->LineTo(GetWidth(), m);
        c->MoveTo(0, m);
        c->LineTo(4, m);
        c->MoveTo(GetWidth() - 1, m);
        c->LineTo(GetWidth() - 1, GetHeight() - 1);
        c->LineTo(0, GetHeight() - 1);
        c->LineTo(0, m);
    }
    c->Refresh();
    // Comes after the frame and caption but before the copy to the canvas, so custom content lies
    // on top and still arrives in the same step.
    PaintTransparentContent(c);
    b.Draw(Canvas(), 0, 0);
}

// The skin's font is used only when asked for and when a skin element exists. The character set is
// chosen separately: the skin's resource strings decide it even for the default font.
void TbsSkinPanel::SetupCaptionFont(TCanvas* c, bool skinFont)
{
    TFont* f = c->Font();
    if (skinFont && SkinElementIndex != -1) {
        f->SetName(FontName);
        f->SetHeight(FontHeight);
        f->SetStyle(FontStyle);
    } else {
        f->Assign(*DefaultFont());
    }
    const TbsSkinData* data = SkinData();
    f->SetCharset(data && data->GetResourceStrData() ? data->GetResourceStrData()->CharSet
                                                     : DefaultFont()->GetCharset());
}

// Measures with the font currently selected in c, so SetupCaptionFont has to come first. A glyph
// strip counts as one cell: 32 pixels wide with two glyphs adds 16 plus the spacing.
int TbsSkinPanel::GetCaptionContentWidth(TCanvas* c)
{
    int w = c->TextWidth(GetCaption());
    if (!glyph_->Empty()) w += glyph_->GetWidth() / numGlyphs_ + spacing_;
    return w;
}

void TbsSkinPanel::DrawSkinPiece(int x, int y, TbsBitmap& dest, const win::RECT& r)
{
    if (Picture) DrawPictureAreaKeyed(dest, x, y, *Picture, r);
}

void TbsSkinPanel::CreateControlDefaultImage(TbsBitmap& b)
{
    TbsSkinCustomControl::CreateControlDefaultImage(b);
    TCanvas* c = b.GetCanvas();
    const int w = GetWidth(), h = GetHeight();
    win::RECT r{0, 0, w, h};
    switch (borderStyle_) {
    case bvFrame: Frame3D(c, r, clBtnShadow, clBtnShadow); break;
    case bvRaised: Frame3D(c, r, clBtnHighlight, clBtnShadow); break;
    case bvLowered: Frame3D(c, r, clBtnShadow, clBtnHighlight); break;
    case bvNone: break;
    }
    if (!captionMode_) {
        c->Refresh();
        return;
    }
    const int ch = defaultCaptionHeight_;
    if (borderStyle_ == bvFrame) {
        // A framed caption band shares its outer lines with the border and so spans the full
        // width; the other styles keep one pixel clear of it.
        r = ribbonStyle_ ? win::RECT{0, h - ch, w, h} : win::RECT{0, 0, w, ch};
        Frame3D(c, r, clBtnShadow, clBtnShadow);
        Frame3D(c, r, clBtnHighlight, clBtnFace);
    } else {
        r = ribbonStyle_ ? win::RECT{1, h - ch - 1, w - 1, h - 1} : win::RECT{1, 1, w - 1, ch};
        Frame3D(c, r, clBtnShadow, clBtnHighlight);
        // Each Frame3D call shrinks r by one pixel, so r is now the inside of the band: {1, 1,
        // 149, 22} has become {3, 3, 147, 20}.
        Frame3D(c, r, clBtnHighlight, clBtnShadow);
    }
    // Room for the check box on the left and the arrow on the right is cut off before aligning, so
    // the text is placed within what remains.
    if (checkedMode_) r.left += 20;
    if (rollUpMode_) r.right -= 10;
    SetupCaptionFont(c, false);
    const std::string caption = GetCaption();
    const int tw = GetCaptionContentWidth(c);
    const int y = r.top + RectHeight(r) / 2 - c->TextHeight(caption) / 2;
    int x = r.left + 2;
    if (defaultAlignment_ == taRightJustify)
        x = r.right - tw;
    else if (defaultAlignment_ == taCenter)
        x = r.left + 2 + RectWidth(r) / 2 - tw / 2;
    if (checkedMode_) {
        win::RECT box{5, r.top + RectHeight(r) / 2 - 7, 19, r.top + RectHeight(r) / 2 + 7};
        // Frame3D shrinks box, so the outer corner is kept for placing the mark.
        const win::RECT at = box;
        Frame3D(c, box, clBtnShadow, clBtnShadow);
        c->Refresh();
        if (checked_) DrawCheckMark(b.DC(), at.left + 3, at.top + 2, ::ColorToRGB(clBtnText));
    }
    int gx = -1;
    if (!glyph_->Empty()) {
        gx = x;
        x += glyph_->GetWidth() / numGlyphs_ + spacing_;
    }
    c->Font()->SetColor(clBtnText);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    c->TextRect(r, x, y, caption);
    c->Refresh();
    if (gx >= 0) {
        // The second cell is used only for a disabled panel whose strip really has two.
        const int cell = !GetEnabled() && numGlyphs_ == 2 ? 2 : 1;
        DrawGlyphStripFrame(b.DC(), gx, r.top + RectHeight(r) / 2 - glyph_->GetHeight() / 2, cell, numGlyphs_,
                            GlyphRef(*glyph_));
    }
    if (rollUpMode_)
        DrawArrowImage(b.DC(), win::RECT{r.right, r.top, r.right + 10, r.bottom}, ::ColorToRGB(clBtnText),
                       rollUpState_ ? 4 : 3);
}

// A borderless, captionless tiled panel is filled with the client part of the element alone and
// skips the inherited image. Otherwise the caption rectangle is settled after the inherited image
// and before the caption is drawn, since DrawSkinCaption and MouseUp both read it.
void TbsSkinPanel::CreateControlSkinImage(TbsBitmap& b)
{
    if (borderStyle_ == bvNone && ResizeMode == 1 && !captionMode_ && !StretchEffect && Picture && Picture->Handle()) {
        const win::RECT src{SkinRect.left + SkinClientRect.left, SkinRect.top + SkinClientRect.top,
                            SkinRect.left + SkinClientRect.right, SkinRect.top + SkinClientRect.bottom};
        const int tw = RectWidth(src), th = RectHeight(src);
        if (tw <= 0 || th <= 0) return;
        TbsBitmap tile;
        CopyPictureArea(tile, *Picture, src);
        for (int j = 0; j <= GetHeight() / th; ++j)
            for (int i = 0; i <= GetWidth() / tw; ++i) tile.DrawToDC(b.DC(), i * tw, j * th);
        return;
    }
    TbsSkinCustomControl::CreateControlSkinImage(b);
    if (ResizeMode < 1)
        NewCaptionRect = CaptionRect;
    else if (!transparentMode_)
        CalcObjectRect(CaptionRect, NewCaptionRect);
    if (!GetCaption().empty() && !IsNullRect(CaptionRect)) DrawSkinCaption(b);
}

// Works from the outside in: arrow and check image take their room from r, then text and glyph are
// aligned in the rest. The caption frame is drawn next and may shift both, so text and glyph are
// painted last, at their final places.
void TbsSkinPanel::DrawSkinCaption(TbsBitmap& b)
{
    win::RECT r = NewCaptionRect;
    // Ten pixels for the arrow and two of clearance at its right.
    if (rollUpMode_) r.right -= 12;
    TCanvas* c = b.GetCanvas();
    if (checkedMode_) {
        const int ch = RectHeight(CheckImageRect);
        DrawSkinPiece(r.left, r.top + RectHeight(r) / 2 - ch / 2, b, checked_ ? CheckImageRect : UncheckImageRect);
        r.left += RectWidth(CheckImageRect) + 2;
    }
    SetupCaptionFont(c, UseSkinFont);
    c->Font()->SetColor(FontColor);
    const std::string caption = GetCaption();
    const int w = GetCaptionContentWidth(c);
    int y = r.top + RectHeight(r) / 2 - c->TextHeight(caption) / 2;
    // An odd font height moves the text up one pixel. Negative heights work too, as -13 % 2 is -1
    // and not 0.
    if (c->Font()->GetHeight() % 2 != 0) --y;
    int x = r.left;
    if (Alignment == taRightJustify)
        x = r.right - w;
    else if (Alignment == taCenter)
        x = r.left + RectWidth(r) / 2 - w / 2;
    int gx = -1;
    if (!glyph_->Empty()) {
        gx = x;
        x += glyph_->GetWidth() / numGlyphs_ + spacing_;
    }
    if (rollUpMode_) {
        const win::RECT a{r.right, r.top, r.right + 10, r.bottom};
        if (!IsNullRect(MarkFrameRect)) DrawSkinPiece(a.left, CaptionRect.top, b, MarkFrameRect);
        DrawArrowImage(b.DC(), a, ::ColorToRGB(FontColor), rollUpState_ ? 4 : 3);
    }
    // The caption frame picture under the text, as wide as the text.
    if (!IsNullRect(FrameRect) && Picture && Picture->Handle()) {
        // The part of the frame not meant for text. A FrameRect 40 wide with a FrameTextRect from
        // 5 to 35 gives e = 10, so a text of 60 gets a frame of 70.
        const int e = RectWidth(FrameRect) - RectWidth(FrameTextRect);
        // Cut from a copy: the picture may be selected for the panel's own paint.
        TbsBitmap piece, frame;
        CopyPictureArea(piece, *Picture, FrameRect);
        BuildHStripImage(FrameLeftOffset, FrameRightOffset, frame, piece,
                         win::RECT{0, 0, piece.Width(), piece.Height()}, c->TextWidth(caption) + e, piece.Height(),
                         false);
        int fx = x;
        if (Alignment == taLeftJustify) {
            // The frame starts where the text would have been, and the text moves in by the left
            // margin, here from x to x + 5.
            x += FrameTextRect.left;
        } else if (Alignment == taRightJustify) {
            // The frame must end where the text ended, so it starts e to the left: x - 10 + 70 is
            // the old right edge x + 60. The text lands at x - 5, and the glyph moves by the full
            // e to stay clear of the frame.
            fx = x - e;
            if (gx >= 0) gx -= e;
            x += FrameTextRect.left - e;
        } else {
            // The text keeps its centred place apart from 2 pixels, and the frame is laid around
            // it: with a margin of 5 it starts at x - 7 and the text at x - 2.
            fx = x - FrameTextRect.left - 2;
            if (gx >= 0) gx -= FrameTextRect.left;
            x -= 2;
        }
        frame.DrawToBitmap(b, fx, CaptionRect.top);
    }
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    c->TextRect(r, x, y, caption);
    c->Refresh();
    if (gx >= 0) {
        const int cell = !GetEnabled() && numGlyphs_ == 2 ? 2 : 1;
        DrawGlyphStripFrame(b.DC(), gx, r.top + RectHeight(r) / 2 - glyph_->GetHeight() / 2, cell, numGlyphs_,
                            GlyphRef(*glyph_));
    }
}

// ---------------------------------------------------------------- input and messages

void TbsSkinPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if ((rollUpMode_ || checkedMode_) && captionMode_ && button == TMouseButton::mbLeft) {
        const win::RECT area =
            SkinElementIndex != -1 ? NewCaptionRect : win::RECT{1, 1, GetWidth() - 1, defaultCaptionHeight_};
        if (IsPointInRect(area, win::POINT{x, y})) {
            if (checkedMode_) SetChecked(!checked_);
            if (rollUpMode_) SetRollUpState(!rollUpState_);
        }
    }
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
}

void TbsSkinPanel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case win::WM_MOVE:
        TbsSkinCustomControl::Dispatch(m);
        // The inherited handling has already run. The parent's picture behind a transparent panel
        // differs at the new place, so the panel and any children showing it must be redrawn.
        if (transparentMode_) {
            Repaint();
            BroadcastParentBackgroundChanged();
        }
        return;
    case BSM_PARENTBACKGROUNDCHANGED:
        // An opaque panel hides the parent's background, so the message ends here without reaching
        // its children.
        if (transparentMode_) {
            Repaint();
            BroadcastParentBackgroundChanged();
        }
        return;
    case CM_ENABLEDCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        // The disabled state may select another glyph cell.
        Repaint();
        return;
    case CM_TEXTCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        if (captionMode_) Repaint();
        return;
    default: TbsSkinCustomControl::Dispatch(m);
    }
}

// ---------------------------------------------------------------- paint panel

TbsSkinPaintPanel::TbsSkinPaintPanel(TComponent* owner) : TbsSkinPanel(owner) { DrawFrameInParts = false; }

// The handler draws after border and caption are done, so its output lies on top of them.
void TbsSkinPaintPanel::CreateControlDefaultImage(TbsBitmap& b)
{
    TbsSkinPanel::CreateControlDefaultImage(b);
    PaintTransparentContent(b.GetCanvas());
}

void TbsSkinPaintPanel::CreateControlSkinImage(TbsBitmap& b)
{
    TbsSkinPanel::CreateControlSkinImage(b);
    PaintTransparentContent(b.GetCanvas());
}

// Shared by both image methods and by the transparent paint path, so the handler gets the same
// kind of rectangle each time: the client area without border and caption. Without a handler
// nothing is touched.
void TbsSkinPaintPanel::PaintTransparentContent(TCanvas* cnvs)
{
    if (!OnPanelPaint) return;
    win::RECT r;
    GetAdjustedClientRect(r);
    OnPanelPaint(cnvs, r);
    // The handler may have left its own settings on the canvas, which the caller goes on using.
    cnvs->Refresh();
}

void TbsSkinPaintPanel::Dispatch(TMessage& m)
{
    // Background erasing is settled by EraseMessage and does not go on to the panel's Dispatch.
    if (m.Msg == win::WM_ERASEBKGND) {
        EraseMessage(m);
        return;
    }
    TbsSkinPanel::Dispatch(m);
}
