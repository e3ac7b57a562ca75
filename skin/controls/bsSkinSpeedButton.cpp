#include "skin/controls/bsSkinSpeedButton.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/components/Timer.h"
#include "platform/components/WinControl.h"
#include "platform/win/Gdi.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

TbsSkinSpeedButton::TbsSkinSpeedButton(TComponent* owner)
    : TbsGraphicSkinCustomControl(owner), glyph_(std::make_unique<TBitmap>())
{
    ControlStyle = csCaptureMouse | csOpaque | csDoubleClicks;
    SkinDataName = "toolbutton";
    SetBounds(GetLeft(), GetTop(), 25, 25);
}

TbsSkinSpeedButton::~TbsSkinSpeedButton()
{
    if (skinImagesMenu_) skinImagesMenu_->OnInternalChange = nullptr;
    StopMorph();
    StopRepeat();
    StopAnimation();
    DestroyOwned();
}

// ---------------------------------------------------------------- writers

void TbsSkinSpeedButton::SetCheckedMode(bool value)
{
    if (value == checkedMode_) return;
    checkedMode_ = value;
    if (value)
        groupIndex_ = -1;
    else if (groupIndex_ == -1)
        groupIndex_ = 0;
}

void TbsSkinSpeedButton::SetSkinImagesMenu(TbsSkinImagesMenu* value)
{
    if (skinImagesMenu_ == value) return;
    if (skinImagesMenu_) {
        skinImagesMenu_->OnInternalChange = nullptr;
        skinImagesMenu_->RemoveFreeNotification(this);
    }
    skinImagesMenu_ = value;
    if (value) {
        value->FreeNotification(this);
        value->OnInternalChange = [this](TObject*) { Repaint(); };
    }
    Repaint();
}

void TbsSkinSpeedButton::Notification(TComponent* component, TOperation operation)
{
    TbsGraphicSkinCustomControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == skinImagesMenu_) skinImagesMenu_ = nullptr;
}

void TbsSkinSpeedButton::SetImageIndex(int32_t value)
{
    if (value == imageIndex_) return;
    imageIndex_ = value;
    Repaint();
}

void TbsSkinSpeedButton::SetTransparent(bool value)
{
    if (value)
        ControlStyle &= ~csOpaque;
    else
        ControlStyle |= csOpaque;
    if (!noRepaint_) Repaint();
}

void TbsSkinSpeedButton::SetTransparentNoRepaint(bool value)
{
    noRepaint_ = true;
    SetTransparent(value);
    noRepaint_ = false;
}

void TbsSkinSpeedButton::SetFlat(bool value)
{
    flat_ = value;
    SetTransparentNoRepaint(value);
    Repaint();
}

void TbsSkinSpeedButton::SetDown(bool value)
{
    down_ = value;
    if (CanMorph()) {
        MorphKf = 1;
        if (value)
            StopMorph();
        else
            StartMorph();
    }
    if (flat_ && !down_ && !MouseIn && !GetTransparent() && !Designing()) SetTransparentNoRepaint(true);
    Repaint();
    if (groupIndex_ > 0 && down_ && !AllowAllUp && Parent()) {
        TWinControl* p = Parent();
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* other = dynamic_cast<TbsSkinSpeedButton*>(p->Controls(i));
            if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) other->SetDown(false);
        }
    }
}

void TbsSkinSpeedButton::SetGlyph(const TBitmap& value)
{
    glyph_->Assign(value);
    Repaint();
}

void TbsSkinSpeedButton::SetNumGlyphs(TbsNumGlyphs value)
{
    numGlyphs_ = value < 1 ? 1 : value > 4 ? 4 : value;
    Repaint();
}

void TbsSkinSpeedButton::SetMargin(int32_t value)
{
    if (value == margin_ || value < -1) return;
    margin_ = value;
    Repaint();
}

void TbsSkinSpeedButton::SetSpacing(int32_t value)
{
    if (value == spacing_) return;
    spacing_ = value;
    Repaint();
}

void TbsSkinSpeedButton::SetLayout(TbsButtonLayout value)
{
    if (value == layout_) return;
    layout_ = value;
    Repaint();
}

void TbsSkinSpeedButton::SetShowCaption(bool value)
{
    if (value == showCaption_) return;
    showCaption_ = value;
    if (WidthWithCaption > 0 && WidthWithoutCaption > 0)
        SetWidth(value ? WidthWithCaption : WidthWithoutCaption);
    else
        Repaint();
}

// ---------------------------------------------------------------- predicates

bool TbsSkinSpeedButton::SkinEffectsEnabled() const
{
    const TbsSkinData* d = UsableSkin(SkinData());
    return d && d->EnableSkinEffects;
}

bool TbsSkinSpeedButton::CanMorph() const { return Morphing && SkinEffectsEnabled(); }

bool TbsSkinSpeedButton::Animates() const
{
    return SkinElementIndex != -1 && SkinEffectsEnabled() && !IsNullRect(AnimateSkinRect) && FrameCount > 0;
}

// ---------------------------------------------------------------- skin

void TbsSkinSpeedButton::GetSkinData()
{
    TbsGraphicSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) {
        SetNullRect(AnimateSkinRect);
        return;
    }
    const auto* d =
        dynamic_cast<const TbsDataSkinButtonControl*>(SkinData()->ControlList[SkinElementIndex].get());
    if (!d) return;
    ReadButtonValues(*d, SkinRect);
    // A transparent button never morphs: there is no face to blend from.
    if (GetTransparent()) Morphing = false;
    if (SkinEffectsEnabled() && AnimationRunning() && AnimationFrame >= 1 && AnimationFrame <= FrameCount &&
        FrameCount > 0) {
        const win::RECT cell = AnimationCell(AnimationFrame, SkinRect);
        if (AnimationForward)
            ActiveSkinRect = cell;
        else
            SkinRect = cell;
    }
}

void TbsSkinSpeedButton::CalcSize(int& w, int& h)
{
    if (UseSkinSize || ResizeMode == 1) {
        TbsGraphicSkinCustomControl::CalcSize(w, h);
        return;
    }
    NewClientRect = SkinClientRect;
    NewClientRect.right += w - RectWidth(SkinRect);
    NewClientRect.bottom += h - RectHeight(SkinRect);
}

void TbsSkinSpeedButton::ChangeSkinData()
{
    StopAnimation();
    StopMorph();
    MorphKf = 0;
    TbsGraphicSkinCustomControl::ChangeSkinData();
    if (CanMorph() && SkinElementIndex != -1 && MouseIn && !GetTransparent()) MorphKf = 1;
}

void TbsSkinSpeedButton::Loaded()
{
    TbsGraphicSkinCustomControl::Loaded();
    if (flat_ && GetTransparent() && down_) SetTransparentNoRepaint(false);
}

// ---------------------------------------------------------------- painting

int TbsSkinSpeedButton::GetGlyphNumber(bool aDown, bool aMouseIn) const
{
    if (aDown && aMouseIn && numGlyphs_ > 2) return 3;
    if (aMouseIn && numGlyphs_ > 3) return 4;
    if (!GetEnabled() && numGlyphs_ > 1) return 2;
    return 1;
}

void TbsSkinSpeedButton::FaceFont(TFont& font)
{
    SkinFaceFont(font, UseSkinFont && SkinElementIndex != -1, FontName, FontHeight, FontStyle, *DefaultFont(),
                 SkinData());
}

void TbsSkinSpeedButton::DrawContent(win::HDC dc, TCanvas* canvas, const win::RECT& r, bool aDown, bool aMouseIn,
                                     TColor fontColor, const TFont& font)
{
    bool drawDefault = true;
    if (OnPaint && canvas) {
        canvas->Font()->Assign(font);
        canvas->Font()->SetColor(fontColor);
        OnPaint(this, canvas, r, aDown, aMouseIn, drawDefault);
        canvas->Refresh();
        if (!drawDefault) return;
    }
    TFont f;
    f.Assign(font);
    const win::HGDIOBJ oldFont = win::SelectObject(dc, f.Handle());
    win::SetTextColor(dc, ColorToRGB(fontColor));
    win::SetBkMode(dc, win::TRANSPARENT);
    const std::string caption = FaceCaption();
    const TbsImagesMenuItem* chosen = skinImagesMenu_ ? skinImagesMenu_->GetSelectedItem() : nullptr;
    if (chosen && UseImagesMenuImage) {
        std::unique_ptr<TbsImageListRef> images;
        if (skinImagesMenu_->Images) images = std::make_unique<TbsImageListRef>(skinImagesMenu_->Images);
        DrawImageAndText(dc, r, margin_, 0, false, GetEnabled(), false, images.get(), chosen->ImageIndex,
                         UseImagesMenuCaption ? chosen->Caption : caption, layout_, spacing_);
    } else if (glyph_->Empty() && ImageList && imageIndex_ >= 0 && imageIndex_ < ImageList->GetCount()) {
        DrawImageAndText(dc, r, margin_, 0, false, GetEnabled(), false, ImageList, imageIndex_, caption, layout_,
                         spacing_);
    } else {
        DrawGlyphAndText(dc, r, margin_, 0, false, false, GetGlyphNumber(aDown, aMouseIn), numGlyphs_,
                         GlyphRef(*glyph_), caption, layout_, spacing_);
    }
    win::SelectObject(dc, oldFont);
}

void TbsSkinSpeedButton::CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn)
{
    win::RECT content = NewClientRect;
    if (!UseSkinSize && ResizeMode != 1) {
        TbsBitmapDC src(Picture->Handle());
        if (ResizeMode == 0)
            win::StretchBlt(b.DC(), 0, 0, b.Width(), b.Height(), src.Ref().dc, r.left, r.top, RectWidth(r),
                            RectHeight(r), win::SRCCOPY);
        else
            BuildStretchedFrameImage(b, src, r, true, SkinClientRect);
        content = SkinClientRect;
        content.right += b.Width() - RectWidth(r);
        content.bottom += b.Height() - RectHeight(r);
    } else {
        CreateSkinControlImage(b, Picture, r);
    }
    TFont font;
    FaceFont(font);
    const TColor color = FaceColor(GetEnabled(), UseSkinFontColor, DefaultFont()->GetColor(), aDown, aMouseIn);
    DrawContent(b.DC(), b.GetCanvas(), content, aDown, aMouseIn, color, font);
}

void TbsSkinSpeedButton::CreateControlDefaultImage(TbsBitmap& b)
{
    const win::RECT r{0, 0, GetWidth(), GetHeight()};
    TCanvas* c = b.GetCanvas();
    const bool pressed = MenuTracking || (down_ && (groupIndex_ != 0 || MouseIn));
    TColor frame = clBtnShadow, fill = clBtnFace;
    bool framed = true;
    if (pressed) {
        frame = clNavy;
        fill = kbsButtonDownFill;
    } else if (MouseIn) {
        frame = clNavy;
        fill = kbsButtonHotFill;
    } else if (flat_ && !Designing()) {
        framed = false;
    }
    c->Brush()->SetColor(framed ? frame : fill);
    c->FillRect(r);
    c->Brush()->SetColor(fill);
    c->FillRect(win::RECT{1, 1, r.right - 1, r.bottom - 1});
    c->Refresh();
    TFont font;
    FaceFont(font);
    DrawContent(b.DC(), c, r, down_, MouseIn, GetEnabled() ? DefaultFont()->GetColor() : clBtnShadow, font);
}

void TbsSkinSpeedButton::PaintTransparentContent(const win::RECT& r)
{
    TFont font;
    FaceFont(font);
    const TbsSkinData* data = SkinData();
    TColor color;
    if (SkinElementIndex == -1)
        color = GetEnabled() ? DefaultFont()->GetColor() : clBtnShadow;
    else if (!GetEnabled())
        color = data ? data->SkinColors.CBtnShadow : clBtnShadow;
    else if (UseSkinFontColor)
        color = data ? data->SkinColors.CBtnText : clBtnText;
    else
        color = DefaultFont()->GetColor();
    DrawContent(Canvas()->GetHandle(), Canvas(), r, down_, MouseIn, color, font);
}

void TbsSkinSpeedButton::Paint()
{
    if (GetWidth() < 1 || GetHeight() < 1) return;
    GetSkinData();
    const win::HDC dc = Canvas()->GetHandle();
    const bool pressed = MenuTracking || (down_ && (groupIndex_ != 0 || MouseIn));
    if (SkinElementIndex == -1 || !Picture || !Picture->Handle()) {
        if (!pressed && !MouseIn && GetTransparent()) {
            PaintTransparentContent(win::RECT{0, 0, GetWidth(), GetHeight()});
            return;
        }
        PaintSkinImage(Canvas(), GetWidth(), GetHeight(), false, [this](TbsBitmap& b) { CreateControlDefaultImage(b); },
                       [](TbsBitmap&) {});
        return;
    }
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    if (CanMorph() && MorphKf > 0 && MorphKf < 1 && !GetTransparent()) {
        TbsBitmap from, to;
        from.SetSize(GetWidth(), GetHeight());
        to.SetSize(GetWidth(), GetHeight());
        CreateButtonImage(from, SkinRect, false, false);
        CreateButtonImage(to, ActiveSkinRect, false, true);
        DrawMorphedFaces(dc, from, to, MorphKind, MorphKf);
        return;
    }
    win::RECT r = SkinRect;
    bool aDown = false, aMouseIn = false;
    if (pressed) {
        r = DownSkinRect;
        aDown = aMouseIn = true;
    } else if (MouseIn || (CanMorph() && MorphKf == 1)) {
        r = ActiveSkinRect;
        aMouseIn = true;
    } else if (GetTransparent()) {
        PaintTransparentContent(NewClientRect);
        return;
    } else if (!GetEnabled() && !IsNullRect(DisabledSkinRect)) {
        r = DisabledSkinRect;
    }
    TbsBitmap b;
    b.SetSize(GetWidth(), GetHeight());
    CreateButtonImage(b, r, aDown, aMouseIn);
    b.DrawToDC(dc, 0, 0);
}

// ---------------------------------------------------------------- morph, animation, repeat

void TbsSkinSpeedButton::MorphOrRepaint()
{
    if (CanMorph() && SkinElementIndex != -1 && !GetTransparent() && !flat_)
        StartMorph();
    else
        Repaint();
}

void TbsSkinSpeedButton::StartAnimation(bool forward)
{
    if (!flat_) TbsButtonMotion::StartAnimation(forward);
}

// ---------------------------------------------------------------- clicks

void TbsSkinSpeedButton::ButtonClick()
{
    if (OnClick) OnClick(this);
}

void TbsSkinSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsGraphicSkinCustomControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    if (Animates()) StopAnimation();
    LeftPress();
}

void TbsSkinSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsGraphicSkinCustomControl::MouseUp(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    LeftRelease();
}

// ---------------------------------------------------------------- messages

void TbsSkinSpeedButton::CMMouseEnter(TMessage& m)
{
    if (flat_ && Changes() && !Designing()) SetTransparentNoRepaint(false);
    TbsGraphicSkinCustomControl::Dispatch(m);
    if (!GetEnabled() || Designing()) return;
    MouseIn = true;
    if (Changes()) {
        if (down_) {
            if (CanMorph()) MorphKf = 1;
            Repaint();
        } else {
            if (Animates()) StartAnimation(true);
            MorphOrRepaint();
        }
    }
    if (down_ && RepeatMode && groupIndex_ == 0) StartRepeat();
}

void TbsSkinSpeedButton::CMMouseLeave(TMessage& m)
{
    if (flat_ && Changes() && !Designing()) SetTransparentNoRepaint(true);
    TbsGraphicSkinCustomControl::Dispatch(m);
    if (!GetEnabled() || Designing()) return;
    MouseIn = false;
    if (groupIndex_ == 0 || !down_) {
        if (Animates()) StartAnimation(false);
        MorphOrRepaint();
    }
    if (down_ && RepeatMode && RepeatRunning() && groupIndex_ == 0) StopRepeat();
}

void TbsSkinSpeedButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_MOUSEENTER: CMMouseEnter(m); return;
    case CM_MOUSELEAVE: CMMouseLeave(m); return;
    case CM_DIALOGCHAR:
        if (IsAccel(unsigned(m.WParam), GetCaption()) && GetEnabled() && GetVisible() && Parent() &&
            Parent()->Showing()) {
            ButtonClick();
            m.Result = 1;
            return;
        }
        TbsGraphicSkinCustomControl::Dispatch(m);
        return;
    case CM_ENABLEDCHANGED:
        TbsGraphicSkinCustomControl::Dispatch(m);
        if (CanMorph()) {
            StopMorph();
            MorphKf = 0;
        }
        MouseIn = false;
        Repaint();
        return;
    case CM_TEXTCHANGED:
        TbsGraphicSkinCustomControl::Dispatch(m);
        Repaint();
        return;
    default: TbsGraphicSkinCustomControl::Dispatch(m);
    }
}
