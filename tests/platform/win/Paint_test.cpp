// Painting: the order of the paint cycle, clipping of child windows in the
// top-level back buffer, and what the driver is handed.

#include "support/WindowTestKit.h"

#include "platform/win/Gdi.h"

namespace wtest {
namespace {

using Seq = std::vector<std::string>;

// A display that keeps the last frame of every window.
struct Frame {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    bool shaped = false;
    bool perPixel = false;
    BYTE alpha = 255;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};
std::map<HWND, Frame> g_frames;

class RecordingDriver : public Driver {
public:
    const char* Name() const override { return "record"; }
    bool Open() override { return true; }
    SIZE ScreenSize() override { return SIZE{1280, 800}; }
    RECT WorkArea() override { return RECT{0, 0, 1280, 800}; }
    void Present(HWND h, const FrameImage& f) override
    {
        Frame& fr = g_frames[h];
        fr.w = f.pixels.width;
        fr.h = f.pixels.height;
        fr.px.assign(static_cast<size_t>(fr.w) * fr.h, 0);
        for (int y = 0; y < fr.h; ++y)
            for (int x = 0; x < fr.w; ++x) fr.px[static_cast<size_t>(y) * fr.w + x] = f.pixels.bits[y * f.pixels.stride + x];
        fr.shaped = f.shape != nullptr;
        fr.perPixel = f.perPixelAlpha;
        fr.alpha = f.constantAlpha;
    }
    void WaitEvents(int) override {}
    void Wake() override {}
};

class Painting : public WindowTest {
protected:
    void SetUp() override
    {
        RegisterDriver("record", [] { return std::unique_ptr<Driver>(new RecordingDriver); });
        ASSERT_TRUE(UseDriver("record"));
        g_frames.clear();
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        UseDriver("null");
    }

    // A procedure that fills its client with a colour.
    void FillOnPaint(HWND h, COLORREF c)
    {
        On(h, [c](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(self, &ps);
            SelectClipRgn(dc, 0); // cannot widen what the window system allows
            RECT r;
            GetClientRect(self, &r);
            HBRUSH b = CreateSolidBrush(c);
            FillRect(dc, &r, b);
            DeleteObject(b);
            EndPaint(self, &ps);
            return 0;
        });
    }
};

constexpr uint32_t Bgr(COLORREF c) { return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c); }

TEST_F(Painting, ParentsPaintBeforeChildrenAndEraseComesFirst)
{
    HWND p = Top("p", Rect(0, 0, 100, 100));
    HWND a = Child("a", p, Rect(0, 0, 50, 50));
    HWND b = Child("b", p, Rect(50, 0, 100, 50));
    HWND g = Child("g", a, Rect(0, 0, 10, 10));
    (void)b;
    (void)g;
    Log().clear();
    PaintAllNow();
    // Siblings paint from the bottom up (b, created later, lies below a), so the upper one wins.
    EXPECT_EQ(Only({"PAINT", "ERASEBKGND"}), (Seq{"p:PAINT", "p:ERASEBKGND", "b:PAINT", "b:ERASEBKGND", "a:PAINT",
                                                 "a:ERASEBKGND", "g:PAINT", "g:ERASEBKGND"}));
    // Everything is valid now; a partial invalidation repaints only what it touches.
    Log().clear();
    RECT r = Rect(60, 10, 70, 20);
    InvalidateRect(p, &r, FALSE);
    PaintAllNow();
    EXPECT_EQ(Only({"PAINT", "ERASEBKGND"}), (Seq{"p:PAINT", "b:PAINT"}));
    // A procedure that never validates is not asked again and again.
    On(p, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT) return 0;
        return std::nullopt;
    });
    InvalidateRect(p, nullptr, TRUE);
    Log().clear();
    PumpMessages();
    PumpMessages();
    EXPECT_EQ(Only({"PAINT"}).front(), "p:PAINT");
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "p:PAINT"), 1);
}

TEST_F(Painting, ChildrenDrawIntoTheTopLevelBufferWithClipping)
{
    HWND p = Top("p", Rect(10, 10, 110, 110), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND c = Child("c", p, Rect(20, 20, 60, 60));
    HWND inner = Child("i", c, Rect(30, 30, 80, 80)); // sticks out of its parent
    FillOnPaint(p, RGB(255, 0, 0));
    FillOnPaint(c, RGB(0, 255, 0));
    FillOnPaint(inner, RGB(0, 0, 255));
    PaintAllNow();
    const Frame& f = g_frames[p];
    ASSERT_EQ(f.w, 100);
    EXPECT_EQ(f.At(5, 5), Bgr(RGB(255, 0, 0)));
    EXPECT_EQ(f.At(25, 25), Bgr(RGB(0, 255, 0)));
    EXPECT_EQ(f.At(55, 55), Bgr(RGB(0, 0, 255)));
    EXPECT_EQ(f.At(65, 65), Bgr(RGB(255, 0, 0))); // the grandchild is cut at its parent's edge
    // With WS_CLIPCHILDREN the parent's own repaint leaves the child's pixels alone.
    InvalidateRect(p, nullptr, FALSE);
    FillOnPaint(p, RGB(9, 9, 9));
    Log().clear();
    PaintAllNow();
    EXPECT_EQ(Only({"PAINT"}), (Seq{"p:PAINT"}));
    EXPECT_EQ(g_frames[p].At(25, 25), Bgr(RGB(0, 255, 0)));
    EXPECT_EQ(g_frames[p].At(5, 5), Bgr(RGB(9, 9, 9)));
    // Without it, the children are invalidated and painted over the parent.
    SetWindowLongPtr(p, GWL_STYLE, GetWindowLongPtr(p, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
    InvalidateRect(p, nullptr, FALSE);
    Log().clear();
    PaintAllNow();
    EXPECT_EQ(Only({"PAINT"}), (Seq{"p:PAINT", "c:PAINT", "i:PAINT"}));
}

// A lower sibling that repaints stays behind a WS_CLIPSIBLINGS sibling above it.
TEST_F(Painting, ClipSiblingsKeepsTheUpperSiblingOnTop)
{
    HWND p = Top("p", Rect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND low = Child("low", p, Rect(10, 10, 60, 60));
    HWND high = Child("high", p, Rect(40, 40, 90, 90));
    SetWindowPos(high, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FillOnPaint(low, RGB(255, 0, 0));
    FillOnPaint(high, RGB(0, 0, 255));
    PaintAllNow();
    ASSERT_EQ(g_frames[p].At(50, 50), Bgr(RGB(0, 0, 255)));
    for (const bool clip : {true, false}) {
        SCOPED_TRACE(clip);
        const LONG_PTR style = GetWindowLongPtr(low, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CLIPSIBLINGS);
        SetWindowLongPtr(low, GWL_STYLE, clip ? style | WS_CLIPSIBLINGS : style);
        InvalidateRect(low, nullptr, FALSE);
        FillOnPaint(low, clip ? RGB(0, 255, 0) : RGB(9, 9, 9));
        Log().clear();
        PaintAllNow();
        EXPECT_EQ(Only({"PAINT"}), (Seq{"low:PAINT"}));
        EXPECT_EQ(g_frames[p].At(20, 20), Bgr(clip ? RGB(0, 255, 0) : RGB(9, 9, 9)));
        EXPECT_EQ(g_frames[p].At(50, 50), clip ? Bgr(RGB(0, 0, 255)) : Bgr(RGB(9, 9, 9)))
            << "without the style the lower sibling draws over the upper one";
    }
}

// A child that moves or hides gives back the parent's pixels it covered.
TEST_F(Painting, MovedOrHiddenChildUncoversTheParent)
{
    HWND p = Top("p", Rect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND c = Child("c", p, Rect(10, 10, 30, 30));
    FillOnPaint(p, RGB(255, 0, 0));
    FillOnPaint(c, RGB(0, 255, 0));
    PaintAllNow();
    ASSERT_EQ(g_frames[p].At(15, 15), Bgr(RGB(0, 255, 0)));
    SetWindowPos(c, 0, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(p, &u, FALSE));
    EXPECT_LE(u.left, 10);
    EXPECT_LE(u.top, 10);
    EXPECT_GE(u.right, 30);
    EXPECT_GE(u.bottom, 30);
    PaintAllNow();
    EXPECT_EQ(g_frames[p].At(15, 15), Bgr(RGB(255, 0, 0)));
    EXPECT_EQ(g_frames[p].At(55, 55), Bgr(RGB(0, 255, 0)));
    ShowWindow(c, SW_HIDE);
    PaintAllNow();
    EXPECT_EQ(g_frames[p].At(55, 55), Bgr(RGB(255, 0, 0)));
}

// An invalidation without erase does not cancel an erase still pending.
TEST_F(Painting, PendingEraseSurvivesALaterInvalidationWithoutErase)
{
    HWND p = Top("p", Rect(0, 0, 100, 100));
    PaintAllNow();
    RECT a = Rect(0, 0, 20, 20), b = Rect(40, 40, 60, 60);
    InvalidateRect(p, &a, TRUE);
    InvalidateRect(p, &b, FALSE);
    Log().clear();
    PaintAllNow();
    EXPECT_EQ(Only({"ERASEBKGND", "PAINT"}), (Seq{"p:PAINT", "p:ERASEBKGND"}));
}

TEST_F(Painting, DcOriginsAndTheClassBackground)
{
    WNDCLASS wc;
    wc.lpfnWndProc = CALLBACK_LogProc;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Backed";
    RegisterClass(wc);
    HWND p = Top("p", Rect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE | WS_BORDER, 0, "Backed");
    PaintAllNow();
    EXPECT_EQ(g_frames[p].At(50, 50), Bgr(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(g_frames[p].At(0, 0), Bgr(GetSysColor(COLOR_WINDOWFRAME))); // the plain frame
    // A client DC starts at the client origin; a window DC at the corner.
    HDC dc = GetDC(p);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    ReleaseDC(p, dc);
    HDC wdc = GetWindowDC(p);
    SetPixel(wdc, 99, 99, RGB(4, 5, 6));
    ReleaseDC(p, wdc);
    PumpMessages();
    EXPECT_EQ(g_frames[p].At(1, 1), Bgr(RGB(1, 2, 3)));
    EXPECT_EQ(g_frames[p].At(99, 99), Bgr(RGB(4, 5, 6)));
    EXPECT_EQ(WindowFromDC(dc), 0u); // released
}

TEST_F(Painting, RedrawWindowFlagsAndUpdateRegions)
{
    HWND p = Top("p", Rect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE | WS_BORDER);
    HWND c = Child("c", p, Rect(10, 10, 30, 30));
    PaintAllNow();
    RECT u;
    EXPECT_FALSE(GetUpdateRect(p, &u, FALSE));

    // Update now: frame, background and paint of each window before its
    // children, all before the call returns.
    Log().clear();
    RedrawWindow(p, nullptr, 0, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(Only({"NCPAINT", "ERASEBKGND", "PAINT"}),
              (Seq{"p:NCPAINT", "p:ERASEBKGND", "p:PAINT", "c:ERASEBKGND", "c:PAINT"}));

    // Erase now leaves the painting to the loop, which does not erase again.
    Log().clear();
    RedrawWindow(p, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
    EXPECT_EQ(Only({"NCPAINT", "ERASEBKGND", "PAINT"}), (Seq{"p:ERASEBKGND", "c:ERASEBKGND"}));
    Log().clear();
    PaintAllNow();
    EXPECT_EQ(Only({"NCPAINT", "ERASEBKGND", "PAINT"}), (Seq{"p:PAINT", "c:PAINT"}));

    // A region (client coordinates) without erase; a frame-only redraw
    // reaches only WM_NCPAINT.
    HRGN r = CreateRectRgn(50, 50, 60, 60);
    InvalidateRgn(p, r, FALSE);
    DeleteObject(r);
    EXPECT_TRUE(GetUpdateRect(p, &u, FALSE));
    EXPECT_EQ(u, Rect(50, 50, 60, 60));
    Log().clear();
    UpdateWindow(p);
    EXPECT_EQ(Only({"NCPAINT", "ERASEBKGND", "PAINT"}), (Seq{"p:PAINT"}));
    Log().clear();
    RedrawWindow(p, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(Only({"NCPAINT", "ERASEBKGND"}), (Seq{"p:NCPAINT"}));

    // Validation of a part keeps the rest; without children it spares theirs.
    Log().clear();
    RECT all = Rect(0, 0, 98, 98);
    InvalidateRect(p, &all, FALSE);
    RECT left = Rect(0, 0, 49, 98);
    RedrawWindow(p, &left, 0, RDW_VALIDATE);
    EXPECT_TRUE(GetUpdateRect(p, &u, FALSE));
    EXPECT_EQ(u, Rect(49, 0, 98, 98));
    EXPECT_TRUE(GetUpdateRect(c, &u, FALSE)); // under the parent's invalid area (no WS_CLIPCHILDREN)
    RedrawWindow(p, nullptr, 0, RDW_VALIDATE | RDW_ALLCHILDREN);
    EXPECT_FALSE(GetUpdateRect(p, &u, FALSE));
    EXPECT_FALSE(GetUpdateRect(c, &u, FALSE));
    PaintAllNow();
    EXPECT_EQ(Only({"PAINT"}), Seq{});
}

TEST_F(Painting, ShapesAndLayeredWindowsReachTheDriver)
{
    HWND h = Top("w", Rect(0, 0, 50, 50));
    EXPECT_TRUE(SetWindowRgn(h, CreateEllipticRgn(0, 0, 50, 50), TRUE));
    PaintAllNow();
    EXPECT_TRUE(g_frames[h].shaped);
    // Outside the shape the pointer passes through.
    EXPECT_EQ(WindowFromPoint(POINT{1, 1}), 0u);
    EXPECT_EQ(WindowFromPoint(POINT{25, 25}), h);

    HWND l = Top("l", Rect(100, 100, 104, 102), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(4, 2, &bits);
    for (int i = 0; i < 8; ++i) bits[i] = i < 4 ? 0x80400000u : 0u; // half-transparent row, invisible row
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, bmp);
    POINT dst{200, 200}, src{0, 0};
    SIZE sz{4, 2};
    BLENDFUNCTION_ULW bf;
    bf.SourceConstantAlpha = 200;
    EXPECT_TRUE(UpdateLayeredWindow(l, 0, &dst, &sz, mem, &src, 0, &bf, ULW_ALPHA));
    PumpMessages();
    EXPECT_TRUE(g_frames[l].perPixel);
    EXPECT_EQ(g_frames[l].alpha, 200);
    RECT r;
    GetWindowRect(l, &r);
    EXPECT_EQ(r, Rect(200, 200, 204, 202));
    EXPECT_EQ(WindowFromPoint(POINT{201, 200}), l);
    EXPECT_EQ(WindowFromPoint(POINT{201, 201}), 0u); // alpha 0: clicks pass through
    DeleteDC(mem);
    DeleteObject(bmp);
    // Constant alpha on an ordinary layered window.
    HWND c = Top("c", Rect(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    EXPECT_TRUE(SetLayeredWindowAttributes(c, 0, 128, LWA_ALPHA));
    PaintAllNow();
    EXPECT_EQ(g_frames[c].alpha, 128);
    EXPECT_FALSE(SetLayeredWindowAttributes(h, 0, 128, LWA_ALPHA)); // not layered
}

} // namespace
} // namespace wtest
