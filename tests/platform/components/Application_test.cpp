// The application loop: exceptions reach OnException and the loop goes on,
// the message filter, timers on the virtual clock, the scripted dialogs,
// and the screen's lists.
#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/Panel.h"
#include "platform/components/Strings.h"
#include "platform/components/Timer.h"

#include "support/FormTestKit.h"

using namespace win;

namespace {

// The form is both owner and parent: as owner it frees the button, as parent it shows it, so tests
// never delete the result.
TButton* AddButton(TForm* f, const char* caption, RECT r)
{
    auto* b = new TButton(f);
    b->SetParent(f);
    b->SetBoundsRect(r);
    b->SetCaption(caption);
    return b;
}

} // namespace

class TApplicationTest : public FormTest {};

TEST_F(TApplicationTest, ExceptionInAClickReachesOnExceptionAndTheLoopGoesOn)
{
    TForm* main = Application->CreateForm<TForm>();
    ASSERT_EQ(Application->MainForm, main);
    TButton* bad = AddButton(main, "Bad", RECT{10, 10, 80, 35});
    TButton* quit = AddButton(main, "Quit", RECT{100, 10, 170, 35});
    int badClicks = 0;
    bad->OnClick = [&](TObject*) {
        ++badClicks;
        throw EConvertError("'x' is not a valid integer value");
    };
    quit->OnClick = [&](TObject*) { main->Close(); };
    std::vector<std::string> caught;
    TObject* sender = nullptr;
    Application->OnException = [&](TObject* s, const Exception& e) {
        caught.push_back(e.Message);
        sender = s;
    };
    // The second click on the failing button shows that the loop survived the first exception; the
    // last click closes the main form, which ends Run.
    Script({[&] { Click(bad); }, [&] { Click(bad); }, [&] { Click(quit); }});
    Application->Run();
    EXPECT_EQ(badClicks, 2);
    EXPECT_EQ(caught, (std::vector<std::string>(2, "'x' is not a valid integer value")));
    EXPECT_NE(sender, nullptr);
    EXPECT_TRUE(Application->Terminated());

    // EAbort is silent; anything thrown in a filter or key handler is caught too.
    Application->ResetForTests();
    // Run has left the application terminated, so this half starts from a reset one and puts the
    // main form back by hand. OnException is not set again: the check below relies on the reset
    // leaving it in place.
    Application->MainForm = main;
    main->Show();
    Pump();
    caught.clear();
    bad->OnClick = [&](TObject*) { Abort(); };
    Click(bad);
    main->OnKeyDown = [](TObject*, WORD&, TShiftState) { throw Exception("key"); };
    // With no active control the key goes to the form itself and not to a button.
    main->SetActiveControl(nullptr);
    SetFocus(main->Handle());
    Key('K');
    // The list was cleared before the aborted click, so a single entry shows that the abort was
    // not reported.
    EXPECT_EQ(caught, (std::vector<std::string>{"key"}));
}

TEST_F(TApplicationTest, OnMessageSeesQueuedMessagesFirst)
{
    auto* f = new TForm(Application);
    f->Show();
    Pump();
    int keyDowns = 0;
    f->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keyDowns; };
    // Setting handled swallows the message before the form sees it: Q is dropped and only W is
    // counted.
    Application->OnMessage = [](MSG& m, bool& handled) { handled = m.message == WM_KEYDOWN && m.wParam == 'Q'; };
    Key('Q');
    Key('W');
    EXPECT_EQ(keyDowns, 1);
}

TEST_F(TApplicationTest, MessageHooksRunNewestFirstBeforeOnMessageAndOutliveEachMessage)
{
    auto* f = new TForm(Application);
    f->Show();
    Pump();
    std::vector<std::string> log;
    auto keys = [&](const char* who, WPARAM take) {
        // The log is shared by reference, but who and take are copied, since the parameters are
        // gone once this factory returns.
        return [&log, who, take](MSG& m) {
            if (m.message != WM_KEYDOWN) return false;
            log.push_back(std::string(who) + char(m.wParam));
            return m.wParam == take;
        };
    };
    Application->OnMessage = [&](MSG& m, bool&) {
        if (m.message == WM_KEYDOWN) log.push_back("app" + std::string(1, char(m.wParam)));
    };
    const int outer = Application->AddMessageHook(keys("outer", 'A'));
    // Declared ahead of the hook so that the lambda can capture it and read the id when C arrives,
    // long after the assignment.
    int inner = 0;
    inner = Application->AddMessageHook([&](MSG& m) {
        if (m.message != WM_KEYDOWN) return false;
        log.push_back("inner" + std::string(1, char(m.wParam)));
        if (m.wParam == 'C') Application->RemoveMessageHook(inner); // a loop ending inside its own hook
        return m.wParam == 'B';
    });
    Key('A');
    Key('B');
    Key('C');
    Key('D');
    // A hook that returns true ends the message's journey: outer takes A, inner takes B. C still
    // passes through outer and the application although inner removes itself while handling it,
    // and D no longer meets inner.
    EXPECT_EQ(log, (std::vector<std::string>{"innerA", "outerA", "innerB", "innerC", "outerC", "appC", "outerD",
                                             "appD"}));
    Application->RemoveMessageHook(outer);
    log.clear();
    Key('A');
    EXPECT_EQ(log, (std::vector<std::string>{"appA"}));
}

TEST_F(TApplicationTest, TimersFollowTheVirtualClock)
{
    TTimer t(nullptr);
    t.SetInterval(100);
    int ticks = 0;
    t.SetOnTimer([&](TObject*) { ++ticks; });
    // 95 ms plus the 10 ms that Pump adds makes 105, just past the interval of 100, so exactly one
    // tick is due.
    clock->Advance(95);
    Pump(); // +10 ms
    EXPECT_EQ(ticks, 1);
    clock->Advance(95);
    Pump();
    EXPECT_EQ(ticks, 2);
    t.SetEnabled(false);
    // Five intervals pass while the timer is off, and none of them may produce a tick.
    clock->Advance(500);
    Pump();
    EXPECT_EQ(ticks, 2);
    t.SetEnabled(true);
    t.SetOnTimer([&](TObject*) { throw Exception("tick"); });
    std::string caught;
    // An exception from a timer handler must take the same route as one from a click.
    Application->OnException = [&](TObject*, const Exception& e) { caught = e.Message; };
    clock->Advance(100);
    Pump();
    EXPECT_EQ(caught, "tick");
}

TEST_F(TApplicationTest, DialogsAreAnsweredThroughTheHook)
{
    Application->Title = "Quenlo";
    std::vector<TDialogRequest> seen;
    SetDialogHook([&](TDialogRequest& r) {
        // This copy is taken before the hook fills in its answer, which is why seen[1].Value is
        // still the default "guest" while InputBox returns the new text.
        seen.push_back(r);
        EXPECT_TRUE(r.Form && r.Form->GetVisible()) << "a real form, on screen";
        if (r.Kind == "InputBox") r.Value = "张三";
        return r.Kind == "MessageBox" ? mrNo : mrOk;
    });
    EXPECT_EQ(MessageBox("删除好友?", "", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(InputBox("Name", "Your name:", "guest"), "张三");
    EXPECT_EQ(MessageDlg("Saved", TMsgDlgType::mtInformation, mbOK), mrOk);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Caption, "Quenlo") << "an empty caption is the title";
    EXPECT_EQ(seen[0].Text, "删除好友?");
    EXPECT_EQ(seen[0].Buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
    EXPECT_EQ(seen[1].Value, "guest");
    EXPECT_EQ(seen[2].Caption, "信息");

    // Left open by the hook, the dialog takes keys: Esc cancels the input box.
    SetDialogHook([](TDialogRequest&) { return mrNone; });
    // The key press is scripted beforehand because InputBox does not return until its dialog
    // closes. Cancelling gives back the default text.
    Script({[&] { Key(VK_ESCAPE); }});
    EXPECT_EQ(InputBox("Name", "Your name:", "guest"), "guest");
    EXPECT_EQ(Screen->FormCount(), 0) << "every dialog form is gone";
}

TEST_F(TApplicationTest, UnhandledExceptionsShowAMessageBox)
{
    std::string shown;
    // No OnException is set in this test, so the exception ends in a message box; the hook answers
    // it at once and Click can return.
    SetDialogHook([&](TDialogRequest& r) {
        shown = r.Text;
        return mrOk;
    });
    auto* f = new TForm(Application);
    TButton* b = AddButton(f, "B", RECT{0, 0, 50, 20});
    b->OnClick = [](TObject*) { throw Exception("Disk full"); };
    f->Show();
    Pump();
    Click(b);
    // The box adds the full stop that the exception's own text lacks.
    EXPECT_EQ(shown, "Disk full.");
}

class TScreenTest : public FormTest {};

TEST_F(TScreenTest, FormsActiveFormCursorAndGeometry)
{
    auto* a = new TForm(Application);
    auto* b = new TForm(Application);
    auto* c = new TForm(Application);
    ASSERT_EQ(Screen->FormCount(), 3);
    // Deleting the middle form closes the gap in the list, so c moves from index 2 to 1.
    delete b;
    EXPECT_EQ(Screen->Forms(0), a);
    EXPECT_EQ(Screen->Forms(1), c);
    int changes = 0;
    Screen->OnActiveFormChange = [&](TObject*) { ++changes; };
    c->Show();
    a->Show();
    Pump();
    EXPECT_EQ(Screen->ActiveForm(), a);
    // One change for showing c and one for a, which becomes active last.
    EXPECT_EQ(changes, 2);
    // The handler refers to the local counter, so it is removed before that counter goes out of
    // scope.
    Screen->OnActiveFormChange = nullptr;

    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(GetCursor(), IDC_WAIT);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(Screen->Width(), 1280);
    EXPECT_EQ(Screen->Height(), 800);
    // The work area is 30 pixels shorter than the screen, at the bottom.
    EXPECT_EQ(Screen->WorkAreaRect(), (RECT{0, 0, 1280, 770}));
    EXPECT_GE(Screen->Fonts()->IndexOf("宋体"), 0);
}
