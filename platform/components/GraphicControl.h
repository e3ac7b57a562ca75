#pragma once
// TGraphicControl: a control without a window. Its parent paints it (in
// z-order, after its own picture) and hands it mouse messages.

#include "platform/components/Control.h"
#include "platform/components/ControlCanvas.h"

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    const char* ClassName() const override { return "TGraphicControl"; }
    TCanvas* Canvas() { return &canvas_; }
    void Dispatch(TMessage& message) override;

protected:
    virtual void Paint() {}

private:
    TControlCanvas canvas_{this};
};
