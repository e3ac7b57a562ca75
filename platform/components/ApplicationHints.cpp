/*
 * Decides when a hint shows and hides, from two inputs: mouse messages and one timer. Track
 * changes control_ and starts the pause; when it is over, Timeout shows the hint through ShowFor
 * or, if one is up already, ends it, so shown_ tells which pause the timer is running. done_ holds
 * a control to one showing until Track moves to another.
 */
#include "platform/components/ApplicationHints.h"

#include "platform/components/Application.h"
#include "platform/components/Control.h"
#include "platform/components/Timer.h"
#include "platform/components/WinControl.h"
#include "platform/win/Screen.h"

#include <algorithm>

using namespace win;

namespace {

// The control whose hint applies at c: c or its nearest parent with a hint.
TControl* HintOwner(TControl* c)
{
    while (c && c->Hint.empty()) c = c->Parent();
    return c;
}

bool IsButtonDown(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return true;
    default: return false;
    }
}

} // namespace

TApplicationHints::TApplicationHints(TApplication* application)
    : TComponent(application), application_(application), timer_(new TTimer(this))
{
    timer_->SetEnabled(false);
    timer_->SetOnTimer([this](TObject*) { Timeout(); });
}

TApplicationHints::~TApplicationHints()
{
    // Otherwise the control would later notify an engine that is gone.
    if (control_) control_->RemoveFreeNotification(this);
    control_ = nullptr;
}

void TApplicationHints::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == control_) {
        control_ = nullptr;
        HideHint();
        timer_->SetEnabled(false);
    }
    if (component == window_) window_ = nullptr;
}

THintWindow* TApplicationHints::ShownHint() { return shown_ ? window_ : nullptr; }

void TApplicationHints::CancelHint()
{
    HideHint();
    timer_->SetEnabled(false);
    // control_ stays set, so Track returns early while the pointer remains there and the hint does
    // not come back.
    done_ = true;
}

void TApplicationHints::HideHint()
{
    if (shown_ && window_ && window_->HandleAllocated()) ShowWindow(window_->Handle(), SW_HIDE);
    shown_ = false;
}

void TApplicationHints::Arm(int ms)
{
    // Switching off and on starts the pause from its beginning even when the timer was running.
    timer_->SetEnabled(false);
    // Clamped before the cast: a pause of 0 or less becomes 1 ms, where -1 cast to UINT would be a
    // wait of weeks.
    timer_->SetInterval(static_cast<UINT>(std::max(ms, 1)));
    timer_->SetEnabled(true);
}

void TApplicationHints::MouseMessage(const MSG& msg)
{
    POINT at = msg.pt;
    if (msg.message == WM_MOUSELEAVE) GetCursorPos(&at);
    // Tracking comes before the button check, so a press on a control just entered cancels the
    // pause that was started for it.
    Track(HintOwner(FindControlAtScreen(at)));
    if (IsButtonDown(msg.message) && (shown_ || control_)) CancelHint();
}

void TApplicationHints::Track(TControl* control)
{
    if (control == control_) return;
    // Read before HideHint clears shown_. Moving straight from a showing hint to another hinted
    // control waits 50 ms by default; crossing a place without hints first makes it 500 again.
    wasShowing_ = shown_;
    HideHint();
    if (control_) control_->RemoveFreeNotification(this);
    control_ = control;
    if (control_) control_->FreeNotification(this);
    done_ = false;
    if (control_) Arm(wasShowing_ ? application_->HintShortPause : application_->HintPause);
    else timer_->SetEnabled(false);
}

void TApplicationHints::Timeout()
{
    timer_->SetEnabled(false);
    if (shown_) {
        CancelHint(); // HintHidePause is over
        return;
    }
    if (!control_ || done_ || !application_->ShowHint || !control_->ShowHint) return;
    ShowFor(control_);
    if (shown_) Arm(application_->HintHidePause);
}

void TApplicationHints::ShowFor(TControl* control)
{
    // Set before the control and OnShowHint are asked, so a refusal also uses up this control's
    // turn.
    done_ = true;
    THintInfo info;
    info.HintControl = control;
    const std::string& hint = control->Hint;
    // "Save|Saves the file" gives "Save". Without a "|" find returns npos and the whole text is
    // taken.
    info.HintStr = hint.substr(0, hint.find('|'));
    POINT cursor;
    GetCursorPos(&cursor);
    info.HintPos = POINT{cursor.x, cursor.y + 20};
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0) return;
    bool canShow = !info.HintStr.empty();
    if (application_->OnShowHint) application_->OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty()) return;
    if (!window_) {
        // Made for the first hint that really shows and kept for later ones, so a new
        // HintWindowClass has no effect while window_ lives.
        window_ = application_->HintWindowClass ? application_->HintWindowClass(this) : new THintWindow(this);
        window_->FreeNotification(this);
    }
    RECT r = window_->CalcHintRect(info.HintMaxWidth, info.HintStr);
    OffsetRect(&r, info.HintPos.x, info.HintPos.y);
    window_->ActivateHint(r, info.HintStr);
    shown_ = true;
}
