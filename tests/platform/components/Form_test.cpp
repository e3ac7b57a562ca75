// Forms built in code: creation and showing, closing in all its ways,
// Release from the form's own event, nested modal forms, default and cancel
// buttons, border and stay-on-top styles.
#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/components/Panel.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Timer.h"
#include "platform/win/Driver.h"
#include "platform/win/Synchronize.h"

#include "support/FormTestKit.h"

#include <gtest/gtest-spi.h>

using namespace win;

namespace {

std::vector<std::string> gLog;

// A dialog laid out in its constructor, as the program's forms are.
class TfrmAsk : public TForm {
public:
    explicit TfrmAsk(TComponent* owner, const std::string& name) : TForm(owner)
    {
        // The scope keeps the form in its loading state until the constructor ends, and its end
        // fires OnCreate. It therefore has to open before the layout, and OnCreate has to be set
        // inside it. The log shows the order: "built, loading=yes" comes first, then "create".
        TLayoutScope scope(this);
        SetName(name);
        SetBounds(0, 0, 240, 120);
        SetCaption(name);
        Position = TPosition::poScreenCenter;
        OnCreate = [this](TObject*) { gLog.push_back(GetName() + " create"); };
        btnOK = new TButton(this);
        btnOK->SetName("btnOK");
        btnOK->SetParent(this);
        btnOK->SetBounds(20, 60, 75, 25);
        btnOK->SetCaption("OK");
        btnOK->ModalResult = mrOk;
        btnOK->SetDefault(true);
        btnCancel = new TButton(this);
        btnCancel->SetName("btnCancel");
        btnCancel->SetParent(this);
        btnCancel->SetBounds(120, 60, 75, 25);
        btnCancel->SetCaption("Cancel");
        btnCancel->ModalResult = mrCancel;
        btnCancel->Cancel = true;
        gLog.push_back(GetName() + " built, loading=" + ((ComponentState() & csLoading) ? "yes" : "no"));
    }
    TButton* btnOK;
    TButton* btnCancel;
};

// Tells when the component it watches is freed.
class Watcher : public TComponent {
public:
    using TComponent::TComponent;
    TComponent* watched = nullptr;
    void Watch(TComponent* c)
    {
        // The watcher does not own the component, so it has to ask to be told when that goes.
        // Notification then sets watched to null, and a test can look at the pointer instead of
        // touching a form that may be gone.
        watched = c;
        FreeNotification(c);
    }

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        if (op == TOperation::opRemove && c == watched) watched = nullptr;
        TComponent::Notification(c, op);
    }
};

} // namespace

class TFormTest : public FormTest {};

TEST_F(TFormTest, BuiltInCodeThenShownCentredAndActive)
{
    gLog.clear();
    auto* main = new TfrmAsk(Application, "Main");
    auto* second = new TfrmAsk(Application, "Second");
    EXPECT_EQ(gLog, (std::vector<std::string>{"Main built, loading=yes", "Main create", "Second built, loading=yes",
                                              "Second create"}));
    // The name is found whatever its letter case: btnok finds btnOK.
    EXPECT_EQ(main->FindComponent("btnok"), main->btnOK);
    ASSERT_EQ(Screen->FormCount(), 2);
    EXPECT_EQ(Screen->Forms(0), main);
    EXPECT_EQ(Screen->Forms(1), second);

    std::vector<std::string> events;
    main->OnShow = [&](TObject*) { events.push_back("show"); };
    main->OnActivate = [&](TObject*) { events.push_back("activate"); };
    main->OnDeactivate = [&](TObject*) { events.push_back("deactivate"); };
    main->OnHide = [&](TObject*) { events.push_back("hide"); };
    EXPECT_FALSE(main->HandleAllocated() && IsWindowVisible(main->Handle()));
    main->Show();
    Pump();
    EXPECT_TRUE(IsWindowVisible(main->Handle()));
    // A 240x120 form on that screen leaves (1280 - 240) / 2 = 520 at the left and (800 - 120) / 2
    // = 340 at the top.
    EXPECT_EQ(main->BoundsRect(), (RECT{520, 340, 760, 460})) << "centred on the 1280x800 screen";
    EXPECT_EQ(Screen->ActiveForm(), main);
    EXPECT_EQ(main->ActiveControl(), main->btnOK);
    second->Show();
    Pump();
    EXPECT_EQ(Screen->ActiveForm(), second);
    // The form lost the activation when the second one was shown, so hiding it adds only "hide" to
    // the events.
    main->Hide();
    EXPECT_EQ(events, (std::vector<std::string>{"show", "activate", "deactivate", "hide"}));
    bool destroyed = false;
    second->OnDestroy = [&](TObject* s) { destroyed = static_cast<TfrmAsk*>(s)->btnOK != nullptr; };
    second->Free();
    EXPECT_TRUE(destroyed) << "OnDestroy runs while the form is whole";
    EXPECT_EQ(Screen->FormCount(), 1);
    EXPECT_NE(Screen->ActiveForm(), second);
}

TEST_F(TFormTest, CloseAsksAndActsAsTheHandlersSay)
{
    struct Case {
        bool canClose;
        TCloseAction action;
        bool visibleAfter;
        bool freedAfter;
    };
    // In the first case the query refuses, so the form stays visible although the action says
    // caHide. In the others the action set by OnClose decides: stay, hide, or be freed.
    for (Case c : {Case{false, TCloseAction::caHide, true, false}, Case{true, TCloseAction::caNone, true, false},
                   Case{true, TCloseAction::caHide, false, false}, Case{true, TCloseAction::caFree, false, true}}) {
        auto* main = new TForm(Application);
        Application->MainForm = main;
        auto* f = new TfrmAsk(Application, "F");
        Watcher w(nullptr);
        w.Watch(f);
        TCloseAction offered = TCloseAction::caNone;
        f->OnCloseQuery = [&](TObject*, bool& ok) { ok = c.canClose; };
        f->OnClose = [&](TObject*, TCloseAction& a) {
            offered = a;
            a = c.action;
        };
        f->Show();
        f->Close();
        Pump();
        // OnClose is reached only when the query agrees, and is then offered caHide as the form's
        // default. After a refusal nothing was offered and there is nothing to compare.
        if (c.canClose) {
            EXPECT_EQ(offered, TCloseAction::caHide);
        }
        // Whether the form was freed is settled before f is used again: in the caFree case the
        // pointer is dead, in the others the form is still there and has to be deleted here.
        EXPECT_EQ(w.watched == nullptr, c.freedAfter) << int(c.action);
        if (!c.freedAfter) {
            EXPECT_EQ(f->GetVisible(), c.visibleAfter) << int(c.action);
            delete f;
        }
        EXPECT_FALSE(Application->Terminated());
        delete main;
    }
    // Closing the main form ends the application.
    auto* main = new TForm(Application);
    Application->MainForm = main;
    main->Show();
    SendMessage(main->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(TFormTest, ReleaseInsideTheFormsOwnClickFreesItAfterTheMessage)
{
    auto* f = new TfrmAsk(Application, "F");
    Watcher w(nullptr);
    w.Watch(f);
    bool stillThere = false;
    f->btnCancel->OnClick = [&](TObject* sender) {
        auto* form = GetParentForm(static_cast<TControl*>(sender));
        form->Release();
        stillThere = w.watched == form; // not yet: the click is still running
        form->SetCaption("closing");
    };
    f->Show();
    Pump();
    // The window handle is taken before the click, because afterwards there is no form left to ask
    // for it.
    const HWND h = f->Handle();
    Click(f->btnCancel);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(w.watched, nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Screen->FormCount(), 0);
}

// Released from inside its own code, which then runs a nested pump of any
// kind before it returns (the room's shake step pumps from its timer; a kick
// arrives as a worker's call; the top strip drags the room): the form lives
// until that code has returned, then goes.
TEST_F(TFormTest, AFormReleasedBeneathAnyPumpLivesUntilTheCodeBeneathReturns)
{
    struct Loop {
        const char* kind;
        // Runs the loop inside the handler; ends() is run when the loop idles.
        std::function<void(TfrmAsk& f, std::function<void()>& ends)> run;
    };
    // The first two loops return by themselves and leave ends empty. The modal form, the menu and
    // the drag wait until something stops them, so each stores in ends what will do that, before
    // it starts to wait.
    const Loop loops[] = {
        {"ProcessMessages", [](TfrmAsk&, std::function<void()>&) { Application->ProcessMessages(); }},
        {"HandleMessage",
         [](TfrmAsk&, std::function<void()>&) {
             for (int i = 0; i < 8; ++i) Application->HandleMessage();
         }},
        {"a modal form",
         [](TfrmAsk&, std::function<void()>& ends) {
             TfrmAsk dlg(Application, "Dlg");
             ends = [&dlg] { dlg.ModalResult = mrCancel; };
             dlg.ShowModal();
         }},
        {"a popup menu",
         [](TfrmAsk& f, std::function<void()>& ends) {
             auto* menu = new TPopupMenu(&f);
             auto* item = new TMenuItem(menu);
             item->Caption = "item";
             menu->Items()->Add(item);
             ends = [menu] { menu->CloseMenu(); };
             menu->Popup(10, 10);
         }},
        {"a drag of the form",
         [](TfrmAsk& f, std::function<void()>& ends) {
             ends = [] { ReleaseCapture(); };
             SendMessage(f.Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
         }},
    };
    enum class Via { Click, Press, Timer, WorkerCall };
    struct Case {
        Via via;
        const char* how;
        int loop;
    };
    // Each row names the way into the handler and the index of the loop it runs: 0 is
    // ProcessMessages, 4 the drag. The drag is started from a press, as it needs the mouse button
    // down.
    const Case cases[] = {
        {Via::Timer, "its timer", 0},        {Via::WorkerCall, "a worker's call", 0}, {Via::Click, "a click", 0},
        {Via::Click, "a click", 1},          {Via::Click, "a click", 2},              {Via::Click, "a click", 3},
        {Via::Press, "a press", 4},
    };
    for (const Case& c : cases) {
        const Loop& loop = loops[c.loop];
        SCOPED_TRACE(std::string(c.how) + " / " + loop.kind);
        auto* f = new TfrmAsk(Application, "F");
        Watcher w(nullptr);
        w.Watch(f);
        std::function<void()> ends;
        bool ran = false, aliveAfterPump = false, waited = false;
        auto handler = [&] {
            ran = true;
            f->Release();
            // Set after Release and before the loop, so it is called while the nested loop idles.
            // For a loop that waits, waited becomes true and ends stops it; for the others ends is
            // empty and waited stays false. The check after the loop compares the two.
            SetIdleHook([&] {
                waited = ends != nullptr;
                if (ends) ends();
            });
            loop.run(*f, ends);
            // The hook must go before the handler returns: ends may refer to the dialog that lived
            // inside the loop, and a later pump would call it again.
            SetIdleHook(nullptr);
            EXPECT_EQ(waited, ends != nullptr) << "the loop did not run";
            aliveAfterPump = w.watched == f;
            if (aliveAfterPump) f->SetCaption("closing"); // the code beneath goes on with its form
        };
        auto* timer = new TTimer(f);
        // Off until the timer case turns it on, so that no tick starts the handler while another
        // way in is being tested.
        timer->SetEnabled(false);
        timer->SetInterval(50);
        timer->SetOnTimer([&, timer](TObject*) {
            // Turned off before the handler runs, or the pump inside it could deliver another tick
            // and enter the handler a second time.
            timer->SetEnabled(false);
            handler();
        });
        // With no modal result of its own, the button does nothing on a click but run the handler.
        f->btnCancel->ModalResult = mrNone;
        f->btnCancel->OnClick = [&](TObject*) { handler(); };
        f->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { handler(); };
        f->Show();
        Pump();
        const HWND h = f->Handle();
        switch (c.via) {
        case Via::Click: Click(f->btnCancel); break;
        case Via::Press: {
            // The point is worked out once in screen coordinates, because the form may be gone by
            // the time the button is released there.
            const win::POINT p = At(f, {5, 5});
            win::headless::MoveMouse(p.x, p.y);
            win::headless::MouseDown(p.x, p.y);
            Pump();
            win::headless::MouseUp(p.x, p.y);
            break;
        }
        case Via::Timer:
            timer->SetEnabled(true);
            // The timer may need more than one pump to fall due. The loop ends as soon as the
            // handler has run, and after 20 tries the check below reports that it did not.
            for (int i = 0; i < 20 && !ran; ++i) Pump();
            break;
        case Via::WorkerCall:
            // The thread is joined before the pump, so the call is sure to be queued. It then runs
            // on the test's own thread, inside Pump.
            std::thread([&] { PostCall(handler); }).join();
            Pump();
            break;
        }
        ASSERT_TRUE(ran);
        EXPECT_TRUE(aliveAfterPump) << "freed under the pump its own code ran";
        // The release waited for the handler to return; this pump gives it the chance to be
        // carried out if it has not been yet.
        Pump();
        EXPECT_EQ(w.watched, nullptr) << "gone once its code returned";
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(Screen->FormCount(), 0);
        EXPECT_FALSE(CodeBeneath());
    }
}

namespace {
TfrmAsk* gForgotten = nullptr;
}

// A modal form nothing ends, its timers ticking on the virtual clock: the
// test fails, naming the form, instead of waiting for ever.
TEST_F(TFormTest, AModalFormNothingEndsFailsTheTestWithWhatItWaitedFor)
{
    gForgotten = new TfrmAsk(Application, "Forgotten");
    TTimer ticks(gForgotten);
    // The ticks keep giving the modal loop something to handle, so it has to notice that timers
    // alone will never end the form.
    ticks.SetInterval(1000);
    ticks.SetOnTimer([](TObject*) {});
    // Passes only if the statement inside fails exactly once, with this text in the message. The
    // comparison with mrCancel must therefore hold, or it would add a second failure: the
    // forgotten form is ended as cancelled.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(gForgotten->ShowModal(), mrCancel),
                            "with only timers to handle; on screen: \"Forgotten\"");
    EXPECT_FALSE(gForgotten->Modal());
}

TEST_F(TFormTest, ModalFormsNestAndEndByButtonsAndKeys)
{
    auto* outer = new TfrmAsk(Application, "Outer");
    auto* inner = new TfrmAsk(Application, "Inner");
    auto* main = new TForm(Application);
    main->Show();
    TModalResult innerResult = mrNone;
    bool mainDisabledDuringInner = false;
    // A button with a modal result would end Outer on the click. With mrNone the click only runs
    // OnClick, which opens Inner.
    outer->btnOK->ModalResult = mrNone; // opens the inner one instead
    outer->btnOK->OnClick = [&](TObject*) {
        innerResult = inner->ShowModal();
    };
    int begins = 0, ends = 0;
    Application->OnModalBegin = [&](TObject*) { ++begins; };
    Application->OnModalEnd = [&](TObject*) { ++ends; };
    // The click in the first step does not return until Inner has ended, so the second step runs
    // from within the first, in Inner's loop. The third comes when Outer's loop is in charge again
    // and Esc reaches its cancel button.
    Script({
        [&] { Click(outer->btnOK); },                      // opens Inner from inside Outer's modal loop
        [&] {
            EXPECT_EQ(Application->ModalLevel(), 2);
            mainDisabledDuringInner = !IsWindowEnabled(main->Handle()) && !IsWindowEnabled(outer->Handle());
            Click(inner->btnOK);                           // ends Inner with mrOk
        },
        [&] { Key(VK_ESCAPE); },                           // Outer's cancel button
    });
    const TModalResult outerResult = outer->ShowModal();
    EXPECT_EQ(innerResult, mrOk);
    EXPECT_EQ(outerResult, mrCancel);
    EXPECT_TRUE(mainDisabledDuringInner);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_FALSE(outer->GetVisible());
    // Two modal forms ran but the events came once each: they mark the start of the outermost loop
    // and its end, not every level.
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // A form already on screen cannot be made modal; it has to be hidden first.
    EXPECT_THROW({ outer->Show(); outer->ShowModal(); }, EInvalidOperation);
}

TEST_F(TFormTest, ModalCloseQueryCanKeepTheFormOpen)
{
    auto* f = new TfrmAsk(Application, "F");
    int asked = 0;
    // The first Enter is refused, as 1 > 1 is false, and the form stays modal. The second is let
    // through with 2 > 1, and the result is still that of the default button.
    f->OnCloseQuery = [&](TObject*, bool& ok) { ok = ++asked > 1; };
    Script({[&] { Key(VK_RETURN); }, [&] { Key(VK_RETURN); }});
    EXPECT_EQ(f->ShowModal(), mrOk) << "Enter clicks the default button";
    EXPECT_EQ(asked, 2);
}

TEST_F(TFormTest, StylesReachTheWindow)
{
    auto* f = new TfrmAsk(Application, "F");
    f->SetFormStyle(TFormStyle::fsStayOnTop);
    f->Show();
    EXPECT_TRUE(GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    f->SetFormStyle(TFormStyle::fsNormal);
    EXPECT_FALSE(GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    const HWND before = f->Handle();
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    // A new border style makes a new window, so a handle kept from before is no longer valid.
    // Visibility, caption and children have to be carried over, which the next checks cover.
    EXPECT_NE(f->Handle(), before);
    EXPECT_TRUE(IsWindowVisible(f->Handle())) << "still on screen";
    EXPECT_EQ(GetWindowText(f->Handle()), "F");
    EXPECT_EQ(GetWindowLong(f->Handle(), GWL_STYLE) & WS_CAPTION, 0);
    // Without a frame the client area is the whole width of 240 given in the constructor.
    EXPECT_EQ(f->ClientWidth(), 240);
    EXPECT_EQ(GetParent(f->btnOK->Handle()), f->Handle()) << "children come back in the new window";
    f->SetWindowState(TWindowState::wsMaximized);
    EXPECT_TRUE(IsZoomed(f->Handle()));
    EXPECT_EQ(f->GetWindowState(), TWindowState::wsMaximized);
    f->SetWindowState(TWindowState::wsNormal);
    EXPECT_EQ(f->GetWindowState(), TWindowState::wsNormal);
    // The least size a display sizing the window keeps to.
    f->SetConstraints(TSizeConstraints{0, 300, 0, 200});
    EXPECT_EQ(LeastSizeOf(f->Handle()), (SIZE{300, 200}));
}

TEST_F(TFormTest, BorderIconsPickTheCaptionButtonsTheBorderAllows)
{
    using enum TBorderIcon;
    struct Case {
        TFormBorderStyle border;
        TBorderIcons icons;
        DWORD style;   // of WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
        bool help;
    };
    const DWORD all = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // The border and the icons together decide the style. Without the system menu there are no
    // buttons at all, a dialog or tool window drops minimise and maximise, and help appears only
    // where neither of those two is shown: the row with biMaximize and biHelp loses the help
    // button.
    const Case cases[] = {
        {TFormBorderStyle::bsSizeable, {biSystemMenu, biMinimize, biMaximize}, all, false},
        {TFormBorderStyle::bsSizeable, {biSystemMenu, biMinimize}, WS_SYSMENU | WS_MINIMIZEBOX, false},
        {TFormBorderStyle::bsSingle, {biMinimize, biMaximize, biHelp}, 0, false}, // no system menu, no buttons
        {TFormBorderStyle::bsSingle, {biSystemMenu, biHelp}, WS_SYSMENU, true},
        {TFormBorderStyle::bsSingle, {biSystemMenu, biMaximize, biHelp}, WS_SYSMENU | WS_MAXIMIZEBOX, false},
        {TFormBorderStyle::bsDialog, {biSystemMenu, biMinimize, biMaximize, biHelp}, WS_SYSMENU, true},
        {TFormBorderStyle::bsToolWindow, {biSystemMenu, biMinimize}, WS_SYSMENU, false},
        {TFormBorderStyle::bsNone, {biSystemMenu, biMinimize, biMaximize}, 0, false},
    };
    auto* f = new TForm(Application);
    f->Show();
    for (const Case& c : cases) {
        f->SetBorderStyle(c.border);
        f->SetBorderIcons(c.icons);
        // The property gives back what was asked for, even where the border keeps some of those
        // icons from showing.
        EXPECT_TRUE(f->GetBorderIcons() == c.icons);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLong(f->Handle(), GWL_STYLE)) & all, c.style)
            << static_cast<int>(c.border);
        EXPECT_EQ((GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP) != 0, c.help)
            << static_cast<int>(c.border);
        EXPECT_TRUE(IsWindowVisible(f->Handle()));
    }
}

TEST_F(TFormTest, AFormBeingFreedHearsNoActivationFromTheWindowsItOwns)
{
    // The owned form is active when its owner is freed: its window goes
    // first and hands the activation back to the owner, which is half gone.
    auto* owner = new TfrmAsk(Application, "Owner");
    auto* owned = new TfrmAsk(owner, "Owned");
    int activations = 0;
    owner->OnActivate = [&](TObject*) { ++activations; };
    owner->Show();
    Pump();
    owned->Show();
    Pump();
    ASSERT_EQ(Screen->ActiveForm(), owned);
    // Showing the owner had activated it already; the count starts afresh so that it holds only
    // what comes while the owner is freed.
    activations = 0;
    owner->Free();
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(Screen->FormCount(), 0);
}

// A layout that sets its client size first, as the program's windows do:
// the window is made once, when the layout ends, with every hook of the
// layout in place, and the aligned controls fill that size.
TEST_F(TFormTest, ALaidOutClientSizeMakesTheWindowOnceWhenTheLayoutEnds)
{
    auto* f = new TForm(Application);
    TPanel* fill = nullptr;
    int made = 0;
    {
        // The inner block matters: the window is made when the scope ends at its closing brace,
        // and the checks after it rely on that.
        TLayoutScope scope(f);
        f->SetBorderStyle(TFormBorderStyle::bsSingle);
        f->SetClientSize(412, 283);
        EXPECT_FALSE(f->HandleAllocated()) << "the layout is still being read";
        // The size is answered from the layout while there is no window yet to measure.
        EXPECT_EQ(f->ClientWidth(), 412);
        EXPECT_EQ(f->ClientHeight(), 283);
        fill = new TPanel(f);
        fill->SetParent(f);
        fill->SetAlign(TAlign::alClient);
        // A component that hooks the form's messages, as a skinned frame does.
        auto old = f->WindowProc;
        f->WindowProc = [&made, old](TMessage& m) {
            // A window gets WM_NCCREATE once, while it is being created. Counting it here shows
            // both that a single window was made and that the hook was in place before it.
            if (m.Msg == WM_NCCREATE) ++made;
            old(m);
        };
        EXPECT_FALSE(f->HandleAllocated());
    }
    ASSERT_TRUE(f->HandleAllocated());
    EXPECT_EQ(made, 1) << "the window was made once, through the hook";
    RECT c{};
    GetClientRect(f->Handle(), &c);
    EXPECT_EQ(RectW(c), 412);
    EXPECT_EQ(RectH(c), 283);
    EXPECT_GT(f->GetWidth(), 412) << "the frame is added outside the client area";
    EXPECT_EQ(fill->GetWidth(), 412);
    EXPECT_EQ(fill->GetHeight(), 283);
    // Outside a layout the size applies at once.
    f->SetClientSize(300, 200);
    GetClientRect(f->Handle(), &c);
    EXPECT_EQ(RectW(c), 300);
    EXPECT_EQ(fill->GetHeight(), 200);
}
