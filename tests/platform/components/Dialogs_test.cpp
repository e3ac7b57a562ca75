// Message boxes as a user meets them: the text in full with its icon, the
// box centred over the window it interrupts and owned by it, and answered
// by Enter, Esc or a click.
#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Label.h"
#include "platform/win/Screen.h"
#include "platform/win/controls/Controls.h"

#include "support/FormTestKit.h"

#include <algorithm>

using namespace win;

namespace {

// Looks just at the components root owns directly and stops at the first of that class. The result
// is null when there is none, or when that component is not a control.
TControl* FindByClass(TComponent* root, const std::string& cls)
{
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (root->Components(i)->ClassName() == cls) return dynamic_cast<TControl*>(root->Components(i));
    return nullptr;
}

// Pixels darker than mid-grey inside the control, as its form presented them.
int DarkPixels(TCustomForm* form, TControl* c)
{
    // The image covers the whole window with its frame, so the control's screen position is turned
    // into image coordinates by taking off the window's top left corner.
    const Image img = headless::WindowImage(form->Handle());
    RECT window;
    GetWindowRect(form->Handle(), &window);
    const POINT at = c->ClientToScreen(POINT{0, 0});
    int dark = 0;
    for (int y = at.y - window.top; y < at.y - window.top + c->GetHeight(); ++y)
        for (int x = at.x - window.left; x < at.x - window.left + c->GetWidth(); ++x) {
            // A control may reach beyond the window's image; those pixels are skipped, not read
            // outside the array.
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            const uint32_t p = img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)];
            // All three channels must be below 0x60, so a strong colour such as pure red does not
            // count as dark text.
            if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++dark;
        }
    return dark;
}

// Light (title) pixels in the caption bar, above the client area.
int TitlePixels(TCustomForm* form)
{
    const Image img = headless::WindowImage(form->Handle());
    POINT client{0, 0};
    ClientToScreen(form->Handle(), &client);
    RECT window;
    GetWindowRect(form->Handle(), &window);
    int n = 0;
    // The rows above the client area are the frame and caption. A window without them has no such
    // rows and yields 0.
    for (int y = 0; y < client.y - window.top && y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint32_t p = img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)];
            if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0) ++n;
        }
    return n;
}

} // namespace

class DialogsTest : public FormTest {};

TEST_F(DialogsTest, MessageBoxShowsItsTextAndIconCentredOverTheWindowItInterrupts)
{
    std::string longText;
    // Sixty times 17 characters give 1020 that can wrap at spaces, followed by 400 that offer no
    // space to break at.
    for (int i = 0; i < 60; ++i) longText += "Quenlo could not ";
    longText += std::string(400, 'W'); // a word wider than the screen
    const struct {
        const char* what;
        std::string text;
        unsigned flags;
        RECT ownerRect;
        bool icon;
    } cases[] = {
        {"an error over the login window", "用户名或密码错误，请重新输入！", MB_OK | MB_ICONERROR, {431, 246, 849, 554}, true},
        {"a plain box", "Saved", MB_OK, {100, 100, 700, 500}, false},
        {"a question near the screen corner", "删除好友?", MB_YESNO | MB_ICONQUESTION, {-150, -80, 50, 40}, true},
        {"a line too long for the screen", longText, MB_OK | MB_ICONWARNING, {0, 0, 1280, 770}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* owner = new TForm(Application);
        owner->SetBoundsRect(c.ownerRect);
        owner->Show();
        Pump();
        bool asked = false;
        // The hook is called with the box already built. Returning mrOk answers it without any
        // input; other tests return mrNone to leave the box running for keys and clicks.
        SetDialogHook([&](TDialogRequest& r) {
            asked = true;
            TCustomForm* box = r.Form;
            TControl* text = FindByClass(box, "TLabel");
            EXPECT_EQ(FindByClass(box, "TDialogIcon") != nullptr, c.icon);
            EXPECT_EQ(GetWindow(box->Handle(), GW_OWNER), owner->Handle());
            // An ASSERT macro cannot be used here, since it returns without a value and this
            // lambda must return a result. The failure is added by hand and the box answered, so
            // the checks below never touch a null control.
            if (!text) {
                ADD_FAILURE() << "no text";
                return mrOk;
            }
            // The whole text fits in the box.
            EXPECT_GT(text->GetWidth(), 0);
            EXPECT_GT(text->GetHeight(), 0);
            EXPECT_LE(text->GetLeft() + text->GetWidth(), box->ClientWidth() - 12);
            // The limit is 840: five eighths of the 1280 wide screen make 800, plus 40.
            EXPECT_LE(box->GetWidth(), 1280 * 5 / 8 + 40) << "a long line wraps";
            // The pixel counts read what the form has presented, so painting has to be finished
            // first.
            PaintAllNow();
            EXPECT_GT(DarkPixels(box, text), 20) << "the text is drawn";
            EXPECT_GT(TitlePixels(box), 20) << "the caption bar shows the title";
            if (TControl* icon = FindByClass(box, "TDialogIcon")) {
                EXPECT_LE(icon->GetLeft() + icon->GetWidth(), text->GetLeft()) << "the icon is left of the text";
            }
            // Centred on the owner, but always inside the work area.
            const RECT b = box->BoundsRect();
            const RECT o = c.ownerRect;
            // Centring can be asked for only where the owner lies wholly in the 1280x770 work
            // area. The owner at {-150, -80, 50, 40} has its centre at -50,-20, so for it only the
            // four limits below are checked. The tolerance of 1 covers halves lost in the integer
            // divisions.
            const bool inside = o.left >= 0 && o.top >= 0 && o.right <= 1280 && o.bottom <= 770;
            if (inside) {
                EXPECT_NEAR((b.left + b.right) / 2, (o.left + o.right) / 2, 1);
                EXPECT_NEAR((b.top + b.bottom) / 2, (o.top + o.bottom) / 2, 1);
            }
            EXPECT_GE(b.left, 0);
            EXPECT_GE(b.top, 0);
            EXPECT_LE(b.right, 1280);
            EXPECT_LE(b.bottom, 770);
            return mrOk;
        });
        MessageBox(c.text, "登录失败", c.flags);
        // Without this the test would pass even if the hook, which holds all the other checks, had
        // never run.
        EXPECT_TRUE(asked);
        delete owner;
    }
}

TEST_F(DialogsTest, TheErrorIconIsARedDisc)
{
    TColor seen = clNone;
    SetDialogHook([&](TDialogRequest& r) {
        TControl* icon = FindByClass(r.Form, "TDialogIcon");
        // Without an icon, seen stays clNone and the comparison at the end fails.
        if (!icon) return mrOk;
        PaintAllNow();
        const Image img = headless::WindowImage(r.Form->Handle());
        RECT window;
        GetWindowRect(r.Form->Handle(), &window);
        const POINT at = icon->ClientToScreen(POINT{4, 16}); // inside the disc, left of the cross
        const uint32_t p = img.pixels[static_cast<size_t>(at.y - window.top) * static_cast<size_t>(img.width) +
                                      static_cast<size_t>(at.x - window.left)];
        // The image holds red in bits 16 to 23, a TColor in the lowest byte, so the channels are
        // packed anew: 0xFF0000 in the image becomes 0x0000FF, which is clRed.
        seen = static_cast<TColor>(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        return mrOk;
    });
    MessageBox("Disk full", "Error", MB_OK | MB_ICONERROR);
    EXPECT_EQ(seen, clRed);
}

TEST_F(DialogsTest, EnterEscAndAClickAnswerTheBox)
{
    enum Action { Enter, Esc, ClickFirst, ClickLast };
    const struct {
        unsigned flags;
        Action action;
        // Esc gives IDCANCEL where there is a cancel button, and IDOK where OK is the only one.
        // Enter takes the default button, which MB_DEFBUTTON2 moves from yes to no.
        int result;
    } cases[] = {
        {MB_OK, Enter, IDOK},
        {MB_OK, Esc, IDOK},
        {MB_OK | MB_ICONERROR, ClickFirst, IDOK},
        {MB_OKCANCEL, Enter, IDOK},
        {MB_OKCANCEL, Esc, IDCANCEL},
        {MB_OKCANCEL, ClickLast, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, Enter, IDNO},
        {MB_YESNOCANCEL, Esc, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " action " << c.action);
        auto* owner = new TForm(Application);
        owner->SetBounds(200, 200, 400, 300);
        owner->Show();
        Pump();
        std::vector<TButton*> buttons;
        SetDialogHook([&](TDialogRequest& r) {
            // Collects the buttons in the order the box owns them, so front is the first and back
            // the last. The script step reads the list later, once the box is waiting.
            for (int i = 0; i < r.Form->ComponentCount(); ++i)
                if (auto* b = dynamic_cast<TButton*>(r.Form->Components(i))) buttons.push_back(b);
            return mrNone;
        });
        Script({[&] {
            switch (c.action) {
            case Enter: Key(VK_RETURN); break;
            case Esc: Key(VK_ESCAPE); break;
            case ClickFirst: Click(buttons.front(), POINT{20, 10}); break;
            case ClickLast: Click(buttons.back(), POINT{20, 10}); break;
            }
        }});
        EXPECT_EQ(MessageBox("Go on?", "Quenlo", c.flags), c.result);
        // The script's step refers to variables of this round, so the idle hook is dropped before
        // they and the owner go.
        SetIdleHook(nullptr);
        delete owner;
    }
}

TEST_F(DialogsTest, AModalFormIsOwnedByTheWindowItInterruptsOnlyWhileItRuns)
{
    auto* hall = new TForm(Application);
    hall->SetBounds(0, 0, 800, 600);
    hall->Show();
    Pump();
    auto* dialog = new TForm(Application);
    dialog->SetBounds(100, 100, 200, 100);
    HWND ownerWhileModal = 0;
    HWND topWhileModal = 0;
    Script({[&] {
        // Both windows are noted while the modal loop runs, since the ownership ends with it. The
        // first child of the desktop is the window on top of the others.
        ownerWhileModal = GetWindow(dialog->Handle(), GW_OWNER);
        topWhileModal = GetWindow(GetDesktopWindow(), GW_CHILD);
        dialog->ModalResult = mrOk;
        PostMessage(dialog->Handle(), WM_NULL, 0, 0); // the loop looks again after a message
    }});
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(ownerWhileModal, hall->Handle());
    EXPECT_EQ(topWhileModal, dialog->Handle());
    EXPECT_EQ(GetWindow(dialog->Handle(), GW_OWNER), 0u) << "hidden again, it belongs to nobody";
}

TEST_F(DialogsTest, ButtonsSpeakChineseAndTheFocusMarkIsOnTheDefaultButton)
{
    const struct {
        unsigned flags;
        std::vector<std::string> buttons;
        std::string focused;
    } cases[] = {
        {MB_OK, {"确定"}, "确定"},
        {MB_OKCANCEL, {"确定", "取消"}, "确定"},
        {MB_YESNO | MB_DEFBUTTON2, {"是(&Y)", "否(&N)"}, "否(&N)"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {"是(&Y)", "否(&N)", "取消"}, "取消"},
        {MB_ABORTRETRYIGNORE, {"中止(&A)", "重试(&R)", "忽略(&I)"}, "中止(&A)"},
        {MB_RETRYCANCEL, {"重试(&R)", "取消"}, "重试(&R)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        std::string focused;
        TCustomForm* box = nullptr;
        SetDialogHook([&](TDialogRequest& r) {
            EXPECT_EQ(r.Buttons, c.buttons);
            box = r.Form;
            return mrNone;
        });
        Script({[&] {
            ASSERT_NE(box, nullptr);
            // The button whose window has the focus is read before Enter closes the box.
            // HandleAllocated is asked first, so that Handle is called only on a button that
            // already has a window.
            for (int i = 0; i < box->ComponentCount(); ++i)
                if (auto* b = dynamic_cast<TButton*>(box->Components(i)); b && b->HandleAllocated() &&
                                                                          GetFocus() == b->Handle())
                    focused = b->GetCaption();
            Key(VK_RETURN);
        }});
        const int answered = MessageBox("继续吗?", "Quenlo", c.flags);
        SetIdleHook(nullptr);
        EXPECT_EQ(focused, c.focused) << "Enter answers the button that shows the focus";
        // MessageBox returns 0 when it fails, so any other value shows that a button answered.
        EXPECT_NE(answered, 0);
    }
    std::string title;
    SetDialogHook([&](TDialogRequest& r) {
        title = r.Caption;
        return mrOk;
    });
    // No caption is passed, so the title has to come from the kind of dialog.
    MessageDlg("删除?", TMsgDlgType::mtConfirmation, mbYes | mbNo);
    EXPECT_EQ(title, "确认");
}

TEST_F(DialogsTest, APasswordInputBoxShowsStarsAndNeverCopiesTheText)
{
    // A known text is put on the clipboard first, so a copy out of the password box would show as
    // a change.
    SetClipboardText("before");
    HWND edit = 0;
    SetDialogHook([&](TDialogRequest& r) {
        for (int i = 0; i < r.Form->ComponentCount(); ++i)
            if (auto* w = dynamic_cast<TWinControl*>(r.Form->Components(i)); w && w->ClassName() == std::string("TDialogEdit"))
                edit = w->Handle();
        return mrNone;
    });
    Script({[&] {
                ASSERT_NE(edit, 0u);
                for (char ch : std::string("abc")) SendMessage(edit, WM_CHAR, static_cast<WPARAM>(ch), 0);
                EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
                // Selects the whole text, from 0 to the end, so that WM_COPY has something it
                // could copy. With no selection the check would prove nothing.
                SendMessage(edit, EM_SETSEL, 0, -1);
                SendMessage(edit, WM_COPY, 0, 0);
                Key(VK_RETURN);
            }});
    EXPECT_EQ(InputBox("请输入房间密码", "密码", "", TInputEcho::Masked), "abc");
    SetIdleHook(nullptr);
    EXPECT_EQ(GetClipboardText(), "before");

    // A plain input box still shows what is typed.
    Script({[&] {
        EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), 0);
        Key(VK_RETURN);
    }});
    // The handle of the closed password box is forgotten, and the hook, still set, finds the edit
    // of the new one. The step sees that handle because it reads the variable only when it runs.
    edit = 0;
    EXPECT_EQ(InputBox("房间", "名称", "大厅"), "大厅");
    SetIdleHook(nullptr);
}
