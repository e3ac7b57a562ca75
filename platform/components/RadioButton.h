#pragma once
// TRadioButton over a plain "BUTTON" radio window. The framework keeps the
// check: checking a radio button clears the other radio buttons of the same
// parent (one group per parent) and runs Click (OnClick); clearing one runs
// nothing. A click, Space or the accelerator checks it.

#include "platform/components/WinControl.h"

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);
    const char* ClassName() const override { return "TRadioButton"; }

    bool GetChecked() const { return checked_; }
    void SetChecked(bool on);

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    bool checked_ = false;
};
