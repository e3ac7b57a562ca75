// The window procedure TbsSkinForm installs on its form: the frame's
// non-client protocol (margins, hit tests, painting, activation), the
// mouse on the frame objects, size and move bookkeeping and the skin
// messages. What it does not consume goes on to the form's own procedure.

#include "platform/components/Application.h"
#include "platform/components/Messages.h"
#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinCaptionObject.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinMainMenuBar.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/windows/bsSkinFormBroadcast.h"
#include "skin/windows/bsMDICancelModeTarget.h"
#include "skin/menus/bsSkinHint.h"

#include <vector>

namespace {
// The display's size changed (the window layer does not name it yet).
constexpr win::UINT kWmDisplayChange = 0x007E;
} // namespace

// Each message passes through fixed stages: open menus close, the menu keys are handled,
// FirstDispatch may consume it, otherwise the form's own procedure runs, then Escape,
// SecondDispatch and the layered border follow. A message consumed by FirstDispatch still reaches
// the later stages. After each stage that can run outside code, alive is tested again.
void TbsSkinForm::FormWndProc(TMessage& m)
{
    // The form (and this component with it) may be freed by what a message
    // runs, e.g. a close button's command or a released form's CM_RELEASE:
    // nothing of this object is touched after that.
    const std::weak_ptr<bool> alive = alive_;
    // An open menu closes before the form acts on a press, a move or a
    // change of activation; the engine's closing message ends menu mode.
    if (m.Msg == BSM_SKINMENUCLOSED) {
        SkinMenuClose();
    } else if (IsPopupClosingMessage(m.Msg)) {
        CheckPopupClosing(m);
        if (alive.expired()) return;
    }
    // The system uses the low four bits of wParam in WM_SYSCOMMAND for itself, so they are masked
    // off before the comparison. This test comes ahead of the two that enter a menu, so the same
    // key that opens menu mode also ends it.
    if (m.Msg == win::WM_SYSCOMMAND && (m.WParam & 0xFFF0) == win::SC_KEYMENU &&
               (mainMenuMode_ || skinMenuIsOpen_)) {
        // Alt or F10 ends the menu instead of entering the system's own.
        if (mainMenuMode_) LeaveMainMenuMode();
        else if (skinMenu_->MenuOpen) skinMenu_->CloseMenu();
        else SkinMenuClose();
        return;
    } else if (m.Msg == win::WM_SYSCOMMAND && (m.WParam & 0xFFF0) == win::SC_KEYMENU && mainMenuBar_ &&
               mainMenuBar_->GetMainMenu()) {
        // Alt alone or F10 enters the menu bar; Alt with a letter opens its item.
        if (m.LParam != 0) {
            if (!MenuBarAccelerator(static_cast<unsigned>(m.LParam)))
                oldWindowProc_(m);
            return;
        }
        // Returning without the form's procedure keeps the system from starting its own menu loop
        // beside this one.
        mainMenuBar_->EnterMenuMode();
        return;
    } else if (m.Msg == win::WM_SYSCOMMAND && (m.WParam & 0xFFF0) == win::SC_KEYMENU && skinRibbon_) {
        // Alt or F10 closes the ribbon's application menu and hands the ribbon the keyboard.
        if (skinRibbon_->AppMenuShown()) skinRibbon_->HideAppMenu(nullptr);
        // Hiding the application menu can run outside code that frees the form or takes the ribbon
        // away, so both are tested, and skinRibbon_ is read once more before the focus is set.
        if (alive.expired() || !skinRibbon_) return;
        if (skinMenu_->MenuOpen) skinMenu_->CloseMenu();
        else if (skinMenuIsOpen_) SkinMenuClose();
        if (TWinControl* r = skinRibbon_ ? skinRibbon_->RibbonControl() : nullptr; r && r->CanFocus()) r->SetFocus();
        return;
    }
    if (alive.expired()) return;
    // True from FirstDispatch means the message is finished, including any call to oldWindowProc_
    // made by the handler itself. Calling it again would process the message twice.
    if (!FirstDispatch(m) && oldWindowProc_) oldWindowProc_(m);
    if (alive.expired()) return;
    // Escape closes the form only if nothing before it answered the key, which a Result of 0
    // shows. GetKeyState is negative while a key is down, so the test leaves Alt+Escape alone.
    if (m.Msg == CM_DIALOGKEY && m.WParam == win::VK_ESCAPE && m.Result == 0 && EscapeCloses &&
        win::GetKeyState(win::VK_MENU) >= 0) {
        m.Result = 1;
        form_->Close(); // may free the form and this component
        return;
    }
    SecondDispatch(m);
    if (alive.expired()) return;
    // The layered border follows what the message did to the form.
    switch (m.Msg) {
    case win::WM_WINDOWPOSCHANGED: {
        // The pieces keep their place behind the form unless the form changed its.
        const auto* wp = reinterpret_cast<const win::WINDOWPOS*>(m.LParam);
        // With no WINDOWPOS to look at, the order is taken as changed. Otherwise SWP_NOZORDER
        // tells that the form kept its place among the windows and the pieces need no reordering.
        SyncLayeredBorder(form_->HandleAllocated() && win::IsWindowVisible(form_->Handle()),
                          !wp || !(wp->flags & win::SWP_NOZORDER));
        break;
    }
    case win::WM_SIZE: // minimising may come without a position change
        if (m.WParam == win::SIZE_MINIMIZED) layerBorder_->Hide();
        break;
    case BSM_SUSPENDLAYEREDBORDER:
        // SkinMessage has already set layeredBorderSuspended_ in FirstDispatch, so this call works
        // with the new value. The resume case below relies on the same order.
        SyncLayeredBorder(form_->HandleAllocated() && win::IsWindowVisible(form_->Handle()));
        break;
    case BSM_RESUMELAYEREDBORDER:
        SyncLayeredBorder(form_->HandleAllocated() && win::IsWindowVisible(form_->Handle()), true, true);
        break;
    // WM_SHOWWINDOW arrives before the window's visibility changes, so wParam is used here and not
    // IsWindowVisible, which would still give the old answer.
    case win::WM_SHOWWINDOW: SyncLayeredBorder(m.WParam != 0); break;
    // On a skinnable form WMNCActivate has updated formActive_ earlier in this same message.
    case win::WM_NCACTIVATE: layerBorder_->SetActive(formActive_, true); break;
    case win::WM_DESTROY: layerBorder_->Hide(); break;
    default: break;
    }
}

// Closes at most one thing per message, trying menu bar mode, then the open skin menu, then
// skinMenuIsOpen_. A visible MDI parent with none of these hands the message to its active child's
// component instead.
void TbsSkinForm::CheckPopupClosing(const TMessage& m)
{
    if (!IsPopupClosingMessage(m.Msg)) return;
    const std::weak_ptr<bool> alive = alive_;
    if (ShowObjectHint && SkinHint) SkinHint->HideHint();
    const bool visibleMDIParent = form_->GetFormStyle() == TFormStyle::fsMDIForm && form_->GetVisible();
    if (mainMenuMode_ && !skinMenu_->MenuOpen && !skinMenuIsOpen_) {
        LeaveMainMenuMode();
    } else if (skinMenu_->MenuOpen) {
        skinMenu_->CloseMenu();
    } else if (skinMenuIsOpen_) {
        SkinMenuClose();
    } else if (visibleMDIParent) {
        // The test against this keeps the method from calling itself on the same object without
        // end.
        if (TbsSkinForm* child = GetActiveMDIChildSkinForm(); child && child != this) child->CheckPopupClosing(m);
    }
    // Closing a menu may free the form, and CancelModeInMDIForm reads it.
    if (alive.expired()) return;
    CancelModeInMDIForm();
}

void TbsSkinForm::CancelModeInMDIForm()
{
    // A non-zero ComponentState means the component is being loaded, designed or destroyed, when
    // its controls must not be sent messages.
    if (ComponentState() != 0 || form_->GetFormStyle() != TFormStyle::fsMDIForm || !form_->GetVisible()) return;
    // Collected first: a control that closes its list may free components.
    std::vector<TWinControl*> targets;
    for (int i = 0; i < form_->ComponentCount(); ++i) {
        TComponent* c = form_->Components(i);
        auto* w = dynamic_cast<TWinControl*>(c);
        // Frames are included although they do not implement the interface themselves, so they get
        // the message too. Hidden or disabled controls are left out.
        if (w && (dynamic_cast<IbsMDICancelModeTarget*>(c) || dynamic_cast<TFrame*>(c)) && w->GetVisible() &&
            w->GetEnabled())
            targets.push_back(w);
    }
    for (TWinControl* w : targets) w->Perform(CM_CANCELMODE, 0, 0);
}

// Paints to the window itself, hence the 0 for the device context; the skin queries in SkinMessage
// pass a context of their own. A maximised child has no frame to paint, and while a skin is
// loading nothing is drawn, because the frame objects are already cleared.
void TbsSkinForm::WMNCPaint()
{
    if (form_->GetBorderStyle() == TFormBorderStyle::bsNone || IsMaximizedMDIChild()) return;
    if (skinFrameOn_)
        PaintSkinFrame(0, false);
    else if (!skinLoading_)
        PaintDefaultFrame(0, false);
}

// Calls the form's own procedure itself, so LifeMessage reports the message as consumed. The frame
// work has to follow it, as the region and frame are built from FrameWidth and FrameHeight.
void TbsSkinForm::WMSize(TMessage& m)
{
    if (oldWindowProc_) oldWindowProc_(m);
    // WM_SIZE comes before the framework reads the new bounds back: ask the window.
    win::RECT r{};
    win::GetWindowRect(form_->Handle(), &r);
    FrameWidth = RectWidth(r);
    FrameHeight = RectHeight(r);
    // Docking was worked out for the old size; a stale flag would pull the next drag to an edge
    // the form no longer touches.
    docked_ = {};
    if (!skinFrameOn_) {
        if (skinnableForm_) {
            UpdateFormRegion(true);
            RepaintFrame();
        }
    } else if (skinnableForm_ && FrameWidth >= GetMinWidth() && FrameHeight >= GetMinHeight()) {
        // Reached only at or above the minimum size. A smaller window, as when minimised, cannot
        // hold the skin's frame and keeps the last one computed.
        UpdateFrame(true);
    }
}

// The message is consumed, so the system does not draw its own caption over the skin's. Everything
// that shows the active state is brought up to date here: glow, hover, caption, the inactive panel
// and, for a child, the parent's menu and tabs.
void TbsSkinForm::WMNCActivate(TMessage& m)
{
    glowLayer_.Hide();
    menuGlowLayer_.Hide();
    formActive_ = m.WParam != 0;
    if (!formActive_) UpdateHoverObject(-1, -1, false);
    // A non-zero result lets the change of activation go ahead; zero would stop a deactivation.
    m.Result = 1;
    if (!IsMaximizedMDIChild() && form_->GetBorderStyle() != TFormBorderStyle::bsNone) {
        RepaintFrame();
        UpdateCaptionActive(true);
    } else {
        UpdateCaptionActive(false);
    }
    if (ClientInActiveEffect && form_->GetVisible()) {
        if (formActive_) HideClientInActivePanel();
        else ShowClientInActivePanel();
    }
    if (IsMDIChildForm()) {
        // A maximised child has no caption of its own, so the parent's frame is repainted to show
        // the change.
        if (IsMaximizedMDIChild()) GetSkinForm(form_->MDIParent())->RepaintFrame();
        UpdateMainMenuBarMDIButtons();
        UpdateMainMDITabs();
        CheckActiveChildMenuItem();
    }
}

bool TbsSkinForm::AlphaEffectOn() const
{
    // Layered windows, which the fade depends on, exist from Windows 2000 on.
    return IsWin2000OrLater() &&
           (alphaBlend_ || AlphaBlendAnimation || (skinData_ && skinData_->AnimationForAllWindows));
}

// Runs before the form's own procedure sees the message, which LifeMessage then passes on. Hiding
// only updates the MDI lists and the parent. Showing also hooks the MDI client, prepares the fade
// and finishes a placement that had to wait for the window.
void TbsSkinForm::WMShowWindow(TMessage& m)
{
    if (IsMDIChildForm() && skinnableForm_) {
        if (m.WParam) {
            AddChildMenuItem(form_);
            AddChildToTabsBar(form_);
        } else {
            RemoveChildMenuItem(form_);
            RemoveChildFromTabsBar(form_);
            // A hidden maximised child no longer fills the parent.
            if (emulatedState_ == TWindowState::wsMaximized && Application->MainForm->HandleAllocated())
                win::SendMessage(Application->MainForm->Handle(), BSM_MDICHILDRESTORED, 0, 0);
        }
    }
    if (m.WParam == 0) return;
    if (form_->GetFormStyle() == TFormStyle::fsMDIForm) HookMDIClient();
    // With alphaBlend_ set, FadeIn ends at alphaBlendValue_. A value of 0 would leave the form
    // invisible after the animation.
    if (skinData_ && skinData_->AnimationForAllWindows && alphaBlendValue_ == 0) alphaBlendValue_ = 255;
    if (AlphaEffectOn()) {
        const win::HWND h = form_->Handle();
        const win::LONG ex = win::GetWindowLong(h, win::GWL_EXSTYLE);
        if (!(ex & win::WS_EX_LAYERED)) win::SetWindowLong(h, win::GWL_EXSTYLE, ex | win::WS_EX_LAYERED);
        // The window is made fully transparent before it appears, otherwise it would flash up and
        // then fade. Timer 1 fires once messages are handled again and leads through LifeMessage
        // to FadeIn.
        SetLayeredWindowAlpha(h, 0);
        win::SetTimer(h, 1, 1, nullptr);
    }
    if (!skinnableForm_) return;
    // A form that opens maximised keeps placementPending_ set, and RestoreForm places it when it
    // first returns to normal size.
    if (placementPending_) {
        if (PositionInMonitor == TbsPositionInMonitor::bspDefault) {
            placementPending_ = false;
        } else if (emulatedState_ == TWindowState::wsNormal) {
            placementPending_ = false;
            PlaceInMonitor();
        }
    }
    // Windows bind their custom-object handler after choosing the skin: ask
    // them again now that they are complete.
    UpdateObjectsVisibility();
    StripSystemIcons();
    // Last, so that the size handling it triggers sees the visibility, icons and position settled
    // above.
    NudgeSize();
}

void TbsSkinForm::FadeIn()
{
    if (!AlphaEffectOn()) return;
    const win::HWND h = form_->Handle();
    // Stopped before anything else: ProcessMessages below could otherwise deliver the timer again
    // and start a second fade inside this one.
    win::KillTimer(h, 1);
    const bool animate = AlphaBlendAnimation || (skinData_ && skinData_->AnimationForAllWindows);
    // An animation without alpha blending ends opaque; in the other cases alphaBlendValue_ is the
    // end value.
    const int target = animate && !alphaBlend_ ? 255 : alphaBlendValue_;
    if (animate) {
        // Aims at about fifteen steps. A target of 255 gives steps of 17 and exactly 15 of them;
        // 200 gives 13, and the sixteenth is cut from 208 to 200. The lower bound of 1 keeps a
        // target below 15 from never advancing.
        const int step = std::max(target / 15, 1);
        Application->ProcessMessages();
        int alpha = 0;
        win::DWORD last = 0;
        bool first = true;
        // The fade holds the thread as the user sees it appear; it sleeps
        // between steps instead of spinning.
        while (alpha < target && win::IsWindow(h)) {
            const win::DWORD now = win::GetTickCount();
            // The first step is taken at once, later ones after more than 5 ms. The unsigned
            // subtraction stays right when the tick count wraps round to 0.
            if (first || now - last > 5) {
                first = false;
                last = now;
                alpha = std::min(alpha + step, target);
                SetLayeredWindowAlpha(h, uint8_t(alpha));
            } else {
                win::Sleep(1);
            }
        }
    } else if (target != 255) {
        SetLayeredWindowAlpha(h, uint8_t(target));
    }
    // An opaque form no longer needs the layered style. Dropping it also makes visible a form that
    // WMShowWindow left at alpha 0 and that had no animation, as that path sets no alpha for 255.
    if (target == 255 && win::IsWindow(h)) {
        const win::LONG ex = win::GetWindowLong(h, win::GWL_EXSTYLE);
        if (ex & win::WS_EX_LAYERED) win::SetWindowLong(h, win::GWL_EXSTYLE, ex & ~win::WS_EX_LAYERED);
    }
}

// Creation, destruction, size, activation, caption, showing, timers and the client's erase.
bool TbsSkinForm::LifeMessage(TMessage& m)
{
    // A true result keeps the message from the form's own procedure. Cases that need that
    // procedure to run first call it themselves and then return true; cases that only prepare
    // something return false.
    const bool skinnable = skinnableForm_;
    switch (m.Msg) {
    case win::WM_CREATE:
        if (oldWindowProc_) oldWindowProc_(m);
        StripSystemIcons();
        return true;
    case win::WM_DESTROY:
        // The timers stop first, since their work concerns a window that is about to disappear.
        hoverTimer_->SetEnabled(false);
        morphTimer_->SetEnabled(false);
        frameAnimationTimer_->SetEnabled(false);
        formRegion_ = 0; // the window deletes its region
        if (form_->GetFormStyle() == TFormStyle::fsMDIChild && Application->MainForm &&
            Application->MainForm != form_) {
            // Reset before the main form is told, because its BSM_MDICHILDRESTORED handler asks
            // anew whether a maximised child is left.
            emulatedState_ = windowState_ = TWindowState::wsNormal;
            RemoveChildMenuItem(form_);
            RemoveChildFromTabsBar(form_);
            if (Application->MainForm->HandleAllocated())
                win::SendMessage(Application->MainForm->Handle(), BSM_MDICHILDRESTORED, 0, 0);
            UpdateMainMenuBarMDIButtons();
            UpdateMainMDITabs();
        }
        if (form_->GetFormStyle() == TFormStyle::fsMDIForm) UnhookMDIClient();
        return false;
    case win::WM_SIZE:
        // During a drag WM_SIZING has already updated the frame for this size, so only the form's
        // own procedure still needs the message.
        if (inSizeMove_ && fullDrag_ && sizedInLoop_) return false;
        WMSize(m);
        return true;
    case win::WM_ACTIVATE:
        if (!skinnable) return false;
        if (oldWindowProc_) oldWindowProc_(m);
        RepaintFrame();
        if (IsMaximizedMDIChild()) {
            // The caption of a maximised child is shown by the parent, so neither the frame
            // objects nor a caption of its own are refreshed.
            UpdateCaptionActive(false);
        } else {
            ResetObjectStates();
            UpdateCaptionActive(true);
        }
        return true;
    case win::WM_SETTEXT:
        if (!skinnable) return false;
        if (oldWindowProc_) oldWindowProc_(m);
        if (form_->GetBorderStyle() != TFormBorderStyle::bsNone && !IsMaximizedMDIChild()) RepaintFrame();
        if (IsMDIChildForm()) {
            UpdateChildMenuItemCaption(form_);
            RepaintChildTab(form_);
            // The parent's caption carries a maximised child's caption.
            if (IsMaximizedMDIChild()) GetSkinForm(form_->MDIParent())->RepaintFrame();
        }
        return true;
    case win::WM_ERASEBKGND:
        // An MDI parent paints too: its client window covers the children's
        // area, and see-through bars over it show this background.
        EraseBackground(static_cast<win::HDC>(m.WParam));
        m.Result = 1;
        return true;
    case win::WM_SHOWWINDOW:
        WMShowWindow(m);
        return false;
    case win::WM_TIMER:
        // Timer 1 is the one WMShowWindow starts; FadeIn stops it. Other timers belong to the form
        // and pass through.
        if (m.WParam == 1) FadeIn();
        return false;
    case win::WM_SETCURSOR:
        if (skinnable && UseFormCursorInNCArea) {
            // The low word of lParam is the hit code. The caption's HTCAPTION becomes HTCLIENT, so
            // the form's cursor is shown there, while HTLEFT to HTBOTTOMRIGHT keep their sizing
            // arrows. The high word stays as it was, and the changed message goes on to the form's
            // procedure.
            const win::LPARAM hit = m.LParam & 0xFFFF;
            if (hit != win::HTCLIENT && !(hit >= win::HTLEFT && hit <= win::HTBOTTOMRIGHT))
                m.LParam = (m.LParam & ~win::LPARAM(0xFFFF)) | win::HTCLIENT;
        }
        return false;
    case win::WM_GETMINMAXINFO:
        if (skinnable) {
            auto* mmi = reinterpret_cast<win::MINMAXINFO*>(m.LParam);
            // These limit dragging by the border. The form's own procedure runs afterwards and may
            // still change them.
            mmi->ptMinTrackSize = win::POINT{GetMinWidth(), GetMinHeight()};
            mmi->ptMaxTrackSize = win::POINT{GetMaxWidth(), GetMaxHeight()};
        }
        return false;
    default: return false;
    }
}

// The frame: its size, hit tests, painting and activation; moving, sizing and the system commands.
bool TbsSkinForm::FrameMessage(TMessage& m)
{
    // As in LifeMessage, true means consumed. A form that is not skinnable gets false from nearly
    // every case, which leaves it the system's frame.
    const bool skinnable = skinnableForm_;
    switch (m.Msg) {
    case win::WM_NCCALCSIZE:
        if (!skinnable) return false;
        // lParam leads to the proposed window rectangle either way: as rgrc[0] of
        // NCCALCSIZE_PARAMS when wParam is set, as a plain RECT when it is 0.
        if (m.LParam)
            m.Result = CalcNonClient(m.WParam ? reinterpret_cast<win::NCCALCSIZE_PARAMS*>(m.LParam)->rgrc[0]
                                              : *reinterpret_cast<win::RECT*>(m.LParam));
        return true;
    case win::WM_NCHITTEST: {
        if (!skinnable) return false;
        // The full layered border is the frame: the window is all client.
        if (skinFrameOn_ && LayeredBorderFullBorder()) {
            m.Result = win::HTCLIENT;
            return true;
        }
        const win::POINT p = MessagePoint(m.LParam);
        m.Result = skinFrameOn_ ? SkinHitTest(p) : DefaultHitTest(p);
        // The first hit on a frame object starts hover tracking. Once the timer runs, hit tests
        // leave the hover alone.
        if (m.Result == HTOBJECT && !hoverTimer_->GetEnabled()) {
            UpdateHoverObject(p.x, p.y, true);
            hoverTimer_->SetEnabled(true);
        }
        return true;
    }
    case win::WM_NCPAINT:
        if (!skinnable) return false;
        WMNCPaint();
        return true;
    case win::WM_NCACTIVATE:
        if (!skinnable) return false;
        WMNCActivate(m);
        return true;
    case win::WM_MOVING:
        if (!skinnable) return false;
        if (auto* r = reinterpret_cast<win::RECT*>(m.LParam)) {
            // Writing the present bounds back into the rectangle holds a maximised form in place.
            // MDI children are left out of this test.
            if (windowState_ == TWindowState::wsMaximized && form_->GetFormStyle() != TFormStyle::fsMDIChild) {
                *r = form_->BoundsRect();
            } else if (Magnetic) {
                int left = r->left, top = r->top;
                const int w = form_->GetWidth(), h = form_->GetHeight();
                // The size is taken from the form and only the position is corrected, so docking
                // cannot resize it. The form's procedure then gets the corrected rectangle.
                MagneticDock(left, top, w, h);
                *r = win::RECT{left, top, left + w, top + h};
            }
        }
        return false;
    case win::WM_SIZING:
        if (!inSizeMove_ || !fullDrag_) return false;
        // Tells WM_SIZE to skip its own frame update and WM_EXITSIZEMOVE to compare the final
        // size. Only a drag that began with WM_ENTERSIZEMOVE gets this far.
        sizedInLoop_ = true;
        docked_ = {};
        // Goes first because the form's procedure may change the rectangle that the frame size is
        // read from next.
        if (oldWindowProc_) oldWindowProc_(m);
        if (auto* r = reinterpret_cast<win::RECT*>(m.LParam)) {
            // Kept at or above the minimum: a rectangle 150 wide with a minimum of 200 builds the
            // frame for 200.
            FrameWidth = std::max(RectWidth(*r), GetMinWidth());
            FrameHeight = std::max(RectHeight(*r), GetMinHeight());
        }
        if (!skinFrameOn_)
            UpdateFormRegion(true);
        else if (FrameWidth != form_->GetWidth() || FrameHeight != form_->GetHeight())
            UpdateFrame(true);
        return true;
    case win::WM_ENTERSIZEMOVE:
        if (!skinnable) return false;
        // A starting reference for MagneticDock, which replaces each coordinate when an edge
        // docks.
        win::GetCursorPos(&dockCursor_);
        ResetObjectStates();
        hoverTimer_->SetEnabled(false);
        // A drag takes over the mouse, so no object may stay hovered or captured from the press
        // that began it.
        hoverIndex_ = capturedIndex_ = -1;
        inSizeMove_ = true;
        fullDrag_ = true;
        return false;
    case win::WM_EXITSIZEMOVE:
        if (!skinnable) return false;
        // The window may end at a size other than the last one proposed, for instance when the
        // drag is cancelled with Escape. The frame is then rebuilt for the real size.
        if (sizedInLoop_ && (form_->GetWidth() != FrameWidth || form_->GetHeight() != FrameHeight)) {
            lastWindowOrigin_ = win::POINT{form_->GetLeft(), form_->GetTop()};
            FrameWidth = form_->GetWidth();
            FrameHeight = form_->GetHeight();
            UpdateFrame(true);
        }
        sizedInLoop_ = inSizeMove_ = false;
        // The timer stays off until a hit test finds the pointer over a frame object again.
        hoverTimer_->SetEnabled(false);
        hoverIndex_ = prevHoverIndex_ = capturedIndex_ = -1;
        if (skinFrameOn_) RepaintFrame();
        return false;
    case win::WM_SYSCOMMAND:
        // Only the event is raised here; the restoring itself is left to the form's procedure,
        // which gets the message next.
        if ((m.WParam & 0xFFF0) == win::SC_RESTORE && OnRestore) OnRestore(this);
        return false;
    case win::WM_MOUSEACTIVATE:
        // Clicking the child that already is the parent's active one changes no active child, so
        // formActive_ is brought into line here.
        if (skinnable && IsMDIChildForm() && form_->MDIParent()->ActiveMDIChild() == form_ && !formActive_) {
            formActive_ = true;
            UpdateCaptionActive(emulatedState_ != TWindowState::wsMaximized);
        }
        return false;
    // If the new limits are smaller than the form, the nudge sends it through its size handling
    // again, where they can take effect.
    case kWmDisplayChange:
        if (form_->GetBorderStyle() != TFormBorderStyle::bsNone &&
            (GetMaxWidth() < form_->GetWidth() || GetMaxHeight() < form_->GetHeight()))
            NudgeSize();
        return false;
    default: return false;
    }
}

// The skin library's own messages: skin changes, MDI children, the tray, the layered border and the queries of other controls.
bool TbsSkinForm::SkinMessage(TMessage& m)
{
    const bool skinnable = skinnableForm_;
    switch (m.Msg) {
    case BSM_BEFORECHANGESKINDATA:
        // wParam says which skin is changing. Forms using another skin skip the teardown.
        if (skinData_ && m.WParam == skinData_->MessageParam()) {
            // The outer bounds are taken while the old frame still stands, because the steps after
            // this switch it off.
            TakeOuterBounds();
            skinLoading_ = true;
            skinFrameOn_ = false;
            hoverTimer_->SetEnabled(false);
            morphTimer_->SetEnabled(false);
            frameAnimationTimer_->SetEnabled(false);
            // The timers above are stopped first, so none can fire for an object that has been
            // cleared.
            ClearObjects();
            BroadcastBeforeChangeSkinData(skinData_, form_);
            if (OnBroadcastBeforeChangeSkinData) OnBroadcastBeforeChangeSkinData(skinData_, form_);
            if (OnBeforeChangeSkinData) OnBeforeChangeSkinData(this);
        }
        return false;
    case BSM_CHANGESKINDATA:
        // Must be cleared before ChangeSkinData, because painting without a skin frame is held
        // back while it is set.
        skinLoading_ = false;
        if (skinData_ && m.WParam == skinData_->MessageParam()) ChangeSkinData();
        // Controls bound to the announced skin re-read it, whichever skin
        // the form itself has.
        BroadcastChangeSkinDataByParam(m.WParam, form_);
        if (OnBroadcastChangeSkinData) {
            // The handler gets nullptr when the announced skin is not the one this form uses.
            TbsSkinData* sender = skinData_ && m.WParam == skinData_->MessageParam() ? skinData_ : nullptr;
            OnBroadcastChangeSkinData(sender, form_);
        }
        return false;
    case BSM_SHOWLAYEREDBORDERSCHANGED:
        // The full layered border is the frame: turning it on or off changes
        // the whole frame, and the outer edge stays where it was.
        if (skinData_ && m.WParam == skinData_->MessageParam() && !skinLoading_) {
            TakeOuterBounds();
            ChangeSkinData();
        }
        return false;
    case BSM_AFTERCHANGESKINDATA:
        // A new skin can change the parent's frame and with it the client area, so the children
        // are fitted once the change is complete.
        if (skinData_ && m.WParam == skinData_->MessageParam() && form_->GetFormStyle() == TFormStyle::fsMDIForm)
            RefitMDIChildren();
        if (OnAfterChangeSkinData) OnAfterChangeSkinData(this);
        return false;
    case BSM_MDICHILDREFIT:
        // Repeats the sizing step of MaximizeForm for a parent whose client area has changed,
        // without touching the state or raising OnMaximize.
        if (IsMDIChildForm() && emulatedState_ == TWindowState::wsMaximized) {
            win::RECT a{};
            GetMDIClientArea(a);
            form_->SetBounds(0, 0, RectWidth(a), RectHeight(a));
        }
        return false;
    case BSM_MDICHILDMAXIMIZED:
        if (form_->GetFormStyle() != TFormStyle::fsMDIForm) return false;
        mdiChildMaximized_ = true;
        RepaintFrame();
        if (mainMenuBar_) mainMenuBar_->ShowChildButtons();
        if (skinRibbon_) skinRibbon_->MDIChildMaximized();
        return false;
    case BSM_MDICHILDRESTORED:
        if (form_->GetFormStyle() != TFormStyle::fsMDIForm) return false;
        // Asked anew and not just set to false, as another child may still be maximised.
        mdiChildMaximized_ = GetMaximizedMDIChildForm() != nullptr;
        RepaintFrame();
        if (mainMenuBar_) mainMenuBar_->UpdateChildButtons();
        if (skinRibbon_) skinRibbon_->MDIChildRestored();
        return false;
    case BSM_RESTOREFROMTRAY:
        // The layered border that would be brought back with the form is not attached here.
        if (form_->Tag == RestoreFromTrayTag) form_->Tag = 0;
        return false;
    case BSM_SUSPENDLAYEREDBORDER:
        layeredBorderSuspended_ = true;
        return false;
    case BSM_RESUMELAYEREDBORDER:
        layeredBorderSuspended_ = false;
        return false;
    case BSM_FRAMEKINDQUERY:
        // The native answer needs both a form that is not skinnable and Windows Vista or later;
        // all others report the skin's frame.
        m.Result = !skinnable && IsVistaOrLater() ? NativeFrameAnswer : SkinFrameAnswer;
        return true;
    case BSM_SKINPAINTQUERY:
        if (!skinnable) return false;
        // The result is set only if a frame was painted, so the sender can tell a painted frame
        // from an empty answer. BSM_PAINTFRAMETODC differs: it returns its signature even if there
        // was nothing to paint.
        if (m.WParam != 0 && form_->GetBorderStyle() != TFormBorderStyle::bsNone && !IsMaximizedMDIChild()) {
            if (skinFrameOn_)
                PaintSkinFrame(static_cast<win::HDC>(m.WParam), true);
            else
                PaintDefaultFrame(static_cast<win::HDC>(m.WParam), true);
            m.Result = SkinPaintAnswer;
        }
        return true;
    case BSM_PAINTFRAMETODC:
        // A message without the signature in lParam is not taken as this request and goes on to
        // the form.
        if (!skinnable || m.LParam != PaintToDCSignature) return false;
        if (m.WParam != 0 && form_->GetBorderStyle() != TFormBorderStyle::bsNone && !IsMaximizedMDIChild()) {
            if (skinFrameOn_)
                PaintSkinFrame(static_cast<win::HDC>(m.WParam), true);
            else
                PaintDefaultFrame(static_cast<win::HDC>(m.WParam), true);
        }
        m.Result = PaintToDCSignature;
        return true;
    default: return false;
    }
}

// The lists here decide what the three handlers ever see: a case added to a handler has no effect
// until its message is listed here as well. Whatever is not listed goes to the form's own
// procedure.
bool TbsSkinForm::FirstDispatch(TMessage& m)
{
    // Each group of messages has its own handler.
    switch (m.Msg) {
    case win::WM_CREATE:
    case win::WM_DESTROY:
    case win::WM_SIZE:
    case win::WM_ACTIVATE:
    case win::WM_SETTEXT:
    case win::WM_ERASEBKGND:
    case win::WM_SHOWWINDOW:
    case win::WM_TIMER:
    case win::WM_SETCURSOR:
    case win::WM_GETMINMAXINFO:
        return LifeMessage(m);
    case win::WM_NCCALCSIZE:
    case win::WM_NCHITTEST:
    case win::WM_NCPAINT:
    case win::WM_NCACTIVATE:
    case win::WM_MOVING:
    case win::WM_SIZING:
    case win::WM_ENTERSIZEMOVE:
    case win::WM_EXITSIZEMOVE:
    case win::WM_SYSCOMMAND:
    case win::WM_MOUSEACTIVATE:
    case kWmDisplayChange:
        return FrameMessage(m);
    case BSM_BEFORECHANGESKINDATA:
    case BSM_CHANGESKINDATA:
    case BSM_SHOWLAYEREDBORDERSCHANGED:
    case BSM_AFTERCHANGESKINDATA:
    case BSM_MDICHILDREFIT:
    case BSM_MDICHILDMAXIMIZED:
    case BSM_MDICHILDRESTORED:
    case BSM_RESTOREFROMTRAY:
    case BSM_SUSPENDLAYEREDBORDER:
    case BSM_RESUMELAYEREDBORDER:
    case BSM_FRAMEKINDQUERY:
    case BSM_SKINPAINTQUERY:
    case BSM_PAINTFRAMETODC:
        return SkinMessage(m);
    default: return false;
    }
}

// Mouse work on the frame, done after the form's own procedure has had the message. The result is
// not changed here.
void TbsSkinForm::SecondDispatch(TMessage& m)
{
    if (!skinnableForm_) return;
    // Names the right-button messages; whatever else is passed in counts as left.
    const auto button = [](win::UINT msg) {
        return msg == win::WM_NCRBUTTONDOWN || msg == win::WM_NCRBUTTONUP || msg == win::WM_NCRBUTTONDBLCLK ||
                       msg == win::WM_RBUTTONUP
                   ? TMouseButton::mbRight
                   : TMouseButton::mbLeft;
    };
    // wParam is a hit code only in the non-client messages, and only those cases use this value.
    // In the client-area releases at the end it holds key flags.
    const bool caption = m.WParam == static_cast<win::WPARAM>(win::HTCAPTION);
    switch (m.Msg) {
    case win::WM_NCMOUSEMOVE: {
        const win::POINT p = MessagePoint(m.LParam);
        ObjectsMouseMove(p.x, p.y);
        break;
    }
    case win::WM_NCLBUTTONDOWN: {
        // A press that finds the size and move flag still set only clears it and does not reach
        // the frame objects.
        if (inSizeMove_) {
            inSizeMove_ = false;
            break;
        }
        const win::POINT p = MessagePoint(m.LParam);
        UpdateHoverObject(p.x, p.y, true);
        ObjectsMouseDown(TMouseButton::mbLeft, p.x, p.y);
        // A press on the caption is the start of a move, so no object keeps the capture.
        if (caption) capturedIndex_ = -1;
        break;
    }
    case win::WM_NCLBUTTONUP:
    case win::WM_NCRBUTTONUP: {
        const win::POINT p = MessagePoint(m.LParam);
        ObjectsMouseUp(button(m.Msg), p.x, p.y);
        break;
    }
    case win::WM_NCLBUTTONDBLCLK: {
        const win::POINT p = MessagePoint(m.LParam);
        UpdateHoverObject(p.x, p.y, true);
        // Windows sends the double click in place of the second press, so the press is passed on
        // first; a quickly clicked frame button would otherwise miss every second click.
        ObjectsMouseDown(TMouseButton::mbLeft, p.x, p.y);
        ObjectsDblClick();
        if (!caption) break;
        capturedIndex_ = -1;
        const bool minimized = form_->HandleAllocated() && win::IsIconic(form_->Handle());
        // The order matters: an iconic form is restored, a normal one that is not rolled up is
        // maximised, a maximised one is restored. The rest change their roll state, for example a
        // form that cannot be resized, or one already rolled up. SetRollUpState ignores this
        // without biRollUp.
        if (CanResizeForm() && minimized)
            SetWindowState(TWindowState::wsNormal);
        else if (CanResizeForm() && windowState_ != TWindowState::wsMaximized && !rolledUp_ &&
                 (borderIcons_ & biMaximize))
            SetWindowState(TWindowState::wsMaximized);
        else if (CanResizeForm() && windowState_ == TWindowState::wsMaximized && !rolledUpMaximized_)
            SetWindowState(TWindowState::wsNormal);
        else
            SetRollUpState(!rolledUp_);
        break;
    }
    case win::WM_NCRBUTTONDOWN:
    case win::WM_NCRBUTTONDBLCLK: {
        const win::POINT p = MessagePoint(m.LParam);
        UpdateHoverObject(p.x, p.y, true);
        ObjectsMouseDown(TMouseButton::mbRight, p.x, p.y);
        if (!caption) break;
        capturedIndex_ = -1;
        // Only the single press opens the menu; a double click shares the code above but does not
        // open it again. The rectangle is empty, a point at the cursor in screen coordinates.
        if (m.Msg == win::WM_NCRBUTTONDOWN && !DisableSystemMenu) {
            win::POINT c{};
            win::GetCursorPos(&c);
            SystemMenuRequested(win::RECT{c.x, c.y, c.x, c.y});
        }
        break;
    }
    case win::WM_LBUTTONUP:
    // The button was released over the client area, away from the frame. The coordinates -1, -1
    // lie on no object, so a press begun on the frame can end without counting as a click there.
    case win::WM_RBUTTONUP: ObjectsMouseUp(button(m.Msg), -1, -1); break;
    default: break;
    }
}
