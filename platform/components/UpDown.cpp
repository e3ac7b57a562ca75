/*
 * Keeps the position in position_ and uses the native up-down window as display and source of
 * arrow clicks. SetPosition clamps the value, sends it to the window if there is one and writes it
 * to the buddy. A click arrives in Dispatch as UDN_DELTAPOS, where the step is worked out and
 * passed to SetPosition.
 */
#include "platform/components/UpDown.h"

#include "platform/win/controls/Controls.h"

#include <algorithm>

using namespace win;

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner)
{
    ControlStyle = 0;
    width_ = 17;
    height_ = 25;
}

void TUpDown::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "msctls_updown32");
    p.Style |= UDS_ARROWKEYS;
    if (orientation_ == TUDOrientation::udHorizontal) p.Style |= UDS_HORZ;
    if (wrap_) p.Style |= UDS_WRAP;
}

// The fields outlive the window, so one made again by RecreateWnd gets its range and position back
// from them.
void TUpDown::CreateWnd()
{
    TWinControl::CreateWnd();
    SendMessage(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
    SendMessage(Handle(), UDM_SETPOS32, 0, position_);
}

void TUpDown::SetMin(int v)
{
    min_ = v;
    // Keeps min_ <= max_, which std::clamp in SetPosition requires: SetMin(150) on 0..100 gives
    // 150..150 and position 150.
    if (max_ < min_) max_ = min_;
    SetPosition(position_);
    if (HandleAllocated()) SendMessage(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

void TUpDown::SetMax(int v)
{
    max_ = v;
    if (min_ > max_) min_ = max_;
    SetPosition(position_);
    if (HandleAllocated()) SendMessage(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

int TUpDown::GetPosition() { return position_; }

void TUpDown::SetPosition(int v)
{
    position_ = std::clamp(v, min_, max_);
    if (HandleAllocated()) SendMessage(Handle(), UDM_SETPOS32, 0, position_);
    UpdateBuddyText();
}

void TUpDown::SetWrap(bool on)
{
    if (on == wrap_) return;
    wrap_ = on;
    if (HandleAllocated()) RecreateWnd();
}

void TUpDown::SetThousands(bool on)
{
    thousands_ = on;
    UpdateBuddyText();
}

void TUpDown::SetOrientation(TUDOrientation o)
{
    if (o == orientation_) return;
    orientation_ = o;
    // Swaps width and height, so 17 by 25 becomes 25 by 17; during loading the bounds stay as they
    // are.
    if (!(ComponentState() & csLoading)) SetBounds(left_, top_, height_, width_);
    if (HandleAllocated()) RecreateWnd();
}

void TUpDown::SetAssociate(TWinControl* buddy)
{
    if (buddy == this) return;
    if (associate_) associate_->RemoveFreeNotification(this);
    associate_ = buddy;
    if (!buddy) return;
    buddy->FreeNotification(this);
    // Sits at the buddy's right edge, as tall as it.
    if (buddy->Parent() && buddy->Parent() == Parent())
        SetBounds(buddy->GetLeft() + buddy->GetWidth(), buddy->GetTop(), width_, buddy->GetHeight());
    UpdateBuddyText();
}

void TUpDown::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == associate_) associate_ = nullptr;
}

void TUpDown::UpdateBuddyText()
{
    if (!associate_) return;
    // Negated as long long, since the lowest int has no positive int counterpart.
    const std::string digits = std::to_string(position_ < 0 ? -static_cast<long long>(position_) : position_);
    std::string text = position_ < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits is left: 1234567 gets one at i = 1 (6
        // left) and at i = 4 (3 left), giving 1,234,567.
        if (thousands_ && i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    associate_->SetText(text);
}

void TUpDown::Dispatch(TMessage& m)
{
    if (m.Msg == CN_NOTIFY && reinterpret_cast<NMHDR*>(m.LParam)->code == UDN_DELTAPOS) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(m.LParam);
        // The step is the control's (Increment at a time): the window's own one-step move is refused.
        m.Result = 1;
        bool allow = true;
        if (OnChanging) OnChanging(this, allow);
        if (!allow) return;
        const TUDBtnType button = nm->iDelta > 0 ? TUDBtnType::btNext : TUDBtnType::btPrev;
        // The sum is made in long long so that a step near the int limits cannot overflow. From 98
        // with Increment 7 and max_ 100, next is 105: wrapping turns it into min_, otherwise the
        // clamp gives 100.
        long long next = static_cast<long long>(position_) + (nm->iDelta > 0 ? Increment : -Increment);
        if (wrap_ && next > max_) next = min_;
        else if (wrap_ && next < min_) next = max_;
        next = std::clamp<long long>(next, min_, max_);
        if (next != position_) SetPosition(static_cast<int>(next));
        if (OnClick) OnClick(this, button);
        return;
    }
    TWinControl::Dispatch(m);
}
