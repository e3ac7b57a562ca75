/*
 * Implements a skinned push button that can also act as a grouped toggle, a repeating button or a
 * form's default or cancel button. Messages enter through WndProc, which handles keys and
 * focus-on-click, and go on to Dispatch, which updates the hover, focus and default state. Paint
 * reads that state to choose one skin rectangle and builds the face and content in a bitmap. Much
 * of the pressed, morph and content work is delegated to core_, while clicks end in ButtonClick.
 * The glow is a separate layer, shown and hidden through posted messages.
 */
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

TbsSkinButton::TbsSkinButton(TComponent* owner)
    : TbsSkinCustomControl(owner), GlowLayer(std::make_unique<TbsLayerManager>()),
      core_({*this, *this, *this, *this, *this, SkinElementIndex, [this] { return SkinData(); }}, -1)
{
    SetSkinDataName("button");
    SetBounds(GetLeft(), GetTop(), 75, 25);
    SetTabStop(true);
}

TbsSkinButton::~TbsSkinButton()
{
    // The core is released first, while the owned components and the button's members still exist.
    core_.Release();
    DestroyOwned();
}

// ---------------------------------------------------------------- writers

void TbsSkinButton::SetDefault(bool value)
{
    default_ = value;
    // Sending the form its present active control again lets CMFocusChanged work out DefaultActive
    // anew. Without a window this is skipped, and CreateWnd sets the starting value.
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
    core_.GroupIndex = value;
    // Joining a group takes away focus and tab stop; going back to group 0 does not restore them.
    if (value != 0) SetCanFocused(false);
}

void TbsSkinButton::SetDown(bool value)
{
    core_.SetDown(value);
    Repaint();
    TbsButtonCore::ReleaseGroup(this);
}

void TbsSkinButton::Notification(TComponent* component, TOperation operation)
{
    TbsSkinCustomControl::Notification(component, operation);
    // A button that is itself being destroyed asks for no repaint.
    if (core_.ImagesMenuRemoved(component, operation) && !(ComponentState() & csDestroying)) Invalidate();
}

// ---------------------------------------------------------------- predicates

bool TbsSkinButton::IsFocusedButton() { return canFocused_ && HandleAllocated() && Focused(); }


// ---------------------------------------------------------------- skin

void TbsSkinButton::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) {
        // WndProc reads a null rectangle as having no animation, so one left by an earlier skin
        // must not survive.
        SetNullRect(AnimateSkinRect);
        return;
    }
    if (!UseSkinSize) MaskPicture = nullptr;
    // The index can be used directly because the base call above has just looked it up.
    core_.ReadSkin(SkinData()->ControlList[SkinElementIndex].get(), false);
}

void TbsSkinButton::CalcSize(int& w, int& h)
{
    // The core has the first say on the size, and the general frame fitting applies only when it
    // declines.
    if (!core_.FitClient(UseSkinSize, w, h)) TbsSkinCustomControl::CalcSize(w, h);
}

void TbsSkinButton::ChangeSkinData()
{
    // Motion started under the old skin is stopped before the frame data changes, and the morph is
    // settled afterwards against the new one.
    core_.StopMotion();
    TbsSkinCustomControl::ChangeSkinData();
    core_.LandMorph(Hot());
    // Posting delays the glow until the current message is finished, when the button has its new
    // size.
    if (MouseIn && HandleAllocated()) win::PostMessage(Handle(), BSM_SHOWGLOWLAYER, 0, 0);
}

void TbsSkinButton::BeforeChangeSkinData()
{
    TbsSkinCustomControl::BeforeChangeSkinData();
    // The layer shows pictures of the outgoing skin, so it goes before they are replaced.
    if (GlowLayer->Showing()) GlowLayer->Hide();
}

// ---------------------------------------------------------------- painting

void TbsSkinButton::Paint()
{
    GetSkinData();
    if (!FitForPaint()) return;
    const win::HDC dc = Canvas()->GetHandle();
    // When the core paints a morph step it returns true and the painting is done. A disabled
    // button skips this and always takes a state below.
    if (GetEnabled() && core_.PaintMorph(dc, GetWidth(), GetHeight(),
                                         [this](TbsBitmap& b, const win::RECT& r, bool aDown, bool aMouseIn) {
                                             CreateButtonImage(b, r, aDown, aMouseIn);
                                         }))
        return;
    const bool focused = IsFocusedButton();
    win::RECT r = SkinRect;
    bool aDown = false, aMouseIn = false;
    // A disabled button whose skin has no disabled rectangle falls through to the ordinary states.
    if (!GetEnabled() && !IsNullRect(DisabledSkinRect)) {
        r = DisabledSkinRect;
    } else if (HoldDown || (core_.Down && (core_.GroupIndex != 0 || MouseIn || (focused && !MousePressed)))) {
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

void TbsSkinButton::CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn)
{
    win::RECT content = NewClientRect;
    // StretchFace may draw the face itself; only when it returns false is the face cut from the
    // picture.
    if (!core_.StretchFace(b, r, UseSkinSize, content)) CreateSkinControlImage(b, Picture, r);
    TFont font;
    FaceFont(font);
    const TbsSkinData* data = SkinData();
    const TColor color = FaceColor(GetEnabled(), UseSkinFontColor, DefaultFont()->GetColor(), aDown, aMouseIn);

    // The focus rectangle is drawn before the content, so caption and glyph lie over it.
    if (ShowFocus && IsFocusedButton()) {
        const win::HBRUSH brush = win::CreateSolidBrush(ColorToRGB(data ? data->SkinColors.CBtnFace : clBtnFace));
        const win::HGDIOBJ old = win::SelectObject(b.DC(), brush);
        DrawSkinFocusRect(b.DC(), content);
        win::SelectObject(b.DC(), old);
        win::DeleteObject(brush);
    }
    DrawContent(b, content, aDown, aMouseIn, color, font);
}

void TbsSkinButton::FaceFont(TFont& font) { core_.FaceFont(font, UseSkinFont, *DefaultFont()); }

void TbsSkinButton::DrawContent(TbsBitmap& b, const win::RECT& content, bool aDown, bool aMouseIn, TColor fontColor,
                                const TFont& font)
{
    core_.DrawContent(b.DC(), b.GetCanvas(), content, aDown, aMouseIn, fontColor, font, GetCaption(), false);
}

void TbsSkinButton::CreateControlDefaultImage(TbsBitmap& b)
{
    const win::RECT r{0, 0, GetWidth(), GetHeight()};
    const bool focused = IsFocusedButton();
    TCanvas* c = b.GetCanvas();
    TColor frame = clBtnShadow, fill = clBtnFace;
    // This is the pressed rule of Paint without HoldDown.
    if (core_.Down && (core_.GroupIndex != 0 || MouseIn || (focused && !MousePressed))) {
        frame = clNavy;
        fill = kbsButtonDownFill;
    } else if (MouseIn || focused) {
        frame = clNavy;
        fill = kbsButtonHotFill;
    }
    // The border is made by filling everything and then covering the inside. At 75 by 25 the
    // second fill runs from 1, 1 to 74, 24, right and bottom excluded, which leaves one pixel on
    // each side.
    c->Brush()->SetColor(frame);
    c->FillRect(r);
    c->Brush()->SetColor(fill);
    c->FillRect(win::RECT{1, 1, r.right - 1, r.bottom - 1});
    // The canvas lets go of its selected objects here, because DrawContent also works on the
    // bitmap's DC directly.
    c->Refresh();
    TFont font;
    font.Assign(*DefaultFont());
    const TbsSkinData* data = SkinData();
    if (data && data->GetResourceStrData()) font.SetCharset(data->GetResourceStrData()->CharSet);
    DrawContent(b, r, core_.Down, MouseIn, GetEnabled() ? DefaultFont()->GetColor() : clBtnShadow, font);
}

// ---------------------------------------------------------------- glow

void TbsSkinButton::ShowGlowLayer()
{
    TbsSkinData* data = UsableSkin(SkinData());
    // The glow needs a usable skin with an element and a glow picture, layered window support, and
    // permission from either the skin or AlwaysShowLayeredFrame.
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
    // The layer is placed in screen coordinates and begins up and left of the button: an origin of
    // 200 with an offset of 10 gives 190.
    const int x = origin.x - GlowLayerShowOffsetX;
    const int y = origin.y - GlowLayerShowOffsetY;
    TbsBitmapDC gs(g->Handle());
    TbsBitmapDC ms(m->Handle());
    // How far the button has outgrown its skin picture. A 75 by 25 button on a 60 by 20 SkinRect
    // gives 15 and 5, so an 80 pixel wide glow is built 95 wide.
    const int dw = GetWidth() - RectWidth(SkinRect);
    const int dh = GetHeight() - RectHeight(SkinRect);
    if (ResizeMode == 0) {
        GlowLayer->Show(x, y, GlowLayerAlphaBlendValue, ms, gs);
    } else if (ResizeMode == 2 && UseSkinSize) {
        TbsBitmap gb, mb;
        const win::RECT gr{0, 0, g->Width(), g->Height()};
        const win::RECT mr{0, 0, m->Width(), m->Height()};
        // In this mode only the width grows. Glow and mask get the same treatment so that they
        // still line up.
        BuildHStripImage(GlowLayerOffsetLeft, GlowLayerOffsetRight, gb, gs, gr, g->Width() + dw, g->Height(), true);
        BuildHStripImage(GlowLayerOffsetLeft, GlowLayerOffsetRight, mb, ms, mr, m->Width() + dw, m->Height(), true);
        GlowLayer->Show(x, y, GlowLayerAlphaBlendValue, mb, gb);
    } else if (ResizeMode == 1) {
        TbsBitmap gb, mb;
        gb.SetSize(g->Width() + dw, g->Height() + dh);
        mb.SetSize(m->Width() + dw, m->Height() + dh);
        // The offsets mark off the borders of the picture, and the rectangle between them is its
        // inner part.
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
        // The modal result is set before OnClick, so a handler can still change it. Nothing
        // touches the button after the event, which may have closed the form.
        if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
    }
    if (OnClick) OnClick(this);
}

namespace {
// The button whose release the framework is handling: its click on release
// is answered by ButtonClick already.
thread_local const TbsSkinButton* releasedButton = nullptr;
} // namespace

void TbsSkinButton::Click()
{
    if (releasedButton == this) {
        TbsSkinCustomControl::Click(); // the control's own event only
        return;
    }
    // A click asked for by the program is the button's, as the framework's
    // button's is: OnClick and the form's modal result.
    ButtonClick();
}

void TbsSkinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    // A running animation is stopped before the press, so that its frames do not replace the
    // pressed look.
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
    // Tells whether hovering alters the look. A grouped button that is down stays down, and a
    // focused button that is up already shows its focused or active face, so neither needs a
    // transition.
    if (core_.GroupIndex != 0) return !core_.Down;
    return !IsFocusedButton() || core_.Down;
}

void TbsSkinButton::CMMouseEnter(TMessage& m)
{
    TbsSkinCustomControl::Dispatch(m);
    if (Designing()) return;
    core_.MouseEntered(Changes());
    if (HandleAllocated()) win::PostMessage(Handle(), BSM_SHOWGLOWLAYER, 0, 0);
}

void TbsSkinButton::CMMouseLeave(TMessage& m)
{
    TbsSkinCustomControl::Dispatch(m);
    if (Designing()) return;
    // The default button keeps its default look while the focus is elsewhere.
    if (!(canFocused_ && default_ && DefaultActive && !IsFocusedButton())) MouseIn = false;
    core_.MouseLeft(Changes());
    // The hide is posted like the show, so a quick enter and leave are handled in that order and
    // end with the glow hidden.
    if (HandleAllocated()) win::PostMessage(Handle(), BSM_HIDEGLOWLAYER, 0, 0);
}

void TbsSkinButton::CMFocusChanged(TMessage& m)
{
    TbsSkinCustomControl::Dispatch(m);
    auto* sender = reinterpret_cast<TWinControl*>(m.LParam);
    auto* button = dynamic_cast<TbsSkinButton*>(sender);
    // When another button of this class takes the focus it also takes over the Enter key; when the
    // focus is on any other control, the button marked default has it.
    DefaultActive = button ? sender == this : default_;
    if (!(canFocused_ && default_)) return;
    if (button && sender != this) {
        // Another button is now the active one, so the highlighted look is given up here.
        if (MouseIn) {
            MouseIn = false;
            MorphOrRepaint();
        }
    } else if (!button && !MouseIn) {
        if (CanMorph()) MorphKf = 1;
        // MouseIn doubles as the flag for the default look and is set although the mouse may be
        // elsewhere. MorphKf goes to 1 first, so a morphing button starts from the full active
        // look.
        MouseIn = true;
        MorphOrRepaint();
    }
}

void TbsSkinButton::CMDialogKey(TMessage& m)
{
    const TShiftState shift = KeyboardShiftState();
    const bool noModifiers = (shift & (ssShift | ssCtrl | ssAlt)) == 0;
    // Enter works for the button that is default at the moment, with or without modifiers. Escape
    // needs Cancel, a button able to take the focus, and no Shift, Ctrl or Alt.
    if ((m.WParam == win::VK_RETURN && DefaultActive && GetEnabled()) ||
        (m.WParam == win::VK_ESCAPE && Cancel && canFocused_ && noModifiers && CanFocus())) {
        ButtonClick();
        // A nonzero result tells the sender that the key has been used.
        m.Result = 1;
        return;
    }
    TbsSkinCustomControl::Dispatch(m);
}

void TbsSkinButton::CMDialogChar(TMessage& m)
{
    if (AccelFocus(m, canFocused_)) {
        ButtonClick();
        return;
    }
    TbsSkinCustomControl::Dispatch(m);
}

void TbsSkinButton::CreateWnd()
{
    TbsSkinCustomControl::CreateWnd();
    // Until the first focus change arrives, the stored default setting decides who answers Enter.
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
                // In repeat mode each key-down clicks, those from a held key included, in addition
                // to the click on release.
                if (RepeatMode) ButtonClick();
            } else if (m.WParam == win::VK_RETURN && KeyboardClicks) {
                ButtonClick();
            }
            break;
        case win::WM_KEYUP:
            // Space clicks on release, and only if the button is still down; a press cancelled by
            // losing the focus therefore gives no click.
            if (m.WParam == win::VK_SPACE && core_.Down) {
                SetDown(false);
                ButtonClick();
            }
            break;
        default: break;
        }
        // Stops a mouse press that could not take the focus, and commands raised by the focus
        // change itself.
        if (FocusOnClick(*this, Designing(), ClicksDisabled, m)) return;
    }
    if (m.Msg != win::WM_LBUTTONUP) {
        TbsSkinCustomControl::WndProc(m);
        return;
    }
    // The release may free the button: only the saved pointer is touched after.
    const TbsSkinButton* outer = releasedButton;
    // Click compares this with itself during the release. The former value is put back afterwards
    // because a handler can run its own message loop, in which another button is released.
    releasedButton = this;
    TbsSkinCustomControl::WndProc(m);
    releasedButton = outer;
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
        // The base handles the change first, so the core sees the new enabled state.
        core_.EnabledChanged();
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
        // Leaving with Space held down drops the press, so the later key-up does not click. A
        // grouped button keeps its state, since down is its setting there.
        if (core_.GroupIndex == 0 && core_.Down) core_.Down = false;
        TbsSkinCustomControl::Dispatch(m);
        if (canFocused_ && !HoldDown) {
            if (Animates()) StartAnimation(false);
            // Morphing needs skin pictures, so an unskinned button is simply redrawn.
            if (CanMorph() && SkinElementIndex != -1)
                StartMorph();
            else
                Invalidate();
        }
        return;
    case win::WM_ERASEBKGND:
        // Outside its own paint the button draws itself into the given DC.
        EraseMessage(m);
        return;
    case BSM_SHOWGLOWLAYER: ShowGlowLayer(); return;
    case BSM_HIDEGLOWLAYER: HideGlowLayer(); return;
    default: TbsSkinCustomControl::Dispatch(m);
    }
}
