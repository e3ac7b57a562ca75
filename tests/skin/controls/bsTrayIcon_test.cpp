// The tray icon: what reaches the notification area (add, modify, delete,
// the tip), clicks against the double-click time, the animation's index
// table, the popup menu, minimising the main form to the tray and back, and
// a tray that restarts.

#include "skin/controls/bsTrayIcon.h"

#include "support/FormTestKit.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Form.h"
#include "platform/components/MenuItem.h"
#include "platform/win/drivers/headless/HeadlessTray.h"
#include "skin/windows/bsSkinForm.h"

#include <string>
#include <vector>

namespace {

using win::headless::TrayCall;

// The simulated tray clicks happen at this screen point. The press entries in log contain it, one
// of them spelled out as "downR@1200,790".
const win::POINT kAt{1200, 790};

// Runs a tray icon, owned by the main form, against a simulated notification area that keeps a
// list of the calls it got and of the icons it shows. Press and Wait feed it mouse events and
// virtual time, Calls picks out the recorded calls of one kind, and log keeps the mouse events in
// the order the icon reported them. List and Cell work as a pair: one paints each picture in its
// own colour, the other gets the index back from it.
class TrayIconTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        win::headless::ResetTray();
        form = new TForm(Application);
        // The icon hides and restores the application's main form, so the test's form has to take
        // that role.
        Application->MainForm = form;
        tray = new TbsTrayIcon(form);
        tray->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
            log.push_back(std::string("down") + (b == TMouseButton::mbLeft ? "L" : "R") + "@" + std::to_string(x) + "," +
                          std::to_string(y));
        };
        tray->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
        tray->OnClick = [this](TObject*) { log.push_back("click"); };
        tray->OnDblClick = [this](TObject*) { log.push_back("dbl"); };
    }
    void TearDown() override
    {
        FormTest::TearDown();
        // The tray is reset after the base has torn down, so calls made while the form and its
        // icon go away do not reach the next test.
        win::headless::ResetTray();
    }

    // Sends just one half of a click, so a test can let time pass between press and release.
    void Press(bool down, win::MouseButton b = win::MouseButton::Left)
    {
        win::headless::TrayMouse(tray->Handle(), 1, b, down, kAt);
        Pump();
    }
    // Lets the virtual clock run ms, handling what falls due.
    void Wait(uint32_t ms)
    {
        clock->Advance(ms);
        Pump();
    }
    std::vector<TrayCall> Calls(win::DWORD op)
    {
        std::vector<TrayCall> out;
        for (auto& c : win::headless::TrayCalls())
            if (c.op == op) out.push_back(c);
        return out;
    }
    // An image list of n 4x4 cells, cell k a solid colour k + 1.
    TImageList* List(int n)
    {
        auto* list = new TImageList(form);
        list->SetSize(4, 4);
        for (int k = 0; k < n; ++k) {
            TBitmap b;
            b.SetSize(4, 4);
            // Colours start at 1, so the first cell differs from plain black.
            b.Canvas()->Brush()->SetColor(static_cast<TColor>(k + 1));
            b.Canvas()->FillRect(win::RECT{0, 0, 4, 4});
            list->Add(&b, nullptr);
        }
        return list;
    }
    // Which cell a picture came from (its colour), -1 for none.
    static int Cell(const win::Image& img)
    {
        if (img.pixels.empty()) return -1;
        const uint32_t blue = img.pixels[0] & 0xFF; // TColor k + 1 lands in the red byte of 0xAARRGGBB
        const uint32_t red = (img.pixels[0] >> 16) & 0xFF;
        // Adding the two channels gives the colour whichever of them holds it: cell 3 is painted
        // 4, which reads as red 4 and blue 0 and gives 3 again.
        return static_cast<int>(red + blue) - 1;
    }

    TForm* form = nullptr;
    TbsTrayIcon* tray = nullptr;
    std::vector<std::string> log;
};

TEST_F(TrayIconTest, VisibilityHintAndDestructionReachTheTray)
{
    tray->SetHint("hello");
    EXPECT_TRUE(win::headless::TrayCalls().empty()) << "nothing is shown before the icon is made visible";

    tray->SetIconVisible(true);
    auto adds = Calls(win::NIM_ADD);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].icon.tip, "hello");
    EXPECT_EQ(adds[0].icon.hwnd, tray->Handle());
    // Made without a picture, it shows the program's.
    ASSERT_FALSE(Application->Icon.pixels.empty());
    EXPECT_EQ(adds[0].icon.icon.pixels, Application->Icon.pixels);

    // The tip field of the notification area holds 128 characters with the terminating zero, so
    // 200 are cut to 127.
    tray->SetHint(std::string(200, 'x'));
    EXPECT_EQ(win::headless::TrayIcons().at(0).tip, std::string(127, 'x'));
    // Turning the hint off has to empty the tip on the icon already shown, not merely on the next
    // one added.
    tray->SetShowHint(false);
    EXPECT_EQ(win::headless::TrayIcons().at(0).tip, "");

    tray->SetIconVisible(false);
    EXPECT_FALSE(tray->IconVisible());
    EXPECT_TRUE(win::headless::TrayIcons().empty());

    tray->SetIconVisible(true);
    // Hiding the icon above already recorded a delete. Clearing the list leaves just the one
    // caused by destroying the visible icon.
    win::headless::ClearTrayCalls();
    delete tray;
    EXPECT_EQ(Calls(win::NIM_DELETE).size(), 1u);
    EXPECT_TRUE(win::headless::TrayIcons().empty());
}

// A single click is held back until a second press can no longer turn it into a double click. The
// time runs from the press, so "click" can come before or after "up".
TEST_F(TrayIconTest, ClicksWaitForTheDoubleClickTime)
{
    const uint32_t dbl = win::GetDoubleClickTime();
    tray->SetIconVisible(true);
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> want;
    };
    const std::string down = "downL@" + std::to_string(kAt.x) + "," + std::to_string(kAt.y);
    std::vector<Case> cases = {
        {"quick click",
         [&] {
             Press(true);
             Press(false);
             EXPECT_EQ(log.size(), 2u) << "no click before the double-click time";
             Wait(dbl);
         },
         {down, "up", "click"}},
        {"release after the double-click time",
         [&] {
             // With the button held for the whole double-click time, the click falls due before
             // the release and is logged ahead of "up".
             Press(true);
             Wait(dbl);
             EXPECT_EQ(log.size(), 1u);
             Press(false);
         },
         {down, "click", "up"}},
        {"double click",
         [&] {
             Press(true);
             Press(false);
             Wait(50);
             // The second press comes 50 ms later, within the double-click time. It is reported as
             // "dbl" in place of a second press, and the pending single click is dropped.
             Press(true);
             Press(false);
             Wait(dbl);
         },
         {down, "up", "dbl", "up"}},
    };
    for (auto& c : cases) {
        log.clear();
        // Without this pause the first press of a case could pair up with the last press of the
        // case before.
        Wait(dbl * 2); // no double click with the case before
        c.act();
        EXPECT_EQ(log, c.want) << c.name;
    }

    int balloons = 0;
    tray->OnBalloonHintClick = [&](TObject*) { ++balloons; };
    win::headless::TrayBalloonClick(tray->Handle(), 1);
    Pump();
    EXPECT_EQ(balloons, 1);

    log.clear();
    // Balloon clicks and mouse events are both tried, since a disabled icon has to drop either
    // kind.
    tray->Enabled = false;
    win::headless::TrayBalloonClick(tray->Handle(), 1);
    Press(true);
    Press(false);
    Wait(dbl);
    EXPECT_TRUE(log.empty()) << "a disabled icon reports nothing";
    EXPECT_EQ(balloons, 1);
}

TEST_F(TrayIconTest, IconIndexAndAnimationFollowTheList)
{
    tray->SetIconVisible(true);
    tray->SetIconList(List(4));
    // An index past the end is clamped to the last cell, 3 of 0 to 3, and a negative one to 0.
    tray->SetIconIndex(10);
    EXPECT_EQ(tray->IconIndex(), 3);
    EXPECT_EQ(Cell(win::headless::TrayIcons().at(0).icon), 3);
    tray->SetIconIndex(-2);
    EXPECT_EQ(tray->IconIndex(), 0);

    // The index is 0 after the clamping above, so the animation over the new list starts at its
    // first cell.
    tray->SetIconList(List(3));
    std::vector<int> cycled;
    tray->OnCycle = [&](TObject*, int next) { cycled.push_back(next); };
    tray->SetAnimateTimerInterval(100);
    tray->SetCycleIcons(true);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        // Clearing before each tick shows that one interval causes exactly one change of the icon.
        win::headless::ClearTrayCalls();
        Wait(100);
        auto mods = Calls(win::NIM_MODIFY);
        ASSERT_EQ(mods.size(), 1u) << "tick " << i;
        shown.push_back(Cell(mods[0].icon.icon));
    }
    // A tick shows the current cell and reports the one that comes next, which is why cycled runs
    // one ahead of shown. After cell 2 both wrap round to 0.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(cycled, (std::vector<int>{1, 2, 0, 1}));

    tray->SetCycleIcons(false);
    win::headless::ClearTrayCalls();
    Wait(300);
    EXPECT_TRUE(win::headless::TrayCalls().empty()) << "the animation stops";

    // An empty list counts as none.
    tray->SetIconList(List(0));
    tray->SetIconIndex(5);
    EXPECT_EQ(tray->IconIndex(), 0);
    // Animating with an empty list must do no harm: there is no cell to show and no count to wrap
    // round.
    tray->SetCycleIcons(true);
    Wait(300);
    tray->SetCycleIcons(false);
    // A freed list is let go.
    delete tray->IconList();
    EXPECT_EQ(tray->IconList(), nullptr);
}

TEST_F(TrayIconTest, RightPressPopsTheMenuUpAtThePointer)
{
    auto* menu = new TPopupMenu(form);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    tray->PopupMenu = menu;
    tray->SetIconVisible(true);
    // The step is set up before the press because the menu opens while Press is still running. It
    // looks at the open menu and then closes it.
    Script({[&] {
        win::POINT p;
        win::GetCursorPos(&p);
        EXPECT_EQ(p, kAt);
        EXPECT_EQ(menu->PopupComponent, tray);
        menu->CloseMenu();
    }});
    Press(true, win::MouseButton::Right);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"downR@1200,790"}));

    Press(false, win::MouseButton::Right);
    tray->PopupByLeftButton = true;
    Script({[&] { menu->CloseMenu(); }});
    Press(true);
    EXPECT_EQ(popups, 2) << "the left button opens it too";

    // With AutoPopup off neither press nor button choice opens the menu, so the count stays at 2.
    menu->AutoPopup = false;
    Press(false);
    Press(true, win::MouseButton::Right);
    EXPECT_EQ(popups, 2);
    delete menu;
    // The icon must not keep a pointer to a menu that has been freed.
    EXPECT_EQ(tray->PopupMenu, nullptr);
}

TEST_F(TrayIconTest, MinimisingHidesTheMainFormAndShowMainFormBringsItBack)
{
    int restores = 0;
    // Application messages are watched here to count the restore notice meant for the main form.
    Application->OnMessage = [&](win::MSG& m, bool&) {
        if (m.message == BSM_RESTOREFROMTRAY && m.hwnd == form->Handle()) ++restores;
    };
    form->Show();
    Pump();
    // The icon starts hidden, so the minimise itself has to show it. Otherwise nothing would be
    // left to bring the form back with.
    tray->SetIconVisible(false);
    win::SendMessage(form->Handle(), win::WM_SIZE, win::SIZE_MINIMIZED, 0);
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(form->Tag, RestoreFromTrayTag);
    EXPECT_TRUE(tray->IconVisible());
    EXPECT_EQ(win::headless::TrayIcons().size(), 1u);

    // Minimising has already set the tag. Clearing it shows that ShowMainForm sets it again by
    // itself.
    form->Tag = 0;
    tray->ShowMainForm();
    // The restore notice is counted from the message loop, so it has to be pumped before restores
    // is checked.
    Pump();
    EXPECT_TRUE(form->GetVisible());
    EXPECT_EQ(form->Tag, RestoreFromTrayTag);
    EXPECT_EQ(restores, 1);

    tray->MinimizeToTray = false;
    win::SendMessage(form->Handle(), win::WM_SIZE, win::SIZE_MINIMIZED, 0);
    EXPECT_TRUE(form->GetVisible());
}

// Hidden with no icon to click, the main form would be lost for the rest of
// the run.
TEST_F(TrayIconTest, WithoutATrayMinimisingLeavesTheMainFormMinimised)
{
    form->Show();
    Pump();
    // With no notification area the icon cannot be added, so the form has to stay visible and its
    // tag unset.
    win::headless::SetTrayPresent(false);
    tray->SetIconVisible(false);
    win::SendMessage(form->Handle(), win::WM_SIZE, win::SIZE_MINIMIZED, 0);
    EXPECT_TRUE(form->GetVisible());
    EXPECT_NE(form->Tag, RestoreFromTrayTag);
    EXPECT_TRUE(win::headless::TrayIcons().empty());

    // Minimised and hidden to a tray, it comes back restored and stays.
    win::headless::SetTrayPresent(true);
    // This time the form is minimised through its window state, so ShowMainForm has to undo the
    // minimising as well as the hiding.
    form->SetWindowState(TWindowState::wsMinimized);
    EXPECT_FALSE(form->GetVisible());
    tray->ShowMainForm();
    Pump();
    EXPECT_TRUE(form->GetVisible());
    EXPECT_EQ(form->GetWindowState(), TWindowState::wsNormal);
}

// A tray icon whose owner minimises itself once more on the way to the tray.
class ReminimisingTray : public TbsTrayIcon {
public:
    using TbsTrayIcon::TbsTrayIcon;
    int Calls = 0;

protected:
    // The extra minimise arrives while the first is still being handled. Taken as a new request,
    // it would call this method again and never come to an end.
    void DoMinimizeToTray() override
    {
        ++Calls;
        TbsTrayIcon::DoMinimizeToTray();
        win::SendMessage(static_cast<TForm*>(Owner())->Handle(), win::WM_SIZE, win::SIZE_MINIMIZED, 0);
    }
};

TEST_F(TrayIconTest, MinimisingAgainOnTheWayToTheTrayIsNoNewRequest)
{
    // The fixture's icon goes first, so the form has a single icon answering its minimise.
    delete tray;
    auto* again = new ReminimisingTray(form);
    form->Show();
    win::SendMessage(form->Handle(), win::WM_SIZE, win::SIZE_MINIMIZED, 0);
    EXPECT_EQ(again->Calls, 1);
    win::SendMessage(form->Handle(), win::WM_SIZE, win::SIZE_MINIMIZED, 0);
    // The block against repeats covers just the running request. Once that has finished, the next
    // minimise counts again.
    EXPECT_EQ(again->Calls, 2) << "a later minimise is a new request";
}

TEST_F(TrayIconTest, LoadingShowsTheIconAndMinimizedOnStartKeepsTheMainFormHidden)
{
    delete tray;
    TbsTrayIcon* loaded = nullptr;
    {
        // While the scope is open the icon counts as being loaded and stays out of the tray.
        // Closing it finishes the loading, which shows the icon with its hint.
        TLayoutScope scope(form);
        loaded = new TbsTrayIcon(form);
        loaded->SetHint("start");
        loaded->MinimizedOnStart = true;
        // Set to false on purpose: starting minimised needs the way to the tray, so the end of
        // loading has to switch this back on.
        loaded->MinimizeToTray = false;
        EXPECT_TRUE(win::headless::TrayIcons().empty());
    }
    const bool showMain = Application->ShowMainForm;
    // Application is shared with the other tests, so the flag is read and put back before the
    // checks, one of which can end the test early.
    Application->ShowMainForm = true;
    EXPECT_FALSE(showMain);
    EXPECT_TRUE(loaded->MinimizeToTray);
    EXPECT_TRUE(loaded->IconVisible());
    ASSERT_EQ(win::headless::TrayIcons().size(), 1u);
    EXPECT_EQ(win::headless::TrayIcons()[0].tip, "start");
}

TEST_F(TrayIconTest, ARestartedTrayGetsTheVisibleIconBack)
{
    // A second, hidden icon shows that a restart brings back what was visible and does not add
    // each existing icon.
    auto* hidden = new TbsTrayIcon(form);
    hidden->SetIconVisible(false);
    tray->SetIconVisible(true);
    win::headless::ClearTrayCalls();
    // The simulated restart loses the icons it was showing, so the visible one has to be added
    // anew, not modified.
    win::headless::RestartTray();
    Pump();
    auto adds = Calls(win::NIM_ADD);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].icon.hwnd, tray->Handle());
    EXPECT_EQ(win::headless::TrayIcons().size(), 1u);
}

} // namespace
