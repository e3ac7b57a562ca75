#pragma once
// THintWindow: the small top-level window that shows a control's hint: the
// text on the info colour inside a thin border, never taking the focus.

#include "platform/components/CustomControl.h"


class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* owner);
    const char* ClassName() const override { return "THintWindow"; }

    // The window's size for text (lines broken at maxWidth), placed at 0, 0.
    virtual win::RECT CalcHintRect(int maxWidth, const std::string& hint);
    // Shows hint in rect (screen coordinates, kept on the screen).
    virtual void ActivateHint(win::RECT rect, const std::string& hint);
    void ReleaseHandle() { DestroyHandle(); }
    bool IsShown();

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};
