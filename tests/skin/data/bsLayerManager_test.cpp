/*
 * Drives a layer manager on a simulated desktop and checks its fade, its window's place and
 * styles, click-through and teardown. The fixture puts a recorder in front of UpdateLayeredWindow,
 * so a fade can be read afterwards as a list of alphas. A fade moves on while messages are pumped,
 * which is why the tests call RunFade or PumpMessages between Show and their checks. The last test
 * does without the fixture and checks the composition helpers through replaceable entries.
 */
#include "skin/data/bsLayerManager.h"

#include "support/SkinPictures.h"
#include "skin/data/bsUtils.h"
#include "platform/win/Clock.h"
#include "platform/win/Driver.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace win;

// A clean desktop on the virtual clock; every push to a layered window is
// recorded (and still made).
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWindowSystemForTests();
        SetScreenGeometryForTests(SIZE{1280, 800}, RECT{0, 0, 1280, 770});
        // The real entry has to be saved before it is replaced; taken afterwards, saved_ would
        // hold the recorder and the recorder would call itself without end.
        saved_ = User32Entries().UpdateLayeredWindow;
        // The recorder holds this, so it must not stay installed once the fixture is gone;
        // TearDown puts the saved entry back.
        User32Entries().UpdateLayeredWindow = [this](HWND h, POINT pos, SIZE size, HDC src, uint8_t alpha) {
            pushes.push_back(alpha);
            windows.push_back(h);
            return saved_(h, pos, size, src, alpha);
        };
        // Picture and mask are both 30 x 20, and the mask is opaque white, so it leaves the coded
        // colours as they are.
        skintest::MakeCoded(bitmap, 30, 20);
        mask.SetSize(30, 20);
        skintest::Fill(mask, 0xFFFFFFFF);
    }
    void TearDown() override
    {
        User32Entries().UpdateLayeredWindow = saved_;
        // One test lowers the version to 4.0; raising it here keeps that from reaching the tests
        // that follow.
        SetWindowsVersion(6, 1);
        ResetWindowSystemForTests();
    }

    // Pumps until the fade has ended (or a limit, so a fault cannot hang).
    void RunFade(TbsLayerManager& m)
    {
        for (int i = 0; i < 200 && m.Fading(); ++i) PumpMessages();
    }

    ScopedVirtualClock clock{1000};
    TbsBitmap bitmap, mask;
    // Alphas are kept as int, so a failed comparison prints numbers and not characters.
    std::vector<int> pushes;
    std::vector<HWND> windows;

private:
    decltype(TbsUser32Entries::UpdateLayeredWindow) saved_;
};

TEST_F(LayerTest, FadesInByATenthEvery25ms)
{
    // The step is a tenth in whole numbers. 200 / 10 = 20 lands on the target after ten steps; 255
    // / 10 = 25 reaches 250 after ten, and an eleventh step is cut short at 255.
    struct Case {
        int value;
        std::vector<int> alphas;
    } cases[] = {
        {200, {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200}},
        {255, {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255}},
        // Below 10 a tenth is 0: the fade still moves by 1 and ends.
        {5, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        pushes.clear();
        // A new manager for each case, so no layer or timer is carried over from the one before.
        TbsLayerManager m;
        const DWORD start = GetTickCount();
        m.Show(100, 50, c.value, mask, bitmap);
        EXPECT_TRUE(m.Showing());
        RunFade(m);
        EXPECT_EQ(pushes, c.alphas) << c.value;
        EXPECT_FALSE(m.Fading());
        // n pushes have n - 1 gaps: 11 pushes take at least 250 ms of virtual time, 12 at least
        // 275.
        EXPECT_GE(GetTickCount() - start, DWORD(25 * (c.alphas.size() - 1)));
        for (int i = 0; i < 10; ++i) PumpMessages();
        EXPECT_EQ(pushes.size(), c.alphas.size()) << "the timer stopped";
    }
}

TEST_F(LayerTest, ShowPlacesAndHideRemoves)
{
    TbsLayerManager m;
    m.Show(100, 50, 200, mask, bitmap);
    // The handle is kept because it is needed after Hide, to ask whether that very window is gone.
    const HWND h = m.LayerWindow();
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(IsWindowVisible(h));
    RECT r;
    GetWindowRect(h, &r);
    // The size comes from the picture: 100 + 30 = 130 and 50 + 20 = 70.
    EXPECT_EQ(r, (RECT{100, 50, 130, 70}));
    const LONG_PTR ex = GetWindowLongPtr(h, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_EQ(SendMessage(h, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
    // The picture: colours limited by the white mask's alpha (opaque).
    ASSERT_NE(m.LayerPicture(), nullptr);
    EXPECT_EQ(*m.LayerPicture()->GetPixelPtr(5, 6), skintest::Code(5, 6));

    m.Hide();
    EXPECT_FALSE(m.Showing());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(m.LayerPicture(), nullptr);
    EXPECT_FALSE(m.Fading());
}

TEST_F(LayerTest, ClicksFallThroughToTheWindowBelow)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "LayerTestBelow";
    RegisterClass(wc);
    // This window covers x 80 to 280 and y 40 to 140, so the point (110, 60) lies both in it and
    // in the layer above.
    HWND below = CreateWindowEx(0, "LayerTestBelow", "", WS_POPUP | WS_VISIBLE, 80, 40, 200, 100, 0, 0, 0, nullptr);
    TbsLayerManager m;
    m.Show(100, 50, 200, mask, bitmap);
    EXPECT_EQ(WindowFromPoint(POINT{110, 60}), below);
    InjectMouseButton(MouseButton::Left, true, POINT{110, 60});
    InjectMouseButton(MouseButton::Left, false, POINT{110, 60});
    PumpMessages();
    EXPECT_NE(GetActiveWindow(), m.LayerWindow());
}

TEST_F(LayerTest, NotOnTopWhenAsked)
{
    TbsLayerManager m;
    m.StayOnTop = false;
    m.Show(10, 10, 100, mask, bitmap);
    EXPECT_FALSE(GetWindowLongPtr(m.LayerWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(LayerTest, ShowTwiceKeepsOneLayerFadingAgain)
{
    TbsLayerManager m;
    m.Show(100, 50, 200, mask, bitmap);
    RunFade(m);
    const HWND first = m.LayerWindow();
    TbsBitmap second;
    skintest::MakeCoded(second, 12, 8, 3);
    // The alphas start afresh but windows does not, so the loop at the end sees the handles of
    // both fades.
    pushes.clear();
    m.Show(300, 60, 100, mask, second);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(m.LayerWindow()));
    EXPECT_EQ(m.LayerPicture()->Width(), 12);
    // The second fade starts from 0 and not from the 200 the first one ended at.
    EXPECT_EQ(m.CurrentAlpha(), 0);
    RunFade(m);
    EXPECT_EQ(pushes.front(), 0);
    EXPECT_EQ(pushes.back(), 100);
    for (HWND h : windows) EXPECT_TRUE(h == first || h == m.LayerWindow());
}

TEST_F(LayerTest, HideWithNothingShownAndOldSystems)
{
    TbsLayerManager m;
    m.Hide();
    EXPECT_FALSE(m.Showing());
    SetWindowsVersion(4, 0);
    m.Show(1, 1, 200, mask, bitmap);
    EXPECT_FALSE(m.Showing());
    EXPECT_EQ(m.LayerWindow(), 0u);
    EXPECT_TRUE(pushes.empty());
}

TEST_F(LayerTest, FreeingTheManagerFreesTheLayer)
{
    HWND h;
    {
        TbsLayerManager m;
        m.Show(100, 50, 200, mask, bitmap);
        h = m.LayerWindow();
    }
    EXPECT_FALSE(IsWindow(h));
    // A timer that outlived the manager would fire during these pumps.
    for (int i = 0; i < 5; ++i) PumpMessages();
}

TEST(Compositor, AbsentHereAndRecordsWhatItWouldAsk)
{
    EXPECT_FALSE(IsCompositionEnabled());
    // With no entries filled in, both helpers must simply return.
    SetWindowTransitions(5, false);
    EnableBlurBehindWindow(5, true, 0);

    struct Call {
        uint32_t flags;
        int32_t enable;
        HRGN region;
    };
    std::vector<Call> calls;
    std::vector<int32_t> values;
    DwmEntries().EnableBlurBehindWindow = [&](HWND, uint32_t f, int32_t e, HRGN r, int32_t) { calls.push_back({f, e, r}); };
    DwmEntries().SetWindowAttribute = [&](HWND, int attr, int32_t v) {
        EXPECT_EQ(attr, 3);
        values.push_back(v);
    };
    EnableBlurBehindWindow(5, true, 0);
    EnableBlurBehindWindow(5, false, 77);
    SetWindowTransitions(5, false);
    SetWindowTransitions(5, true);
    // The entries hold references to local vectors. They are reset before the ASSERT, which could
    // leave the test early and let them dangle.
    DwmEntries() = TbsDwmEntries{};
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].flags, 1u);
    EXPECT_EQ(calls[0].enable, -1);
    EXPECT_EQ(calls[0].region, 0u);
    // A region adds 2 to the flags: 1 without one, 3 with region 77.
    EXPECT_EQ(calls[1].flags, 3u);
    EXPECT_EQ(calls[1].enable, 0);
    // The attribute is the reverse of the argument: false sends -1, true sends 0.
    EXPECT_EQ(values, (std::vector<int32_t>{-1, 0}));
}

} // namespace
