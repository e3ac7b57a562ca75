#pragma once
// TApplication (Application): the message loop of the program.
//
// Every queued message passes the application first: OnMessage may handle
// it (it is then not dispatched); mouse messages move the control under the
// pointer (CM_MOUSEENTER / CM_MOUSELEAVE, by the pointer's position also
// while the mouse is captured); key presses go through the dialog-key step
// of the focused control (CN_KEYDOWN). Exceptions from any handler end in
// HandleException (OnException when assigned, else a message box) and the
// loop goes on; EAbort is silent. Characters go through the accelerator
// step (CN_CHAR / CN_SYSCHAR), except the second byte of a double-byte
// character, which is never an accelerator even when it looks like a letter.
//
// Nested loops (menus, drags) that must see messages before anyone else
// add a hook (AddMessageHook): hooks run newest first, before OnMessage,
// and one that returns true takes the message. They stay until removed, so
// every loop that runs inside keeps them.
//
// Hints: ShowHint, the pauses, OnShowHint and HintWindowClass are the
// application's; the timing is TApplicationHints', fed by the mouse
// messages that pass the filter.

#include "platform/components/ApplicationHints.h"
#include "platform/components/Component.h"
#include "platform/components/Form.h"
#include "platform/win/Image.h"
#include "platform/win/Window.h"

#include <functional>
#include <string>
#include <vector>

using TMessageEvent = std::function<void(win::MSG& Msg, bool& Handled)>;
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TMessageHook = std::function<bool(win::MSG& Msg)>;

class TApplication : public TComponent {
public:
    TApplication();
    const char* ClassName() const override { return "TApplication"; }

    void Initialize() { HookMessages(); }
    // Makes a form owned by the application; the first one becomes MainForm.
    template <class T>
    T* CreateForm()
    {
        T* form = new T(this);
        if (!MainForm) MainForm = form;
        form->DoCreate();
        return form;
    }
    // Shows the main form and runs messages until Terminate or the main
    // form goes; returns at once without a main form.
    void Run();
    // Handles every pending message (advancing a virtual clock by one step).
    void ProcessMessages();
    // One message, or idle when there is none.
    void HandleMessage();
    void Terminate();
    bool Terminated() const { return terminated_; }

    void HandleException(TObject* sender);
    void ShowException(const Exception& e);

    void ModalStarted();
    void ModalFinished();
    int ModalLevel() const { return modalLevel_; }
    // Loops run beneath code of their own (modal forms, menus), wherever they
    // are entered from: a form released meanwhile is freed only once they are
    // all left (win::CodeBeneath; every other nested pump counts by itself).
    void LoopStarted();
    void LoopFinished();

    // Installs the application's filter in the window layer (done by every
    // form window that is made).
    void HookMessages();
    // Returns the hook's id for RemoveMessageHook.
    int AddMessageHook(TMessageHook hook);
    void RemoveMessageHook(int id);
    // For tests: forgets termination, the message hooks and the hint settings.
    void ResetForTests();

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
    // The control whose hint is pending or showing, or nullptr.
    TControl* HintControl() const;

    TCustomForm* MainForm = nullptr;
    bool ShowMainForm = true;
    std::string Title;
    // The program's own picture (48 x 48), which the tray shows for it.
    win::Image Icon;
    TMessageEvent OnMessage;
    TExceptionEvent OnException;
    TNotifyEvent OnModalBegin;
    TNotifyEvent OnModalEnd;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    struct Hook {
        int id;
        TMessageHook hook;
    };
    bool Filter(win::MSG& msg);
    bool RunHooks(win::MSG& msg);
    TApplicationHints* hints_ = nullptr;
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    void TrackMouse();
    bool terminated_ = false;
    bool afterLead_ = false; // the last character was the lead byte of a double-byte one
    int modalLevel_ = 0;
};

extern TApplication* Application;
