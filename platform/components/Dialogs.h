#pragma once
// MessageBox, MessageDlg and InputBox: small real forms (a text, an edit
// for InputBox, a row of buttons) shown modally.
//
// Tests answer them through SetDialogHook: the hook runs when the dialog
// shows, sees what it asks (and the form itself), may set the answer text of
// an input box, and returns the modal result that closes it (mrNone leaves
// the dialog open for input sent to its controls). Nothing blocks a test
// that installed a hook.

#include "platform/components/Form.h"

#include <functional>
#include <string>
#include <vector>

// MessageBox flags and results (results are the IDOK ... IDNO numbers).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
// Which button Enter answers; the first one unless one of these is given.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64
};
using TMsgDlgButtons = unsigned;

struct TDialogRequest {
    std::string Kind;     // "MessageBox", "MessageDlg" or "InputBox"
    std::string Caption;
    std::string Text;     // the message or the prompt
    std::vector<std::string> Buttons; // captions, left to right
    std::string Value;    // InputBox: the text of the edit; the hook may change it
    TCustomForm* Form = nullptr;
};
using TDialogHook = std::function<TModalResult(TDialogRequest& request)>;
// Returns the previous hook.
TDialogHook SetDialogHook(TDialogHook hook);

// Caption empty: the application's title.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);
// How an input box shows what is typed: Masked for a password.
enum class TInputEcho { Plain, Masked };
// The text entered, or `def` when cancelled.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def,
                     TInputEcho echo = TInputEcho::Plain);
// True and the text in value when confirmed.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                TInputEcho echo = TInputEcho::Plain);
