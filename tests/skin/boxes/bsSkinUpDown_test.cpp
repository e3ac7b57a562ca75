// The up-down pair: button geometry, steps at the limits and with no
// increment, the repeat timing on the virtual clock, dragging off and back,
// and the plain look by pixel.

#include "skin/boxes/bsSkinUpDown.h"

#include "support/EditKit.h"
#include "platform/win/Clock.h"

using namespace skinctl;
using editkit::Rgb;
using win::POINT;
using win::RECT;

namespace {

// The clock member is built before SetUp creates the control and is destroyed after TearDown
// deletes the form, so the repeat timer runs on virtual time for its whole life. The three
// counters record which events the control raises.
class UpDownTest : public SkinControlTest {
protected:
    win::ScopedVirtualClock clock;
    TForm* f = nullptr;
    TbsSkinUpDown* u = nullptr;
    int changes = 0, ups = 0, downs = 0;
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm();
        u = new TbsSkinUpDown(f);
        u->SetParent(f);
        u->SetBounds(10, 10, 50, 25);
        u->OnChange = [this](TObject*) { ++changes; };
        u->OnUpButtonClick = [this](TObject*) { ++ups; };
        u->OnDownButtonClick = [this](TObject*) { ++downs; };
        f->Show();
        Pump();
    }
    void TearDown() override
    {
        delete f;
        SkinControlTest::TearDown();
    }
    uint32_t t0 = 0;
    // Runs the clock to t0 + at (the message loop's idle waits move it too).
    void At_(uint32_t at)
    {
        const uint32_t now = clock->Ticks();
        if (t0 + at > now) clock->Advance(t0 + at - now);
        Pump();
    }
    // In the 50-pixel wide control the Up button is the right half, from 25 to 50, and Down is the
    // left half.
    POINT Up() { return At(u, {40, 12}); }
    POINT Down() { return At(u, {10, 12}); }
    // The pointer is moved first so the button is under it when pressed. The start time is read
    // after the press has been handled, and At_ counts from there.
    void Press(POINT p)
    {
        win::headless::MoveMouse(p.x, p.y);
        win::headless::MouseDown(p.x, p.y);
        Pump();
        t0 = clock->Ticks();
    }
    void Release(POINT p)
    {
        win::headless::MouseUp(p.x, p.y);
        Pump();
    }
};

TEST_F(UpDownTest, PlainHorizontalButtons)
{
    EXPECT_EQ(u->ButtonRect(1), (RECT{0, 0, 25, 25}));
    EXPECT_EQ(u->ButtonRect(0), (RECT{25, 0, 50, 25}));
    u->SetOrientation(TUDOrientation::udVertical);
    // The height of 25 does not halve evenly: the Up button on top gets 12 pixels and the Down
    // button 13.
    EXPECT_EQ(u->ButtonRect(0), (RECT{0, 0, 50, 12}));
    EXPECT_EQ(u->ButtonRect(1), (RECT{0, 12, 50, 25}));
}

TEST_F(UpDownTest, ClicksStepOnReleaseAndStillFireAtTheLimits)
{
    // At a limit, or with an increment of 0, the position stays and OnChange is silent, yet the
    // button's click event still comes once. With an increment of 3, Down takes 5 to 2.
    struct Case {
        int position, increment;
        bool up;
        int after, changes;
    } cases[] = {
        {5, 1, true, 6, 1},      {5, 1, false, 4, 1},     {100, 1, true, 100, 0},
        {0, 1, false, 0, 0},     {5, 0, true, 5, 0},      {5, 3, false, 2, 1},
    };
    for (const Case& c : cases) {
        u->SetIncrement(c.increment);
        u->SetPosition(c.position);
        // SetPosition raises OnChange itself, so the counters are cleared after the setup and
        // before the click.
        changes = ups = downs = 0;
        const POINT p = c.up ? Up() : Down();
        Press(p);
        Release(p);
        EXPECT_EQ(u->GetPosition(), c.after) << c.position << (c.up ? " up" : " down");
        EXPECT_EQ(changes, c.changes) << c.position;
        EXPECT_EQ(c.up ? ups : downs, 1) << c.position;
    }
}

TEST_F(UpDownTest, HoldingRepeatsAfterHalfASecondEveryTenth)
{
    Press(Up());
    At_(490);
    EXPECT_EQ(u->GetPosition(), 0);
    At_(500); // only the switch to the repeat rate
    EXPECT_EQ(u->GetPosition(), 0);
    At_(600);
    EXPECT_EQ(u->GetPosition(), 1);
    // The clock goes on in steps of 100 so that each timer tick is handled by its own pump; one
    // long jump could merge several. Ticks at 600 to 1000 give 5 steps, and the release adds the
    // sixth. The click event belongs to the release alone, so it is counted once.
    for (uint32_t t = 700; t <= 1000; t += 100) At_(t);
    EXPECT_EQ(u->GetPosition(), 5);
    Release(Up());
    EXPECT_EQ(u->GetPosition(), 6);
    EXPECT_EQ(ups, 1);
}

TEST_F(UpDownTest, DraggingOffPausesAndComingBackResumesFaster)
{
    Press(Up());
    // The tick at 500 only changes the rate; those at 600 and 700 step to 2.
    for (uint32_t t = 500; t <= 700; t += 100) At_(t);
    EXPECT_EQ(u->GetPosition(), 2);
    const POINT off = At(u, {40, 80});
    win::headless::MoveMouse(off.x, off.y);
    Pump();
    // Time is counted afresh from the moment the pointer left. Five intervals pass without a step.
    t0 = clock->Ticks();
    for (uint32_t t = 100; t <= 500; t += 100) At_(t);
    EXPECT_EQ(u->GetPosition(), 2);
    win::headless::MoveMouse(Up().x, Up().y);
    Pump();
    t0 = clock->Ticks();
    // Four ticks of 50 ms take the position from 2 to 6. The release off the button then adds
    // neither a step nor a click event.
    for (uint32_t t = 50; t <= 200; t += 50) At_(t);
    EXPECT_EQ(u->GetPosition(), 6); // every 50 ms now
    win::headless::MoveMouse(off.x, off.y);
    Pump();
    Release(off);
    EXPECT_EQ(u->GetPosition(), 6);
    EXPECT_EQ(ups, 0);
}

TEST_F(UpDownTest, RangeRules)
{
    u->SetPosition(50);
    changes = 0;
    // Changing a limit pulls the position along without raising OnChange.
    u->SetMin(60);
    EXPECT_EQ(u->GetPosition(), 60);
    u->SetMax(55); // below Min: the position follows Max
    EXPECT_EQ(u->GetPosition(), 55);
    EXPECT_EQ(changes, 0);
    u->SetMin(0);
    u->SetMax(100);
    // Values outside the range are ignored rather than clamped, so 101 does not become 100 and the
    // position stays 55.
    u->SetPosition(101);
    u->SetPosition(-1);
    EXPECT_EQ(u->GetPosition(), 55);
    EXPECT_EQ(changes, 0);
    // Setting the position it already has still raises OnChange.
    u->SetPosition(55);
    EXPECT_EQ(changes, 1);
}

TEST_F(UpDownTest, PlainLookFollowsHoverAndPress)
{
    win::Image img = Shot(f);
    // The control sits at (10, 10) and the Up button starts at x 25 in it. This probe is therefore
    // on the button's frame, and the next one is two pixels inside, on its fill.
    EXPECT_EQ(Px(img, 10 + 25, 10), Rgb(clBtnShadow));
    EXPECT_EQ(Px(img, 10 + 27, 12), Rgb(clBtnFace));
    win::headless::MoveMouse(Up().x, Up().y);
    Pump();
    img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 25, 10), 0x000080u);
    EXPECT_EQ(Px(img, 10 + 27, 12), 0xB6BDD2u);
    EXPECT_EQ(Px(img, 10 + 2, 12), Rgb(clBtnFace)); // the other button stays plain
    Press(Up());
    img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 27, 12), 0x8593B5u);
    Release(Up());
    // A black arrow in the middle of each button.
    img = Shot(f);
    // The scan covers x 40 to 55 and y 14 to 31, inside the Up button and clear of its frame, so
    // black pixels here come from the arrow.
    int black = 0;
    for (int x = 10 + 30; x < 10 + 46; ++x)
        for (int y = 14; y < 32; ++y) black += Px(img, x, y) == 0;
    EXPECT_GT(black, 3);
}

} // namespace
