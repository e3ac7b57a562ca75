#pragma once
// TApplicationHints: the application's hint timing. Made once, usually
// owned by Application (ApplicationHints points at it while it lives); it
// watches the control under the pointer on a short timer of the layer's
// clock.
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

#include <functional>
#include <memory>
#include <string>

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
    explicit TApplicationHints(TComponent* owner);
    ~TApplicationHints() override;
    const char* ClassName() const override { return "TApplicationHints"; }

    bool ShowHint = true;
    int HintPause = 500;
    int HintShortPause = 50;
    int HintHidePause = 2500;
    TShowHintEvent OnShowHint;
    // Makes the hint window (a plain THintWindow unless replaced).
    THintWindowFactory HintWindowClass;

    void CancelHint();
    // The window of the hint on screen, or nullptr.
    THintWindow* ShownHint();
    TControl* HintControl() const { return control_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Tick();
    void Track(TControl* control);
    void ShowFor(TControl* control);
    void HideHint();

    TTimer* timer_;
    THintWindow* window_ = nullptr;
    TControl* control_ = nullptr;
    win::DWORD since_ = 0;
    win::DWORD shownAt_ = 0;
    bool shown_ = false;
    bool done_ = false;      // shown (or cancelled) for this control already
    bool wasShowing_ = false; // a hint showed when the pointer moved on
};

extern TApplicationHints* ApplicationHints;
