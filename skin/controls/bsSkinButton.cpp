#include "skin/controls/bsSkinButton.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/components/Form.h"
#include "platform/components/Timer.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsLayerManager.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

void RestartButtonTimer(TTimer*& timer, TComponent* owner, win::UINT interval, TNotifyEvent tick)
{
    if (!timer) timer = new TTimer(owner);
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    timer->SetOnTimer(std::move(tick));
    timer->SetEnabled(true);
}

void DrawMorphedFaces(win::HDC dc, const TbsBitmap& from, const TbsBitmap& to, TbsMorphKind kind, double kf)
{
    TbsEffectBmp a = TbsEffectBmp::CreateFromHandle(from.Handle());
    const TbsEffectBmp b = TbsEffectBmp::CreateFromHandle(to.Handle());
    switch (kind) {
    case mkGradient: a.MorphGrad(b, kf); break;
    case mkLeftGradient: a.MorphLeftGrad(b, kf); break;
    case mkRightGradient: a.MorphRightGrad(b, kf); break;
    case mkLeftSlide: a.MorphLeftSlide(b, kf); break;
    case mkRightSlide: a.MorphRightSlide(b, kf); break;
    case mkPush: a.MorphPush(b, kf); break;
    default: a.Morph(b, kf); break;
    }
    a.Draw(dc, 0, 0);
}

void TbsButtonSkinValues::ReadButtonValues(const TbsDataSkinButtonControl& d, const win::RECT& skinRect)
{
    FontName = d.FontName;
    FontStyle = d.FontStyle;
    FontHeight = d.FontHeight;
    FontColor = d.FontColor;
    ActiveFontColor = d.ActiveFontColor;
    DownFontColor = d.DownFontColor;
    DisabledFontColor = d.DisabledFontColor == d.FontColor ? TbsSkinColor(clGray) : d.DisabledFontColor;
    ActiveSkinRect = IsNullRect(d.ActiveSkinRect) ? skinRect : d.ActiveSkinRect;
    DownSkinRect = IsNullRect(d.DownSkinRect) ? ActiveSkinRect : d.DownSkinRect;
    DisabledSkinRect = d.DisabledSkinRect;
    FocusedSkinRect = d.FocusedSkinRect;
    Morphing = d.Morphing;
    MorphKind = d.MorphKind;
    AnimateSkinRect = d.AnimateSkinRect;
    FrameCount = d.FrameCount;
    AnimateInterval = d.AnimateInterval;
    ShowFocus = d.ShowFocus;
    MenuMarkerFlatRect = d.MenuMarkerFlatRect;
    MenuMarkerRect = d.MenuMarkerRect;
    MenuMarkerActiveRect = IsNullRect(d.MenuMarkerActiveRect) ? MenuMarkerRect : d.MenuMarkerActiveRect;
    MenuMarkerDownRect = IsNullRect(d.MenuMarkerDownRect) ? MenuMarkerActiveRect : d.MenuMarkerDownRect;
    MenuMarkerTransparentColor = d.MenuMarkerTransparentColor;
    GlowLayerPictureIndex = d.GlowLayerPictureIndex;
    GlowLayerMaskPictureIndex = d.GlowLayerMaskPictureIndex;
    GlowLayerOffsetLeft = d.GlowLayerOffsetLeft;
    GlowLayerOffsetRight = d.GlowLayerOffsetRight;
    GlowLayerOffsetTop = d.GlowLayerOffsetTop;
    GlowLayerOffsetBottom = d.GlowLayerOffsetBottom;
    GlowLayerShowOffsetX = d.GlowLayerShowOffsetX;
    GlowLayerShowOffsetY = d.GlowLayerShowOffsetY;
    GlowLayerAlphaBlendValue = d.GlowLayerAlphaBlendValue;
}

TColor TbsButtonSkinValues::FaceColor(bool enabled, bool useSkinFontColor, TColor defaultColor, bool aDown,
                                      bool aMouseIn) const
{
    if (enabled && !useSkinFontColor) return defaultColor;
    if (!enabled) return DisabledFontColor;
    if (aDown && aMouseIn) return DownFontColor;
    return aMouseIn ? ActiveFontColor : FontColor;
}

win::RECT TbsButtonSkinValues::AnimationCell(int n, const win::RECT& skinRect) const
{
    win::RECT cell = AnimateSkinRect;
    if (RectWidth(AnimateSkinRect) > RectWidth(skinRect)) {
        const int w = RectWidth(AnimateSkinRect) / FrameCount;
        cell.left = AnimateSkinRect.left + w * (n - 1);
        cell.right = AnimateSkinRect.left + w * n;
    } else {
        const int h = RectHeight(AnimateSkinRect) / FrameCount;
        cell.top = AnimateSkinRect.top + h * (n - 1);
        cell.bottom = AnimateSkinRect.top + h * n;
    }
    return cell;
}


TbsSkinButton::TbsSkinButton(TComponent* owner)
    : TbsSkinCustomControl(owner), GlowLayer(std::make_unique<TbsLayerManager>()),
      glyph_(std::make_unique<TBitmap>())
{
    SetSkinDataName("button");
    SetBounds(GetLeft(), GetTop(), 75, 25);
    SetTabStop(true);
}

TbsSkinButton::~TbsSkinButton()
{
    if (skinImagesMenu_) skinImagesMenu_->OnInternalChange = nullptr;
    StopMorph();
    StopRepeat();
    StopAnimation();
    DestroyOwned();
}

// ---------------------------------------------------------------- writers

void TbsSkinButton::SetCheckedMode(bool value)
{
    if (value == checkedMode_) return;
    checkedMode_ = value;
    if (value)
        SetGroupIndex(-1);
    else if (groupIndex_ == -1)
        SetGroupIndex(0);
}

void TbsSkinButton::SetDefault(bool value)
{
    default_ = value;
    if (HandleAllocated() && canFocused_) {
        if (TCustomForm* form = GetParentForm(this))
            form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<win::LPARAM>(form->ActiveControl()));
    }
}

void TbsSkinButton::SetCanFocused(bool value)
{
    canFocused_ = value;
    SetTabStop(value);
}

void TbsSkinButton::SetGroupIndex(int32_t value)
{
    groupIndex_ = value;
    if (value != 0) SetCanFocused(false);
}

void TbsSkinButton::SetDown(bool value)
{
    down_ = value;
    if (CanMorph()) {
        MorphKf = 1;
        if (value)
            StopMorph();
        else
            StartMorph();
    }
    Repaint();
    if (groupIndex_ > 0 && down_ && !AllowAllUp && Parent()) {
        TWinControl* p = Parent();
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* other = dynamic_cast<TbsSkinButton*>(p->Controls(i));
            if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) other->SetDown(false);
        }
    }
}

void TbsSkinButton::SetGlyph(const TBitmap& value)
{
    glyph_->Assign(value);
    Repaint();
}

void TbsSkinButton::SetNumGlyphs(TbsNumGlyphs value)
{
    numGlyphs_ = value < 1 ? 1 : value > 4 ? 4 : value;
    Repaint();
}

void TbsSkinButton::SetMargin(int32_t value)
{
    if (value == margin_ || value < -1) return;
    margin_ = value;
    Repaint();
}

void TbsSkinButton::SetSpacing(int32_t value)
{
    if (value == spacing_) return;
    spacing_ = value;
    Repaint();
}

void TbsSkinButton::SetLayout(TbsButtonLayout value)
{
    if (value == layout_) return;
    layout_ = value;
    Repaint();
}

void TbsSkinButton::SetSkinImagesMenu(TbsSkinImagesMenu* value)
{
    if (skinImagesMenu_ == value) return;
    if (skinImagesMenu_) skinImagesMenu_->OnInternalChange = nullptr;
    skinImagesMenu_ = value;
    if (value) {
        value->FreeNotification(this);
        value->OnInternalChange = [this](TObject*) { ImagesMenuChanged(); };
    }
    Repaint();
}

void TbsSkinButton::Notification(TComponent* component, TOperation operation)
{
    TbsSkinCustomControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == skinImagesMenu_) {
        skinImagesMenu_ = nullptr;
        if (!(ComponentState() & csDestroying)) Invalidate();
    }
}

void TbsSkinButton::SetImageIndex(int32_t value)
{
    if (value == imageIndex_) return;
    imageIndex_ = value;
    Repaint();
}

// ---------------------------------------------------------------- predicates

bool TbsSkinButton::SkinEffectsEnabled() const
{
    const TbsSkinData* d = UsableSkin(SkinData());
    return d && d->EnableSkinEffects;
}

bool TbsSkinButton::CanMorph() const { return Morphing && SkinEffectsEnabled(); }

bool TbsSkinButton::IsFocusedButton() { return canFocused_ && HandleAllocated() && Focused(); }

bool TbsSkinButton::Animates() const
{
    return SkinElementIndex != -1 && SkinEffectsEnabled() && !IsNullRect(AnimateSkinRect) && FrameCount > 0;
}


// ---------------------------------------------------------------- skin

void TbsSkinButton::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) {
        SetNullRect(AnimateSkinRect);
        return;
    }
    const auto* d =
        dynamic_cast<const TbsDataSkinButtonControl*>(SkinData()->ControlList[SkinElementIndex].get());
    if (!UseSkinSize) MaskPicture = nullptr;
    if (!d) return; // another kind of element: the previous button values stay
    ReadButtonValues(*d, SkinRect);

    // The running frame animation shows its current cell in place of a face.
    if (SkinEffectsEnabled() && AnimationRunning() && AnimationFrame >= 1 && AnimationFrame <= FrameCount &&
        FrameCount > 0) {
        const win::RECT cell = AnimationCell(AnimationFrame, SkinRect);
        if (AnimationForward)
            ActiveSkinRect = cell;
        else
            SkinRect = cell;
    }
}

void TbsSkinButton::CalcSize(int& w, int& h)
{
    if (UseSkinSize || ResizeMode == 1) {
        TbsSkinCustomControl::CalcSize(w, h);
        return;
    }
    NewClientRect = SkinClientRect;
    NewClientRect.right += w - RectWidth(SkinRect);
    NewClientRect.bottom += h - RectHeight(SkinRect);
}

void TbsSkinButton::ChangeSkinData()
{
    StopMorph();
    StopAnimation();
    MorphKf = 0;
    TbsSkinCustomControl::ChangeSkinData();
    if (CanMorph() && SkinElementIndex != -1 && Hot()) MorphKf = 1;
    if (MouseIn && HandleAllocated()) win::PostMessage(Handle(), BSM_SHOWGLOWLAYER, 0, 0);
}

void TbsSkinButton::BeforeChangeSkinData()
{
    TbsSkinCustomControl::BeforeChangeSkinData();
    if (GlowLayer->Showing()) GlowLayer->Hide();
}

// ---------------------------------------------------------------- painting

int TbsSkinButton::GetGlyphNumber(bool aDown, bool aMouseIn) const
{
    if (aDown && aMouseIn && numGlyphs_ > 2) return 3;
    if (aMouseIn && numGlyphs_ > 3) return 4;
    if (!GetEnabled() && numGlyphs_ > 1) return 2;
    return 1;
}

void TbsSkinButton::Paint()
{
    GetSkinData();
    if (SkinElementIndex == -1 || !Picture || !Picture->Handle()) {
        TbsSkinControl::Paint();
        return;
    }
    if (GetWidth() < 1 || GetHeight() < 1) return;
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    const win::HDC dc = Canvas()->GetHandle();
    if (CanMorph() && MorphKf > 0 && MorphKf < 1 && GetEnabled()) {
        TbsBitmap from, to;
        from.SetSize(GetWidth(), GetHeight());
        to.SetSize(GetWidth(), GetHeight());
        CreateButtonImage(from, SkinRect, false, false);
        CreateButtonImage(to, ActiveSkinRect, false, true);
        DrawMorphedFaces(dc, from, to, MorphKind, MorphKf);
        return;
    }
    const bool focused = IsFocusedButton();
    win::RECT r = SkinRect;
    bool aDown = false, aMouseIn = false;
    if (!GetEnabled() && !IsNullRect(DisabledSkinRect)) {
        r = DisabledSkinRect;
    } else if (HoldDown || (down_ && (groupIndex_ != 0 || MouseIn || (focused && !MousePressed)))) {
        r = DownSkinRect;
        aDown = aMouseIn = true;
    } else if (focused && !IsNullRect(FocusedSkinRect) && !AnimationRunning()) {
        r = FocusedSkinRect;
        aMouseIn = true;
    } else if (focused || MouseIn) {
        r = ActiveSkinRect;
        aMouseIn = true;
    } else if (!CanMorph() || MorphKf != 1) {
        r = SkinRect;
    } else {
        r = ActiveSkinRect;
        aMouseIn = true;
    }
    TbsBitmap b;
    b.SetSize(GetWidth(), GetHeight());
    CreateButtonImage(b, r, aDown, aMouseIn);
    b.DrawToDC(dc, 0, 0);
}

void TbsSkinButton::CreateStretchedButtonImage(TbsBitmap& b, const win::RECT& r, win::RECT& content)
{
    TbsBitmapDC src(Picture->Handle());
    if (ResizeMode == 0) {
        win::StretchBlt(b.DC(), 0, 0, b.Width(), b.Height(), src.Ref().dc, r.left, r.top, RectWidth(r), RectHeight(r),
                        win::SRCCOPY);
    } else {
        BuildStretchedFrameImage(b, src, r, true, SkinClientRect);
    }
    content = SkinClientRect;
    content.right += b.Width() - RectWidth(r);
    content.bottom += b.Height() - RectHeight(r);
}

void TbsSkinButton::CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn)
{
    win::RECT content = NewClientRect;
    if (!UseSkinSize && ResizeMode != 1) {
        CreateStretchedButtonImage(b, r, content);
    } else {
        CreateSkinControlImage(b, Picture, r);
    }
    TFont font;
    FaceFont(font);
    const TbsSkinData* data = SkinData();
    const TColor color = FaceColor(GetEnabled(), UseSkinFontColor, DefaultFont()->GetColor(), aDown, aMouseIn);

    if (ShowFocus && IsFocusedButton()) {
        const win::HBRUSH brush = win::CreateSolidBrush(ColorToRGB(data ? data->SkinColors.CBtnFace : clBtnFace));
        const win::HGDIOBJ old = win::SelectObject(b.DC(), brush);
        DrawSkinFocusRect(b.DC(), content);
        win::SelectObject(b.DC(), old);
        win::DeleteObject(brush);
    }
    DrawContent(b, content, aDown, aMouseIn, color, font);
}

void TbsSkinButton::FaceFont(TFont& font)
{
    SkinFaceFont(font, UseSkinFont && SkinElementIndex != -1, FontName, FontHeight, FontStyle, *DefaultFont(),
                 SkinData());
}

void TbsSkinButton::DrawContent(TbsBitmap& b, const win::RECT& content, bool aDown, bool aMouseIn, TColor fontColor,
                                const TFont& font)
{
    bool drawDefault = true;
    if (OnPaint) {
        TCanvas* c = b.GetCanvas();
        c->Font()->Assign(font);
        c->Font()->SetColor(fontColor);
        OnPaint(this, c, content, aDown, aMouseIn, drawDefault);
        c->Refresh();
        if (!drawDefault) return;
    }
    TFont f;
    f.Assign(font);
    const win::HDC dc = b.DC();
    const win::HGDIOBJ oldFont = win::SelectObject(dc, f.Handle());
    win::SetTextColor(dc, ColorToRGB(fontColor));
    win::SetBkMode(dc, win::TRANSPARENT);
    const std::string caption = GetCaption();
    const TbsImagesMenuItem* chosen = skinImagesMenu_ ? skinImagesMenu_->GetSelectedItem() : nullptr;
    if (chosen && UseImagesMenuImage) {
        // An images menu without images draws the caption alone.
        std::unique_ptr<TbsImageListRef> images;
        if (skinImagesMenu_->Images) images = std::make_unique<TbsImageListRef>(skinImagesMenu_->Images);
        DrawImageAndText(dc, content, margin_, 0, false, GetEnabled(), false, images.get(), chosen->ImageIndex,
                         UseImagesMenuCaption ? chosen->Caption : caption, layout_, spacing_);
    } else if (ImageList && imageIndex_ >= 0 && imageIndex_ < ImageList->GetCount()) {
        DrawImageAndText(dc, content, margin_, 0, false, GetEnabled(), false, ImageList, imageIndex_, caption, layout_,
                         spacing_);
    } else {
        DrawGlyphAndText(dc, content, margin_, 0, false, false, GetGlyphNumber(aDown, aMouseIn), numGlyphs_,
                         GlyphRef(*glyph_), caption, layout_, spacing_);
    }
    win::SelectObject(dc, oldFont);
}

void TbsSkinButton::CreateControlDefaultImage(TbsBitmap& b)
{
    const win::RECT r{0, 0, GetWidth(), GetHeight()};
    const bool focused = IsFocusedButton();
    TCanvas* c = b.GetCanvas();
    TColor frame = clBtnShadow, fill = clBtnFace;
    if (down_ && (groupIndex_ != 0 || MouseIn || (focused && !MousePressed))) {
        frame = clNavy;
        fill = kbsButtonDownFill;
    } else if (MouseIn || focused) {
        frame = clNavy;
        fill = kbsButtonHotFill;
    }
    c->Brush()->SetColor(frame);
    c->FillRect(r);
    c->Brush()->SetColor(fill);
    c->FillRect(win::RECT{1, 1, r.right - 1, r.bottom - 1});
    c->Refresh();
    TFont font;
    font.Assign(*DefaultFont());
    const TbsSkinData* data = SkinData();
    if (data && data->GetResourceStrData()) font.SetCharset(data->GetResourceStrData()->CharSet);
    DrawContent(b, r, down_, MouseIn, GetEnabled() ? DefaultFont()->GetColor() : clBtnShadow, font);
}

// ---------------------------------------------------------------- morph, animation, repeat

void TbsSkinButton::MorphOrRepaint()
{
    if (CanMorph() && SkinElementIndex != -1)
        StartMorph();
    else
        Repaint();
}

// ---------------------------------------------------------------- motion

void TbsButtonMotion::LeftPress()
{
    MousePressed = true;
    const int32_t group = ButtonGroup();
    if (!ButtonIsDown()) {
        MouseIn = true;
        ButtonSetDown(true);
        if (ButtonCheckedMode()) {
            JustChecked = true;
            MotionClick();
        } else if (RepeatMode && group == 0) {
            StartRepeat();
        } else if (group != 0) {
            MotionClick();
        }
        UpOnRelease = false;
    } else if (group != 0) {
        UpOnRelease = true;
    }
}

void TbsButtonMotion::LeftRelease()
{
    MousePressed = false;
    if (ButtonCheckedMode()) {
        if (JustChecked) {
            JustChecked = false;
        } else {
            ButtonSetDown(false);
            MotionClick();
        }
    } else if (ButtonGroup() == 0) {
        const bool wasDown = ButtonIsDown();
        if (MouseIn) {
            ButtonSetDown(false);
            if (RepeatRunning()) StopRepeat();
            if (wasDown) MotionClick();
        } else {
            ButtonDropDown();
            StopRepeat();
        }
    } else if (ButtonIsDown() && AllowAllUp && UpOnRelease && MouseIn) {
        ButtonSetDown(false);
        MotionClick();
    }
}

void TbsButtonMotion::StartMorph()
{
    if (MorphRunning()) return;
    RestartButtonTimer(morphTimer_, MotionOwner(), 20, [this](TObject*) { MorphTick(); });
}

void TbsButtonMotion::MorphTick()
{
    const bool hot = MotionHot();
    if (!MotionCanMorph()) {
        MorphKf = hot ? 1 : 0;
        StopMorph();
        return;
    }
    // Steps of 0.2 land on 1 or 0 within floating-point noise.
    if (hot && MorphKf < 1 - 1e-9) {
        MorphKf += 0.2;
    } else if (!hot && MorphKf > 1e-9) {
        MorphKf -= 0.2;
    } else {
        MorphKf = hot ? 1 : 0;
        StopMorph();
    }
    MotionRepaint();
}

void TbsButtonMotion::StartAnimation(bool forward)
{
    StopAnimation();
    AnimationForward = forward;
    AnimationFrame = forward ? 1 : MotionFrameCount();
    const int32_t interval = MotionAnimateInterval();
    RestartButtonTimer(animationTimer_, MotionOwner(), win::UINT(interval > 0 ? interval : 1),
                       [this](TObject*) { AnimationTick(); });
}

void TbsButtonMotion::StopAnimation()
{
    AnimationFrame = 0;
    StopButtonTimer(animationTimer_);
}

void TbsButtonMotion::AnimationTick()
{
    const int32_t count = MotionFrameCount();
    if (AnimationForward) {
        if (AnimationFrame <= count) {
            ++AnimationFrame;
            MotionRepaint();
        }
        if (AnimationFrame > count) StopAnimation();
    } else {
        if (AnimationFrame >= 0) {
            --AnimationFrame;
            MotionRepaint();
        }
        if (AnimationFrame <= 0) StopAnimation();
    }
}

void TbsButtonMotion::StartRepeat()
{
    repeatDelay_ = true;
    RestartButtonTimer(repeatTimer_, MotionOwner(), 500, [this](TObject*) { RepeatTick(); });
}

void TbsButtonMotion::RepeatTick()
{
    // The first tick only switches to the repeat interval.
    if (repeatDelay_) {
        repeatDelay_ = false;
        const int32_t interval = MotionRepeatInterval();
        repeatTimer_->SetInterval(win::UINT(interval > 0 ? interval : 1));
        return;
    }
    MotionClick();
}

// ---------------------------------------------------------------- glow

void TbsSkinButton::ShowGlowLayer()
{
    TbsSkinData* data = UsableSkin(SkinData());
    if (!data || !IsWin2000OrLater() || !(data->ShowButtonGlowFrames || AlwaysShowLayeredFrame) ||
        GlowLayerPictureIndex == -1 || SkinElementIndex == -1)
        return;
    const TbsSkinPicture* g = data->GetActivePicture(GlowLayerPictureIndex);
    const TbsSkinPicture* m = data->GetActivePicture(GlowLayerMaskPictureIndex);
    // The layer needs both pictures: a skin without the mask shows no glow.
    if (!g || !m || !g->Handle() || !m->Handle()) return;
    if (TCustomForm* form = GetParentForm(this))
        if (auto* f = dynamic_cast<TForm*>(form)) GlowLayer->StayOnTop = f->GetFormStyle() == TFormStyle::fsStayOnTop;
    const win::POINT origin = ClientOrigin();
    const int x = origin.x - GlowLayerShowOffsetX;
    const int y = origin.y - GlowLayerShowOffsetY;
    TbsBitmapDC gs(g->Handle());
    TbsBitmapDC ms(m->Handle());
    const int dw = GetWidth() - RectWidth(SkinRect);
    const int dh = GetHeight() - RectHeight(SkinRect);
    if (ResizeMode == 0) {
        GlowLayer->Show(x, y, GlowLayerAlphaBlendValue, ms, gs);
    } else if (ResizeMode == 2 && UseSkinSize) {
        TbsBitmap gb, mb;
        const win::RECT gr{0, 0, g->Width(), g->Height()};
        const win::RECT mr{0, 0, m->Width(), m->Height()};
        BuildHStripImage(GlowLayerOffsetLeft, GlowLayerOffsetRight, gb, gs, gr, g->Width() + dw, g->Height(), true);
        BuildHStripImage(GlowLayerOffsetLeft, GlowLayerOffsetRight, mb, ms, mr, m->Width() + dw, m->Height(), true);
        GlowLayer->Show(x, y, GlowLayerAlphaBlendValue, mb, gb);
    } else if (ResizeMode == 1) {
        TbsBitmap gb, mb;
        gb.SetSize(g->Width() + dw, g->Height() + dh);
        mb.SetSize(m->Width() + dw, m->Height() + dh);
        const win::RECT gc{GlowLayerOffsetLeft, GlowLayerOffsetTop, g->Width() - GlowLayerOffsetRight,
                           g->Height() - GlowLayerOffsetBottom};
        const win::RECT mc{GlowLayerOffsetLeft, GlowLayerOffsetTop, m->Width() - GlowLayerOffsetRight,
                           m->Height() - GlowLayerOffsetBottom};
        BuildStretchedFrameImage(gb, gs, win::RECT{0, 0, g->Width(), g->Height()}, true, gc);
        BuildStretchedFrameImage(mb, ms, win::RECT{0, 0, m->Width(), m->Height()}, true, mc);
        GlowLayer->Show(x, y, GlowLayerAlphaBlendValue, mb, gb);
    }
}

void TbsSkinButton::HideGlowLayer()
{
    if (GlowLayer->Showing()) GlowLayer->Hide();
}

// ---------------------------------------------------------------- clicks

void TbsSkinButton::ButtonClick()
{
    if (canFocused_) {
        if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
    }
    if (OnClick) OnClick(this);
}

void TbsSkinButton::Click()
{
    // Clicks of the button come from ButtonClick; the framework's click
    // fires the control's own event only.
    TbsSkinCustomControl::Click();
}

void TbsSkinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    if (Animates()) StopAnimation();
    LeftPress();
}

void TbsSkinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == TMouseButton::mbLeft) {
        LeftRelease();
    }
    // A click may have closed and hidden the form.
    if (HandleAllocated() && GetVisible()) TbsSkinCustomControl::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------- messages

bool TbsSkinButton::Changes()
{
    if (groupIndex_ != 0) return !down_;
    return !IsFocusedButton() || down_;
}

void TbsSkinButton::CMMouseEnter(TMessage& m)
{
    TbsSkinCustomControl::Dispatch(m);
    if (Designing()) return;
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
    if (HandleAllocated()) win::PostMessage(Handle(), BSM_SHOWGLOWLAYER, 0, 0);
}

void TbsSkinButton::CMMouseLeave(TMessage& m)
{
    TbsSkinCustomControl::Dispatch(m);
    if (Designing()) return;
    // The default button keeps its default look while the focus is elsewhere.
    if (!(canFocused_ && default_ && DefaultActive && !IsFocusedButton())) MouseIn = false;
    if (Changes()) {
        if (Animates()) StartAnimation(false);
        MorphOrRepaint();
    }
    if (down_ && RepeatMode && RepeatRunning() && groupIndex_ == 0) StopRepeat();
    if (HandleAllocated()) win::PostMessage(Handle(), BSM_HIDEGLOWLAYER, 0, 0);
}

void TbsSkinButton::CMFocusChanged(TMessage& m)
{
    TbsSkinCustomControl::Dispatch(m);
    auto* sender = reinterpret_cast<TWinControl*>(m.LParam);
    auto* button = dynamic_cast<TbsSkinButton*>(sender);
    DefaultActive = button ? sender == this : default_;
    if (!(canFocused_ && default_)) return;
    if (button && sender != this) {
        if (MouseIn) {
            MouseIn = false;
            MorphOrRepaint();
        }
    } else if (!button && !MouseIn) {
        if (CanMorph()) MorphKf = 1;
        MouseIn = true;
        MorphOrRepaint();
    }
}

void TbsSkinButton::CMDialogKey(TMessage& m)
{
    const TShiftState shift = KeyboardShiftState();
    const bool noModifiers = (shift & (ssShift | ssCtrl | ssAlt)) == 0;
    if ((m.WParam == win::VK_RETURN && DefaultActive && GetEnabled()) ||
        (m.WParam == win::VK_ESCAPE && Cancel && canFocused_ && noModifiers && CanFocus())) {
        ButtonClick();
        m.Result = 1;
        return;
    }
    TbsSkinCustomControl::Dispatch(m);
}

void TbsSkinButton::CMDialogChar(TMessage& m)
{
    if (IsAccel(unsigned(m.WParam), GetCaption()) && canFocused_ && CanFocus()) {
        SetFocus();
        ButtonClick();
        m.Result = 1;
        return;
    }
    TbsSkinCustomControl::Dispatch(m);
}

void TbsSkinButton::CreateWnd()
{
    TbsSkinCustomControl::CreateWnd();
    DefaultActive = default_;
}

void TbsSkinButton::WndProc(TMessage& m)
{
    if (canFocused_) {
        switch (m.Msg) {
        case win::WM_KEYDOWN:
            if (m.WParam == win::VK_SPACE && KeyboardClicks) {
                if (SkinElementIndex != -1 && !IsNullRect(AnimateSkinRect)) StopAnimation();
                SetDown(true);
                if (RepeatMode) ButtonClick();
            } else if (m.WParam == win::VK_RETURN && KeyboardClicks) {
                ButtonClick();
            }
            break;
        case win::WM_KEYUP:
            if (m.WParam == win::VK_SPACE && down_) {
                SetDown(false);
                ButtonClick();
            }
            break;
        default: break;
        }
        if (FocusOnClick(*this, Designing(), ClicksDisabled, m)) return;
    }
    TbsSkinCustomControl::WndProc(m);
}

void TbsSkinButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_MOUSEENTER: CMMouseEnter(m); return;
    case CM_MOUSELEAVE: CMMouseLeave(m); return;
    case CM_FOCUSCHANGED: CMFocusChanged(m); return;
    case CM_DIALOGKEY: CMDialogKey(m); return;
    case CM_DIALOGCHAR: CMDialogChar(m); return;
    case CM_ENABLEDCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        if (CanMorph()) {
            StopMorph();
            MorphKf = 0;
        }
        MouseIn = false;
        Repaint();
        return;
    case CM_TEXTCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        Repaint();
        return;
    case win::WM_SETFOCUS:
        TbsSkinCustomControl::Dispatch(m);
        if (canFocused_ && !HoldDown) {
            if (Animates()) StartAnimation(true);
            MorphOrRepaint();
        }
        return;
    case win::WM_KILLFOCUS:
        if (RepeatMode && RepeatRunning()) StopRepeat();
        if (groupIndex_ == 0 && down_) down_ = false;
        TbsSkinCustomControl::Dispatch(m);
        if (canFocused_ && !HoldDown) {
            if (Animates()) StartAnimation(false);
            if (CanMorph() && SkinElementIndex != -1)
                StartMorph();
            else
                Invalidate();
        }
        return;
    case win::WM_ERASEBKGND:
        // Outside its own paint the button draws itself into the given DC.
        if (!InWMPaint && m.WParam) PaintOnErase(static_cast<win::HDC>(m.WParam));
        m.Result = 1;
        return;
    case BSM_SHOWGLOWLAYER: ShowGlowLayer(); return;
    case BSM_HIDEGLOWLAYER: HideGlowLayer(); return;
    default: TbsSkinCustomControl::Dispatch(m);
    }
}
