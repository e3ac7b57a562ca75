/*
 * Borrows a window DC for drawing outside a paint message, with the control's top-left corner as
 * origin, and returns it to the window it came from.
 */
#include "platform/components/ControlCanvas.h"

#include "platform/components/WinControl.h"
#include "platform/win/Gdi.h"

using namespace win;

void TControlCanvas::CreateHandle()
{
    if (!control_) return;
    TWinControl* w = dynamic_cast<TWinControl*>(control_);
    POINT offset{0, 0};
    if (!w) {
        w = control_->Parent();
        offset = POINT{control_->GetLeft(), control_->GetTop()};
    }
    if (!w) return;
    window_ = w->Handle();
    ownDc_ = GetDC(window_);
    if (!ownDc_) return;
    // The clip rectangle is in logical coordinates, so the origin moves first.
    SetViewportOrgEx(ownDc_, offset.x, offset.y, nullptr);
    IntersectClipRect(ownDc_, 0, 0, control_->GetWidth(), control_->GetHeight());
    SetHandle(ownDc_);
}

void TControlCanvas::FreeHandle()
{
    if (!ownDc_) return;
    SetHandle(0);
    ReleaseDC(window_, ownDc_);
    ownDc_ = 0;
    window_ = 0;
}
