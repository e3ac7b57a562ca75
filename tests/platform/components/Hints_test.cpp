// Hint timing on the layer's clock: the pause before a hint shows, the
// short pause between controls, hiding, and the application's say.
#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/components/Panel.h"

#include "support/FormTestKit.h"

using namespace win;

namespace {

class THintTest : public FormTest {
protected:
    TForm* form = nullptr;
    TButton* save = nullptr;
    TButton* load = nullptr;
    TApplication* hints = Application;
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(0, 0, 300, 200);
        save = new TButton(form);
        save->SetParent(form);
        save->SetBounds(10, 10, 80, 25);
        save->Hint = "Save|Saves the log";
        save->ShowHint = true;
        load = new TButton(form);
        load->SetParent(form);
        load->SetBounds(100, 10, 80, 25);
        load->Hint = "Load";
        load->ShowHint = true;
        form->Show();
        Pump();
    }
    // Runs the loop for about ms of the virtual clock.
    void Wait(int ms)
    {
        const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
        while (static_cast<int32_t>(GetTickCount() - end) < 0) Pump();
    }
    std::string Shown() { return hints->ShownHint() ? hints->ShownHint()->GetText() : std::string(); }
};

} // namespace

TEST_F(THintTest, ShowsAfterThePauseAndHidesAfterTheHidePause)
{
    MoveTo(save, POINT{20, 10});
    Wait(400);
    EXPECT_EQ(Shown(), "") << "not before HintPause";
    Wait(200);
    EXPECT_EQ(Shown(), "Save") << "the part before |";
    EXPECT_TRUE(IsWindowVisible(hints->ShownHint()->Handle()));
    RECT r;
    GetWindowRect(hints->ShownHint()->Handle(), &r);
    const POINT cursor = save->ClientToScreen(POINT{20, 10});
    EXPECT_EQ(r.top, cursor.y + 20) << "below the pointer";

    // Moving on while it shows: the next one comes after the short pause.
    MoveTo(load, POINT{20, 10});
    EXPECT_EQ(Shown(), "");
    Wait(100);
    EXPECT_EQ(Shown(), "Load");
    Wait(2600);
    EXPECT_EQ(Shown(), "") << "hidden after HintHidePause";
    Wait(1000);
    EXPECT_EQ(Shown(), "") << "not again until the pointer leaves";

    // A press hides it.
    MoveTo(save, POINT{20, 10});
    Wait(600);
    EXPECT_EQ(Shown(), "Save");
    const POINT p = save->ClientToScreen(POINT{20, 10});
    headless::MouseDown(p.x, p.y);
    Wait(50);
    EXPECT_EQ(Shown(), "");
    headless::MouseUp(p.x, p.y);
    Pump();
}

TEST_F(THintTest, ApplicationAndControlsHaveTheirSay)
{
    hints->OnShowHint = [](std::string& text, bool& canShow, THintInfo& info) {
        if (text == "Load") canShow = false;
        text = "<" + text + ">";
        info.HintMaxWidth = 200;
    };
    MoveTo(save, POINT{20, 10});
    Wait(600);
    EXPECT_EQ(Shown(), "<Save>");
    EXPECT_EQ(hints->HintControl(), save);
    MoveTo(load, POINT{20, 10});
    Wait(600);
    EXPECT_EQ(Shown(), "") << "refused by OnShowHint";

    // A control without ShowHint shows none; the application's switch turns all off.
    MoveTo(save, POINT{20, 10});
    save->ShowHint = false;
    Wait(600);
    EXPECT_EQ(Shown(), "");
    save->ShowHint = true;
    hints->ShowHint = false;
    MoveTo(form, POINT{250, 150});
    MoveTo(save, POINT{20, 10});
    Wait(600);
    EXPECT_EQ(Shown(), "");

    // The control under the pointer freed while its hint shows.
    hints->ShowHint = true;
    MoveTo(form, POINT{250, 150});
    MoveTo(save, POINT{20, 10});
    Wait(600);
    ASSERT_EQ(Shown(), "<Save>");
    delete save;
    Wait(50);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(hints->HintControl(), nullptr);
}
