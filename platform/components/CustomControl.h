#pragma once
// TCustomControl: a windowed control that paints itself on its Canvas in
// Paint (after the background was erased with Color).

#include "platform/components/ControlCanvas.h"
#include "platform/components/WinControl.h"

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    const char* ClassName() const override { return "TCustomControl"; }
    TCanvas* Canvas() { return &canvas_; }

protected:
    virtual void Paint() {}
    void PaintWindow(win::HDC dc) override;

private:
    TControlCanvas canvas_{this};
};
