// The headless display: composition of top-level windows (z-order,
// shapes, constant and per-pixel alpha) and input through its test side.

#include "platform/win/drivers/headless/Headless.h"

#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace win;


// Shows real windows on the headless display, feeds it clicks and compares pixels. FillProc fills
// a window with the colour held in its user data and changes that value to black on a left press,
// so either the pixels or the stored value tell which window was painted or clicked. Make stores
// the colour before it shows the window, so the first paint already finds it. Painting or pumping
// has to come before the desktop is read.
LRESULT FillProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(h, GWLP_USERDATA)));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    // Only the stored colour changes here, and a repaint is needed to show it. There is no return,
    // so the press still reaches DefWindowProc.
    if (m == WM_LBUTTONDOWN) SetWindowLongPtr(h, GWLP_USERDATA, RGB(0, 0, 0));
    return DefWindowProc(h, m, w, l);
}

class Headless : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(headless::Use());
        // Empty values give the default screen, which the first test finds to be 1280 by 800.
        SetScreenGeometryForTests(SIZE{}, RECT{});
        ResetWindowSystemForTests();
        // SetUp runs for every test but the class is registered once per process, which relies on
        // it outliving ResetWindowSystemForTests.
        static bool registered = false;
        if (!registered) {
            registered = true;
            WNDCLASS wc;
            wc.lpfnWndProc = FillProc;
            wc.lpszClassName = "Fill";
            RegisterClass(wc);
        }
    }
    void TearDown() override { ResetWindowSystemForTests(); }

    HWND Make(RECT r, COLORREF c, DWORD ex = 0)
    {
        HWND h = CreateWindowEx(ex, "Fill", "", WS_POPUP, r.left, r.top, RectW(r), RectH(r), 0, 0, 0, nullptr);
        SetWindowLongPtr(h, GWLP_USERDATA, static_cast<LONG_PTR>(c));
        ShowWindow(h, SW_SHOW);
        return h;
    }
    // A COLORREF keeps red in its low byte while image pixels are 0xAARRGGBB, so red and blue
    // change places: RGB(255, 0, 0) is 0x0000FF and becomes 0xFFFF0000.
    static uint32_t Px(COLORREF c) { return 0xFF000000u | (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c); }

    ScopedVirtualClock clock{5000};
};

TEST_F(Headless, ScreenDefaultsAndChooser)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The work area ends 30 rows above the bottom of the 800-row screen.
    EXPECT_EQ(work, Rect(0, 0, 1280, 770));
    std::vector<std::string> both{"headless", "x11"};
    // The arguments are the requested name, the X display and the available drivers. Without a
    // request, a display selects x11 if it is available, otherwise headless is taken; when the
    // list is empty the answer is "null".
    EXPECT_EQ(ChooseDriverName(nullptr, ":0", both), "x11");
    EXPECT_EQ(ChooseDriverName("headless", ":0", both), "headless");
    EXPECT_EQ(ChooseDriverName(nullptr, nullptr, both), "headless");
    EXPECT_EQ(ChooseDriverName(nullptr, ":0", {"headless"}), "headless");
    EXPECT_EQ(ChooseDriverName("bogus", "", {}), "null");
}

TEST_F(Headless, DesktopComposesWindowsInZOrderWithShapesAndAlpha)
{
    HWND back = Make(Rect(0, 0, 100, 100), RGB(255, 0, 0));
    HWND front = Make(Rect(50, 50, 150, 150), RGB(0, 0, 255));
    // The region is in window coordinates, so with the window at (50, 50) it covers 50 to 89 on
    // the screen. That puts (85, 85) inside and (95, 95) outside.
    SetWindowRgn(front, CreateRectRgn(0, 0, 40, 40), FALSE); // only its corner shows
    HWND half = Make(Rect(200, 0, 300, 100), RGB(0, 255, 0), WS_EX_LAYERED);
    SetLayeredWindowAttributes(half, 0, 128, LWA_ALPHA);
    PaintAllNow();
    Image d = headless::Desktop();
    ASSERT_EQ(d.width, 1280);
    EXPECT_EQ(d.At(10, 10), Px(RGB(255, 0, 0)));
    EXPECT_EQ(d.At(60, 60), Px(RGB(0, 0, 255)));
    EXPECT_EQ(d.At(85, 85), Px(RGB(0, 0, 255)));
    EXPECT_EQ(d.At(95, 95), Px(RGB(255, 0, 0))); // outside the shape the back window shows
    EXPECT_EQ(d.At(120, 120), headless::kDesktopColour); // outside the shape
    uint32_t mix = d.At(250, 50);
    // Alpha 128 is about half: 255 green gives 128, and half of the desktop's 0x6E (110) adds 55,
    // so about 183. The window has no red, which leaves half of the desktop's 0x3A, or 29. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(static_cast<int>((mix >> 8) & 0xFF), 128 + 0x6E / 2, 1);
    EXPECT_NEAR(static_cast<int>((mix >> 16) & 0xFF), 0x3A / 2, 1);
    // Raising the back window covers the front one.
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PaintAllNow();
    EXPECT_EQ(headless::Desktop().At(60, 60), Px(RGB(255, 0, 0)));
    // A hidden window leaves the desktop.
    ShowWindow(back, SW_HIDE);
    PaintAllNow();
    EXPECT_EQ(headless::Desktop().At(10, 10), headless::kDesktopColour);
    // Screenshots as PNG files read back the same pixels.
    std::string shot = "/tmp/quenlo_headless_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(headless::SaveScreenshot(shot));
    auto back_ = DecodePng(*ReadFileBytes(shot));
    ASSERT_TRUE(back_.ok());
    EXPECT_EQ(back_.value().At(85, 85) & 0xFFFFFFu, 0x0000FFu);
    ASSERT_TRUE(headless::SaveWindowShot(front, shot));
    auto win_ = DecodePng(*ReadFileBytes(shot));
    ASSERT_TRUE(win_.ok());
    // The picture has the full window size, not the 40 by 40 of the shape; what the shape cuts off
    // has alpha 0.
    EXPECT_EQ(win_.value().width, 100);
    EXPECT_EQ(win_.value().At(60, 60) >> 24, 0u);
    DeleteFile(shot);
    EXPECT_FALSE(headless::SaveWindowShot(0xFFFF, shot));
    // One window alone, its shape as transparency.
    Image one = headless::WindowImage(front);
    EXPECT_EQ(one.width, 100);
    EXPECT_EQ(one.At(10, 10), Px(RGB(0, 0, 255)));
    EXPECT_EQ(one.At(60, 60) >> 24, 0u);
}

TEST_F(Headless, PerPixelAlphaPicturesBlendOverTheDesktop)
{
    HWND l = CreateWindowEx(WS_EX_LAYERED, "Fill", "", WS_POPUP | WS_VISIBLE, 0, 0, 2, 1, 0, 0, 0, nullptr);
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(2, 1, &bits);
    bits[0] = 0xFF00FF00u;  // opaque green
    bits[1] = 0x80800000u;  // half red, premultiplied
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, bmp);
    POINT dst{10, 10}, src{0, 0};
    SIZE sz{2, 1};
    BLENDFUNCTION_ULW bf;
    ASSERT_TRUE(UpdateLayeredWindow(l, 0, &dst, &sz, mem, &src, 0, &bf, ULW_ALPHA));
    PumpMessages();
    Image d = headless::Desktop();
    EXPECT_EQ(d.At(10, 10), 0xFF00FF00u);
    uint32_t p = d.At(11, 10);
    // The source is premultiplied, so its 0x80 is added as it stands to half of the desktop's red:
    // 128 + 29 = 157. Multiplying by alpha again would give about 93.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x80 + 0x3A / 2, 2);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xA5 / 2, 2);
    Image alone = headless::WindowImage(l);
    // WindowImage divides the colour by alpha again: 0x80 red at alpha 0x80 comes back as 0xFF.
    EXPECT_EQ(alone.At(1, 0), 0x80FF0000u); // straight alpha again
    // The DC goes first, because a bitmap should not be deleted while it is selected into one.
    DeleteDC(mem);
    DeleteObject(bmp);
}

TEST_F(Headless, InjectedClicksReachTheWindowUnderThePointer)
{
    HWND a = Make(Rect(0, 0, 100, 100), RGB(255, 0, 0));
    HWND b = Make(Rect(50, 0, 150, 100), RGB(0, 0, 255));
    PaintAllNow();
    headless::Click(20, 20); // only a is there
    PumpMessages();
    EXPECT_EQ(GetWindowLongPtr(a, GWLP_USERDATA), static_cast<LONG_PTR>(RGB(0, 0, 0)));
    EXPECT_EQ(GetWindowLongPtr(b, GWLP_USERDATA), static_cast<LONG_PTR>(RGB(0, 0, 255)));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetTopWindow(0), a);
    // The click only stored black in the user data, so without this the window would keep its red
    // pixels.
    InvalidateRect(a, nullptr, TRUE);
    PaintAllNow();
    // The point (75, 50) lies in both windows and b was created on top, so black here proves both
    // the raise and the repaint.
    EXPECT_EQ(headless::Desktop().At(75, 50), 0xFF000000u); // a came to the front, painted black
    EXPECT_EQ(headless::CursorShape(), 0u);
    EnableWindow(a, FALSE);
    headless::Click(20, 20);
    PumpMessages();
    // The click on the disabled window beeps, and the count of 1 shows that the earlier click on
    // the enabled one did not.
    EXPECT_EQ(headless::Beeps(), 1);
}

TEST_F(Headless, AWindowShowsNoneOfAFreedWindowsPixelsAndAResizeKeepsWhatFits)
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc; // draws nothing of its own
        wc.lpszClassName = "Blank";
        RegisterClass(wc);
    }
    // Back buffers are recycled between windows of about one size.
    HWND red = Make(Rect(0, 0, 400, 300), RGB(255, 0, 0));
    PaintAllNow();
    ASSERT_EQ(headless::WindowImage(red).At(200, 150), Px(RGB(255, 0, 0)));
    DestroyWindow(red);
    // It has the same size as the window just destroyed, so it is likely to get that back buffer.
    // As its procedure draws nothing, red left in the buffer would show up in the checks below.
    HWND blank = CreateWindowEx(0, "Blank", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
    PaintAllNow();
    Image fresh = headless::WindowImage(blank);
    ASSERT_EQ(fresh.width, 400);
    for (POINT p : {POINT{0, 0}, POINT{200, 150}, POINT{399, 299}}) EXPECT_EQ(fresh.At(p.x, p.y), 0xFF000000u);
    // Growing keeps what was drawn; the new strip is black, not old pixels.
    HDC dc = GetDC(blank);
    RECT all{0, 0, 400, 300};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // Painted through GetDC and not in WM_PAINT, so the window cannot draw the green again; after
    // the resize it can only come from the kept pixels.
    FillRect(dc, &all, green);
    DeleteObject(green);
    ReleaseDC(blank, dc);
    // Only the height grows, from 300 to 340. Row 150 is therefore old content, and row 320 lies
    // in the new strip.
    SetWindowPos(blank, 0, 0, 0, 400, 340, SWP_NOMOVE | SWP_NOZORDER);
    PaintAllNow();
    Image grown = headless::WindowImage(blank);
    ASSERT_EQ(grown.height, 340);
    EXPECT_EQ(grown.At(200, 150), Px(RGB(0, 255, 0)));
    EXPECT_EQ(grown.At(200, 320), 0xFF000000u);
}

} // namespace
