/*
 * Ties the mouse, skin and paint events of a windowless button to the shared core_, with the
 * csOpaque style bit deciding whether the button has a face of its own. Hovering a flat button
 * flips that bit before the event goes on, because Paint and the morph calls read it. Paint
 * re-reads the skin element and then chooses between bare content, the default image, a morph
 * frame and a stretched skin face; the pictures made here all finish in DrawContent. Left presses
 * and releases pass through LeftPress and LeftRelease, while an accelerator key calls ButtonClick
 * directly.
 */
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

// The skin data is handed to core_ as a lambda, so it is looked up at each use and not fixed at
// construction, when no skin may be set yet.
TbsSkinSpeedButton::TbsSkinSpeedButton(TComponent* owner)
    : TbsGraphicSkinCustomControl(owner),
      core_({*this, *this, *this, *this, *this, SkinElementIndex, [this] { return SkinData(); }}, 0)
{
    // Assigned, not or-ed, so style bits set by the base constructor are dropped. With csOpaque
    // included, a new button starts out not transparent.
    ControlStyle = csCaptureMouse | csOpaque | csDoubleClicks;
    SkinDataName = "toolbutton";
    SetBounds(GetLeft(), GetTop(), 25, 25);
}

TbsSkinSpeedButton::~TbsSkinSpeedButton()
{
    // Both calls stand in the destructor body because core_ and this class's overrides still exist
    // here; once the body ends, the members are destroyed.
    core_.Release();
    DestroyOwned();
}

// ---------------------------------------------------------------- writers

void TbsSkinSpeedButton::Notification(TComponent* component, TOperation operation)
{
    TbsGraphicSkinCustomControl::Notification(component, operation);
    core_.ImagesMenuRemoved(component, operation);
}

void TbsSkinSpeedButton::SetTransparent(bool value)
{
    // The style bit is the only record of transparency: GetTransparent reads it back inverted, so
    // no separate field can fall out of step.
    if (value)
        ControlStyle &= ~csOpaque;
    else
        ControlStyle |= csOpaque;
    if (!noRepaint_) Repaint();
}

void TbsSkinSpeedButton::SetTransparentNoRepaint(bool value)
{
    // Holds back the repaint inside SetTransparent, so a caller that changes several things can
    // paint once at the end, as SetFlat does.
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
    // The core is updated first because the next test reads the new Down. A flat button that comes
    // up while the mouse is elsewhere returns to its content-only look.
    core_.SetDown(value);
    if (flat_ && !core_.Down && !MouseIn && !GetTransparent() && !Designing()) SetTransparentNoRepaint(true);
    Repaint();
    TbsButtonCore::ReleaseGroup(this);
}

void TbsSkinSpeedButton::SetShowCaption(bool value)
{
    if (value == showCaption_) return;
    showCaption_ = value;
    // Both widths must be positive for the switch: with 80 and 25, hiding the caption sets the
    // width to 25. If either is 0, the button keeps its width and only repaints.
    if (WidthWithCaption > 0 && WidthWithoutCaption > 0)
        SetWidth(value ? WidthWithCaption : WidthWithoutCaption);
    else
        Repaint();
}

// ---------------------------------------------------------------- skin

void TbsSkinSpeedButton::GetSkinData()
{
    TbsGraphicSkinCustomControl::GetSkinData();
    // Index -1 means no skin element and must not reach ControlList. The animation rectangle is
    // emptied so that one from an earlier skin is not used.
    if (SkinElementIndex == -1) {
        SetNullRect(AnimateSkinRect);
        return;
    }
    // A transparent button never morphs: there is no face to blend from.
    core_.ReadSkin(SkinData()->ControlList[SkinElementIndex].get(), GetTransparent());
}

void TbsSkinSpeedButton::CalcSize(int& w, int& h)
{
    // The core gets the first try; the base calculation runs only when FitClient returns false.
    if (!core_.FitClient(UseSkinSize, w, h)) TbsGraphicSkinCustomControl::CalcSize(w, h);
}

void TbsSkinSpeedButton::ChangeSkinData()
{
    // Motion stops before the skin is exchanged, so no step runs halfway through the change. The
    // morph is settled afterwards, at the hot end only if the mouse is over a button that has a
    // face.
    core_.StopMotion();
    TbsGraphicSkinCustomControl::ChangeSkinData();
    core_.LandMorph(MouseIn && !GetTransparent());
}

void TbsSkinSpeedButton::Loaded()
{
    TbsGraphicSkinCustomControl::Loaded();
    // SetFlat makes the button transparent whatever Down is, so a flat button loaded in the down
    // state gets its face back here, once its properties are in.
    if (flat_ && GetTransparent() && core_.Down) SetTransparentNoRepaint(false);
}

// ---------------------------------------------------------------- painting

void TbsSkinSpeedButton::FaceFont(TFont& font) { core_.FaceFont(font, UseSkinFont, *DefaultFont()); }

void TbsSkinSpeedButton::DrawContent(win::HDC dc, TCanvas* canvas, const win::RECT& r, bool aDown, bool aMouseIn,
                                     TColor fontColor, const TFont& font)
{
    core_.DrawContent(dc, canvas, r, aDown, aMouseIn, fontColor, font, FaceCaption(), true);
}

void TbsSkinSpeedButton::CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn)
{
    // If StretchFace returns false, the face is built from Picture by the general routine instead.
    // Either way the face must be finished before the content is drawn over it.
    win::RECT content = NewClientRect;
    if (!core_.StretchFace(b, r, UseSkinSize, content)) CreateSkinControlImage(b, Picture, r);
    TFont font;
    FaceFont(font);
    const TColor color = FaceColor(GetEnabled(), UseSkinFontColor, DefaultFont()->GetColor(), aDown, aMouseIn);
    DrawContent(b.DC(), b.GetCanvas(), content, aDown, aMouseIn, color, font);
}

void TbsSkinSpeedButton::CreateControlDefaultImage(TbsBitmap& b)
{
    const win::RECT r{0, 0, GetWidth(), GetHeight()};
    TCanvas* c = b.GetCanvas();
    // A plain button (GroupIndex 0) looks pressed only while the mouse is over it, so dragging off
    // shows it raised again. A grouped button stays pressed wherever the mouse is, and an open
    // menu forces the look. Paint uses the same test, and the two must agree.
    const bool pressed = MenuTracking || (core_.Down && (core_.GroupIndex != 0 || MouseIn));
    TColor frame = clBtnShadow, fill = clBtnFace;
    bool framed = true;
    if (pressed) {
        frame = clNavy;
        fill = kbsButtonDownFill;
    } else if (MouseIn) {
        frame = clNavy;
        fill = kbsButtonHotFill;
    } else if (flat_ && !Designing()) {
        // An idle flat button loses its border at run time but keeps it in the designer.
        framed = false;
    }
    // The border is what the second, smaller fill leaves uncovered: at 25 by 25 the inner fill
    // spans 1 to 24, leaving one pixel on each side. Without a frame both fills use the same
    // colour.
    c->Brush()->SetColor(framed ? frame : fill);
    c->FillRect(r);
    c->Brush()->SetColor(fill);
    c->FillRect(win::RECT{1, 1, r.right - 1, r.bottom - 1});
    c->Refresh();
    TFont font;
    FaceFont(font);
    DrawContent(b.DC(), c, r, core_.Down, MouseIn, GetEnabled() ? DefaultFont()->GetColor() : clBtnShadow, font);
}

void TbsSkinSpeedButton::PaintTransparentContent(const win::RECT& r)
{
    TFont font;
    FaceFont(font);
    const TbsSkinData* data = SkinData();
    TColor color;
    // No face lies under the text here, so FaceColor is not used; the colour comes from the
    // general skin colours, with system colours as fallback when there is no data.
    if (SkinElementIndex == -1)
        color = GetEnabled() ? DefaultFont()->GetColor() : clBtnShadow;
    else if (!GetEnabled())
        color = data ? data->SkinColors.CBtnShadow : clBtnShadow;
    else if (UseSkinFontColor)
        color = data ? data->SkinColors.CBtnText : clBtnText;
    else
        color = DefaultFont()->GetColor();
    // Drawn straight on the control's canvas, since an off-screen bitmap would cover what the
    // parent has painted underneath.
    DrawContent(Canvas()->GetHandle(), Canvas(), r, core_.Down, MouseIn, color, font);
}

void TbsSkinSpeedButton::Paint()
{
    if (GetWidth() < 1 || GetHeight() < 1) return;
    // Read again on every paint, so the index, picture and rectangles tested below belong to the
    // current skin.
    GetSkinData();
    const win::HDC dc = Canvas()->GetHandle();
    const bool pressed = MenuTracking || (core_.Down && (core_.GroupIndex != 0 || MouseIn));
    // Without an element or a usable picture the button falls back to the default look. An idle
    // transparent button still shows only its content.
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
    // A true result means the morph has painted this frame, so the static face must not be drawn
    // over it. The callback lets the core ask for faces in whatever state it needs.
    if (!GetTransparent() && core_.PaintMorph(dc, GetWidth(), GetHeight(),
                                              [this](TbsBitmap& b, const win::RECT& r, bool aDown, bool aMouseIn) {
                                                  CreateButtonImage(b, r, aDown, aMouseIn);
                                              }))
        return;
    win::RECT r = SkinRect;
    bool aDown = false, aMouseIn = false;
    // The order sets the priority: pressed, then hot, then transparent, then disabled. A morph
    // that stands at 1 keeps the hot face even if the mouse is not over the button. A disabled
    // button without its own rectangle stays on SkinRect, and only its font colour can tell it
    // apart.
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
    // Face and content are put together off screen and copied once, which avoids flicker.
    TbsBitmap b;
    b.SetSize(GetWidth(), GetHeight());
    CreateButtonImage(b, r, aDown, aMouseIn);
    b.DrawToDC(dc, 0, 0);
}

// ---------------------------------------------------------------- morph, animation, repeat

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
    // The frame animation is stopped before the press is handled, so its frames do not compete
    // with the down face.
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
    // Must come before the base call and MouseEntered, which may repaint and should find the
    // button opaque. Changes() leaves out disabled buttons and grouped ones that are down, whose
    // look does not follow the mouse.
    if (flat_ && Changes() && !Designing()) SetTransparentNoRepaint(false);
    TbsGraphicSkinCustomControl::Dispatch(m);
    if (!GetEnabled() || Designing()) return;
    // The second argument permits a morph. A flat button has just become opaque, so transparency
    // alone would not rule it out; flat_ is tested too.
    core_.MouseEntered(Changes(), !GetTransparent() && !flat_);
}

void TbsSkinSpeedButton::CMMouseLeave(TMessage& m)
{
    if (flat_ && Changes() && !Designing()) SetTransparentNoRepaint(true);
    TbsGraphicSkinCustomControl::Dispatch(m);
    if (!GetEnabled() || Designing()) return;
    // Cleared before MouseLeft so that any repaint it causes no longer sees the button as hot.
    MouseIn = false;
    core_.MouseLeft(core_.GroupIndex == 0 || !core_.Down, !GetTransparent() && !flat_);
}

void TbsSkinSpeedButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_MOUSEENTER: CMMouseEnter(m); return;
    case CM_MOUSELEAVE: CMMouseLeave(m); return;
    case CM_DIALOGCHAR:
        // The accelerator counts only for an enabled, visible button whose parent is showing, so a
        // key cannot fire a button on a hidden page. Result 1 marks the key as used, and the base
        // is not called.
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
        // Runs after the base has handled the message, so the core reacts to a completed change.
        core_.EnabledChanged();
        return;
    case CM_TEXTCHANGED:
        TbsGraphicSkinCustomControl::Dispatch(m);
        Repaint();
        return;
    default: TbsGraphicSkinCustomControl::Dispatch(m);
    }
}
