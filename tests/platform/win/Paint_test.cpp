// Painting: the order of the paint cycle, clipping of child windows in the
// top-level back buffer, and what the driver is handed.

#include "support/WindowTestKit.h"

#include "platform/win/Gdi.h"

#include <functional>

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
// The changed area of the last present (empty: none given) and the count of presents.
std::vector<RECT> g_lastArea;
int g_presents = 0;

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
        g_lastArea.clear();
        if (f.dirtyArea) {
            int n = 0;
            const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(f.dirtyArea), &n);
            for (int i = 0; i < n; ++i) g_lastArea.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
        }
        ++g_presents;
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
        g_lastArea.clear();
        g_presents = 0;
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

// An update erases and paints a window on one DC: what the erase left set
// on it (an origin, a clip) does not reach the paint.
TEST_F(Painting, ThePaintGetsItsDcAsTheEraseFoundIt)
{
    HWND p = Top("p", Rect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
    PaintAllNow();
    On(p, [](HWND self, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND) {
            HDC dc = static_cast<HDC>(wp);
            SetViewportOrgEx(dc, 30, 30, nullptr);
            IntersectClipRect(dc, 0, 0, 10, 10);
            return 1;
        }
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(self, &ps);
        RECT r;
        GetClientRect(self, &r);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(self, &ps);
        return 0;
    });
    RedrawWindow(p, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const Frame& f = g_frames[p];
    EXPECT_EQ(f.At(5, 5), Bgr(RGB(0, 0, 255)));
    EXPECT_EQ(f.At(95, 95), Bgr(RGB(0, 0, 255)));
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

// Inside a framed window (client area away from the window's corner), every
// way a child goes shows the parent again over all the child covered,
// its bottom rows and right edge too, and a child moved away likewise.
TEST_F(Painting, AChildThatGoesUncoversAllItCoveredInAFramedParent)
{
    enum class Gone { Hidden, Destroyed, Reparented, Moved };
    const struct {
        const char* name;
        Gone how;
    } cases[] = {{"hidden", Gone::Hidden},
                 {"destroyed", Gone::Destroyed},
                 {"given to another parent", Gone::Reparented},
                 {"moved away", Gone::Moved}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND p = Top("p", Rect(0, 0, 300, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
        HWND other = Top("other", Rect(400, 0, 500, 100));
        HWND child = Child("c", p, Rect(40, 30, 225, 225));
        FillOnPaint(p, RGB(255, 255, 255));
        FillOnPaint(child, RGB(0, 0, 255));
        PaintAllNow();
        POINT co{0, 0};
        ClientToScreen(p, &co);
        ASSERT_GT(co.y, 0) << "the parent has no frame";
        const Frame& f = g_frames[p];
        // The child's far corner and its near one, in the window's pixels.
        const POINT corners[] = {{co.x + 40, co.y + 30}, {co.x + 224, co.y + 224}};
        for (POINT q : corners) ASSERT_EQ(f.At(q.x, q.y), Bgr(RGB(0, 0, 255)));
        switch (c.how) {
        case Gone::Hidden: ShowWindow(child, SW_HIDE); break;
        case Gone::Destroyed: DestroyWindow(child); break;
        case Gone::Reparented: SetParent(child, other); break;
        case Gone::Moved: MoveWindow(child, 250, 0, 185, 195, TRUE); break;
        }
        PaintAllNow();
        for (POINT q : corners)
            EXPECT_EQ(g_frames[p].At(q.x, q.y), Bgr(RGB(255, 255, 255))) << "at " << q.x << "," << q.y;
        DestroyWindow(p);
        DestroyWindow(other);
    }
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

// The driver is told which pixels DCs drew on since the last present: a DC
// that drew nothing changes nothing, and a new size presents the whole frame.
TEST_F(Painting, PresentsNameWhatWasDrawn)
{
    HWND p = Top("p", Rect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND c = Child("c", p, Rect(10, 20, 40, 50));
    FillOnPaint(p, RGB(255, 0, 0));
    FillOnPaint(c, RGB(0, 255, 0));
    PaintAllNow();
    HDC dc = GetDC(c);
    RECT r{0, 0, 5, 5};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(c, dc);
    PaintAllNow();
    EXPECT_EQ(g_lastArea, (std::vector<RECT>{Rect(10, 20, 40, 50)}));
    EXPECT_EQ(g_frames[p].At(12, 22), 0u);
    EXPECT_EQ(g_frames[p].At(20, 30), Bgr(RGB(0, 255, 0)));
    const int presents = g_presents;
    ReleaseDC(p, GetDC(p));
    PaintAllNow();
    EXPECT_EQ(g_presents, presents) << "nothing drawn, nothing presented";
    SetWindowPos(p, 0, 0, 0, 120, 100, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    PaintAllNow();
    EXPECT_TRUE(g_lastArea.empty()) << "a new size: the whole frame";
    EXPECT_EQ(g_frames[p].At(110, 5), Bgr(RGB(255, 0, 0)));
}

// A window that copies a kept picture skips the copy while its pixels still
// show it, and copies again once anything drew over them: another window's
// DC, its own drawing after the copy, a new buffer, a new picture, a parent
// that paints over its children.
TEST_F(Painting, KeptPicturesAreCopiedAgainOnceSomethingDrewOverThem)
{
    HWND p = Top("p", Rect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND c = Child("c", p, Rect(10, 10, 50, 50));
    FillOnPaint(p, RGB(255, 0, 0));
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(40, 40, &bits);
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, bmp);
    auto drawPicture = [&](uint32_t seed) {
        for (int i = 0; i < 40 * 40; ++i) bits[i] = (seed * 977u + static_cast<uint32_t>(i) * 2654435761u) & 0xFFFFFFu;
    };
    uint32_t seed = 1;
    drawPicture(seed);
    uint64_t number = NewPictureNumber();
    int copies = 0;
    bool invertAfter = false;
    On(c, [&](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND) return 1;
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(self, &ps);
        const RECT all{0, 0, 40, 40};
        if (!DcShowsPicture(dc, all, number)) {
            ++copies;
            BitBlt(dc, 0, 0, 40, 40, mem, 0, 0, SRCCOPY);
            DcNotePicture(dc, all, number);
        }
        if (invertAfter) PatBlt(dc, 0, 0, 10, 10, DSTINVERT);
        EndPaint(self, &ps);
        return 0;
    });
    auto repaint = [&] { RedrawWindow(p, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); };
    // The child's pixels against the picture, its top-left 10 x 10 inverted or not.
    auto showsPicture = [&] {
        const Frame& f = g_frames[p];
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                uint32_t want = bits[y * 40 + x] & 0xFFFFFFu;
                if (invertAfter && x < 10 && y < 10) want ^= 0xFFFFFFu;
                if (f.At(10 + x, 10 + y) != want) return false;
            }
        return f.At(5, 5) == Bgr(RGB(255, 0, 0));
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool copied;
    } steps[] = {
        {"first paint", [] {}, true},
        {"nothing drew over it", [] {}, false},
        {"another window's DC, drawing beyond its window", [&] {
             HWND other = Child("o", p, Rect(60, 60, 90, 90));
             HDC dc = GetDC(other);
             SetViewportOrgEx(dc, -50, -50, nullptr); // reaches no further than its own window
             RECT r{0, 0, 100, 100};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             ReleaseDC(other, dc);
             DestroyWindow(other);
         }, false},
        {"its parent's DC drew over it", [&] {
             SetWindowLongPtr(p, GWL_STYLE, GetWindowLongPtr(p, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
             HDC dc = GetDC(p);
             RECT r{0, 0, 30, 30};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             ReleaseDC(p, dc);
             SetWindowLongPtr(p, GWL_STYLE, GetWindowLongPtr(p, GWL_STYLE) | WS_CLIPCHILDREN);
         }, true},
        {"its own drawing after the copy", [&] { invertAfter = true; }, false},
        {"its own drawing the paint before", [] {}, true},
        {"its own drawing after its own copy", [] {}, true},
        {"a new picture", [&] {
             invertAfter = false;
             drawPicture(++seed);
             number = NewPictureNumber();
         }, true},
        {"a new buffer", [&] { SetWindowPos(p, 0, 0, 0, 120, 100, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE); }, true},
        {"a parent that paints over its children", [&] {
             SetWindowLongPtr(p, GWL_STYLE, GetWindowLongPtr(p, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
         }, true},
        {"and again", [] {}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = copies;
        step.change();
        PaintAllNow();
        repaint();
        EXPECT_EQ(copies - before, step.copied ? 1 : 0);
        EXPECT_TRUE(showsPicture());
    }
    DeleteDC(mem);
    DeleteObject(bmp);
}

// One window keeping two pictures side by side, its frame's and its client
// area's: each is noted apart, and each is copied again only once it
// changed or something drew over it.
TEST_F(Painting, AFrameAndItsClientAreaKeepTheirPicturesApart)
{
    HWND w = Top("w", Rect(0, 0, 80, 60), WS_POPUP | WS_VISIBLE | WS_CAPTION);
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    POINT co{0, 0};
    ClientToScreen(w, &co);
    const RECT whole{0, 0, RectW(wr), RectH(wr)};
    const RECT client{co.x - wr.left, co.y - wr.top, co.x - wr.left + RectW(cr), co.y - wr.top + RectH(cr)};
    ASSERT_GT(client.top, 0) << "a frame around the client area";
    uint64_t frameNumber = NewPictureNumber(), clientNumber = NewPictureNumber();
    int frameCopies = 0, clientCopies = 0;
    On(w, [&](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND) return 1;
        if (m == WM_NCPAINT) {
            HDC dc = GetWindowDC(self);
            ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
            if (!DcShowsPicture(dc, whole, frameNumber)) {
                ++frameCopies;
                FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
                DcNotePicture(dc, whole, frameNumber);
            }
            ReleaseDC(self, dc);
            return 0;
        }
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(self, &ps);
        const RECT all{0, 0, RectW(cr), RectH(cr)};
        if (!DcShowsPicture(dc, all, clientNumber)) {
            ++clientCopies;
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            DcNotePicture(dc, all, clientNumber);
        }
        EndPaint(self, &ps);
        return 0;
    });
    auto repaint = [&] { RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW); };
    repaint();
    const int frames = frameCopies, clients = clientCopies;
    repaint();
    EXPECT_EQ(frameCopies, frames) << "both still shown";
    EXPECT_EQ(clientCopies, clients) << "both still shown";
    clientNumber = NewPictureNumber();
    repaint();
    EXPECT_EQ(frameCopies, frames) << "the client area changed";
    EXPECT_EQ(clientCopies, clients + 1) << "the client area changed";
    frameNumber = NewPictureNumber();
    repaint();
    EXPECT_EQ(frameCopies, frames + 1) << "the frame changed";
    EXPECT_EQ(g_frames[w].At(client.left + 2, client.top + 2), Bgr(RGB(255, 255, 255)));
    EXPECT_EQ(g_frames[w].At(1, 1), Bgr(RGB(128, 128, 128)));
}

} // namespace
} // namespace wtest
