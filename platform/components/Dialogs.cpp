#include "platform/components/Dialogs.h"

#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/Label.h"
#include "platform/win/controls/Controls.h"

#include <algorithm>
#include <memory>

using namespace win;

namespace {

TDialogHook& Hook()
{
    static TDialogHook hook;
    return hook;
}

// The layer's plain edit, enough for an input box.
class TDialogEdit : public TWinControl {
public:
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TDialogEdit"; }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TWinControl::CreateParams(p);
        CreateSubClass(p, "EDIT");
        p.Style |= ES_AUTOHSCROLL | WS_BORDER;
    }
};

struct Choice {
    const char* caption;
    TModalResult result;
};

// Runs one dialog: text, optional edit, buttons; returns the modal result.
TModalResult Run(TDialogRequest& req, const std::vector<Choice>& choices, TModalResult cancel, bool edit,
                 size_t defIndex = 0)
{
    if (defIndex >= choices.size()) defIndex = 0;
    if (req.Caption.empty()) req.Caption = Application->Title;
    auto form = std::make_unique<TForm>(nullptr);
    TLabel* text;
    TDialogEdit* box = nullptr;
    {
        TLayoutScope scope(form.get());
        form->SetBorderStyle(TFormBorderStyle::bsDialog);
        form->Position = TPosition::poScreenCenter;
        form->SetCaption(req.Caption);
        text = new TLabel(form.get());
        text->SetParent(form.get());
        text->SetBounds(12, 12, 0, 0);
        text->SetText(req.Text);
        if (edit) {
            box = new TDialogEdit(form.get());
            box->SetParent(form.get());
            box->SetTabStop(true);
            box->SetText(req.Value);
        }
    }
    const int buttonsW = static_cast<int>(choices.size()) * 83 - 8;
    const int textBottom = text->GetTop() + text->GetHeight();
    const int width = std::max({text->GetWidth() + 24, buttonsW + 24, edit ? 260 : 0});
    int y = textBottom + 12;
    if (box) {
        box->SetBounds(12, y, width - 24, 22);
        y += 34;
    }
    int x = (width - buttonsW) / 2;
    for (const Choice& c : choices) {
        auto* b = new TButton(form.get());
        b->SetParent(form.get());
        b->SetCaption(c.caption);
        b->SetBounds(x, y, 75, 25);
        b->ModalResult = c.result;
        b->SetDefault(&c == &choices[defIndex]);
        b->Cancel = c.result == cancel;
        req.Buttons.push_back(c.caption);
        x += 83;
    }
    form->SetClientSize(width, y + 37);
    if (box) form->SetActiveControl(box);
    req.Form = form.get();
    bool asked = false;
    form->OnActivate = [&](TObject*) {
        // Once, when the dialog is on screen and has the focus.
        if (!Hook() || asked) return;
        asked = true;
        const TModalResult r = Hook()(req);
        if (box) box->SetText(req.Value);
        if (r != mrNone) form->ModalResult = r;
    };
    const TModalResult result = form->ShowModal();
    if (box) req.Value = box->GetText();
    return result;
}

std::vector<Choice> ChoicesOf(unsigned flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {{"OK", mrOk}, {"Cancel", mrCancel}};
    case MB_ABORTRETRYIGNORE: return {{"&Abort", mrAbort}, {"&Retry", mrRetry}, {"&Ignore", mrIgnore}};
    case MB_YESNOCANCEL: return {{"&Yes", mrYes}, {"&No", mrNo}, {"Cancel", mrCancel}};
    case MB_YESNO: return {{"&Yes", mrYes}, {"&No", mrNo}};
    case MB_RETRYCANCEL: return {{"&Retry", mrRetry}, {"Cancel", mrCancel}};
    default: return {{"OK", mrOk}};
    }
}

} // namespace

TDialogHook SetDialogHook(TDialogHook hook)
{
    TDialogHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    TDialogRequest req;
    req.Kind = "MessageBox";
    req.Caption = caption;
    req.Text = text;
    const auto choices = ChoicesOf(flags);
    // Esc answers Cancel where there is one, else the only button.
    TModalResult cancel = choices.size() == 1 ? choices.front().result : mrCancel;
    if ((flags & 0xF) == MB_YESNO) cancel = mrNone;
    return Run(req, choices, cancel, false, (flags >> 8) & 0xF);
}

TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    static const char* const kTitles[] = {"Warning", "Error", "Information", "Confirm", ""};
    TDialogRequest req;
    req.Kind = "MessageDlg";
    req.Caption = kTitles[static_cast<int>(type)];
    req.Text = msg;
    static const std::pair<TMsgDlgBtn, Choice> kButtons[] = {
        {mbYes, {"&Yes", mrYes}},       {mbNo, {"&No", mrNo}},          {mbOK, {"OK", mrOk}},
        {mbCancel, {"Cancel", mrCancel}}, {mbAbort, {"&Abort", mrAbort}}, {mbRetry, {"&Retry", mrRetry}},
        {mbIgnore, {"&Ignore", mrIgnore}}};
    std::vector<Choice> choices;
    for (auto& [bit, choice] : kButtons)
        if (buttons & bit) choices.push_back(choice);
    if (choices.empty()) choices.push_back({"OK", mrOk});
    const TModalResult cancel = (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : choices.back().result;
    return Run(req, choices, cancel, false);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    TDialogRequest req;
    req.Kind = "InputBox";
    req.Caption = caption;
    req.Text = prompt;
    req.Value = value;
    if (Run(req, {{"OK", mrOk}, {"Cancel", mrCancel}}, mrCancel, true) != mrOk) return false;
    value = req.Value;
    return true;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def)
{
    std::string value = def;
    return InputQuery(caption, prompt, value) ? value : def;
}
