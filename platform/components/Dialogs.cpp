/*
 * Builds modal message and input boxes out of the layer's own controls. MessageBox, MessageDlg and
 * InputQuery each fill a TDialogRequest and choose the buttons, then hand both to Run, which lays
 * out the form, shows it and returns the modal result; InputBox goes through InputQuery. One hook,
 * shared by these dialogs, gets the request once the form is active and can answer in the user's
 * place.
 */
#include "platform/components/Dialogs.h"

#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/Label.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/controls/Controls.h"

#include <algorithm>
#include <memory>
#include <optional>

using namespace win;

namespace {

// The static is built at first use, so a hook can be set even while other static objects are still
// being constructed.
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
    bool Masked = false; // a password: shown as stars, never copied out

protected:
    void CreateParams(TCreateParams& p) override
    {
        TWinControl::CreateParams(p);
        CreateSubClass(p, "EDIT");
        // Masked is read when the window is made, so it has to be set before that; Run does so
        // ahead of SetParent.
        p.Style |= ES_AUTOHSCROLL | WS_BORDER | (Masked ? ES_PASSWORD : 0);
    }
};

// The picture beside the text of a message box: what kind of message it is.
enum class TDialogIconKind { None, Error, Warning, Question, Information };

class TDialogIcon : public TGraphicControl {
public:
    TDialogIcon(TComponent* owner, TDialogIconKind kind) : TGraphicControl(owner), kind_(kind)
    {
        width_ = kSize;
        height_ = kSize;
    }
    const char* ClassName() const override { return "TDialogIcon"; }
    static constexpr int kSize = 32;

protected:
    void Paint() override
    {
        TCanvas* c = Canvas();
        const TColor circle = kind_ == TDialogIconKind::Error ? clRed : clBlue;
        c->Pen()->SetWidth(1);
        if (kind_ == TDialogIconKind::Warning) {
            // The canvas has no polygon: the layer's own, with pen and brush of ours.
            const POINT tri[] = {{16, 1}, {31, 30}, {1, 30}};
            HDC dc = c->GetHandle();
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            Polygon(dc, tri, 3);
            // The former pen and brush go back into the DC first, because GDI objects must not be
            // deleted while they are selected.
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(pen);
            DeleteObject(brush);
        } else {
            c->Pen()->SetColor(circle);
            c->Brush()->SetColor(circle);
            c->Ellipse(0, 0, kSize, kSize);
        }
        const TColor mark = kind_ == TDialogIconKind::Warning ? clBlack : clWhite;
        c->Pen()->SetColor(mark);
        c->Brush()->SetColor(mark);
        switch (kind_) {
        case TDialogIconKind::Error:
            c->Pen()->SetWidth(3);
            c->MoveTo(10, 10);
            c->LineTo(22, 22);
            c->MoveTo(22, 10);
            c->LineTo(10, 22);
            break;
        case TDialogIconKind::Warning:
            c->FillRect(RECT{15, 10, 18, 22});
            c->FillRect(RECT{15, 24, 18, 27});
            break;
        case TDialogIconKind::Information:
            c->FillRect(RECT{14, 7, 18, 11});
            c->FillRect(RECT{14, 13, 18, 25});
            break;
        case TDialogIconKind::Question:
            c->Font()->SetSize(16);
            c->Font()->SetStyle(TFontStyles{fsBold});
            c->Font()->SetColor(clWhite);
            // The brush is white at this point, so without the clear style the letter would stand
            // in a white box on the circle.
            c->Brush()->SetStyle(TBrushStyle::bsClear);
            {
                // Centred by its measured size: a letter 12 pixels wide starts at (32 - 12) / 2 =
                // 10.
                const SIZE e = c->TextExtent("?");
                c->TextOut((kSize - e.cx) / 2, (kSize - e.cy) / 2, "?");
            }
            break;
        case TDialogIconKind::None: break;
        }
    }

private:
    TDialogIconKind kind_;
};

TDialogIconKind IconOfFlags(unsigned flags)
{
    // These four bits hold one number, not separate flags: MB_ICONEXCLAMATION is 0x30, which
    // contains the bits of both 0x10 and 0x20, so the whole value is compared.
    switch (flags & 0xF0) {
    case MB_ICONHAND: return TDialogIconKind::Error;
    case MB_ICONQUESTION: return TDialogIconKind::Question;
    case MB_ICONEXCLAMATION: return TDialogIconKind::Warning;
    case MB_ICONASTERISK: return TDialogIconKind::Information;
    default: return TDialogIconKind::None;
    }
}

// Holds only a pointer to the caption, so that text must outlive it; the constants below use
// literals.
struct Choice {
    const char* caption;
    TModalResult result;
};

// Centres the dialog on `owner` (the screen when there is none), kept
// inside the work area.
void PlaceOver(TForm* form, HWND owner)
{
    RECT area{0, 0, ScreenSize().cx, ScreenSize().cy};
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    const RECT work = WorkArea();
    const int w = form->GetWidth(), h = form->GetHeight();
    // An owner at 100 that is 800 wide and a dialog 300 wide give 100 + 500 / 2 = 350.
    int x = area.left + (RectW(area) - w) / 2;
    int y = area.top + (RectH(area) - h) / 2;
    // The left and top limits are applied last, so a dialog larger than the work area still shows
    // its upper left corner.
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    form->Position = TPosition::poDesigned;
    form->SetBounds(x, y, w, h);
}

// Runs one dialog: icon, text, optional edit, buttons; returns the modal result.
TModalResult Run(TDialogRequest& req, const std::vector<Choice>& choices, TModalResult cancel,
                 std::optional<TInputEcho> edit, size_t defIndex = 0,
                 TDialogIconKind iconKind = TDialogIconKind::None)
{
    // MessageBox passes on whatever number its flags hold, so an index beyond the last button
    // falls back to the first.
    if (defIndex >= choices.size()) defIndex = 0;
    if (req.Caption.empty()) req.Caption = Application->Title;
    // Over the window the user was working in, like the system's own boxes.
    const HWND owner = GetActiveWindow();
    auto form = std::make_unique<TForm>(nullptr);
    TDialogIcon* icon = nullptr;
    TLabel* text;
    TDialogEdit* box = nullptr;
    {
        TLayoutScope scope(form.get());
        form->SetBorderStyle(TFormBorderStyle::bsDialog);
        form->SetCaption(req.Caption);
        if (iconKind != TDialogIconKind::None) {
            icon = new TDialogIcon(form.get(), iconKind);
            icon->SetParent(form.get());
            icon->SetBounds(12, 12, TDialogIcon::kSize, TDialogIcon::kSize);
        }
        text = new TLabel(form.get());
        text->SetParent(form.get());
        if (edit) {
            box = new TDialogEdit(form.get());
            box->Masked = *edit == TInputEcho::Masked;
            box->SetParent(form.get());
            box->SetTabStop(true);
            box->SetText(req.Value);
        }
    }
    // The text is measured below: the label sizes itself to it here.
    const int textLeft = icon ? 12 + TDialogIcon::kSize + 12 : 12;
    text->SetBounds(textLeft, 12, 0, 0);
    text->SetText(req.Text);
    // Five eighths of the screen less the margins, but at least 200: a screen 1920 wide and an
    // icon give 1200 - 56 - 12 = 1132.
    const int maxTextW = std::max(200, ScreenSize().cx * 5 / 8 - textLeft - 12);
    if (text->GetWidth() > maxTextW) {
        // A long line wraps instead of making a box wider than the screen.
        text->SetWidth(maxTextW);
        text->SetWordWrap(true);
        if (text->GetWidth() > maxTextW) {
            // One word wider than that: it is cut rather than the box leaving the screen.
            text->SetAutoSize(false);
            text->SetWidth(maxTextW);
        }
    }
    // A text lower than the icon is centred beside it: a height of 12 gives a top of 12 + (32 -
    // 12) / 2 = 22.
    if (icon && text->GetHeight() < TDialogIcon::kSize)
        text->SetTop(12 + (TDialogIcon::kSize - text->GetHeight()) / 2);
    // Each button takes 75 pixels and a gap of 8, and the last gap is taken off again: three need
    // 3 * 83 - 8 = 241.
    const int buttonsW = static_cast<int>(choices.size()) * 83 - 8;
    const int textBottom = std::max(text->GetTop() + text->GetHeight(), icon ? 12 + icon->GetHeight() : 0);
    const int width = std::max({text->GetLeft() + text->GetWidth() + 12, buttonsW + 24, edit ? 260 : 0});
    int y = textBottom + 12;
    if (box) {
        box->SetBounds(12, y, width - 24, 22);
        y += 34;
    }
    int x = (width - buttonsW) / 2;
    TButton* defButton = nullptr;
    for (const Choice& c : choices) {
        auto* b = new TButton(form.get());
        b->SetParent(form.get());
        b->SetCaption(c.caption);
        b->SetBounds(x, y, 75, 25);
        b->ModalResult = c.result;
        b->SetTabStop(true);
        // Compares addresses, so c has to stay a reference into choices; a copy would match no
        // element.
        b->SetDefault(&c == &choices[defIndex]);
        if (b->GetDefault()) defButton = b;
        // The button with the cancel result answers Esc. When cancel is mrNone, as for MB_YESNO,
        // no button matches.
        b->Cancel = c.result == cancel;
        req.Buttons.push_back(c.caption);
        x += 83;
    }
    // y is the top of the button row: 25 for the buttons and 12 for the margin below.
    form->SetClientSize(width, y + 37);
    PlaceOver(form.get(), owner);
    // The focus mark sits on the button Enter answers.
    form->SetActiveControl(box ? static_cast<TWinControl*>(box) : defButton);
    req.Form = form.get();
    bool asked = false;
    // Called while ShowModal is running, so the locals captured by reference are still alive.
    form->OnActivate = [&](TObject*) {
        // Once, when the dialog is on screen and has the focus.
        if (!Hook() || asked) return;
        // Set before the hook is called, so that an activation during the hook does not ask a
        // second time.
        asked = true;
        const TModalResult r = Hook()(req);
        // The hook's value goes into the edit, since Run reads the final value back from there.
        // The user sees it too when the hook returns mrNone and leaves the dialog open.
        if (box) box->SetText(req.Value);
        if (r != mrNone) form->ModalResult = r;
    };
    const TModalResult result = form->ShowModal();
    // Read back after a cancel as well; InputQuery decides whether it is used.
    if (box) req.Value = box->GetText();
    return result;
}

// The captions a Chinese system gives its own boxes.
constexpr Choice kOk{"确定", mrOk};
constexpr Choice kCancel{"取消", mrCancel};
constexpr Choice kYes{"是(&Y)", mrYes};
constexpr Choice kNo{"否(&N)", mrNo};
constexpr Choice kAbort{"中止(&A)", mrAbort};
constexpr Choice kRetry{"重试(&R)", mrRetry};
constexpr Choice kIgnore{"忽略(&I)", mrIgnore};

std::vector<Choice> ChoicesOf(unsigned flags)
{
    // The low four bits are one number as well: MB_YESNOCANCEL is 3, not a mix of types 1 and 2.
    // Values not listed get a single OK.
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE: return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
    case MB_YESNO: return {kYes, kNo};
    case MB_RETRYCANCEL: return {kRetry, kCancel};
    default: return {kOk};
    }
}

} // namespace

TDialogHook SetDialogHook(TDialogHook hook)
{
    // The former hook goes back to the caller, who can set it again later.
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
    // Bits 8 to 11 number the default button from zero: MB_DEFBUTTON2 is 0x100, which gives 1, the
    // second choice.
    return Run(req, choices, cancel, std::nullopt, (flags >> 8) & 0xF, IconOfFlags(flags));
}

TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // Indexed by type, as kIcons is below, so both tables must follow the order of TMsgDlgType.
    static const char* const kTitles[] = {"警告", "错误", "信息", "确认", ""};
    TDialogRequest req;
    req.Kind = "MessageDlg";
    req.Caption = kTitles[static_cast<int>(type)];
    req.Text = msg;
    static const std::pair<TMsgDlgBtn, Choice> kButtons[] = {
        {mbYes, kYes},       {mbNo, kNo},       {mbOK, kOk},          {mbCancel, kCancel},
        {mbAbort, kAbort},   {mbRetry, kRetry}, {mbIgnore, kIgnore}};
    std::vector<Choice> choices;
    // The order of kButtons decides the order on screen, since the set itself carries none.
    for (auto& [bit, choice] : kButtons)
        if (buttons & bit) choices.push_back(choice);
    if (choices.empty()) choices.push_back(kOk);
    // Esc answers Cancel if offered, else No, else the last button: with Yes and OK that is OK.
    const TModalResult cancel = (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : choices.back().result;
    static const TDialogIconKind kIcons[] = {TDialogIconKind::Warning, TDialogIconKind::Error,
                                             TDialogIconKind::Information, TDialogIconKind::Question,
                                             TDialogIconKind::None};
    return Run(req, choices, cancel, std::nullopt, 0, kIcons[static_cast<int>(type)]);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value, TInputEcho echo)
{
    TDialogRequest req;
    req.Kind = "InputBox";
    req.Caption = caption;
    req.Text = prompt;
    req.Value = value;
    // The caller's value is written only after OK, so a cancelled query leaves it as it was.
    if (Run(req, {kOk, kCancel}, mrCancel, echo, 0) != mrOk) return false;
    value = req.Value;
    return true;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def, TInputEcho echo)
{
    std::string value = def;
    // A cancelled box and an accepted default look the same to the caller; InputQuery tells them
    // apart.
    return InputQuery(caption, prompt, value, echo) ? value : def;
}
