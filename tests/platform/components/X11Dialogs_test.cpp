// Modal windows on a bare X server (no window manager, as under Xvfb): a
// message box or a modal form opened from a shown window is stacked above
// it, says whose it is (WM_TRANSIENT_FOR), and the X server shows its text.

#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/Screen.h"
#include "platform/win/Driver.h"
#include "platform/win/Encoding.h"
#include "platform/win/Window.h"

#include "support/X11Observer.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One server serves the whole suite. It is null when none could be started, and the tests are then
// skipped.
std::unique_ptr<testx::XvfbServer> g_server;

// Window titles are looked up as UTF-8, while ordinary literals here are in the program's own
// double-byte encoding. A u8 literal has its own character type, hence the cast.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class X11Dialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_server = testx::StartXvfb(); }
    static void TearDownTestSuite() { g_server.reset(); }
    void SetUp() override
    {
        if (!g_server) GTEST_SKIP() << "Xvfb is not installed (or would not start): no X server to test against";
        // The display has to be in the environment before the driver is chosen, as that is how an
        // X client finds its server.
        setenv("DISPLAY", g_server->Display().c_str(), 1);
        ASSERT_TRUE(win::UseDriver("x11"));
        win::ResetWindowSystemForTests();
        Application->ResetForTests();
    }
    void TearDown() override
    {
        // The hook goes first because it refers to locals of the finished test. Forms are then
        // deleted from the last one down, and the null driver is put back so that later tests do
        // not depend on this server.
        SetDialogHook(nullptr);
        while (Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
        Application->DestroyComponents();
        Application->ResetForTests();
        win::ResetWindowSystemForTests();
        win::UseDriver("null");
    }

    // Lets the X server's events in and the windows paint.
    static void Settle()
    {
        // Several short rounds, because handling one event can make the server send more.
        for (int i = 0; i < 5; ++i) {
            win::CurrentDriver().WaitEvents(10);
            win::PumpMessages();
        }
        win::PaintAllNow();
    }
};

TEST_F(X11Dialogs, AMessageBoxIsAboveItsOwnerAndTheScreenShowsItsText)
{
    testx::Observer x(g_server->Display());
    ASSERT_TRUE(x.Ok());
    auto* owner = new TForm(Application);
    owner->SetBounds(200, 150, 400, 300);
    owner->SetCaption("Owner");
    owner->Show();
    Settle();
    bool asked = false;
    // Called while the box is open, so all checks on the screen happen in here. The returned mrOk
    // answers the box, and MessageBox reports it as IDOK.
    SetDialogHook([&](TDialogRequest& r) {
        asked = true;
        // The text must have been drawn before its pixels are counted.
        win::PaintAllNow();
        const testx::XWindowId box = x.ByTitle(Utf8(u8"登录失败")), own = x.ByTitle("Owner");
        EXPECT_NE(box, 0u);
        EXPECT_TRUE(x.Viewable(box));
        EXPECT_TRUE(x.IsAbove(box, own)) << "the box is stacked below its owner";
        EXPECT_EQ(x.TransientFor(box), own);
        for (int i = 0; i < r.Form->ComponentCount(); ++i)
            if (auto* text = dynamic_cast<TLabel*>(r.Form->Components(i))) {
                const win::POINT at = text->ClientToScreen(win::POINT{0, 0});
                // The label's area in screen coordinates, since the observer looks at the screen
                // and not at the form.
                const win::RECT shown{at.x, at.y, at.x + text->GetWidth(), at.y + text->GetHeight()};
                EXPECT_GT(x.DarkPixels(shown), 20) << "the screen shows no text where the box has it";
            }
        return mrOk;
    });
    EXPECT_EQ(MessageBox("用户名或密码错误，请重新输入！", "登录失败", MB_OK | MB_ICONERROR), win::IDOK);
    // Without this the test would pass even if the hook had not run and nothing had been checked.
    EXPECT_TRUE(asked);
}

TEST_F(X11Dialogs, AModalFormOpenedByAClickIsAboveTheWindowClickedIn)
{
    testx::Observer x(g_server->Display());
    ASSERT_TRUE(x.Ok());
    auto* hall = new TForm(Application);
    hall->SetBounds(0, 0, 700, 500);
    hall->SetCaption("Hall");
    auto* open = new TButton(hall);
    open->SetParent(hall);
    open->SetBounds(20, 20, 100, 30);
    auto* dialog = new TForm(Application);
    dialog->SetBounds(150, 120, 300, 200);
    dialog->SetCaption("Dialog");
    bool checked = false;
    dialog->OnActivate = [&](TObject*) {
        // Activation can happen more than once; the checks and the closing are done the first time
        // only.
        if (checked) return;
        checked = true;
        const testx::XWindowId dlg = x.ByTitle("Dialog"), owner = x.ByTitle("Hall");
        EXPECT_TRUE(x.Viewable(dlg));
        EXPECT_TRUE(x.IsAbove(dlg, owner)) << "the hall covers the dialog";
        EXPECT_EQ(x.TransientFor(dlg), owner);
        // Setting the result ends ShowModal. The empty message posted next gives a waiting modal
        // loop something to wake up for, so that it notices the result.
        dialog->ModalResult = mrOk;
        win::PostMessage(dialog->Handle(), win::WM_NULL, 0, 0);
    };
    bool clicked = false;
    open->OnClick = [&](TObject*) {
        clicked = true;
        // Blocks inside the click handler until the activation handler above has set the result.
        dialog->ShowModal();
    };
    hall->Show();
    Settle();
    // The click is made through the X server, so it takes the same way in as a user's and needs
    // screen coordinates.
    x.Click(x.ByTitle("Hall"), open->ClientToScreen(win::POINT{10, 10}));
    // The limit turns a lost click into a failure instead of a hang. The round that delivers the
    // click returns only after the dialog has closed, so both flags are settled when the loop
    // ends.
    for (int i = 0; i < 100 && !clicked; ++i) {
        win::CurrentDriver().WaitEvents(20);
        win::PumpMessages();
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(checked);
}

} // namespace
