/*
 * Plays a strip of equally sized frames forward on hover and backward on leaving, and lets the
 * object act as a caption button. The mouse handlers set Active, Increment and Down and enable the
 * form's timer; AnimateStep then moves Frame and has the form repaint, and Draw picks the face
 * from the same state. A click goes through ExecuteCommand to the form or to a menu. TrackMenu
 * holds the object in MenuTracking until MenuClosed sets the strip running back.
 */
#include "skin/windows/bsSkinAnimateObject.h"

#include "platform/components/MenuItem.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>

TbsSkinAnimateObject::TbsSkinAnimateObject(TbsSkinForm* form, const TbsDataSkinObject* data)
    : TbsActiveSkinObject(form, data)
{
    // An animation never morphs between faces.
    Morphing = false;
    const auto* d = dynamic_cast<const TbsDataSkinAnimate*>(data);
    if (!d) return;
    // Frames are counted from 1, so an empty count is raised to 1; an interval below the 25 ms
    // tick is raised to one tick.
    CountFrames = std::max(d->CountFrames, 1);
    Cycle = d->Cycle;
    ButtonStyle = d->ButtonStyle;
    TimerInterval = std::max(d->TimerInterval, 25);
    Command = d->Command;
    DownSkinRect = d->DownSkinRect;
    RestoreRect = d->RestoreRect;
    RestoreActiveRect = d->RestoreActiveRect;
    RestoreInActiveRect = d->RestoreInActiveRect;
    RestoreDownRect = d->RestoreDownRect;
    RestoreHint = d->RestoreHint.empty() ? std::string("Restore") : d->RestoreHint;
    NormalHint = d->Hint;
}

bool TbsSkinAnimateObject::RestoreFace()
{
    if (IsNullRect(RestoreRect)) return false;
    switch (Command) {
    case cmMaximize: return Parent->GetWindowState() == TWindowState::wsMaximized;
    case cmMinimize: return Parent->GetWindowState() == TWindowState::wsMinimized;
    case cmRollUp: return Parent->RolledUp();
    default: return false;
    }
}

// Frames lie side by side from the left edge of the active rectangle, each as large as the normal
// face. With a SkinRect 20 pixels wide and ActiveSkinRect.left at 100, frame 3 spans 140 to 160.
win::RECT TbsSkinAnimateObject::FrameRect(int n)
{
    const bool restore = RestoreFace();
    const win::RECT s = restore ? RestoreRect : SkinRect;
    const win::RECT o = restore ? RestoreActiveRect : ActiveSkinRect;
    const int w = RectWidth(s), h = RectHeight(s);
    return win::RECT{o.left + (n - 1) * w, o.top, o.left + n * w, o.top + h};
}

void TbsSkinAnimateObject::Draw(TCanvas* cnvs, bool)
{
    if (!SkinLoaded()) return;
    const bool restore = RestoreFace();
    const win::RECT d = restore ? RestoreDownRect : DownSkinRect;
    const win::RECT i = restore ? RestoreInActiveRect : InActiveSkinRect;
    // While the menu is open the pressed face outranks the inactive one, so the button still looks
    // pressed if the form loses activation. Without a pressed face the last frame stands in.
    if (MenuTracking) {
        if (!IsNullRect(d)) {
            CopyFace(cnvs, ObjectPicture, d);
            return;
        }
        Frame = CountFrames;
    } else if (!Parent->FormActive() && !IsNullRect(i)) {
        CopyFace(cnvs, ObjectPicture, i);
        return;
    } else if (Down && MouseIn && !IsNullRect(d)) {
        CopyFace(cnvs, ObjectPicture, d);
        return;
    }
    CopyFace(cnvs, ObjectPicture, FrameRect(Frame));
}

// The tick that finds TickCount at TimerInterval or more makes the step. For an interval of 60 the
// count goes 25, 50, 75, so the third tick steps, after 75 ms.
void TbsSkinAnimateObject::AnimateStep()
{
    if (TickCount < TimerInterval) {
        TickCount += 25;
        return;
    }
    if (Increment) {
        SetFrame(Frame + 1);
        // A cycling strip stays Active and wraps to frame 1 in SetFrame; any other rests on its
        // last frame.
        if (!Cycle && Frame == CountFrames) Active = false;
    } else {
        SetFrame(Frame - 1);
        if (Frame == 1) Active = false;
    }
    TickCount = 25;
}

void TbsSkinAnimateObject::SetFrame(int n)
{
    if (Increment)
        Frame = n > CountFrames ? 1 : n;
    else
        Frame = n <= 0 ? CountFrames : n;
    Parent->RepaintObject(this);
}

void TbsSkinAnimateObject::StartTimerOrRepaint()
{
    // The strip does not run while the object is held with a pressed face, so a repaint is enough
    // to switch between that face and the last frame.
    if (!Down || IsNullRect(DownSkinRect)) {
        if (!Parent->FrameAnimationTimer()->GetEnabled()) Parent->FrameAnimationTimer()->SetEnabled(true);
    } else {
        Parent->RepaintObject(this);
    }
}

void TbsSkinAnimateObject::MouseEnter()
{
    if (Command != cmDefault)
        Hint = Parent->CommandInRestoreState(Command) && !RestoreHint.empty() ? RestoreHint : NormalHint;
    MouseIn = true;
    if (MenuTracking) return;
    if (ButtonStyle) {
        Active = true;
        Increment = true;
        StartTimerOrRepaint();
    }
    Parent->DoMouseEnterEvent(IDName);
    ShowGlowLayer();
}

void TbsSkinAnimateObject::MouseLeave()
{
    if (!MouseIn) return;
    MouseIn = false;
    if (MenuTracking) return;
    if (ButtonStyle) {
        Active = true;
        Increment = false;
        StartTimerOrRepaint();
    }
    Parent->DoMouseLeaveEvent(IDName);
    HideGlowLayer();
}

void TbsSkinAnimateObject::MouseDown(int x, int y, TMouseButton button)
{
    TbsActiveSkinObject::MouseDown(x, y, button);
    if (button == TMouseButton::mbLeft && !IsNullRect(DownSkinRect)) {
        Frame = CountFrames;
        Down = true;
        Parent->RepaintObject(this);
    }
    // The system menu opens on the press; other commands wait for the release in MouseUp.
    if (Command == cmSysMenu && MouseIn && ButtonStyle && button == TMouseButton::mbLeft) ExecuteCommand();
}

void TbsSkinAnimateObject::MouseUp(int x, int y, TMouseButton button)
{
    TbsActiveSkinObject::MouseUp(x, y, button);
    // The object's menu is still open, so Down stays set until MenuClosed clears it.
    if (MenuTracking) return;
    if (button == TMouseButton::mbLeft && !IsNullRect(DownSkinRect)) {
        Down = false;
        Parent->RepaintObject(this);
        if (!Parent->FrameAnimationTimer()->GetEnabled()) Parent->FrameAnimationTimer()->SetEnabled(true);
    }
    if (Command != cmSysMenu && MouseIn && ButtonStyle && button == TMouseButton::mbLeft) ExecuteCommand();
}

void TbsSkinAnimateObject::DblClick()
{
    if (Command == cmSysMenu) Parent->Form()->Close();
}

void TbsSkinAnimateObject::ExecuteCommand()
{
    switch (Command) {
    case cmSysMenu:
        MenuItem = Parent->GetSystemMenuItems();
        TrackMenu();
        break;
    case cmDefault:
        if (MenuItem) TrackMenu();
        break;
    default: Parent->RunFrameCommand(Command); break;
    }
}

void TbsSkinAnimateObject::TrackMenu()
{
    // An empty menu does not open, so MenuTracking must not be set for it: no closing would follow
    // to clear the flag.
    if (!MenuItem || MenuItem->Count() == 0) return;
    const win::RECT r = ObjectScreenRect();
    MenuTracking = true;
    Parent->GlowLayer()->Hide();
    Parent->MenuGlowLayer()->Hide();
    if (MouseIn) ShowGlowIn(true);
    if (auto* menu = dynamic_cast<TbsSkinPopupMenu*>(MenuItem->GetParentMenu())) {
        menu->PopupAtRect(r, PopupUp);
        return;
    }
    Parent->SkinMenuOpen();
    Parent->SkinMenu()->OpenMenu(nullptr, Parent->GetMenuSkinData(), 0, r, MenuItem, PopupUp);
}

void TbsSkinAnimateObject::MenuClosed()
{
    Active = true;
    Frame = CountFrames;
    Down = false;
    MenuTracking = false;
    Increment = false;
    if (!Parent->FrameAnimationTimer()->GetEnabled()) Parent->FrameAnimationTimer()->SetEnabled(true);
}

void TbsSkinAnimateObject::ShowGlowLayer() { ShowGlowIn(MenuItem != nullptr); }
void TbsSkinAnimateObject::HideGlowLayer() { HideGlowIn(MenuItem != nullptr); }
