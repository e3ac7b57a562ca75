/*
 * Two controls over the window layer's BUTTON class, whose clicks and keys arrive as messages in
 * Dispatch and end in Click. Mouse clicks come as CN_COMMAND, accelerators as CM_DIALOGCHAR, and
 * Enter and Esc for buttons as CM_DIALOGKEY; a Result of 1 marks a key as used. A check box
 * reaches Click through SetState, which keeps state_ and the window's mark in step.
 */
#include "platform/components/Button.h"

#include "platform/win/controls/Controls.h"

using namespace win;

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* owner) : TWinControl(owner)
{
    ControlStyle = csSetCaption | csDoubleClicks;
    width_ = 75;
    height_ = 25;
    SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "BUTTON");
    p.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool on)
{
    if (on == default_) return;
    default_ = on;
    // The last argument asks for a redraw. Without a window the flag is enough, as CreateParams
    // reads it later.
    if (HandleAllocated()) SendMessage(Handle(), BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
}

void TButton::Click()
{
    TCustomForm* form = GetParentForm(this);
    const TModalResult result = ModalResult;
    TWinControl::Click(); // OnClick may free the form; nothing of it is touched after
    if (form && result != mrNone) form->ModalResult = result;
}

void TButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CN_COMMAND:
        if (HIWORD(m.WParam) == BN_CLICKED) Click();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<unsigned>(m.WParam), GetText()) && CanFocus() && GetEnabled()) {
            Click();
            m.Result = 1;
        }
        return;
    case CM_DIALOGKEY:
        // A button that is disabled or cannot take the focus leaves Result alone, so the key does
        // not count as used.
        if (((m.WParam == VK_RETURN && default_) || (m.WParam == VK_ESCAPE && Cancel)) && CanFocus() &&
            GetEnabled()) {
            Click();
            m.Result = 1;
        }
        return;
    default: break;
    }
    TWinControl::Dispatch(m);
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner)
{
    ControlStyle = csSetCaption | csDoubleClicks;
    width_ = 97;
    height_ = 17;
    SetTabStop(true);
}

void TCheckBox::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "BUTTON");
    // BS_3STATE does not change its own mark on a click, so Dispatch works out the next state and
    // SetState applies it.
    p.Style |= BS_3STATE;
}

void TCheckBox::CreateWnd()
{
    TWinControl::CreateWnd();
    // A new window starts unchecked, so a state set before it existed is passed on here.
    SendMessage(Handle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

TCheckBoxState TCheckBox::GetState()
{
    // While the window exists its mark is what counts; state_ is a copy that answers when there is
    // none.
    if (HandleAllocated()) state_ = static_cast<TCheckBoxState>(SendMessage(Handle(), BM_GETCHECK, 0, 0));
    return state_;
}

void TCheckBox::SetState(TCheckBoxState state)
{
    if (state == GetState()) return;
    // Stored before Click, so OnClick reads the new state, and a handler that sets the same state
    // again stops at the check above.
    state_ = state;
    if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, static_cast<WPARAM>(state), 0);
    Click();
}

void TCheckBox::Dispatch(TMessage& m)
{
    if (m.Msg == CN_COMMAND) {
        if (HIWORD(m.WParam) == BN_CLICKED) {
            // The box cycles unchecked -> checked (-> grayed when allowed) -> unchecked.
            TCheckBoxState next = TCheckBoxState::cbUnchecked;
            switch (GetState()) {
            case TCheckBoxState::cbUnchecked: next = TCheckBoxState::cbChecked; break;
            case TCheckBoxState::cbChecked:
                next = AllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked;
                break;
            case TCheckBoxState::cbGrayed: next = TCheckBoxState::cbUnchecked; break;
            }
            SetState(next);
        }
        return;
    }
    if (m.Msg == CM_DIALOGCHAR) {
        if (IsAccel(static_cast<unsigned>(m.WParam), GetText()) && CanFocus() && GetEnabled()) {
            SetFocus();
            // The accelerator only switches between two states: a grayed box is not checked, so it
            // becomes checked, while a mouse click would make it unchecked.
            SetChecked(!GetChecked());
            m.Result = 1;
        }
        return;
    }
    if (m.Msg == WM_GETDLGCODE) {
        DefaultHandler(m);
        return;
    }
    TWinControl::Dispatch(m);
}
