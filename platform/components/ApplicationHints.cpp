#include "platform/components/ApplicationHints.h"

#include "platform/components/Control.h"
#include "platform/components/Timer.h"
#include "platform/win/Clock.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

using namespace win;

TApplicationHints* ApplicationHints = nullptr;

namespace {
constexpr UINT kPollMs = 25;

// The control whose hint applies at c: c or its nearest parent with a hint.
TControl* HintOwner(TControl* c)
{
    while (c && c->Hint.empty()) c = c->Parent();
    return c;
}
} // namespace

TApplicationHints::TApplicationHints(TComponent* owner) : TComponent(owner), timer_(new TTimer(this))
{
    timer_->SetInterval(kPollMs);
    timer_->SetOnTimer([this](TObject*) { Tick(); });
    ApplicationHints = this;
}

TApplicationHints::~TApplicationHints()
{
    if (ApplicationHints == this) ApplicationHints = nullptr;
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
    }
    if (component == window_) window_ = nullptr;
}

THintWindow* TApplicationHints::ShownHint() { return shown_ ? window_ : nullptr; }

void TApplicationHints::CancelHint()
{
    HideHint();
    done_ = true;
}

void TApplicationHints::HideHint()
{
    if (shown_ && window_ && window_->HandleAllocated()) ShowWindow(window_->Handle(), SW_HIDE);
    shown_ = false;
}

void TApplicationHints::Track(TControl* control)
{
    if (control == control_) return;
    wasShowing_ = shown_;
    HideHint();
    if (control_) control_->RemoveFreeNotification(this);
    control_ = control;
    if (control_) control_->FreeNotification(this);
    since_ = GetTickCount();
    done_ = false;
}

void TApplicationHints::Tick()
{
    Track(HintOwner(MouseControl()));
    const DWORD now = GetTickCount();
    if ((GetKeyState(VK_LBUTTON) | GetKeyState(VK_RBUTTON) | GetKeyState(VK_MBUTTON)) & 0x8000) {
        if (shown_ || control_) CancelHint();
        return;
    }
    if (shown_) {
        if (now - shownAt_ >= static_cast<DWORD>(HintHidePause)) CancelHint();
        return;
    }
    if (!control_ || done_ || !ShowHint || !control_->ShowHint) return;
    const DWORD pause = static_cast<DWORD>(wasShowing_ ? HintShortPause : HintPause);
    if (now - since_ >= pause) ShowFor(control_);
}

void TApplicationHints::ShowFor(TControl* control)
{
    done_ = true;
    THintInfo info;
    info.HintControl = control;
    const std::string& hint = control->Hint;
    info.HintStr = hint.substr(0, hint.find('|'));
    POINT cursor;
    GetCursorPos(&cursor);
    info.HintPos = POINT{cursor.x, cursor.y + 20};
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0) return;
    bool canShow = !info.HintStr.empty();
    if (OnShowHint) OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty()) return;
    if (!window_) {
        window_ = HintWindowClass ? HintWindowClass(this) : new THintWindow(this);
        window_->FreeNotification(this);
    }
    RECT r = window_->CalcHintRect(info.HintMaxWidth, info.HintStr);
    OffsetRect(&r, info.HintPos.x, info.HintPos.y);
    window_->ActivateHint(r, info.HintStr);
    shown_ = true;
    shownAt_ = GetTickCount();
}
