// Window-state emulation of TbsSkinForm: the component keeps its own
// maximised state and moves the window to the work area itself, rolls the
// form up to its caption, and snaps a dragged form to the work area edges.

#include "platform/components/Application.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/data/bsUtils.h"
#include "skin/controls/bsSkinStatusBar.h"
#include "skin/controls/bsTrayIcon.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsFormLayerBorder.h"

void TbsSkinForm::SetFormBounds(int left, int top, int width, int height) { form_->SetBounds(left, top, width, height); }

// A skinned form never lets the framework maximise it; the methods below move the window instead.
// emulatedState_ takes wsNormal or wsMaximized here but not wsMinimized, so while the form is
// minimised it still names the state to go back to.
void TbsSkinForm::ChangeWindowState(TWindowState value)
{
    if (!skinnableForm_) {
        form_->SetWindowState(value);
        return;
    }
    if (IsMDIChildForm() && value != TWindowState::wsMinimized && form_->HandleAllocated() &&
        win::IsIconic(form_->Handle())) {
        // A minimised child comes back to its place before it goes on.
        win::ShowWindow(form_->Handle(), win::SW_RESTORE);
        // The restore brings back the state held from before the minimise. A child that was
        // maximised and is now asked for wsNormal gets wsMaximized here, then falls through to the
        // normal path below, where before is wsMaximized and RestoreForm runs.
        windowState_ = emulatedState_;
        if (value == emulatedState_) {
            if (value == TWindowState::wsMaximized) MaximizeForm();
            else if (Application->MainForm && Application->MainForm->HandleAllocated())
                win::SendMessage(Application->MainForm->Handle(), BSM_MDICHILDRESTORED, 0, 0);
            return;
        }
    }
    // A repeated request stops here, so the enter and leave handlers do not run twice for one
    // state.
    if (value == emulatedState_) return;
    // Kept because the next line overwrites it. That line must also come before the switch:
    // SetRollUpState tests emulatedState_ and would refuse to unroll some forms that still count
    // as maximised.
    const TWindowState before = emulatedState_;
    if (value != TWindowState::wsMinimized) emulatedState_ = value;
    switch (value) {
    case TWindowState::wsNormal:
        // A form rolled up while maximised is unrolled before it shrinks. One that was rolled up
        // before maximising stays rolled up.
        if (before == TWindowState::wsMaximized && rolledUp_ && !rollUpBeforeMaximize_) SetRollUpState(false);
        rollUpBeforeMaximize_ = false;
        RestoreForm();
        break;
    case TWindowState::wsMinimized: MinimizeForm(); break;
    case TWindowState::wsMaximized:
        rollUpBeforeMaximize_ = rolledUp_;
        MaximizeForm();
        break;
    }
}

void TbsSkinForm::MinimizeForm()
{
    // Filled only when empty: minimising a maximised form must keep the normal bounds stored when
    // it was maximised, not replace them with the work area.
    if (IsNullRect(restoreBounds_)) restoreBounds_ = form_->BoundsRect();
    win::ShowWindow(form_->Handle(), win::SW_MINIMIZE);
    if (IsMDIChildForm()) {
        windowState_ = TWindowState::wsMinimized;
        MinimizeMDIChild();
        // The parent's handler for this message looks again for a maximised child, as this one no
        // longer counts as such.
        if (Application->MainForm->HandleAllocated())
            win::SendMessage(Application->MainForm->Handle(), BSM_MDICHILDRESTORED, 0, 0);
    }
    if (OnMinimize) OnMinimize(this);
}

// Nothing here sets emulatedState_; ChangeWindowState does that before the call. The MDI child
// path ends early, so work area, border margins and size grip concern other forms only.
void TbsSkinForm::MaximizeForm()
{
    if (IsNullRect(restoreBounds_)) restoreBounds_ = form_->BoundsRect();
    if (IsMDIChildForm()) {
        // The child fills the parent's client area, its frame left off.
        hoverTimer_->SetEnabled(false);
        UpdateHoverObject(-1, -1, false);
        win::RECT a{};
        GetMDIClientArea(a);
        const int oldW = form_->GetWidth(), oldH = form_->GetHeight();
        windowState_ = TWindowState::wsMaximized; // the frame is computed for the new state
        form_->SetBounds(0, 0, RectWidth(a), RectHeight(a));
        // Setting the size it already has sends no WM_SIZE, and the frame would stay as computed
        // for the old state. The nudge forces one.
        if (form_->GetWidth() == oldW && form_->GetHeight() == oldH) NudgeSize();
        if (Application->MainForm->HandleAllocated())
            win::SendMessage(Application->MainForm->Handle(), BSM_MDICHILDMAXIMIZED, 0, 0);
        if (OnMaximize) OnMaximize(this);
        return;
    }
    win::RECT a{};
    const win::HWND h = form_->HandleAllocated() ? form_->Handle() : 0;
    if (MaximizeOnFullScreen) {
        GetMonitorArea(h, false, a);
    } else {
        GetMonitorArea(h, true, a);
        // The one-pixel inset needs two matches: work area equal to the monitor, and monitor equal
        // to the whole screen area. At 1920 by 1080 the result is 1, 1, 1919, 1079.
        win::RECT full{}, screen{};
        GetMonitorArea(h, false, full);
        GetScreenArea(false, screen);
        // No visible taskbar: leave one pixel so that an auto-hidden one can still be reached.
        if (RectWidth(a) == RectWidth(full) && RectHeight(a) == RectHeight(full) && full == screen)
            win::InflateRect(&a, -1, -1);
    }
    // The full layered border stays around a maximised form: the whole
    // border fits the work area.
    if (LayeredBorderFullBorder()) {
        // With a work area of 0, 0, 1920, 1040 and margins of 8 on each side, the form gets 8, 8,
        // 1912, 1032 and the border takes up the rest.
        const win::RECT m = layerBorder_->Margins();
        a = win::RECT{a.left + m.left, a.top + m.top, a.right - m.right, a.bottom - m.bottom};
    }
    SetFormBounds(a.left, a.top, RectWidth(a), RectHeight(a));
    SetSizeGripVisible(false);
    if (OnMaximize) OnMaximize(this);
}

// Undoes MaximizeForm by going back to restoreBounds_. With no stored bounds the form keeps its
// place, but the timer, repaint, size grip and OnRestore steps still run.
void TbsSkinForm::RestoreForm()
{
    rolledUpMaximized_ = false;
    if (IsMDIChildForm()) windowState_ = TWindowState::wsNormal; // the frame comes back with the bounds
    const int oldW = form_->GetWidth(), oldH = form_->GetHeight();
    if (!IsNullRect(restoreBounds_)) {
        // A form first shown maximised could not be placed on its monitor then; WMShowWindow left
        // placementPending_ set. The placement is made up for here, with the stored size and a
        // computed position.
        if (placementPending_ && PositionInMonitor != TbsPositionInMonitor::bspDefault) {
            placementPending_ = false;
            int left = restoreBounds_.left, top = restoreBounds_.top;
            const int w = RectWidth(restoreBounds_), h = RectHeight(restoreBounds_);
            GetMonitorPosition(left, top, w, h);
            SetFormBounds(left, top, w, h);
        } else {
            form_->SetBoundsRect(restoreBounds_);
        }
    }
    hoverTimer_->SetEnabled(true);
    if (form_->GetWidth() == oldW && form_->GetHeight() == oldH) NudgeSize();
    form_->Invalidate();
    if (IsMDIChildForm() && emulatedState_ != TWindowState::wsMaximized && Application->MainForm->HandleAllocated())
        win::SendMessage(Application->MainForm->Handle(), BSM_MDICHILDRESTORED, 0, 0);
    // Emptied only after use. MaximizeForm and MinimizeForm record bounds only into an empty
    // rectangle, so a leftover value would send the form back to an outdated place next time.
    restoreBounds_ = win::RECT{};
    SetSizeGripVisible(true);
    if (OnRestore) OnRestore(this);
}

// Changes the width by one pixel and back, which makes the window go through its size handling
// with the final size unchanged. It shrinks first unless that would pass the minimum: at width 200
// with minimum 200, it goes to 201 and back to 200.
void TbsSkinForm::NudgeSize()
{
    const int w = form_->GetWidth();
    if (w - 1 < GetMinWidth()) {
        form_->SetWidth(w + 1);
        form_->SetWidth(w);
    } else {
        form_->SetWidth(w - 1);
        form_->SetWidth(w);
    }
}

void TbsSkinForm::SetRollUpState(bool value)
{
    if (!(borderIcons_ & biRollUp)) return;
    // A form that was rolled up before it was maximised cannot change its roll state until it is
    // restored. One rolled up while maximised has rolledUpMaximized_ set and passes.
    if (rolledUp_ && emulatedState_ == TWindowState::wsMaximized && !rolledUpMaximized_) return;
    if (windowState_ == TWindowState::wsMaximized) rolledUpMaximized_ = value;
    rolledUp_ = value;
    if (value) {
        // Must be read before RollUp sets the minimum height, since RollDown has only this value
        // to return to.
        rollDownHeight_ = form_->GetHeight();
        RollUp();
    } else if (ClientHeight != 0) {
        // A client height set by the application wins over the height saved at roll-up.
        form_->SetClientSize(form_->ClientWidth(), ClientHeight);
    } else {
        RollDown();
    }
    RepaintFrame();
    if (OnChangeRollUpState) OnChangeRollUpState(this);
}

void TbsSkinForm::RollUp() { form_->SetHeight(GetMinHeight()); }

void TbsSkinForm::RollDown() { form_->SetHeight(rollDownHeight_); }

// beforeStateChange runs only ahead of SetWindowState, so not for closing, rolling up or going to
// the tray. The hover is cleared first in the commands that close, resize or hide the window, so
// no object stays highlighted.
void TbsSkinForm::RunFrameCommand(TbsStdCommand command, const std::function<void()>& beforeStateChange)
{
    switch (command) {
    case cmClose:
        UpdateHoverObject(-1, -1, false);
        // Closing may free the form and this component, so no member is touched after it.
        form_->Close();
        break;
    case cmMaximize:
        UpdateHoverObject(-1, -1, false);
        if (beforeStateChange) beforeStateChange();
        SetWindowState(GetWindowState() == TWindowState::wsMaximized ? TWindowState::wsNormal
                                                                    : TWindowState::wsMaximized);
        break;
    case cmMinimize:
        UpdateHoverObject(-1, -1, false);
        if (AlwaysMinimizeToTray) {
            MinimizeToTray();
        } else {
            if (beforeStateChange) beforeStateChange();
            SetWindowState(GetWindowState() == TWindowState::wsMinimized ? TWindowState::wsNormal
                                                                        : TWindowState::wsMinimized);
        }
        break;
    case cmRollUp: SetRollUpState(!RolledUp()); break;
    case cmMinimizeToTray:
        UpdateHoverObject(-1, -1, false);
        MinimizeToTray();
        break;
    default: break;
    }
}

// Mirrors the toggles in RunFrameCommand: true means that running the command now would undo the
// state instead of entering it.
bool TbsSkinForm::CommandInRestoreState(TbsStdCommand command) const
{
    return (command == cmRollUp && RolledUp()) ||
           (command == cmMinimize && GetWindowState() == TWindowState::wsMinimized) ||
           (command == cmMaximize && GetWindowState() == TWindowState::wsMaximized);
}

void TbsSkinForm::MinimizeToTray()
{
    // The flag has to be set before MinimizeForm, since the icon reacts to the minimising itself.
    // MinimizeForm is called directly here, past the checks in ChangeWindowState.
    if (trayIcon_) {
        // The icon hides the form when it sees it minimised.
        trayIcon_->MinimizeToTray = true;
        MinimizeForm();
        if (OnMinimizeToTray) OnMinimizeToTray(this);
        return;
    }
    // Without an icon of its own the application decides; else the form is minimised.
    if (OnMinimizeToTray) OnMinimizeToTray(this);
    else ChangeWindowState(TWindowState::wsMinimized);
}

void TbsSkinForm::SetSizeGripVisible(bool visible)
{
    if (statusBar_ && statusBar_->GetSizeGrip()) statusBar_->SetSizeGripVisible(visible);
    if (OnSizeGripVisible) OnSizeGripVisible(visible);
}

// Takes the proposed position and corrects it in place. docked_ holds left, top, right and bottom
// in that order, and dockCursor_ the cursor position at docking, one coordinate shared by opposite
// edges. An edge exactly MagneticSize away does not attract.
void TbsSkinForm::MagneticDock(int& left, int& top, int width, int height)
{
    const int m = MagneticSize;
    win::RECT a{};
    GetMonitorArea(form_->HandleAllocated() ? form_->Handle() : 0, true, a);
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    // Left edge.
    bool nearEdge = a.left - m < left && left < a.left + m;
    if (nearEdge && !docked_[0]) {
        left = a.left;
        dockCursor_.x = cursor.x;
    } else if (docked_[0]) {
        // While docked, the form holds until the cursor has moved more than m from where it
        // docked. With the edge at 0, m at 10 and docking at cursor x 300, x 305 keeps left at 0,
        // and x 312 gives 312 + 0 - 300 = 12.
        left = std::abs(cursor.x - dockCursor_.x) > m ? cursor.x + a.left - dockCursor_.x : a.left;
    }
    docked_[0] = nearEdge;
    // Top edge.
    nearEdge = a.top - m < top && top < a.top + m;
    if (nearEdge && !docked_[1]) {
        top = a.top;
        dockCursor_.y = cursor.y;
    } else if (docked_[1]) {
        top = std::abs(cursor.y - dockCursor_.y) > m ? cursor.y + a.top - dockCursor_.y : a.top;
    }
    docked_[1] = nearEdge;
    // Right edge, with the left edge as it stands now.
    const int r = left + width;
    nearEdge = a.right - m < r && r < a.right + m;
    if (nearEdge && !docked_[2]) {
        // With a right edge of 1920, width 800 and m of 10, a proposed left of 1115 puts the right
        // side at 1915, so left becomes 1120. Running after the left edge, this wins when both are
        // in range.
        left = a.right - width;
        dockCursor_.x = cursor.x;
    } else if (docked_[2]) {
        left = std::abs(cursor.x - dockCursor_.x) > m ? cursor.x + a.right - width - dockCursor_.x : a.right - width;
    }
    docked_[2] = nearEdge;
    const int b = top + height;
    nearEdge = a.bottom - m < b && b < a.bottom + m;
    if (nearEdge && !docked_[3]) {
        top = a.bottom - height;
        dockCursor_.y = cursor.y;
    } else if (docked_[3]) {
        top = std::abs(cursor.y - dockCursor_.y) > m ? cursor.y + a.bottom - height - dockCursor_.y : a.bottom - height;
    }
    docked_[3] = nearEdge;
}

void TbsSkinForm::PlaceInMonitor()
{
    if (PositionInMonitor == TbsPositionInMonitor::bspDefault) return;
    int left = form_->GetLeft(), top = form_->GetTop();
    GetMonitorPosition(left, top, form_->GetWidth(), form_->GetHeight());
    form_->SetBounds(left, top, form_->GetWidth(), form_->GetHeight());
}

// Centres the given size. Only bspDesktopCenter passes true for the area, the flag MaximizeForm
// uses for the work area. For a 1920 wide area from 0 and a width of 801, integer division gives
// 960 - 400 = 560. Nothing clamps the result, so a larger form starts outside the area.
void TbsSkinForm::GetMonitorPosition(int& left, int& top, int width, int height)
{
    if (PositionInMonitor == TbsPositionInMonitor::bspDefault) return;
    win::RECT r{};
    GetMonitorArea(form_->HandleAllocated() ? form_->Handle() : 0,
                   PositionInMonitor == TbsPositionInMonitor::bspDesktopCenter, r);
    left = r.left + RectWidth(r) / 2 - width / 2;
    top = r.top + RectHeight(r) / 2 - height / 2;
}
