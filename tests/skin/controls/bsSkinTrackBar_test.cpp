// Track bars: thumb geometry, the value from drags, clicks, keys and the
// wheel with clamping and the change events, and the skinned look.

#include "skin/controls/bsSkinTrackBar.h"

#include "support/SkinControlKit.h"
#include "platform/win/Png.h"

using namespace skinctl;
using win::POINT;

namespace {


// Puts an unskinned track bar on a form and counts its three kinds of event, so a test can check
// both the value and how often it was reported. The bar starts at value 50 in a range of 0 to 100.
// The thumb is 8 wide and runs inside 2 to 98, which leaves 88 pixels of travel: value 50 puts its
// left edge at 2 + 44 = 46.
class TbsSkinTrackBarTest : public SkinControlTest {
protected:
    TForm* f = nullptr;
    TbsSkinTrackBar* t = nullptr;
    int changes = 0, lastChanges = 0, starts = 0;
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm();
        t = new TbsSkinTrackBar(f);
        t->SetParent(f);
        t->SetBounds(10, 10, 100, 20); // unskinned: thumb 8 wide, track 6 .. 94
        t->OnChange = [this](TObject*) { ++changes; };
        t->OnLastChange = [this](TObject*) { ++lastChanges; };
        t->OnStartDragButton = [this](TObject*) { ++starts; };
        f->Show();
        Pump();
    }
    void TearDown() override
    {
        delete f;
        SkinControlTest::TearDown();
    }
    // Presses at from, visits each x in turn and releases at the last one, all relative to the
    // bar, so xs must not be empty. Pumping after each move has it handled on its own.
    void Drag(POINT from, std::vector<int> xs)
    {
        POINT s = At(t, from);
        win::headless::MoveMouse(s.x, s.y);
        win::headless::MouseDown(s.x, s.y);
        Pump();
        for (int x : xs) {
            win::headless::MoveMouse(s.x + x - from.x, s.y);
            Pump();
        }
        win::headless::MouseUp(s.x + xs.back() - from.x, s.y);
        Pump();
    }
};

TEST_F(TbsSkinTrackBarTest, ThumbGeometryFollowsTheValue)
{
    struct Case {
        int value;
        win::RECT thumb;
    } cases[] = {{0, {2, 2, 10, 18}}, {50, {46, 2, 54, 18}}, {100, {90, 2, 98, 18}}};
    for (const auto& c : cases) {
        t->SetValue(c.value);
        EXPECT_EQ(t->GetThumbRect({2, 2, 98, 18}), c.thumb) << c.value;
    }
    EXPECT_EQ(t->ValueFromOffset(-5), 0);
    // The offset counts from the start of the travel: 44 of 88 pixels is the middle. Offsets
    // outside 0 to 88 are clamped to the ends of the range.
    EXPECT_EQ(t->ValueFromOffset(44), 50);
    EXPECT_EQ(t->ValueFromOffset(500), 100);
}

TEST_F(TbsSkinTrackBarTest, DragClampsAtBothEndsAndReportsOnce)
{
    // The press lands on the thumb at 46 to 54. Moving 10 to the right gives offset 54 of 88,
    // which is 61.4 and becomes 61.
    Drag({50, 10}, {60, 2000, 2000, -2000});
    EXPECT_EQ(t->GetValue(), 0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(changes, 3); // 50 -> 61, -> 100, -> 0; the repeated move changed nothing
    EXPECT_EQ(lastChanges, 1);
    EXPECT_FALSE(t->Dragging());

    changes = 0;
    Drag({50, 10}, {60}); // the thumb is at the low end now: a press beside it
    EXPECT_EQ(t->GetValue(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(TbsSkinTrackBarTest, ClickJumpsOnlyWhenAskedAndMouseSupportOffIgnoresAll)
{
    // The thumb covers 46 to 54, so this click misses it and the value stays.
    Click(t, {20, 10});
    EXPECT_EQ(t->GetValue(), 50);
    t->JumpWhenClick = true;
    // Half the thumb and the margin are taken off so that the thumb centres on the pointer. 14 of
    // 88 is 15.9, rounded to 16.
    Click(t, {20, 10}); // 20 - 4 - 2 = 14 of 88
    EXPECT_EQ(t->GetValue(), 16);
    t->MouseSupport = false;
    Click(t, {80, 10});
    // Value 16 puts the thumb at 16 to 24, so this press would grab it if the mouse were
    // supported.
    Drag({18, 10}, {90});
    EXPECT_EQ(t->GetValue(), 16);
    EXPECT_EQ(starts, 0);
}

TEST_F(TbsSkinTrackBarTest, KeysAndWheelStepByOneWhenFocusable)
{
    t->SetMinValue(0);
    t->SetMaxValue(65535);
    t->SetValue(100);
    Key(win::VK_RIGHT);
    EXPECT_EQ(t->GetValue(), 100); // not focusable: no keys
    t->SetCanFocused(true);
    EXPECT_TRUE(t->GetTabStop());
    t->SetFocus();
    Pump();
    // Right and up each add one and left takes one away, so 100 ends at 101. Each key reports a
    // finished change of its own.
    Key(win::VK_RIGHT);
    Key(win::VK_UP);
    Key(win::VK_LEFT);
    EXPECT_EQ(t->GetValue(), 101);
    EXPECT_EQ(lastChanges, 3);
    const POINT s = At(t, {50, 10});
    win::headless::Wheel(s.x, s.y, 120); // forward on a horizontal bar lowers
    Pump();
    EXPECT_EQ(t->GetValue(), 100);
    t->SetValue(65535);
    Key(win::VK_RIGHT);
    EXPECT_EQ(t->GetValue(), 65535);
    // Moving a bound past the value pulls the value along: 65535 drops to the new maximum 10, then
    // rises to the new minimum 20.
    t->SetMaxValue(10);
    EXPECT_EQ(t->GetValue(), 10);
    t->SetMinValue(20);
    EXPECT_EQ(t->GetValue(), 20);
}

TEST_F(TbsSkinTrackBarTest, SkinnedLooks)
{
    t->SetValue(30);
    win::SavePng(Shot(f), ::testing::TempDir() + "skin_trackbar_plain.png");
    // Value 30 puts the thumb at about 28 to 36, so this pixel lies on it.
    EXPECT_EQ(Px(Shot(f), 10 + 30, 10 + 10), Rgb(clBtnFace));
    DefaultSkin def;
    t->SetSkinData(&def.data);
    ASSERT_NE(t->SkinElementIndex, -1);
    // The thumb is drawn where the value puts it, the same wherever it is.
    auto thumbCentre = [&](const win::Image& img) {
        const win::RECT r = t->CurrentThumb();
        return Px(img, 10 + (r.left + r.right) / 2, 10 + (r.top + r.bottom) / 2);
    };
    const win::RECT at30 = t->CurrentThumb();
    const win::Image img = Shot(f);
    win::SavePng(img, ::testing::TempDir() + "skin_trackbar_default.png");
    const uint32_t thumbAt30 = thumbCentre(img);
    t->SetValue(70);
    const win::RECT at70 = t->CurrentThumb();
    // The two thumb places must not overlap, or the old centre checked below would still be
    // covered by the thumb.
    EXPECT_GT(at70.left, at30.right);
    const win::Image moved = Shot(f);
    EXPECT_EQ(thumbCentre(moved), thumbAt30);
    // Where the thumb was, the track shows again.
    EXPECT_NE(Px(moved, 10 + (at30.left + at30.right) / 2, 10 + (at30.top + at30.bottom) / 2),
              Px(img, 10 + (at30.left + at30.right) / 2, 10 + (at30.top + at30.bottom) / 2));
    // The skin is a local that goes away with this test body, while the bar lives until TearDown,
    // so it is detached first.
    t->SetSkinData(nullptr);
}

} // namespace
