// The skinned hint: timing of the timed hints, text with line separators,
// placement at the work area's edge, the default look's pixels, and the
// application's hint hooks put back when the component goes.

#include "skin/menus/bsSkinHint.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/win/Screen.h"
#include "skin/data/bsUtils.h"

#include "support/FormTestKit.h"

using namespace win;

namespace {

class SkinHintTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        Application->MainForm = form;
        form->SetBounds(100, 100, 300, 200);
        hint = new TbsSkinHint(form);
        form->Show();
        Pump();
    }
    // Counts each Pump as 10 ms, so Wait(200) pumps 20 times and a value between two steps rounds
    // up.
    void Wait(int ms)
    {
        for (int t = 0; t < ms; t += 10) Pump();
    }
    // The handle test comes first so that merely asking whether the hint shows does not request a
    // window handle that has not been allocated.
    bool Shown() { return hint->HintWindow->HandleAllocated() && IsWindowVisible(hint->HintWindow->Handle()); }

    TForm* form = nullptr;
    TbsSkinHint* hint = nullptr;
};

// The second text arrives after 200 ms. At 600 ms in total, but 400 after the second text, nothing
// may show yet; at 550 after it, the hint must be there. A pause counted from the first text would
// already have ended at the earlier check.
TEST_F(SkinHintTest, TimedHintWaitsForThePauseShowsTheLastTextAndHides)
{
    headless::MoveMouse(400, 300);
    Pump();
    hint->ShowDelayedHint("first");
    Wait(200);
    hint->ShowDelayedHint("second");
    Wait(400);
    EXPECT_FALSE(Shown()) << "the pause restarts with the second text";
    Wait(150);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(hint->HintWindow->GetText(), "second");
    const RECT r = hint->HintWindow->BoundsRect();
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 300 + GetSystemMetrics(SM_CYCURSOR)) << "below the cursor";
    Wait(Application->HintHidePause + 20);
    EXPECT_FALSE(Shown());

    hint->ShowDelayedHint("never");
    Wait(300);
    hint->HideHint();
    // Longer than the 550 ms within which the earlier hint appeared, so a pending timer would have
    // fired by now.
    Wait(1000);
    EXPECT_FALSE(Shown()) << "hidden while pending: it never appears";
}

TEST_F(SkinHintTest, LineSeparatorsBreakTheTextAndTheEdgeMovesTheHint)
{
    // The rectangle is empty and gives just the position; the window's size comes from the text,
    // which is why the height can be compared between texts.
    hint->HintWindow->ActivateHint(RECT{200, 200, 200, 200}, "one line");
    const int oneLine = hint->HintWindow->GetHeight();
    hint->HintWindow->ActivateHint(RECT{200, 200, 200, 200}, "one@two");
    EXPECT_EQ(hint->HintWindow->GetText(), "one\n\rtwo");
    EXPECT_GT(hint->HintWindow->GetHeight(), oneLine + 8);
    // With no separator set, the @ is kept as ordinary text.
    hint->LineSeparator.clear();
    hint->HintWindow->ActivateHint(RECT{200, 200, 200, 200}, "one@two");
    EXPECT_EQ(hint->HintWindow->GetText(), "one@two");

    // Work area 0,0-1280,770: past the right edge the hint moves left by
    // its width plus 2, past the bottom up by its height plus 2.
    hint->HintWindow->ActivateHint(RECT{1270, 760, 1270, 760}, "edge");
    const RECT r = hint->HintWindow->BoundsRect();
    EXPECT_EQ(r.left, 1270 - RectWidth(r) - 2);
    EXPECT_EQ(r.top, 760 - RectHeight(r) - 2);
}

TEST_F(SkinHintTest, DefaultLookIsInfoColoursWithAFrameAndText)
{
    hint->HintWindow->ActivateHint(RECT{200, 200, 200, 200}, "WWWW");
    Pump();
    PaintAllNow();
    const Image img = headless::WindowImage(hint->HintWindow->Handle());
    // Swaps red and blue, because a COLORREF keeps red in the low byte and the image keeps it in
    // the high one: 0x0000FF becomes 0xFF0000.
    auto argb = [](TColor c) {
        const COLORREF v = ColorToRGB(c);
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    };
    EXPECT_EQ(img.At(0, 0) & 0xFFFFFFu, argb(clBtnShadow));
    EXPECT_EQ(img.At(1, img.height - 2) & 0xFFFFFFu, argb(clInfoBk));
    int ink = 0;
    // Skips a two-pixel border so that frame pixels are not counted as text.
    for (int y = 2; y < img.height - 2; ++y)
        for (int x = 2; x < img.width - 2; ++x) ink += (img.At(x, y) & 0xFFFFFFu) != argb(clInfoBk);
    EXPECT_GT(ink, 20) << "the text is drawn";
}

TEST_F(SkinHintTest, FreeingTheComponentGivesTheApplicationItsHintHooksBack)
{
    delete hint;
    hint = nullptr;
    EXPECT_FALSE(Application->OnShowHint);
    auto* h = new TbsSkinHint(form);
    bool called = false;
    // Replaces the hook that the component may have installed. Its destructor must therefore clear
    // the hook only while it is still its own, or this handler would be lost.
    Application->OnShowHint = [&](std::string&, bool&, THintInfo&) { called = true; };
    delete h;
    ASSERT_TRUE(Application->OnShowHint);
    std::string s;
    bool can = true;
    THintInfo info;
    Application->OnShowHint(s, can, info);
    EXPECT_TRUE(called) << "a handler set after the component is not dropped";
}

} // namespace
