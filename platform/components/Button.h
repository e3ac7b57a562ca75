#pragma once
// TButton and TCheckBox over the layer's plain "BUTTON" windows.
//
// A button's click (mouse, Space, or BM_CLICK) comes back from the window as
// BN_CLICKED and runs Click: OnClick, then the button's ModalResult is
// given to its form. Its accelerator ("&Save": S, or Alt+S) clicks it too.
// Enter clicks the Default button and Esc the Cancel
// button of the form, wherever the focus is (unless the focused control
// takes those keys itself).

#include "platform/components/Form.h"
#include "platform/components/WinControl.h"

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }

    bool GetDefault() const { return default_; }
    void SetDefault(bool on);
    bool Cancel = false;
    TModalResult ModalResult = mrNone;

    void Click() override;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    bool default_ = false;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    const char* ClassName() const override { return "TCheckBox"; }

    bool GetChecked() { return GetState() == TCheckBoxState::cbChecked; }
    void SetChecked(bool on) { SetState(on ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    TCheckBoxState GetState();
    // Runs Click (OnClick) when the state really changes, as a click would.
    void SetState(TCheckBoxState state);
    bool AllowGrayed = false;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
};
