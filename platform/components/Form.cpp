/*
 * Carries a top-level window from style bits and creation through showing, activation and closing
 * to its release, and keeps track of its focused control. Messages enter through Dispatch, which
 * acts on activation, closing, size limits, dialog keys and release, and passes the rest to
 * TScrollingWinControl. ModalResult links Close, Release, CloseModal and ShowModal: a value other
 * than mrNone asks the nested loop to end. Freeing takes two steps, since Release only marks the
 * form and posts CM_RELEASE, and Dispatch frees it later. Screen and Application must outlive the
 * forms, as construction, closing and destruction all use them.
 */
#include "platform/components/Form.h"

#include "platform/components/Application.h"
#include "platform/components/MainMenu.h"
#include "platform/components/Screen.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"

#include <algorithm>

using namespace win;

TCustomForm* GetParentForm(TControl* control)
{
    while (control && control->Parent()) control = control->Parent();
    // The climb ends at the control without a parent; the result is nullptr when that root is not
    // a form, or when the argument was null.
    return dynamic_cast<TCustomForm*>(control);
}

namespace {

void NotifyAll(TWinControl* w, TMessage& m)
{
    // Depth first: a control gets the message before its own children. They all share one
    // TMessage, so a Result set by one is seen by the next.
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl* c = w->Controls(i);
        c->WindowProc(m);
        if (auto* cw = dynamic_cast<TWinControl*>(c)) NotifyAll(cw, m);
    }
}

} // namespace

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner)
{
    // The base version only changes the flag; this class's SetVisible would go through the hiding
    // steps for a form that was never shown.
    TControl::SetVisible(false);
    SetParentFont(false);
    SetColor(clBtnFace);
    left_ = 0;
    top_ = 0;
    width_ = 320;
    height_ = 240;
    // Puts the form in the list that ShowModal walks to disable windows and Release walks to end
    // dialogs; the destructor takes it out.
    Screen->AddForm(this);
}

void TCustomForm::DoDestroy()
{
    // BeforeDestruction and the destructor both come here. The flag is set before the event, so
    // the handler runs at most once even if it leads back here.
    if (destroyFired_) return;
    destroyFired_ = true;
    if (!OnDestroy) return;
    try {
        OnDestroy(this);
    } catch (...) {
        // An exception must not leave this method: it may be running inside the destructor, where
        // an escaping one would end the program.
        Application->HandleException(this);
    }
}

void TCustomForm::BeforeDestruction()
{
    DoDestroy();
    TScrollingWinControl::BeforeDestruction();
}

TCustomForm::~TCustomForm()
{
    DetachMDI();
    DoDestroy();
    // Owned components go while this is still a TCustomForm, so removal notices can still reach
    // its Notification and clear the pointers kept here.
    DestroyOwned();
    Screen->RemoveForm(this);
    if (Application->MainForm == this) Application->MainForm = nullptr;
}

void TCustomForm::DoCreate()
{
    if (created_) return;
    // Set before the event, so a handler that leads back here does not run OnCreate twice.
    created_ = true;
    if (OnCreate) OnCreate(this);
}

void TCustomForm::Loaded()
{
    if (loadedClientWidth_ >= 0) {
        // The stored size is copied and reset to -1 first, because GetClientRect answers from it
        // while it is set and no window exists. OnCreate comes last and so finds the final size.
        const int w = loadedClientWidth_, h = loadedClientHeight_;
        loadedClientWidth_ = loadedClientHeight_ = -1;
        TScrollingWinControl::SetClientSize(w, h);
    }
    TScrollingWinControl::Loaded();
    DoCreate();
}

void TCustomForm::CreateParams(TCreateParams& p)
{
    TScrollingWinControl::CreateParams(p);
    // Parent and styles from the base are replaced, not extended, because a form is a top-level
    // window. MDIChildParams runs last, on the finished values.
    p.WndParent = 0;
    p.ExStyle = 0;
    DWORD style = WS_CLIPCHILDREN;
    switch (borderStyle_) {
    case TFormBorderStyle::bsNone: style |= WS_POPUP; break;
    case TFormBorderStyle::bsSingle: style |= WS_CAPTION; break;
    case TFormBorderStyle::bsSizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
    case TFormBorderStyle::bsDialog:
        style |= WS_POPUP | WS_CAPTION;
        p.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case TFormBorderStyle::bsToolWindow:
        style |= WS_CAPTION;
        p.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case TFormBorderStyle::bsSizeToolWin:
        style |= WS_CAPTION | WS_THICKFRAME;
        p.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // Example: bsSingle with the default icons gets WS_SYSMENU and both boxes, so adding biHelp
    // changes nothing. A tool window never gets the boxes, so there biHelp does take effect.
    // Without biSystemMenu none of the buttons appear.
    if (borderStyle_ != TFormBorderStyle::bsNone && borderIcons_.Contains(TBorderIcon::biSystemMenu)) {
        style |= WS_SYSMENU;
        if (borderStyle_ == TFormBorderStyle::bsSingle || borderStyle_ == TFormBorderStyle::bsSizeable) {
            if (borderIcons_.Contains(TBorderIcon::biMinimize)) style |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(TBorderIcon::biMaximize)) style |= WS_MAXIMIZEBOX;
        }
        if (borderIcons_.Contains(TBorderIcon::biHelp) &&
            (borderStyle_ == TFormBorderStyle::bsDialog || !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))))
            p.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (!GetEnabled()) style |= WS_DISABLED;
    if (GetVisible()) style |= WS_VISIBLE; // a shown form whose window is made again
    p.Style = style;
    if (formStyle_ == TFormStyle::fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
    if (formStyle_ == TFormStyle::fsMDIChild) MDIChildParams(p);
}

void TCustomForm::CreateWnd()
{
    Application->HookMessages();
    TScrollingWinControl::CreateWnd();
    AttachMDI();
}

void TCustomForm::SetClientSize(int width, int height)
{
    // Negative means "nothing stored", so sizes are clamped to 0: SetClientSize(-5, 200) keeps 0
    // and 200, and Loaded still applies them.
    if ((ComponentState() & csLoading) && !HandleAllocated()) {
        loadedClientWidth_ = std::max(width, 0);
        loadedClientHeight_ = std::max(height, 0);
        return;
    }
    TScrollingWinControl::SetClientSize(width, height);
}

RECT TCustomForm::GetClientRect()
{
    // Lets controls be laid out against the coming client size without making the window early.
    if (loadedClientWidth_ >= 0 && !HandleAllocated()) return RECT{0, 0, loadedClientWidth_, loadedClientHeight_};
    // The frame depends on the window's styles, so the window answers.
    if (!HandleAllocated() && !(ComponentState() & csDestroying)) HandleNeeded();
    // A form being destroyed can get here without a window, as none is made for it any more.
    return TScrollingWinControl::GetClientRect();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == borderStyle_) return;
    borderStyle_ = style;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    if (icons == borderIcons_) return;
    borderIcons_ = icons;
    // CreateParams reads the icons, so an existing window has to be made again; otherwise they are
    // picked up when the window is first made.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetMenu(TMainMenu* menu)
{
    if (menu == menu_) return;
    // The menu may be freed before the form. The free notification lets Notification clear menu_,
    // and the old menu is unsubscribed before the pointer changes.
    if (menu_) menu_->RemoveFreeNotification(this);
    menu_ = menu;
    if (menu_) menu_->FreeNotification(this);
}

void TCustomForm::SetWindowMenu(TMenuItem* item)
{
    if (item == windowMenu_) return;
    if (windowMenu_) windowMenu_->RemoveFreeNotification(this);
    windowMenu_ = item;
    if (windowMenu_) windowMenu_->FreeNotification(this);
}

bool TCustomForm::IsShortCut(TWMKey& message)
{
    bool handled = false;
    if (OnShortCut) OnShortCut(message, handled);
    if (!handled && menu_) handled = menu_->IsShortCut(message);
    return handled;
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    if (style == formStyle_) return;
    const bool wasTop = formStyle_ == TFormStyle::fsStayOnTop;
    formStyle_ = style;
    const bool top = style == TFormStyle::fsStayOnTop;
    // Only entering or leaving fsStayOnTop touches a live window, without moving, sizing or
    // activating it. The MDI child style is read when the window is made.
    if (HandleAllocated() && top != wasTop)
        SetWindowPos(Handle(), top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::GetWindowState()
{
    // On screen the window itself is asked, since the user may have minimised or maximised it;
    // otherwise the state wanted for the next show is returned.
    if (HandleAllocated() && Showing()) {
        if (IsIconic(Handle())) return TWindowState::wsMinimized;
        if (IsZoomed(Handle())) return TWindowState::wsMaximized;
        return TWindowState::wsNormal;
    }
    return pendingState_;
}

void TCustomForm::SetWindowState(TWindowState state)
{
    // Kept even when nothing can be done yet: wsMaximized set on a hidden form becomes
    // SW_SHOWMAXIMIZED in SetVisible.
    pendingState_ = state;
    if (!HandleAllocated() || !Showing()) return;
    ShowWindow(Handle(), state == TWindowState::wsMinimized   ? SW_MINIMIZE
                         : state == TWindowState::wsMaximized ? SW_MAXIMIZE
                                                              : SW_RESTORE);
}

// ---------------------------------------------------------------- showing

void TCustomForm::PlaceOnShow()
{
    RECT area{0, 0, 0, 0};
    switch (Position) {
    case TPosition::poScreenCenter: {
        const SIZE s = ScreenSize();
        area = RECT{0, 0, s.cx, s.cy};
        break;
    }
    case TPosition::poDesktopCenter: area = WorkArea(); break;
    case TPosition::poOwnerFormCenter:
    case TPosition::poMainFormCenter: {
        // Falls back in steps: the owner if it is a form, then the main form, then the work area
        // when there is neither or the form would be centred on itself.
        TCustomForm* center = Position == TPosition::poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        if (!center) center = Application->MainForm;
        if (center && center != this) area = center->BoundsRect();
        else area = WorkArea();
        break;
    }
    // The remaining positions keep the bounds as they are.
    default: return;
    }
    // Example: a 320 by 240 form in a 1920 by 1080 area at 0,0 goes to 800,420. A form larger than
    // the area gets a negative offset and sticks out equally on both sides.
    SetBounds(area.left + (RectW(area) - width_) / 2, area.top + (RectH(area) - height_) / 2, width_, height_);
}

void TCustomForm::SetVisible(bool visible)
{
    if (visible == GetVisible()) {
        // Showing a shown MDI child brings it forward.
        if (visible && mdiParent_) mdiParent_->ActivateMDIChild(this);
        return;
    }
    if (visible) {
        // OnShow runs before placing, so a size or Position it sets is honoured. The visible flag
        // is set before ShowWindow, so that messages sent during that call, such as WM_ACTIVATE,
        // find Showing() true.
        HandleNeeded();
        DoShow();
        PlaceOnShow();
        TControl::SetVisible(true);
        const int cmd = pendingState_ == TWindowState::wsMinimized   ? SW_SHOWMINIMIZED
                        : pendingState_ == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED
                                                                     : SW_SHOW;
        ShowWindow(Handle(), cmd);
        if (mdiParent_) mdiParent_->ActivateMDIChild(this);
    } else {
        // OnHide runs while the form still counts as visible.
        DoHide();
        TControl::SetVisible(false);
        if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
        MDIChildHidden();
    }
}

bool TCustomForm::Showing() const { return TScrollingWinControl::Showing() && GetVisible(); }

void TCustomForm::DoShow()
{
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide) OnHide(this);
}

void TCustomForm::Activate()
{
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::WMActivate(TMessage& m)
{
    // The low word tells how the window is activated, the high word whether it is minimised.
    // Repeated messages with the same state are dropped, so each change fires its event once.
    const bool active = LOWORD(m.WParam) != WA_INACTIVE;
    if (active == active_) return;
    active_ = active;
    // A form being freed (its owned windows going first, which hands the
    // activation back to it) is no longer a whole object: no events.
    if (ComponentState() & csDestroying) return;
    if (!active) {
        Deactivate();
        return;
    }
    Screen->SetActiveForm(this);
    Activate();
    // Focus returns to the control that last had it, else to the first one found in the form, else
    // to the form itself, so keys still arrive.
    if (activeControl_ && activeControl_->CanFocus()) ::win::SetFocus(activeControl_->Handle());
    else if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
    else ::win::SetFocus(Handle());
}

// ---------------------------------------------------------------- focus

void TCustomForm::SetActiveControl(TWinControl* control)
{
    // nullptr is allowed and clears the active control. A control of another form throws before
    // anything has changed.
    if (control && GetParentForm(control) != this) throw EInvalidOperation("Invalid active control");
    activeControl_ = control;
    // On an inactive or hidden form the control is only remembered; WMActivate gives it the focus
    // later.
    if (control && Showing() && active_ && control->CanFocus()) control->SetFocus();
}

void TCustomForm::FocusControl(TWinControl* control) { SetActiveControl(control); }

void TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (control == focusedControl_) return;
    TWinControl* old = focusedControl_;
    // Both fields change before CM_EXIT, so its handler sees the new state. If that handler moves
    // the focus again, the check below skips CM_ENTER for a control that has already lost it.
    focusedControl_ = control;
    activeControl_ = control;
    if (old) old->Perform(CM_EXIT, 0, 0);
    if (control && focusedControl_ == control) control->Perform(CM_ENTER, 0, 0);
    TMessage fc{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control), 0};
    NotifyAll(this, fc);
}

void TCustomForm::SendCancelMode(TControl* sender)
{
    if (activeControl_) activeControl_->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

void TCustomForm::ControlDestroyed(TControl* control)
{
    if (activeControl_ == control) activeControl_ = nullptr;
    if (focusedControl_ == control) focusedControl_ = nullptr;
}

void TCustomForm::Notification(TComponent* component, TOperation op)
{
    if (op == TOperation::opRemove) {
        // For a component that is no control the cast gives nullptr, and ControlDestroyed then
        // changes nothing.
        ControlDestroyed(dynamic_cast<TControl*>(component));
        if (component == menu_) menu_ = nullptr;
        if (component == windowMenu_) windowMenu_ = nullptr;
    }
    TScrollingWinControl::Notification(component, op);
}

// ---------------------------------------------------------------- closing

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action)
{
    if (OnClose) OnClose(this, action);
}

void TCustomForm::Close()
{
    if (modal_) {
        // The questions are left to CloseModal, which the loop in ShowModal calls; asking here as
        // well would ask them twice.
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    if (action == TCloseAction::caNone) return;
    // For the main form every action but caNone ends the application, caMinimize included.
    if (Application->MainForm == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    // Release rather than Free, because Close is often called from one of the form's own events.
    case TCloseAction::caFree: Release(); break;
    case TCloseAction::caNone: break;
    }
}

// Whether `form` belongs to `owner`: made by it, or its window owned by it
// (a box opened over it borrows it as its owner while it runs).
static bool BelongsTo(TCustomForm* form, TCustomForm* owner)
{
    // Two chains are followed: component owners, then window owners. The second finds a dialog
    // without an Owner() whose window was lent this form's window by ShowModal.
    for (TComponent* c = form->Owner(); c; c = c->Owner())
        if (c == owner) return true;
    if (!owner->HandleAllocated() || !form->HandleAllocated()) return false;
    for (HWND h = static_cast<HWND>(GetWindowLongPtr(form->Handle(), GWLP_HWNDPARENT)); h;
         h = static_cast<HWND>(GetWindowLongPtr(h, GWLP_HWNDPARENT)))
        if (h == owner->Handle()) return true;
    return false;
}

void TCustomForm::Release()
{
    // A second call posts nothing, so one release means one CM_RELEASE.
    if (releasing_) return;
    releasing_ = true;
    // What the form owns goes with it: its dialogs still running end now,
    // their loops return as soon as they turn.
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        // Only a dialog still without a result is cancelled; an answer already given stays.
        if (f != this && f->Modal() && f->ModalResult == mrNone && BelongsTo(f, this)) f->ModalResult = mrCancel;
    }
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CloseModal()
{
    // A refused CloseQuery and an OnClose that sets caNone end alike: ModalResult goes back to
    // mrNone and the loop runs on. With caHide or caMinimize the result stays, and ShowModal hides
    // the form.
    TCloseAction action = TCloseAction::caNone;
    if (CloseQuery()) {
        action = TCloseAction::caHide;
        DoClose(action);
    }
    if (action == TCloseAction::caNone) ModalResult = mrNone;
    else if (action == TCloseAction::caFree) Release();
}

TModalResult TCustomForm::ShowModal()
{
    // Checked before anything is changed, so a throw here leaves nothing to restore.
    if (GetVisible() || !GetEnabled() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A control holding the mouse would otherwise keep receiving the input meant for the modal
    // form.
    if (GetCapture()) ReleaseCapture();
    const HWND previous = GetActiveWindow();
    std::vector<HWND> disabled;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        // Only windows on screen: a hidden form that opens modally later must not stay disabled.
        if (f == this || !f->HandleAllocated() || !IsWindowVisible(f->Handle()) || !IsWindowEnabled(f->Handle()))
            continue;
        // Only windows disabled by this call are listed, which makes nesting work. If A shows B
        // and B shows C, A is already disabled and is skipped for C; when C ends only B is
        // enabled, and A waits for B.
        disabled.push_back(f->Handle());
        EnableWindow(f->Handle(), FALSE);
    }
    // While it runs, a form of no owner is owned by the window it interrupts,
    // so it stays above that window (and the display can say so to a window
    // manager).
    const bool borrowOwner =
        previous && previous != Handle() && GetWindowLongPtr(Handle(), GWLP_HWNDPARENT) == 0;
    if (borrowOwner) SetWindowLongPtr(Handle(), GWLP_HWNDPARENT, static_cast<LONG_PTR>(previous));
    modal_ = true;
    ModalResult = mrNone;
    Application->ModalStarted();
    // Runs on both the normal and the exception path. Windows may have been destroyed during the
    // loop, hence IsWindow before enabling.
    auto restore = [&] {
        if (borrowOwner && HandleAllocated()) SetWindowLongPtr(Handle(), GWLP_HWNDPARENT, 0);
        for (HWND h : disabled)
            if (IsWindow(h)) EnableWindow(h, TRUE);
        modal_ = false;
        Application->ModalFinished();
    };
    try {
        Show();
        RunModalLoop([this] {
            if (Application->Terminated() && ModalResult == mrNone) ModalResult = mrCancel;
            // CloseModal may reset the result, so it is read again afterwards. With mrOk and an
            // OnClose that sets caNone, it becomes 0 and the loop goes on.
            if (ModalResult != mrNone) CloseModal();
            return ModalResult != mrNone;
        });
        if (ModalResult == mrNone) ModalResult = mrCancel; // the loop ended with the application
        Hide();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // Comes after restore, since the previous window may have been disabled until then.
    if (previous && IsWindow(previous) && IsWindowVisible(previous)) SetActiveWindow(previous);
    return ModalResult;
}

// ---------------------------------------------------------------- messages

void TCustomForm::CMDialogKey(TMessage& m)
{
    // GetKeyState is negative while a key is down, so >= 0 means up: with Alt held, navigation is
    // skipped. Ctrl+Tab also drops through to the controls.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (m.WParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                m.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (activeControl_ && activeControl_->Parent()) {
                // SelectNext is called on the parent, which keeps the arrows among siblings; right
                // and down go forward.
                activeControl_->Parent()->SelectNext(activeControl_, m.WParam == VK_RIGHT || m.WParam == VK_DOWN,
                                                     false);
                m.Result = 1;
            }
            // Without an active control an arrow key ends here with Result untouched and is not
            // broadcast.
            return;
        default: break;
        }
    }
    // The base version is named explicitly, because this class's Dispatch would lead straight back
    // here.
    TScrollingWinControl::Dispatch(m); // the controls: default and cancel buttons
}

void TCustomForm::PaintWindow(HDC dc)
{
    if (!OnPaint) return;
    // The canvas only borrows dc for the event. It is detached on both paths, so it never keeps a
    // handle whose painting is over.
    canvas_.FreeHandle();
    canvas_.SetHandle(dc);
    canvas_.Font()->Assign(*Font());
    canvas_.Brush()->SetColor(GetColor());
    try {
        OnPaint(this);
    } catch (...) {
        canvas_.SetHandle(0);
        throw;
    }
    canvas_.SetHandle(0);
}

void TCustomForm::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_ACTIVATE: WMActivate(m); return;
    case WM_MOUSEACTIVATE:
        // The click is not consumed: the child comes forward, then normal handling continues.
        if (mdiParent_) mdiParent_->ActivateMDIChild(this);
        break;
    case WM_CLOSE: Close(); return;
    case WM_GETMINMAXINFO: {
        // Sizing from outside (a window manager) keeps within the limits too.
        auto* mmi = reinterpret_cast<MINMAXINFO*>(m.LParam);
        const TSizeConstraints& c = Constraints();
        // A limit of 0 means none. With MinWidth 200 a minimum of 112 rises to 200, while one of
        // 250 stays; maximums are only ever lowered.
        if (c.MinWidth > 0) mmi->ptMinTrackSize.x = std::max<LONG>(mmi->ptMinTrackSize.x, c.MinWidth);
        if (c.MinHeight > 0) mmi->ptMinTrackSize.y = std::max<LONG>(mmi->ptMinTrackSize.y, c.MinHeight);
        if (c.MaxWidth > 0) mmi->ptMaxTrackSize.x = std::min<LONG>(mmi->ptMaxTrackSize.x, c.MaxWidth);
        if (c.MaxHeight > 0) mmi->ptMaxTrackSize.y = std::min<LONG>(mmi->ptMaxTrackSize.y, c.MaxHeight);
        break;
    }
    case CM_DIALOGKEY: CMDialogKey(m); return;
    case CM_RELEASE:
        // The message counts only after Release has marked the form.
        if (!releasing_) return;
        // A loop running now (a modal form, a menu, a drag, any pump a
        // handler ran) may have this form's code beneath it.
        if (CodeBeneath()) {
            // releasing_ stays set, so when the message comes back the same test is made again.
            PostWhenUnwound(Handle(), CM_RELEASE);
            return;
        }
        Free(); // nothing may touch the form after this
        return;
    case WM_SETFOCUS:
        TScrollingWinControl::Dispatch(m);
        // The base handles the focus first, then it is passed on to the active control; the test
        // against this keeps the form from focusing itself again.
        if (activeControl_ && activeControl_ != this && activeControl_->CanFocus())
            ::win::SetFocus(activeControl_->Handle());
        return;
    default: break;
    }
    TScrollingWinControl::Dispatch(m);
}

// ---------------------------------------------------------------- TFrame

TFrame::TFrame(TComponent* owner) : TScrollingWinControl(owner)
{
    // Same starting bounds as a form, but not registered with Screen or hidden here.
    left_ = 0;
    top_ = 0;
    width_ = 320;
    height_ = 240;
}
