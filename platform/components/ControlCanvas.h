#pragma once
// The canvas of a control. While the control paints, it draws on the DC of
// the paint message; outside painting it takes a DC of the control's window
// (for a windowless control, its parent's, moved to the control's origin and
// clipped to it) and gives it back on FreeHandle or when it dies.

#include "platform/components/Canvas.h"

class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control) : control_(control) {}
    ~TControlCanvas() override { FreeHandle(); }
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl* control_;
    win::HWND window_ = 0;
    win::HDC ownDc_ = 0;
};
