// The track edit: typed numbers against the range, keys and wheel, and the
// popup slider's place, focus and closing.

#include "skin/boxes/bsSkinTrackEdit.h"

#include "support/EditKit.h"
#include "platform/components/Button.h"
#include "platform/win/Screen.h"

using namespace skinctl;
using win::POINT;
using win::RECT;

namespace {

// The form's top-left is put at (100, 100) on screen because the slider is a window of its own,
// placed in screen coordinates. The edit starts every test with the keyboard focus, which Type and
// Key rely on. The second button gives the focus somewhere else to go.
class TrackEditTest : public SkinControlTest {
protected:
    TForm* f = nullptr;
    TbsSkinTrackEdit* e = nullptr;
    TButton* other = nullptr;
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm(400, 300);
        f->SetBounds(100, 100, 400, 300);
        other = new TButton(f);
        other->SetParent(f);
        other->SetBounds(300, 250, 60, 24);
        e = new TbsSkinTrackEdit(f);
        e->SetParent(f);
        e->SetBounds(10, 10, 120, 20);
        f->Show();
        Pump();
        e->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        delete f;
        SkinControlTest::TearDown();
    }
    // The text is emptied first so each string is typed from scratch. The characters go to
    // whichever control has the focus, so the edit must hold it. Emptying the text leaves the
    // value as it was.
    void Type(const std::string& s)
    {
        e->SetText("");
        win::headless::Type(s);
        Pump();
    }
    RECT SliderRect()
    {
        RECT r{};
        win::GetWindowRect(e->Slider()->Handle(), &r);
        return r;
    }
};

TEST_F(TrackEditTest, TypedNumbersAgainstTheRange)
{
    // The text and the value are checked apart, since they may differ while typing. "300" passes
    // the top and is cut to 255 at once, but "-5" and "5" below the bottom stay visible while the
    // value is already clamped. A range of 0 to 0 means no limits, so 77 passes. "99999999999"
    // does not fit an int and still ends at 255.
    struct Case {
        int min, max;
        const char* typed;
        const char* shown;
        int value;
    } cases[] = {
        {0, 255, "300", "255", 255}, {0, 255, "-", "-", 7},   {0, 255, "-5", "-5", 0}, {10, 100, "5", "5", 10},
        {0, 0, "77", "77", 77},      {0, 255, "12-", "12-", 12}, {0, 255, "99999999999", "255", 255},
    };
    for (const Case& c : cases) {
        e->SetMinValue(c.min);
        e->SetMaxValue(c.max);
        // A known start value shows what a lone "-" does: it is no number yet, so the value stays
        // 7.
        e->SetValue(7);
        Type(c.typed);
        EXPECT_EQ(e->GetText(), c.shown) << c.typed;
        EXPECT_EQ(e->GetValue(), c.value) << c.typed;
    }
    // Leaving shows the clamped value.
    e->SetMinValue(0);
    e->SetMaxValue(255);
    Type("-5");
    other->SetFocus();
    Pump();
    EXPECT_EQ(e->GetText(), "0");
}

TEST_F(TrackEditTest, KeyFilterBeepsAndTypingGoesOnAfterACorrection)
{
    e->SetMaxValue(255);
    // The beep counter is shared by the process, so earlier beeps must be cleared. Of "-a-" the
    // first minus is taken, while the letter and the second minus are refused with a beep each,
    // giving 2.
    win::ResetMessageBeepsForTests();
    Type("-a-");
    EXPECT_EQ(e->GetText(), "-");
    EXPECT_EQ(win::MessageBeepCountForTests(), 2);
    // 299 is corrected to 255, then the last 9 makes 2559, which is corrected again. The text
    // alone would not show a misplaced caret; the Backspace after it does, as it removes the final
    // 5.
    Type("2999");
    EXPECT_EQ(e->GetText(), "255");
    win::headless::Key(win::VK_BACK);
    Pump();
    EXPECT_EQ(e->GetText(), "25"); // the caret stayed at the end
}

TEST_F(TrackEditTest, KeysAndWheelStep)
{
    e->Increment = 5;
    e->SetValue(50);
    Key(win::VK_UP);
    EXPECT_EQ(e->GetValue(), 55);
    Key(win::VK_DOWN);
    Key(win::VK_DOWN);
    EXPECT_EQ(e->GetValue(), 45);
    const POINT s = At(e, {5, 5});
    // The wheel runs opposite to the arrow keys' sense of up: a negative delta raises the value
    // from 45 to 50, a positive one lowers it again.
    win::headless::Wheel(s.x, s.y, -120); // towards the user
    Pump();
    EXPECT_EQ(e->GetValue(), 50);
    win::headless::Wheel(s.x, s.y, 120);
    Pump();
    EXPECT_EQ(e->GetValue(), 45);
    // No range is set in this test, so 100 is the limit the control starts with, and a step of 5
    // from there is held back.
    e->SetValue(100);
    Key(win::VK_UP);
    EXPECT_EQ(e->GetValue(), 100);
}

TEST_F(TrackEditTest, SliderOpensBelowOrAboveAndInsideTheWorkArea)
{
    struct Case {
        RECT work;
        int kindLeft, sliderWidth;
        POINT where; // the slider's top-left relative to the edit's top-left on screen
        bool above;
    } cases[] = {
        {{0, 0, 1280, 770}, 0, 0, {0, 0}, false},
        {{0, 0, 1280, 140}, 0, 0, {0, 0}, true},
        {{0, 0, 200, 770}, 0, 0, {0, 0}, false},
        {{0, 0, 1280, 770}, 1, 200, {120 - 200, 0}, false},
    };
    for (const Case& c : cases) {
        win::SetScreenGeometryForTests(win::SIZE{1280, 800}, c.work);
        e->PopupKind = c.kindLeft ? TbsTrackBarPopupKind::tbpLeft : TbsTrackBarPopupKind::tbpRight;
        e->TrackBarWidth = c.sliderWidth;
        e->ShowTrackBar();
        Pump();
        ASSERT_TRUE(e->Slider()->GetVisible());
        const POINT o = e->Parent()->ClientToScreen({e->GetLeft(), e->GetTop()});
        const RECT r = SliderRect();
        // A TrackBarWidth of 0 makes the slider as wide as the edit, 120 pixels.
        const int w = c.sliderWidth ? c.sliderWidth : 120;
        EXPECT_EQ(r.right - r.left, w);
        int x = o.x + c.where.x;
        if (x + w > c.work.right) x = c.work.right - w;
        EXPECT_EQ(r.left, x) << c.work.right;
        if (c.above)
            EXPECT_EQ(r.bottom, o.y);
        else
            EXPECT_EQ(r.top, o.y + e->GetHeight());
        // Closing it makes the next case open the slider anew, so its position is worked out from
        // that case's work area.
        e->HideTrackBar();
    }
}

// An edit in the work area's bottom-right corner with a slider wider than
// itself opens the slider from its button above itself, ending at the work
// area's right edge.
TEST_F(TrackEditTest, ASliderOpenedInTheBottomRightCornerStaysInsideTheWorkArea)
{
    const RECT work{0, 0, 1280, 770};
    win::SetScreenGeometryForTests(win::SIZE{1280, 800}, work);
    e->TrackBarWidth = 200;
    f->SetBounds(work.right - 400, work.bottom - 300, 400, 300);
    e->SetBounds(270, 270, 120, 20);
    Pump();
    const POINT at = e->Parent()->ClientToScreen(POINT{e->GetLeft(), e->GetTop()});
    // These guards prove that the position really needs correcting on both axes. Without them the
    // test could pass with a slider that simply fitted. The vertical guard has to wait until the
    // slider is open, because it uses the slider's real height.
    ASSERT_GT(at.x + 200, work.right) << "the slider would pass the right edge";
    Click(e, {e->ClientWidth() + 5, 8}); // on the push button in the frame
    ASSERT_TRUE(e->Slider()->GetVisible());
    const RECT r = SliderRect();
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.right, work.right);
    ASSERT_GT(at.y + e->GetHeight() + (r.bottom - r.top), work.bottom) << "no room below";
    EXPECT_EQ(r.bottom, at.y) << "above the edit";
    EXPECT_GE(r.top, work.top);
}

TEST_F(TrackEditTest, SliderAndTextFollowEachOtherAndFocusStays)
{
    e->SetValue(40);
    Click(e, {e->ClientWidth() + 5, 8}); // on the push button in the frame
    Pump();
    ASSERT_TRUE(e->Slider()->GetVisible());
    EXPECT_EQ(e->Slider()->GetValue(), 40);
    // The key goes to the edit, which keeps the focus while the slider is open, and the new value
    // is passed on to the slider.
    Key(win::VK_UP);
    EXPECT_EQ(e->Slider()->GetValue(), 41);
    EXPECT_EQ(e->GetText(), "41");
    e->Slider()->SetValue(70); // as a drag does
    EXPECT_EQ(e->GetText(), "70");
    EXPECT_EQ(e->GetValue(), 70);

    const RECT r = SliderRect();
    // A click on the slider itself must neither take the focus from the edit nor close the popup.
    win::headless::MoveMouse(r.left + 5, r.top + 5);
    win::headless::Click(r.left + 5, r.top + 5);
    Pump();
    EXPECT_TRUE(e->Focused());
    EXPECT_TRUE(e->Slider()->GetVisible());

    Click(other, {5, 5}); // another control takes the mouse
    EXPECT_FALSE(e->Slider()->GetVisible());
    e->SetFocus();
    Pump();
    // The slider is hidden here, so the toggle opens it. This time the focus moves without a mouse
    // press, which must close it as well.
    e->ToggleTrackBar();
    other->SetFocus();
    Pump();
    EXPECT_FALSE(e->Slider()->GetVisible());
}

} // namespace
