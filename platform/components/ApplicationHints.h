#pragma once
// TApplicationHints: the engine behind the application's hints (the
// settings are TApplication's: ShowHint, HintPause, ...). The application
// makes one when the first mouse message passes its filter and hands it
// every mouse message; a one-shot timer of the layer's clock waits out the
// pauses, so nothing runs while the pointer is away from hinted controls.
//
// The hint of the control under the pointer (or of the nearest parent that
// has one) shows when ShowHint is on for both the application and that
// control: after HintPause ms of the pointer resting on it, or after
// HintShortPause when moving on from a control whose hint was showing. It
// shows the part before "|", below the pointer, and hides after
// HintHidePause ms, when the pointer moves to another control, or when a
// mouse button goes down; it does not show again until the pointer has left
// the control. Before it shows, the control gets CM_HINTSHOW (LParam: the
// THintInfo; a non-zero result cancels) and then OnShowHint may change the
// text and place or cancel it.

#include "platform/components/Component.h"
#include "platform/components/HintWindow.h"
#include "platform/win/Window.h"

#include <functional>
#include <string>

class TApplication;
class TTimer;

struct THintInfo {
    TControl* HintControl = nullptr;
    win::POINT HintPos;  // screen coordinates of the hint's top-left corner
    int HintMaxWidth = 300;
    std::string HintStr;
};
using TShowHintEvent = std::function<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using THintWindowFactory = std::function<THintWindow*(TComponent* owner)>;

class TApplicationHints : public TComponent {
public:
    explicit TApplicationHints(TApplication* application);
    ~TApplicationHints() override;
    const char* ClassName() const override { return "TApplicationHints"; }

    // A mouse message (or WM_MOUSELEAVE) that reached the application.
    void MouseMessage(const win::MSG& msg);
    void CancelHint();
    THintWindow* ShownHint();
    TControl* HintControl() const { return control_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Timeout();
    void Arm(int ms);
    void Track(TControl* control);
    void ShowFor(TControl* control);
    void HideHint();

    TApplication* application_;
    TTimer* timer_;
    THintWindow* window_ = nullptr;
    TControl* control_ = nullptr;
    bool shown_ = false;
    bool done_ = false;      // shown (or cancelled) for this control already
    bool wasShowing_ = false; // a hint showed when the pointer moved on
};
