/*
 * Keeps the checked state in checked_ and mirrors it to the native button. Clicks and accelerators
 * end in SetChecked, which updates this button, clears its siblings and then calls Click.
 */
#include "platform/components/RadioButton.h"

#include "platform/win/controls/Controls.h"

using namespace win;

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner)
{
    ControlStyle = csSetCaption | csDoubleClicks;
    width_ = 113;
    height_ = 17;
}

void TRadioButton::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "BUTTON");
    p.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd()
{
    TWinControl::CreateWnd();
    // The state may have been set before the window existed, when SetChecked had no handle to send
    // it to.
    SendMessage(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool on)
{
    if (on == checked_) return;
    checked_ = on;
    // Only the checked button of a group is a tab stop, so Tab enters the group at its choice.
    SetTabStop(on);
    if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    // Clearing stops here, so the calls made on siblings below neither spread further nor run
    // Click.
    if (!on) return;
    if (TWinControl* p = Parent()) {
        for (int i = 0; i < p->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(p->Controls(i));
            if (other && other != this) other->SetChecked(false);
        }
    }
    Click();
}

void TRadioButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CN_COMMAND:
        // Clicking a button that is already checked returns early in SetChecked, so Click does not
        // run again.
        if (HIWORD(m.WParam) == BN_CLICKED) SetChecked(true);
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<unsigned>(m.WParam), GetText()) && CanFocus() && GetEnabled()) {
            SetFocus();
            SetChecked(true);
            m.Result = 1;
        }
        return;
    case WM_GETDLGCODE: DefaultHandler(m); return;
    default: break;
    }
    TWinControl::Dispatch(m);
}
