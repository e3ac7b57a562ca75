/*
 * Runs the open and close cycle of a button that drops a menu, and paints its faces. A left press,
 * the space key, an accelerator or DropDown leads to StartTracking, which marks the button as held
 * down before it asks for the menu; MenuClosed undoes that when the close-up arrives. MenuTracking
 * is the state shared by both halves: while it is set, mouse releases are swallowed, enter and
 * leave only record MouseIn, and the faces show an open menu. The free functions at the top need
 * no button object.
 */
#include "skin/controls/bsSkinMenuButton.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

void TellMenuClosed(TControl* control)
{
    // A windowed control without a handle takes the Perform path too, so the close-up reaches it
    // even before its window exists.
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated())
        win::SendMessage(w->Handle(), BSM_SKINMENUCLOSED, 0, 0);
    else
        control->Perform(BSM_SKINMENUCLOSED, 0, 0);
}

void PopupMenuAtControlRect(TbsSkinPopupMenu* menu, TControl* control, const win::RECT& r)
{
    if (!menu || !control) return;
    IbsSkinMenuHost* host = menu->FindHost();
    menu->PopupAtControlRect(control, r, false);
    // Tested after the popup call: with no host, no skin menu or no open menu, nothing else would
    // report a close-up, so it is sent here. The control may therefore get the message before this
    // function returns.
    if (!host || !host->GetSkinMenu() || !host->GetSkinMenu()->MenuOpen) TellMenuClosed(control);
}

win::RECT MovedTrackArea(const win::RECT& trackButtonRect, const TbsSkinGeometry& g, int w, int h)
{
    win::RECT r = trackButtonRect;
    // Both edges move by the same amount, so the area keeps its size and its distance from the far
    // edge. In mode 2, a 60 wide skin element with a track area from 45 to 60 on a 100 wide
    // control gives 85 to 100. Mode 3 does the same vertically.
    if (g.ResizeMode == 2) {
        r.left += w - RectWidth(g.SkinRect);
        r.right += w - RectWidth(g.SkinRect);
    } else if (g.ResizeMode == 3) {
        r.top += h - RectHeight(g.SkinRect);
        r.bottom += h - RectHeight(g.SkinRect);
    }
    return r;
}

bool IsToolMenuSection(const std::string& name) { return name == "toolbutton" || name == "bigtoolbutton"; }

bool IsResizeMenuSection(const std::string& name) { return name == "resizebutton" || name == "resizetoolbutton"; }

void FillMenuButtonArea(TCanvas* c, const win::RECT& r, TbsMenuFaceState s)
{
    TColor frame = clBtnShadow, fill = clBtnFace;
    switch (s) {
    case TbsMenuFaceState::Down: frame = clNavy; fill = kbsButtonDownFill; break;
    case TbsMenuFaceState::Hot:
    case TbsMenuFaceState::HotTrack: frame = clNavy; fill = kbsButtonHotFill; break;
    case TbsMenuFaceState::FlatIdle: frame = clBtnFace; break;
    case TbsMenuFaceState::Normal: break;
    }
    // The frame is what remains of the first fill once the second covers the inside: for 0,0,15,20
    // the inside is 1,1,14,19. FlatIdle uses the same colour for both, so its border does not
    // show.
    c->Brush()->SetColor(frame);
    c->FillRect(r);
    c->Brush()->SetColor(fill);
    c->FillRect(win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    c->Refresh();
}

void DrawMenuMarkerPicture(win::HDC dc, const win::RECT& r, const TbsSkinPicture* picture, const win::RECT& source,
                           TColor transparentColor)
{
    if (!picture || !picture->Handle() || IsNullRect(source)) return;
    TbsBitmap m;
    CopyPictureArea(m, *picture, source);
    m.SetTransparentColor(ColorToBsColor(::ColorToRGB(transparentColor)));
    m.Transparent = true;
    // Centred with integer halves: a 7 wide marker in a strip from 85 to 100 starts at 85 + 7 - 3
    // = 89.
    m.DrawToDC(dc, r.left + RectWidth(r) / 2 - m.Width() / 2, r.top + RectHeight(r) / 2 - m.Height() / 2);
}

// ---------------------------------------------------------------- the button

TbsSkinMenuButton::TbsSkinMenuButton(TComponent* owner) : TbsSkinButton(owner)
{
    SetSkinDataName("toolmenubutton");
    HoldDown = false;
    // Space and Return are turned into clicks or menu openings by WndProc here.
    KeyboardClicks = false;
}

void TbsSkinMenuButton::SetTrackButtonMode(bool value)
{
    trackButtonMode_ = value;
    if (SkinElementIndex == -1) Repaint();
}

void TbsSkinMenuButton::Notification(TComponent* component, TOperation operation)
{
    TbsSkinButton::Notification(component, operation);
    Core().PopupMenuRemoved(component, operation);
}

void TbsSkinMenuButton::GetSkinData()
{
    TbsSkinButton::GetSkinData();
    Core().ReadTrackRect();
}

bool TbsSkinMenuButton::ToolSection() const { return IsToolMenuSection(SkinDataName()); }

bool TbsSkinMenuButton::ResizeSection() const { return IsResizeMenuSection(SkinDataName()); }

bool TbsSkinMenuButton::CanMenuTrack(int x, int y)
{
    // The fallback strip is in client coordinates: a 100 wide button gets x from 85 to 100 over
    // its full height.
    return Core().CanMenuTrack(x, y, trackButtonMode_, ToolSection() || ResizeSection(),
                               win::RECT{GetWidth() - kbsTrackStrip, 0, GetWidth(), GetHeight()});
}

void TbsSkinMenuButton::TrackMenu()
{
    // The images menu reports its closing through this callback, not through BSM_SKINMENUCLOSED.
    Core().TrackMenu(OnShowTrackMenu, nullptr, MenuTracking, [this] { ImagesMenuClosed(); });
}

void TbsSkinMenuButton::StartTracking()
{
    if (SkinElementIndex != -1 && !IsNullRect(AnimateSkinRect)) StopAnimation();
    // The flags and the down state must be set before TrackMenu, because the close-up can come
    // back inside that call. Set afterwards, they would overwrite what MenuClosed cleared and
    // leave the button down.
    MenuTracking = true;
    HoldDown = true;
    if (!GetDown()) SetDown(true);
    TrackMenu();
}

void TbsSkinMenuButton::DropDown() { StartTracking(); }

void TbsSkinMenuButton::ImagesMenuClosed()
{
    Core().LeaveImagesMenu();
    MenuClosed(true);
}

void TbsSkinMenuButton::MenuClosed(bool morph)
{
    // Cleared before OnHideTrackMenu runs, so the handler finds the button already raised and no
    // longer tracking.
    MenuTracking = false;
    HoldDown = false;
    SetDown(false);
    win::POINT p{};
    win::GetCursorPos(&p);
    // Read afresh from the cursor position, since the pointer may have moved while the menu was
    // open. Another window lying over the button at that point counts as outside.
    MouseIn = HandleAllocated() && win::WindowFromPoint(p) == Handle();
    if (OnHideTrackMenu) OnHideTrackMenu(this);
    if (!MouseIn) HideGlowLayer();
    if (morph)
        MorphOrRepaint();
    else
        Repaint();
}

void TbsSkinMenuButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != TMouseButton::mbLeft) {
        TbsSkinButton::MouseDown(button, shift, x, y);
        return;
    }
    // Decided anew on each left press; a press outside the menu's area goes on as an ordinary
    // button press.
    MenuTracking = CanMenuTrack(x, y);
    MouseIn = true;
    if (!MenuTracking) {
        TbsSkinButton::MouseDown(button, shift, x, y);
        return;
    }
    StartTracking();
}

void TbsSkinMenuButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The release that follows an opening press must not reach the base, which never saw that
    // press.
    if (MenuTracking) return;
    TbsSkinButton::MouseUp(button, shift, x, y);
}

void TbsSkinMenuButton::WndProc(TMessage& m)
{
    // Without a popup menu or the ability to take focus, the keys go straight to the base.
    if (GetCanFocused() && GetSkinPopupMenu()) {
        if (m.Msg == win::WM_KEYDOWN && m.WParam == win::VK_SPACE) {
            // With TrackButtonMode on, space does not open the menu: the key press is swallowed
            // and its release clicks.
            if (!trackButtonMode_ && CanMenuTrack(0, 0)) StartTracking();
            return;
        }
        if (m.Msg == win::WM_KEYUP && m.WParam == win::VK_SPACE) {
            // While the menu is open, releasing space neither raises the button nor clicks.
            if (!MenuTracking) {
                SetDown(false);
                if (OnClick) OnClick(this);
            }
            return;
        }
        // Unlike space, Return still goes on to the base after the click.
        if (m.Msg == win::WM_KEYUP && m.WParam == win::VK_RETURN && !MenuTracking && OnClick) OnClick(this);
    }
    TbsSkinButton::WndProc(m);
}

void TbsSkinMenuButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case BSM_SKINMENUCLOSED: MenuClosed(false); return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (Designing()) return;
        if (MenuTracking) {
            // The base is skipped so that hovering does not change the face under an open menu.
            MouseIn = m.Msg == CM_MOUSEENTER;
            return;
        }
        break;
    case CM_DIALOGCHAR:
        // With TrackButtonMode on, the accelerator is left to the base.
        if (!trackButtonMode_ && CanMenuTrack(0, 0) && IsAccel(unsigned(m.WParam), GetCaption()) && CanFocus() &&
            GetCanFocused()) {
            SetFocus();
            StartTracking();
            m.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TbsSkinButton::Dispatch(m);
}

// ---------------------------------------------------------------- faces

void TbsSkinMenuButton::DrawMenuMarker(win::HDC dc, const win::RECT& r, bool aPressed, bool aActive)
{
    const win::RECT& src = aPressed ? MenuMarkerDownRect : aActive ? MenuMarkerActiveRect : MenuMarkerRect;
    DrawMenuMarkerPicture(dc, r, Picture, src, MenuMarkerTransparentColor);
}

void TbsSkinMenuButton::CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn)
{
    if (ToolSection() || ResizeSection()) {
        DrawToolFaces(b, aDown, aMouseIn, ToolSection());
        return;
    }
    // With the menu open from the track area, the main part is painted hot but not down. If the
    // core paints no such face, the ordinary one below is used.
    if (MenuTracking && trackButtonMode_ && Core().PaintTrackFace(b, [this](TbsBitmap& face, const win::RECT& active) {
            TbsSkinButton::CreateButtonImage(face, active, false, true);
        }))
        return;
    TbsSkinButton::CreateButtonImage(b, r, aDown, aMouseIn);
}

void TbsSkinMenuButton::DrawToolFaces(TbsBitmap& b, bool aDown, bool aMouseIn, bool tool)
{
    const int w = GetWidth();
    Core().DrawToolParts(b, aDown, aMouseIn, tool, trackButtonMode_, MenuTracking);
    TFont font;
    FaceFont(font);
    const TColor color = FaceColor(GetEnabled(), UseSkinFontColor, DefaultFont()->GetColor(), aDown, aMouseIn);
    win::RECT content = NewClientRect;
    // Keeps the caption and glyph clear of the strip: at width 100 a right edge of 97 becomes 85,
    // while 80 stays.
    content.right = std::min<int>(content.right, w - kbsTrackStrip);
    DrawContent(b, content, aDown, aMouseIn, color, font);
    const win::RECT strip{w - kbsTrackStrip, NewClientRect.top, w, NewClientRect.bottom};
    if (!IsNullRect(MenuMarkerRect))
        DrawMenuMarker(b.DC(), strip, (aDown && aMouseIn) || MenuTracking, aMouseIn);
    else
        DrawSmallDownArrow(b.DC(), strip, ColorToRGB(MenuTracking ? TColor(DownFontColor) : color));
}

void TbsSkinMenuButton::CreateControlDefaultImage(TbsBitmap& b)
{
    const int w = GetWidth(), h = GetHeight();
    TCanvas* c = b.GetCanvas();
    // A held button looks raised again once the mouse leaves it.
    const bool pressed = GetDown() && MouseIn;
    const bool hot = MouseIn || IsFocusedButton();
    if (trackButtonMode_) {
        const win::RECT main{0, 0, w - kbsTrackStrip, h}, track{w - kbsTrackStrip, 0, w, h};
        using S = TbsMenuFaceState;
        S m = S::Normal, t = S::Normal;
        // An open menu wins over pressed and hot: only the track part looks down, the main part
        // stays hot.
        if (MenuTracking) {
            m = S::Hot;
            t = S::Down;
        } else if (pressed) {
            m = t = S::Down;
        } else if (hot) {
            m = S::Hot;
            t = S::HotTrack;
        }
        FillMenuButtonArea(c, main, m);
        FillMenuButtonArea(c, track, t);
    } else {
        FillMenuButtonArea(c, win::RECT{0, 0, w, h},
                           pressed || MenuTracking ? TbsMenuFaceState::Down
                           : hot                   ? TbsMenuFaceState::Hot
                                                   : TbsMenuFaceState::Normal);
    }
    TFont font;
    // A local copy, so the skin's charset does not alter the DefaultFont property.
    font.Assign(*DefaultFont());
    const TbsSkinData* data = SkinData();
    if (data && data->GetResourceStrData()) font.SetCharset(data->GetResourceStrData()->CharSet);
    DrawContent(b, win::RECT{0, 0, w - kbsTrackStrip, h}, GetDown(), MouseIn,
                GetEnabled() ? DefaultFont()->GetColor() : clBtnShadow, font);
    win::RECT arrow{w - kbsTrackStrip, 0, w, h};
    if (pressed || MenuTracking) {
        // Two pixels in from the strip's left edge, so this number depends on kbsTrackStrip. At
        // width 100 the arrow's area shrinks from 85..100 to 87..100 and drops by two, following
        // the pressed look.
        arrow.left = w - 13;
        arrow.top += 2;
        arrow.bottom += 2;
    }
    DrawSmallDownArrow(b.DC(), arrow, ColorToRGB(clBtnText));
}
