// The X11 display under Xvfb: window properties and shapes as other X
// clients see them, close requests and clicks from the server, and the
// windemo program's screen as the X server shows it.

#include "platform/win/Driver.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/controls/NativeControls.h"

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace win;

using testx::FileExists;

std::unique_ptr<testx::XvfbServer> g_server;

LRESULT PaintRedProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    if (m == WM_LBUTTONDOWN || m == WM_CLOSE) {
        SetWindowLongPtr(h, GWLP_USERDATA, static_cast<LONG_PTR>(m));
        if (m == WM_CLOSE) return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class X11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_server = testx::StartXvfb(); }
    static void TearDownTestSuite() { g_server.reset(); }
    void SetUp() override
    {
        if (!g_server) GTEST_SKIP() << "Xvfb is not installed (or would not start): no X server to test against";
    }
};

// A window class of the test's own, by name.
void RegisterTestClass(const char* AName, WNDPROC AProc)
{
    WNDCLASS wc;
    wc.lpfnWndProc = AProc;
    wc.lpszClassName = AName;
    RegisterClass(wc);
}

// The x11 driver on the test server, a fresh window system and one visible
// pop-up of a class of its own; 0 when the driver does not open.
HWND OpenWindow(WNDPROC AProc, const char* AClass, const char* ATitle, int x, int y, int w, int h)
{
    setenv("DISPLAY", g_server->Display().c_str(), 1);
    if (!UseDriver("x11")) return 0;
    ResetWindowSystemForTests();
    RegisterTestClass(AClass, AProc);
    return CreateWindowEx(0, AClass, ATitle, WS_POPUP | WS_VISIBLE, x, y, w, h, 0, 0, 0, nullptr);
}

std::string Property(Display* d, ::Window w, Atom prop)
{
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, prop, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<char*>(data), n);
    if (data) XFree(data);
    return out;
}

// Lets the server's events in until done() holds (a second at most).
template <class Pred>
bool SettleUntil(Pred done)
{
    for (int i = 0; i < 50 && !done(); ++i) {
        CurrentDriver().WaitEvents(20);
        PumpMessages();
    }
    return done();
}

TEST_F(X11, WindowsCarryTitleClassShapeAndTakeCloseRequestsAndClicks)
{
    HWND h = OpenWindow(PaintRedProc, "X11Red", "\xB4\xB0\xBF\xDA", 50, 60, 120, 80);
    ASSERT_NE(h, 0u);
    SetWindowRgn(h, CreateRectRgn(0, 0, 60, 80), TRUE);
    PaintAllNow();
    PumpMessages();

    Display* d = XOpenDisplay(g_server->Display().c_str());
    ASSERT_NE(d, nullptr);
    XSync(d, False);
    ::Window rootRet, parentRet, *kids = nullptr;
    unsigned nkids = 0;
    XQueryTree(d, DefaultRootWindow(d), &rootRet, &parentRet, &kids, &nkids);
    ::Window found = 0;
    for (unsigned i = 0; i < nkids; ++i) {
        XClassHint ch;
        if (XGetClassHint(d, kids[i], &ch)) {
            if (std::string(ch.res_class) == "Quenlo" &&
                Property(d, kids[i], XInternAtom(d, "_NET_WM_NAME", False)) == std::string(Utf8Bytes(u8"窗口")))
                found = kids[i];
            XFree(ch.res_name);
            XFree(ch.res_class);
        }
    }
    if (kids) XFree(kids);
    ASSERT_NE(found, 0u);
    EXPECT_EQ(Property(d, found, XA_WM_NAME), std::string(Utf8Bytes(u8"窗口")));
    XWindowAttributes wa;
    XGetWindowAttributes(d, found, &wa);
    EXPECT_EQ(wa.x, 50);
    EXPECT_EQ(wa.y, 60);
    EXPECT_EQ(wa.map_state, IsViewable);
    int count = 0, ordering = 0;
    XRectangle* rects = nullptr;
    // Another client sees the shape once the server has taken the driver's
    // requests, which a busy server may not have yet.
    SettleUntil([&] {
        if (rects) XFree(rects);
        rects = XShapeGetRectangles(d, found, ShapeBounding, &count, &ordering);
        return count == 1 && rects[0].width == 60;
    });
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rects[0].width, 60);
    EXPECT_EQ(rects[0].height, 80);
    XFree(rects);
    XImage* img = XGetImage(d, found, 10, 10, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(XGetPixel(img, 0, 0) & 0xFFFFFF, 0xFF0000u);
    XDestroyImage(img);

    // A click from the server arrives as a button press at the right window.
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.window = found;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = 10;
    e.xbutton.y = 10;
    e.xbutton.x_root = 60;
    e.xbutton.y_root = 70;
    e.xbutton.button = Button1;
    XSendEvent(d, found, False, ButtonPressMask, &e);
    XSync(d, False);
    for (int i = 0; i < 50 && GetWindowLongPtr(h, GWLP_USERDATA) == 0; ++i) {
        CurrentDriver().WaitEvents(20);
        PumpMessages();
    }
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), static_cast<LONG_PTR>(WM_LBUTTONDOWN));

    // The title bar's close button (WM_DELETE_WINDOW) becomes WM_CLOSE.
    XEvent c{};
    c.xclient.type = ClientMessage;
    c.xclient.window = found;
    c.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    c.xclient.format = 32;
    c.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, found, False, NoEventMask, &c);
    XSync(d, False);
    for (int i = 0; i < 50 && GetWindowLongPtr(h, GWLP_USERDATA) != static_cast<LONG_PTR>(WM_CLOSE); ++i) {
        CurrentDriver().WaitEvents(20);
        PumpMessages();
    }
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), static_cast<LONG_PTR>(WM_CLOSE));

    // The clipboard round-trips CP936 text through UTF-8.
    SetClipboardText("\xC4\xE3\xBA\xC3");
    EXPECT_EQ(GetClipboardText(), "\xC4\xE3\xBA\xC3");
    // Another program reads it as UTF8_STRING, or as Latin-1 STRING with '?'
    // for what Latin-1 cannot hold.
    SetClipboardText("a\xC4\xE3");
    ::Window reader = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    auto readAs = [&](Atom target) {
        Atom prop = XInternAtom(d, "QUENLO_TEST_CLIP", False);
        XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), target, prop, reader, CurrentTime);
        XFlush(d);
        XEvent ev;
        for (int i = 0; i < 100; ++i) {
            if (XCheckTypedWindowEvent(d, reader, SelectionNotify, &ev))
                return ev.xselection.property == None ? std::string("(refused)") : Property(d, reader, prop);
            CurrentDriver().WaitEvents(10);
            PumpMessages();
        }
        return std::string("(no answer)");
    };
    EXPECT_EQ(readAs(XInternAtom(d, "UTF8_STRING", False)), "a" + std::string(Utf8Bytes(u8"你")));
    EXPECT_EQ(readAs(XA_STRING), "a?");
    XDestroyWindow(d, reader);

    DestroyWindow(h);
    PumpMessages();
    XSync(d, False);
    XCloseDisplay(d);
    ResetWindowSystemForTests();
    UseDriver("null");
}

TEST_F(X11, DemoScreenshotShowsTheShapedWindowAndItsChildren)
{
    // The program folder: from the environment, else beside the tests folder.
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    std::string demo = bin && *bin ? std::string(bin) + "/windemo" : std::string();
    if (demo.empty() || !FileExists(demo)) {
        char self[4096] = {};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
        dir = dir.substr(0, dir.find_last_of('/'));
        demo = dir + "/../bin/windemo";
    }
    if (!FileExists(demo)) GTEST_SKIP() << "windemo is not built at " << demo;
    if (testx::FindTool("import").empty()) GTEST_SKIP() << "imagemagick's import is not installed";
    Image img;
    {
        // Ended once the screen is taken; the time given only bounds a test that hangs.
        testx::XProgram shown(*g_server, "env QUENLO_DRIVER=x11 " + demo + " --exit-after 120000");
        EXPECT_EQ(shown.Line(), "ready x11\n");
        // Drawn once the body shows its colour.
        img = g_server->ScreenshotWhen(
            [](const Image& shot) { return shot.width == 800 && (shot.At(300, 350) & 0xFFFFFFu) == 0x2878C8u; });
    }
    ASSERT_EQ(img.width, 800);
    auto rgb = [&](int x, int y) { return img.At(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(300, 350), 0x2878C8u);  // the body (40, 120, 200)
    EXPECT_EQ(rgb(200, 200), 0xE6503Cu);  // panel A (230, 80, 60)
    EXPECT_EQ(rgb(400, 200), 0x50C85Au);  // panel B (80, 200, 90)
    EXPECT_EQ(rgb(300, 110), 0x143C64u);  // the title band (20, 60, 100)
    EXPECT_EQ(rgb(300, 300), 0xFFFFFFu);  // the input line
    EXPECT_EQ(rgb(101, 101), 0x000000u);  // cut off by the rounded shape
    EXPECT_EQ(rgb(498, 398), 0x000000u);
    EXPECT_EQ(rgb(50, 50), 0x000000u);    // the bare screen
}

} // namespace

namespace {

// Another program owning the clipboard with UTF-8 text, on a connection of
// its own: it answers the first request for the text, as UTF8_STRING only.
class OtherProgramsClipboard {
public:
    explicit OtherProgramsClipboard(std::string_view utf8) : text_(utf8)
    {
        d_ = XOpenDisplay(g_server->Display().c_str());
        if (!d_) return;
        owner_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d_, XInternAtom(d_, "CLIPBOARD", False), owner_, CurrentTime);
        XSync(d_, False);
        server_ = std::thread([this] { AnswerOne(); });
    }
    ~OtherProgramsClipboard()
    {
        if (!d_) return;
        server_.join();
        XDestroyWindow(d_, owner_);
        XCloseDisplay(d_);
    }
    bool Owns() const { return d_ != nullptr; }

private:
    void AnswerOne()
    {
        const Atom utf8 = XInternAtom(d_, "UTF8_STRING", False);
        // The bound only ends a test whose paste never asks.
        for (int i = 0; i < 600; ++i) {
            while (XPending(d_)) {
                XEvent ev;
                XNextEvent(d_, &ev);
                if (ev.type != SelectionRequest) continue;
                const XSelectionRequestEvent& r = ev.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                reply.xselection.property = None;
                if (r.target == utf8) {
                    XChangeProperty(d_, r.requestor, r.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(d_, r.requestor, False, NoEventMask, &reply);
                XSync(d_, False);
                return;
            }
            pollfd fd{ConnectionNumber(d_), POLLIN, 0};
            poll(&fd, 1, 50);
        }
    }

    std::string text_;
    Display* d_ = nullptr;
    ::Window owner_ = 0;
    std::thread server_;
};

// Text another program owns is read even while a wake-up of the message loop
// is pending (it once ended the wait for the owner's answer at once).
TEST_F(X11, PastesTextAnotherProgramOwns)
{
    setenv("DISPLAY", g_server->Display().c_str(), 1);
    ASSERT_TRUE(UseDriver("x11"));
    ResetWindowSystemForTests();
    {
        OtherProgramsClipboard other(Utf8Bytes(u8"粘贴x"));
        ASSERT_TRUE(other.Owns());
        CurrentDriver().Wake(); // a wake-up left pending
        EXPECT_EQ(GetClipboardText(), "\xD5\xB3\xCC\xF9x");
    }
    ResetWindowSystemForTests();
    UseDriver("null");
}

// The top-level window of that title, 0 when there is none.
::Window TopLevelNamed(Display* d, const std::string& title)
{
    ::Window found = 0, rootRet, parentRet, *kids = nullptr;
    unsigned nkids = 0;
    XQueryTree(d, DefaultRootWindow(d), &rootRet, &parentRet, &kids, &nkids);
    for (unsigned k = 0; k < nkids && !found; ++k)
        if (Property(d, kids[k], XA_WM_NAME) == title) found = kids[k];
    if (kids) XFree(kids);
    return found;
}

// Text another program put on the clipboard comes in as typed text does:
// Ctrl+V into an edit leaves out what the code page cannot hold, with a
// beep, and never puts in a "?" the user did not type.
TEST_F(X11, CtrlVIntoAnEditLeavesOutWhatTheCodePageCannotHoldWithABeep)
{
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    HWND h = OpenWindow(PaintRedProc, "X11Paste", "paste", 10, 10, 200, 40);
    ASSERT_NE(h, 0u);
    RegisterNativeControls();
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 40, h, 0, 0, nullptr);
    SetFocus(edit);
    PaintAllNow();
    PumpMessages();
    Display* d = XOpenDisplay(g_server->Display().c_str());
    ASSERT_NE(d, nullptr);
    const ::Window x = TopLevelNamed(d, "paste");
    ASSERT_NE(x, 0u);
    XSetInputFocus(d, x, RevertToParent, CurrentTime);
    XSync(d, False);
    {
        OtherProgramsClipboard other(Utf8Bytes(u8"Tom\U0001F600\u00df\u00e9"));
        ASSERT_TRUE(other.Owns());
        ResetMessageBeepsForTests();
        ASSERT_EQ(std::system(("DISPLAY=" + g_server->Display() + " " + xdotool + " key ctrl+v").c_str()), 0);
        for (int i = 0; i < 500 && GetWindowText(edit).empty(); ++i) {
            CurrentDriver().WaitEvents(20);
            PumpMessages();
        }
    }
    EXPECT_EQ(GetWindowText(edit), Utf8ToAnsi(Utf8Bytes(u8"Tom\u00e9")));
    EXPECT_EQ(MessageBeepCountForTests(), 1);
    XCloseDisplay(d);
    ResetWindowSystemForTests();
    UseDriver("null");
}

LRESULT TypedTextProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_GETDLGCODE) return DLGC_WANTCHARS;
    if (m == WM_CHAR) {
        auto* typed = reinterpret_cast<std::string*>(GetWindowLongPtr(h, GWLP_USERDATA));
        if (typed) typed->push_back(static_cast<char>(w));
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// The input method is opened only once an edit has the focus; the windows made
// before then get their input context, and a key beyond ASCII reaches the edit.
// A character the code page cannot hold is refused with a beep, never turned
// into a "?" the user did not type.
TEST_F(X11, AKeyBeyondAsciiReachesAnEditOnceItHasTheFocus)
{
    HWND h = OpenWindow(TypedTextProc, "X11Typed", "typed", 10, 10, 100, 40);
    ASSERT_NE(h, 0u);
    std::string typed;
    SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&typed));
    PaintAllNow();
    PumpMessages();

    Display* d = XOpenDisplay(g_server->Display().c_str());
    ASSERT_NE(d, nullptr);
    // Two spare key codes made to type sharp s (not in the code page) and e-acute.
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    KeySym spare[] = {XK_ssharp, XK_eacute};
    XChangeKeyboardMapping(d, maxCode - 1, 1, spare, 2);
    XSync(d, False);
    const ::Window found = TopLevelNamed(d, "typed");
    ASSERT_NE(found, 0u);

    SetFocus(h);
    XSetInputFocus(d, found, RevertToParent, CurrentTime);
    XSync(d, False);
    for (int i = 0; i < 5; ++i) {
        CurrentDriver().WaitEvents(20);
        PumpMessages();
    }
    ResetMessageBeepsForTests();
    for (int code : {maxCode - 1, maxCode}) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.display = d;
        e.xkey.window = found;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.keycode = static_cast<unsigned>(code);
        e.xkey.same_screen = True;
        XSendEvent(d, found, False, KeyPressMask, &e);
    }
    XSync(d, False);
    for (int i = 0; i < 50 && typed.empty(); ++i) {
        CurrentDriver().WaitEvents(20);
        PumpMessages();
    }
    EXPECT_EQ(typed, Utf8ToAnsi(Utf8Bytes(u8"\u00e9")));
    EXPECT_EQ(MessageBeepCountForTests(), 1);
    XCloseDisplay(d);
    ResetWindowSystemForTests();
    UseDriver("null");
}

} // namespace

namespace {

// Where the child control of a moved window was clicked, and the pop-up it
// opened where the pointer was, as a menu does.
struct Clicks {
    UINT msg = 0;
    POINT at{};
    HWND menu = 0;
};

LRESULT ClickedChildProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    auto* seen = reinterpret_cast<Clicks*>(GetWindowLongPtr(h, GWLP_USERDATA));
    if (seen && (m == WM_LBUTTONDOWN || m == WM_RBUTTONUP)) {
        seen->msg = m;
        seen->at = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        if (m == WM_RBUTTONUP) {
            POINT p = seen->at;
            ClientToScreen(h, &p);
            seen->menu = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "X11Moved", "menu", WS_POPUP | WS_VISIBLE,
                                        p.x, p.y, 60, 40, h, 0, 0, nullptr);
        }
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

::Window RootChildNamed(Display* d, const std::string& name)
{
    ::Window rootRet, parentRet, *kids = nullptr, found = 0;
    unsigned nkids = 0;
    XQueryTree(d, DefaultRootWindow(d), &rootRet, &parentRet, &kids, &nkids);
    for (unsigned k = 0; k < nkids; ++k)
        if (Property(d, kids[k], XA_WM_NAME) == name) found = kids[k];
    if (kids) XFree(kids);
    return found;
}

// A window moved (or sized: a maximise) by another X client (a tool, a
// window manager) takes clicks where it shows now, at the size it shows, and
// what it converts to the screen lands there too.
TEST_F(X11, AWindowMovedFromOutsideTakesClicksWhereItShows)
{
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    enum class How { Moved, Sized, Framed, FrameMovedWithSyntheticNotice, FrameMovedSilently };
    const struct {
        const char* name;
        How how;
    } cases[] = {{"moved by another client", How::Moved},
                 {"moved and sized by another client", How::Sized},
                 {"framed by a reparenting manager", How::Framed},
                 {"frame moved, the manager's synthetic notice", How::FrameMovedWithSyntheticNotice},
                 // A manager started after the window showed, or one that says nothing.
                 {"frame moved without a word", How::FrameMovedSilently}};
    const POINT now{300, 250};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = OpenWindow(PaintRedProc, "X11Moved", "moved", 50, 60, 200, 120);
        ASSERT_NE(top, 0u);
        Clicks seen;
        HWND child = CreateWindowEx(0, "X11Moved", "", WS_CHILD | WS_VISIBLE, 20, 30, 80, 40, top, 0, 0, nullptr);
        SetWindowLongPtr(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClickedChildProc));
        SetWindowLongPtr(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
        PaintAllNow();
        PumpMessages();

        Display* d = XOpenDisplay(g_server->Display().c_str());
        ASSERT_NE(d, nullptr);
        const ::Window root = DefaultRootWindow(d);
        ::Window found = 0;
        SettleUntil([&] { return (found = RootChildNamed(d, "moved")) != 0; });
        ASSERT_NE(found, 0u);
        ::Window frame = 0;
        const SIZE size = c.how == How::Sized ? SIZE{320, 200} : SIZE{200, 120};
        if (c.how == How::Moved) {
            XMoveWindow(d, found, now.x, now.y);
        } else if (c.how == How::Sized) {
            XMoveResizeWindow(d, found, now.x, now.y, size.cx, size.cy);
        } else {
            const POINT first = c.how == How::Framed ? now : POINT{150, 150};
            frame = XCreateSimpleWindow(d, root, first.x, first.y, 200, 120, 0, 0, 0);
            XMapWindow(d, frame);
            XReparentWindow(d, found, frame, 0, 0);
            XSync(d, False);
            if (c.how == How::FrameMovedWithSyntheticNotice || c.how == How::FrameMovedSilently) {
                SettleUntil([&] { RECT r; GetWindowRect(top, &r); return r.left == first.x && r.top == first.y; });
                // The manager moves its frame; the window inside hears of it only from the manager.
                XMoveWindow(d, frame, now.x, now.y);
            }
            if (c.how == How::FrameMovedWithSyntheticNotice) {
                XEvent e{};
                e.xconfigure.type = ConfigureNotify;
                e.xconfigure.event = found;
                e.xconfigure.window = found;
                e.xconfigure.x = now.x;
                e.xconfigure.y = now.y;
                e.xconfigure.width = 200;
                e.xconfigure.height = 120;
                XSendEvent(d, found, False, StructureNotifyMask, &e);
            }
        }
        XSync(d, False);
        const std::string at = std::to_string(now.x + 30) + " " + std::to_string(now.y + 40);
        const std::string tool = "DISPLAY=" + g_server->Display() + " " + xdotool + " mousemove " + at;
        // Unheard of, the frame's move shows in where the pointer lands in the window.
        if (c.how == How::FrameMovedSilently) {
            ASSERT_EQ(std::system(tool.c_str()), 0);
        }
        RECT r{};
        const RECT shows{now.x, now.y, now.x + size.cx, now.y + size.cy};
        EXPECT_TRUE(SettleUntil([&] { GetWindowRect(top, &r); return r == shows; }))
            << "the window system still has it at " << r.left << "," << r.top << " to " << r.right << ","
            << r.bottom;

        // A real click from the server where the child shows now.
        ASSERT_EQ(std::system((tool + " click 1").c_str()), 0);
        EXPECT_TRUE(SettleUntil([&] { return seen.msg == WM_LBUTTONDOWN; })) << "the child got no click";
        EXPECT_EQ(seen.at, (POINT{10, 10}));

        // A pop-up opened at the pointer shows at the pointer.
        ASSERT_EQ(std::system((tool + " click 3").c_str()), 0);
        EXPECT_TRUE(SettleUntil([&] { return seen.menu != 0; })) << "no menu was opened";
        ::Window menu = 0;
        XWindowAttributes a{};
        SettleUntil([&] {
            XSync(d, False);
            menu = RootChildNamed(d, "menu");
            return menu && XGetWindowAttributes(d, menu, &a) && a.map_state == IsViewable;
        });
        EXPECT_NE(menu, 0u);
        EXPECT_EQ(a.x, now.x + 30);
        EXPECT_EQ(a.y, now.y + 40);

        // Back on the root before the frame goes, or the window would go with it.
        if (frame) XReparentWindow(d, found, root, now.x, now.y);
        XSync(d, False);
        ResetWindowSystemForTests();
        XSync(d, False);
        if (frame) XDestroyWindow(d, frame);
        XCloseDisplay(d);
    }
    UseDriver("null");
}

// A window another client raised (a window manager, as the user clicks it)
// takes the clicks where it shows over the program's other window, and the
// click brings it to the top of the program's own order too.
TEST_F(X11, AWindowRaisedFromOutsideTakesClicksWhereItShows)
{
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    HWND under = OpenWindow(PaintRedProc, "X11Raised", "under", 50, 60, 200, 120);
    Clicks seen;
    HWND child = CreateWindowEx(0, "X11Raised", "", WS_CHILD | WS_VISIBLE, 100, 70, 80, 40, under, 0, 0, nullptr);
    SetWindowLongPtr(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClickedChildProc));
    SetWindowLongPtr(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
    HWND over = CreateWindowEx(0, "X11Raised", "over", WS_POPUP | WS_VISIBLE, 120, 100, 200, 120, 0, 0, 0, nullptr);
    ASSERT_NE(under, 0u);
    ASSERT_NE(over, 0u);
    PaintAllNow();
    PumpMessages();
    ASSERT_EQ(GetTopWindow(0), over);

    Display* d = XOpenDisplay(g_server->Display().c_str());
    ASSERT_NE(d, nullptr);
    ::Window found = 0;
    SettleUntil([&] { return (found = RootChildNamed(d, "under")) != 0; });
    ASSERT_NE(found, 0u);
    XRaiseWindow(d, found);
    XSync(d, False);
    SettleUntil([] { return false; });

    // Where the child shows over the other window.
    const std::string tool = "DISPLAY=" + g_server->Display() + " " + xdotool + " mousemove 170 150 click 1";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    EXPECT_TRUE(SettleUntil([&] { return seen.msg == WM_LBUTTONDOWN; })) << "the raised window got no click";
    EXPECT_EQ(seen.at, (POINT{20, 20}));
    EXPECT_EQ(GetTopWindow(0), under) << "the click brings it up in the program's order";
    XCloseDisplay(d);
    ResetWindowSystemForTests();
    UseDriver("null");
}

// The program's own quick moves (a window dragged by its skin) are not undone
// by the server's notices of the earlier ones.
TEST_F(X11, TheProgramsOwnQuickMovesStay)
{
    HWND top = OpenWindow(PaintRedProc, "X11Dragged", "dragged", 50, 60, 200, 120);
    ASSERT_NE(top, 0u);
    PaintAllNow();
    PumpMessages();
    for (int x = 60; x <= 150; x += 10) SetWindowPos(top, 0, x, x, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Display* d = XOpenDisplay(g_server->Display().c_str());
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 20; ++i) {
        CurrentDriver().WaitEvents(10);
        PumpMessages();
    }
    RECT r{};
    GetWindowRect(top, &r);
    EXPECT_EQ(r, (RECT{150, 150, 350, 270}));
    XWindowAttributes a{};
    XSync(d, False);
    ASSERT_TRUE(XGetWindowAttributes(d, RootChildNamed(d, "dragged"), &a));
    EXPECT_EQ(a.x, 150);
    EXPECT_EQ(a.y, 150);
    XCloseDisplay(d);
    ResetWindowSystemForTests();
    UseDriver("null");
}

LRESULT CountPressesProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_LBUTTONDOWN) SetWindowLongPtr(h, GWLP_USERDATA, GetWindowLongPtr(h, GWLP_USERDATA) + 1);
    return DefWindowProc(h, m, w, l);
}

// A dialog stays above the window that owns it, as the X server stacks them,
// whatever lifts the owner; while it is modal (its owner disabled) it keeps
// the activation and the keyboard, and the owner takes no clicks.
TEST_F(X11, AnOwnedDialogStaysAboveItsOwnerAndAModalOneKeepsTheInput)
{
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    enum class Lift { Click, Activate, BringToTop };
    const struct {
        const char* name;
        Lift lift;
        bool modal;
    } cases[] = {{"click on the owner", Lift::Click, false},
                 {"click on the owner, modal", Lift::Click, true},
                 {"owner activated, modal", Lift::Activate, true},
                 {"owner brought to the top, modal", Lift::BringToTop, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = OpenWindow(CountPressesProc, "X11Owner", "owner", 50, 50, 400, 300);
        ASSERT_NE(owner, 0u);
        HWND other = CreateWindowEx(0, "X11Owner", "other", WS_POPUP | WS_VISIBLE, 500, 50, 100, 100, 0, 0, 0, nullptr);
        HWND dialog = CreateWindowEx(0, "X11Owner", "dialog", WS_POPUP | WS_VISIBLE, 150, 100, 200, 150, owner, 0, 0,
                                     nullptr);
        if (c.modal) EnableWindow(owner, FALSE);
        SetFocus(dialog);
        // Another window comes between, as when the user went elsewhere.
        SetActiveWindow(other);
        PaintAllNow();
        PumpMessages();
        Display* d = XOpenDisplay(g_server->Display().c_str());
        ASSERT_NE(d, nullptr);
        ::Window xOwner = 0, xDialog = 0;
        SettleUntil([&] {
            xOwner = RootChildNamed(d, "owner");
            xDialog = RootChildNamed(d, "dialog");
            return xOwner && xDialog;
        });
        ASSERT_TRUE(xOwner && xDialog);
        ::Window transient = 0;
        EXPECT_TRUE(XGetTransientForHint(d, xDialog, &transient));
        EXPECT_EQ(transient, xOwner);

        switch (c.lift) {
        case Lift::Click:
            ASSERT_EQ(std::system(("DISPLAY=" + g_server->Display() + " " + xdotool + " mousemove 70 70 click 1").c_str()),
                      0);
            break;
        case Lift::Activate: SetActiveWindow(owner); break;
        case Lift::BringToTop: BringWindowToTop(owner); break;
        }
        auto stacked = [&] {
            XSync(d, False);
            ::Window rootRet, parentRet, *kids = nullptr;
            unsigned n = 0;
            XQueryTree(d, DefaultRootWindow(d), &rootRet, &parentRet, &kids, &n);
            int iOwner = -1, iDialog = -1;
            for (unsigned i = 0; i < n; ++i) {
                if (kids[i] == xOwner) iOwner = static_cast<int>(i);
                if (kids[i] == xDialog) iDialog = static_cast<int>(i);
            }
            if (kids) XFree(kids);
            return iDialog > iOwner;
        };
        // Lifting alone activates nothing.
        const HWND wantActive = c.lift == Lift::BringToTop ? other : c.modal ? dialog : owner;
        SettleUntil([&] { return GetActiveWindow() == wantActive && stacked(); });
        EXPECT_TRUE(stacked()) << "the owner covers its dialog";
        EXPECT_EQ(GetActiveWindow(), wantActive);
        if (c.modal) {
            if (wantActive == dialog) {
                EXPECT_EQ(GetFocus(), dialog) << "the keyboard is not in the modal dialog";
            }
            EXPECT_EQ(GetWindowLongPtr(owner, GWLP_USERDATA), 0) << "the disabled owner took a click";
        } else {
            EXPECT_EQ(GetWindowLongPtr(owner, GWLP_USERDATA), 1);
        }
        XCloseDisplay(d);
        ResetWindowSystemForTests();
    }
    UseDriver("null");
}

// The window manager's stacking, bottom first (its client windows).
std::vector<::Window> ManagerStacking(Display* d)
{
    std::vector<::Window> out;
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
                           False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
        data && format == 32)
        out.assign(reinterpret_cast<::Window*>(data), reinterpret_cast<::Window*>(data) + n);
    if (data) XFree(data);
    return out;
}

// Under a real window manager, with another program's window on screen, a
// dialog comes up with its owner directly below it, and the owner stays above
// the other program once the dialog is gone: the manager is asked only to
// raise, never to put a window below a sibling (which some managers take as
// "to the bottom").
TEST_F(X11, UnderAWindowManagerADialogsOwnerStaysDirectlyBelowIt)
{
    const std::string openbox = testx::FindTool("openbox");
    if (openbox.empty()) GTEST_SKIP() << "openbox is not installed: no window manager to test under";
    testx::XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "a second Xvfb would not start";
    Display* d = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(d, nullptr);
    const pid_t wm = testx::ForkDyingWithUs([&] {
        setenv("DISPLAY", server.Display().c_str(), 1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(openbox.c_str(), "openbox", "--sm-disable", static_cast<char*>(nullptr));
    });
    struct StopManager {
        pid_t pid;
        ~StopManager()
        {
            testx::StopChild(pid);
        }
    } stopManager{wm};
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    auto managerUp = [&] {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data);
        if (data) XFree(data);
        return n == 1;
    };
    for (int i = 0; i < 500 && !managerUp(); ++i) usleep(20000);
    ASSERT_TRUE(managerUp()) << "openbox did not come up";
    setenv("DISPLAY", server.Display().c_str(), 1);
    ASSERT_TRUE(UseDriver("x11"));
    ResetWindowSystemForTests();
    auto stacking = [&] {
        CurrentDriver().WaitEvents(20);
        PumpMessages();
        XSync(d, False);
        return ManagerStacking(d);
    };
    auto index = [](const std::vector<::Window>& v, ::Window w) {
        auto it = std::find(v.begin(), v.end(), w);
        return it == v.end() ? -1 : static_cast<int>(it - v.begin());
    };
    // Another program's window; once the manager lists it, it is past its start.
    ::Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 100, 300, 200, 0, 0, 0);
    XStoreName(d, other, "other program");
    // A manager still starting can miss a map request: ask again until it is taken.
    for (int i = 0; i < 500 && index(stacking(), other) < 0; ++i)
        if (i % 25 == 0) {
            XUnmapWindow(d, other);
            XMapWindow(d, other);
        }
    ASSERT_GE(index(stacking(), other), 0) << "the manager never took the other program's window";

    RegisterTestClass("X11Managed", CountPressesProc);
    // A hidden topmost window (a picker made at start) stands first in the
    // program's own order; it must not keep a new top from rising.
    CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "X11Managed", "picker", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    HWND owner = CreateWindowEx(0, "X11Managed", "owner", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, 0, 0, 0, nullptr);
    PaintAllNow();
    ::Window xOwner = 0;
    for (int i = 0; i < 500 && !xOwner; ++i)
        for (::Window w : stacking())
            if (Property(d, w, XA_WM_NAME) == "owner") xOwner = w;
    ASSERT_NE(xOwner, 0u) << "the manager never listed the owner";
    // The manager puts a new window on top and focuses it in its own time;
    // let that settle before another program rises over it.
    for (int i = 0; i < 250 && stacking().back() != xOwner; ++i) {
    }

    // The other program comes to the top, covering the program.
    XRaiseWindow(d, other);
    for (int i = 0; i < 500 && stacking().back() != other; ++i) {
    }
    ASSERT_EQ(stacking().back(), other);

    // The user clicks the program back to the top, and it puts up a modal box.
    const std::string xdotool = testx::FindTool("xdotool");
    if (!xdotool.empty())
        std::system(("DISPLAY=" + server.Display() + " " + xdotool + " mousemove 60 60 click 1").c_str());
    for (int i = 0; i < 100 && stacking().back() != xOwner; ++i) {
    }
    // As a modal form runs: made before, owned by the window it interrupts
    // only while it shows.
    HWND dialog = CreateWindowEx(0, "X11Managed", "dialog", WS_POPUP, 150, 100, 200, 150, 0, 0, 0, nullptr);
    EnableWindow(owner, FALSE);
    SetWindowLongPtr(dialog, GWLP_HWNDPARENT, static_cast<LONG_PTR>(owner));
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    PaintAllNow();
    ::Window xDialog = 0;
    std::vector<::Window> v;
    for (int i = 0; i < 500; ++i) {
        v = stacking();
        if (!xDialog)
            for (::Window w : v)
                if (Property(d, w, XA_WM_NAME) == "dialog") xDialog = w;
        if (xDialog && index(v, xDialog) == int(v.size()) - 1 && index(v, xOwner) == int(v.size()) - 2) break;
    }
    ASSERT_NE(xDialog, 0u);
    EXPECT_EQ(index(v, xDialog), int(v.size()) - 1) << "the dialog is not on top";
    EXPECT_EQ(index(v, xOwner), int(v.size()) - 2) << "the owner is not directly below its dialog";

    ShowWindow(dialog, SW_HIDE);
    SetWindowLongPtr(dialog, GWLP_HWNDPARENT, 0);
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
    for (int i = 0; i < 50; ++i) v = stacking();
    EXPECT_GT(index(v, xOwner), index(v, other)) << "the owner sank below the other program";

    ResetWindowSystemForTests();
    UseDriver("null");
    XDestroyWindow(d, other);
    XCloseDisplay(d);
}

// A display of its own with openbox managing it (Skipped() says why not).
class ManagedDisplay {
public:
    ManagedDisplay()
    {
        const std::string openbox = testx::FindTool("openbox");
        if (openbox.empty()) {
            skip_ = "openbox is not installed: no window manager to test under";
            return;
        }
        if (!server_.Start()) {
            skip_ = "a second Xvfb would not start";
            return;
        }
        d_ = XOpenDisplay(server_.Display().c_str());
        if (!d_) {
            skip_ = "the second Xvfb cannot be reached";
            return;
        }
        // The manager lists a window a moment after it went: asking about it
        // then is no failure of the test.
        oldHandler_ = XSetErrorHandler([](Display*, XErrorEvent* e) {
            if (e->error_code == BadWindow) return 0;
            char text[256] = {};
            XGetErrorText(e->display, e->error_code, text, sizeof text);
            ADD_FAILURE() << "X error: " << text;
            return 0;
        });
        wm_ = testx::ForkDyingWithUs([&] {
            setenv("DISPLAY", server_.Display().c_str(), 1);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl(openbox.c_str(), "openbox", "--sm-disable", static_cast<char*>(nullptr));
        });
        for (int i = 0; i < 500 && !ManagerUp(); ++i) usleep(20000);
        if (!ManagerUp()) {
            skip_ = "openbox did not come up";
            return;
        }
        // A manager still starting can miss a map request: a window of the
        // test's own is mapped again until the manager lists it.
        ::Window probe = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 10, 10, 0, 0, 0);
        XStoreName(d_, probe, "probe");
        bool listed = false;
        for (int i = 0; i < 1000 && !listed; ++i) {
            if (i % 50 == 0) {
                XUnmapWindow(d_, probe);
                XMapWindow(d_, probe);
            }
            XSync(d_, False);
            usleep(20000);
            for (::Window w : ListedClients()) listed = listed || w == probe;
        }
        XDestroyWindow(d_, probe);
        XSync(d_, False);
        if (!listed) skip_ = "openbox never took a window";
    }
    ~ManagedDisplay()
    {
        ResetWindowSystemForTests();
        UseDriver("null");
        if (d_) XCloseDisplay(d_);
        XSetErrorHandler(oldHandler_);
        if (wm_ > 0) testx::StopChild(wm_);
    }
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    const std::string& Skipped() const { return skip_; }
    Display* X() const { return d_; }
    const std::string& Name() const { return server_.Display(); }

    // The program's side on this display: the x11 driver, a clean window system.
    bool UseIt()
    {
        setenv("DISPLAY", server_.Display().c_str(), 1);
        if (!UseDriver("x11")) return false;
        ResetWindowSystemForTests();
        return true;
    }

    // The manager's clients (_NET_CLIENT_LIST), after the program's events are in.
    std::vector<::Window> Clients()
    {
        CurrentDriver().WaitEvents(20);
        PumpMessages();
        XSync(d_, False);
        return ListedClients();
    }

    std::vector<::Window> ListedClients()
    {
        std::vector<::Window> out;
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_CLIENT_LIST", False), 0, 1024, False,
                               XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
            data && format == 32)
            out.assign(reinterpret_cast<::Window*>(data), reinterpret_cast<::Window*>(data) + n);
        if (data) XFree(data);
        return out;
    }

    // The listed client of that title; 0 when the manager lists none.
    ::Window Client(const std::string& title)
    {
        for (::Window w : Clients())
            if (Property(d_, w, XA_WM_NAME) == title) return w;
        return 0;
    }

    // Waits (the program's events going on) until done() holds; ten seconds at most.
    template <class Pred>
    bool Until(Pred done)
    {
        for (int i = 0; i < 500 && !done(); ++i) {
            CurrentDriver().WaitEvents(20);
            PumpMessages();
            XSync(d_, False);
        }
        return done();
    }

    // True while the display's keyboard focus is on w.
    bool Focused(::Window w) const
    {
        ::Window f = 0;
        int revert = 0;
        XGetInputFocus(d_, &f, &revert);
        return f == w;
    }

    // A message to the root as pagers and task bars send them.
    void ToRoot(::Window w, const char* type, long l0, long l1 = 0, long l2 = 0)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d_, type, False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = l0;
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(d_, False);
    }

    int Tool(const std::string& args) const
    {
        const std::string xdotool = testx::FindTool("xdotool");
        if (xdotool.empty()) return -1;
        return std::system(("DISPLAY=" + server_.Display() + " " + xdotool + " " + args + " >/dev/null 2>&1").c_str());
    }

private:
    bool ManagerUp()
    {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &n, &after, &data);
        if (data) XFree(data);
        return n == 1;
    }

    testx::XvfbServer server_;
    Display* d_ = nullptr;
    pid_t wm_ = -1;
    std::string skip_;
    XErrorHandler oldHandler_ = nullptr;
};

// WM_STATE as the window manager set it (1 normal, 3 iconic), -1 without one.
long WmState(Display* d, ::Window w)
{
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long state = -1;
    if (XGetWindowProperty(d, w, wmState, 0, 2, False, wmState, &type, &format, &n, &after, &data) == Success && data &&
        format == 32 && n >= 1)
        state = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    return state;
}

bool Viewable(Display* d, ::Window w)
{
    XWindowAttributes a;
    return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Under a window manager a minimised window is an icon the manager lists, and
// the manager's own ways back (a pager's _NET_ACTIVE_WINDOW, a map request
// from a tool, its list) restore it, the program's state with it; a window the
// manager iconifies on its own is minimised in the program too.
TEST_F(X11, UnderAWindowManagerAMinimisedWindowStaysListedAndComesBackThroughIt)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    enum class Down { Program, Manager };
    enum class Up { ActiveWindow, MapAsked, Program };
    const struct {
        const char* name;
        Down down;
        Up up;
    } cases[] = {{"minimised, back through _NET_ACTIVE_WINDOW", Down::Program, Up::ActiveWindow},
                 {"minimised, back through a map request", Down::Program, Up::MapAsked},
                 {"minimised, restored by the program", Down::Program, Up::Program},
                 {"iconified by the manager, back through _NET_ACTIVE_WINDOW", Down::Manager, Up::ActiveWindow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m.UseIt());
        RegisterTestClass("X11Iconic", CountPressesProc);
        HWND hall = CreateWindowEx(0, "X11Iconic", "hall", WS_POPUP | WS_VISIBLE, 100, 80, 300, 200, 0, 0, 0, nullptr);
        PaintAllNow();
        ::Window x = 0;
        ASSERT_TRUE(m.Until([&] { return (x = m.Client("hall")) != 0 && WmState(m.X(), x) == NormalState; }))
            << "the manager never took the window";

        if (c.down == Down::Program) ShowWindow(hall, SW_MINIMIZE);
        else m.ToRoot(x, "WM_CHANGE_STATE", IconicState);
        EXPECT_TRUE(m.Until([&] { return IsIconic(hall) && WmState(m.X(), x) == IconicState && !Viewable(m.X(), x); }))
            << "not an icon: program " << IsIconic(hall) << ", WM_STATE " << WmState(m.X(), x);
        EXPECT_EQ(m.Client("hall"), x) << "the manager does not list the minimised window";
        EXPECT_FALSE(IsWindowVisible(hall) && !IsIconic(hall));

        switch (c.up) {
        case Up::ActiveWindow: m.ToRoot(x, "_NET_ACTIVE_WINDOW", 2, CurrentTime); break;
        case Up::MapAsked: XMapWindow(m.X(), x); break;
        case Up::Program: ShowWindow(hall, SW_RESTORE); break;
        }
        EXPECT_TRUE(m.Until([&] { return !IsIconic(hall) && WmState(m.X(), x) == NormalState && Viewable(m.X(), x); }))
            << "not back: program " << IsIconic(hall) << ", WM_STATE " << WmState(m.X(), x);
        EXPECT_TRUE(IsWindowVisible(hall));
        RECT r;
        GetWindowRect(hall, &r);
        EXPECT_EQ(RectW(r), 300);
        EXPECT_EQ(RectH(r), 200);
    }
}

// A modal box disables every window of the program, not only the one it is
// owned by. Brought forward under a window manager (a click on it, which the
// manager takes to raise it, or a task bar's activation), another of them
// (the hall behind a room's box) lets the box come back over it; the box keeps
// the input and the disabled window takes no click.
TEST_F(X11, UnderAWindowManagerAWindowAModalBoxDisabledLetsTheBoxBackOverIt)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    if (testx::FindTool("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    enum class Lift { Click, TaskBar };
    const struct {
        const char* name;
        std::vector<Lift> lifts;
    } cases[] = {{"a click on the hall", {Lift::Click}},
                 {"the hall activated from a task bar", {Lift::TaskBar}},
                 {"a click on the hall, then the task bar twice", {Lift::Click, Lift::TaskBar, Lift::TaskBar}},
                 {"the task bar twice", {Lift::TaskBar, Lift::TaskBar}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m.UseIt());
        RegisterTestClass("X11Modal", CountPressesProc);
        HWND hall = CreateWindowEx(0, "X11Modal", "hall", WS_POPUP | WS_VISIBLE, 20, 20, 500, 400, 0, 0, 0, nullptr);
        HWND room = CreateWindowEx(0, "X11Modal", "room", WS_POPUP | WS_VISIBLE, 300, 250, 400, 300, 0, 0, 0, nullptr);
        PaintAllNow();
        ::Window xHall = 0, xRoom = 0, xBox = 0;
        ASSERT_TRUE(m.Until([&] { return (xHall = m.Client("hall")) && (xRoom = m.Client("room")); }));
        EnableWindow(hall, FALSE);
        EnableWindow(room, FALSE);
        HWND box = CreateWindowEx(0, "X11Modal", "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 330, 200, 120, room,
                                  0, 0, nullptr);
        SetActiveWindow(box);
        PaintAllNow();
        auto boxOnTop = [&] {
            const auto stack = ManagerStacking(m.X());
            return !stack.empty() && stack.back() == xBox;
        };
        ASSERT_TRUE(m.Until([&] { return (xBox = m.Client("box")) && boxOnTop(); })) << "the box never came up on top";

        for (size_t i = 0; i < c.lifts.size(); ++i) {
            SCOPED_TRACE(i);
            if (c.lifts[i] == Lift::Click) ASSERT_EQ(m.Tool("mousemove 60 60 click 1"), 0); // only the hall shows there
            else m.ToRoot(xHall, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
            // The manager raises the hall; give it the time to.
            for (int k = 0; k < 10; ++k) m.Clients();
            EXPECT_TRUE(m.Until(boxOnTop)) << "the hall covers the box that disabled it";
            EXPECT_EQ(GetActiveWindow(), box);
        }
        EXPECT_EQ(GetWindowLongPtr(hall, GWLP_USERDATA), 0) << "the disabled hall took a click";
    }
}

// Without a window manager nothing would list or restore an icon: a
// minimise leaves the window as it is, shown and reachable.
TEST_F(X11, WithoutAWindowManagerAMinimiseLeavesTheWindowShown)
{
    HWND h = OpenWindow(CountPressesProc, "X11NoIcon", "no icon", 40, 40, 200, 100);
    ASSERT_NE(h, 0u);
    PaintAllNow();
    Display* d = XOpenDisplay(g_server->Display().c_str());
    ASSERT_NE(d, nullptr);
    ::Window x = 0;
    ASSERT_TRUE(SettleUntil([&] { return (x = RootChildNamed(d, "no icon")) != 0 && Viewable(d, x); }));
    SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    for (int i = 0; i < 10; ++i) SettleUntil([] { return false; });
    EXPECT_FALSE(IsIconic(h));
    EXPECT_TRUE(IsWindowVisible(h));
    XSync(d, False);
    EXPECT_TRUE(Viewable(d, x)) << "the window went where nothing brings it back";
    XCloseDisplay(d);
    ResetWindowSystemForTests();
    UseDriver("null");
}

// Records the keys the program takes: plain or with Alt (system keys).
std::vector<std::string> g_keys;

LRESULT RecordKeysProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        if (w != VK_MENU) g_keys.push_back(std::string(m == WM_SYSKEYDOWN ? "alt+" : "") + static_cast<char>(w));
        return 0;
    }
    if (m == WM_CHAR) g_keys.push_back(std::string("char ") + static_cast<char>(w));
    return DefWindowProc(h, m, w, l);
}

// The windows the program's characters went to, in turn.
std::vector<HWND> g_typedInto;

LRESULT RecordTypedIntoProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_CHAR) g_typedInto.push_back(h);
    return DefWindowProc(h, m, w, l);
}

// Under a window manager the user goes from one window of the program to
// another with its keys or a task bar, no click: the window it brings
// forward is the active one, and what the user types goes there.
TEST_F(X11, UnderAWindowManagerTheWindowItBringsForwardTakesTheKeys)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    if (m.Tool("version") != 0) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(m.UseIt());
    RegisterTestClass("X11TypedInto", RecordTypedIntoProc);
    HWND hall = CreateWindowEx(0, "X11TypedInto", "hall", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, 0, 0, 0, nullptr);
    HWND room = CreateWindowEx(0, "X11TypedInto", "room", WS_POPUP | WS_VISIBLE, 300, 200, 400, 300, 0, 0, 0, nullptr);
    PaintAllNow();
    ::Window xHall = 0, xRoom = 0;
    ASSERT_TRUE(m.Until([&] { return (xHall = m.Client("hall")) && (xRoom = m.Client("room")); }));
    for (HWND to : {hall, room, hall}) {
        SCOPED_TRACE(to == hall ? "to the hall" : "to the room");
        const ::Window x = to == hall ? xHall : xRoom;
        m.ToRoot(x, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
        ASSERT_TRUE(m.Until([&] { return m.Focused(x); })) << "the manager did not give the window the keyboard";
        EXPECT_TRUE(m.Until([&] { return GetActiveWindow() == to; })) << "the program did not follow the manager";
        g_typedInto.clear();
        m.Tool("key a");
        m.Until([] { return !g_typedInto.empty(); });
        EXPECT_EQ(g_typedInto, std::vector<HWND>{to});
    }
}

// Another program's window ("other program") and one of ours ("typing", of
// the class given, its keys recorded) that has the keyboard; a window is 0
// when it never showed or ours never had the keyboard.
struct Typing {
    ::Window other = 0, x = 0;
    HWND h = 0;
};
template <class Display>
Typing TypingBesideAnother(Display& m, const char* cls)
{
    Typing t;
    const ::Window other = XCreateSimpleWindow(m.X(), DefaultRootWindow(m.X()), 500, 300, 200, 150, 0, 0, 0);
    XStoreName(m.X(), other, "other program");
    XMapWindow(m.X(), other);
    if (!m.Until([&] { return m.Client("other program") != 0; })) return t;
    RegisterTestClass(cls, RecordKeysProc);
    t.h = CreateWindowEx(0, cls, "typing", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, 0, 0, 0, nullptr);
    SetFocus(t.h);
    PaintAllNow();
    ::Window x = 0;
    if (!m.Until([&] { return (x = m.Client("typing")) != 0; })) return t;
    m.Tool("windowactivate --sync " + std::to_string(x));
    if (!m.Until([&] { return m.Focused(x); })) return t;
    t.other = other;
    t.x = x;
    return t;
}

// Alt+Tab to another program and back under openbox: the manager's grab takes
// both Alt releases, and the keys typed afterwards are plain keys again.
TEST_F(X11, AfterAltTabUnderAWindowManagerTypingIsPlainAgain)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    if (m.Tool("version") != 0) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(m.UseIt());
    const Typing t = TypingBesideAnother(m, "X11Keys");
    ASSERT_TRUE(t.other && t.x) << "a window never showed or the program never had the keyboard";
    const ::Window other = t.other, x = t.x;
    g_keys.clear();
    m.Tool("key a");
    ASSERT_TRUE(m.Until([] { return g_keys.size() >= 2; }));
    EXPECT_EQ(g_keys, (std::vector<std::string>{"A", "char a"}));

    // Away and back, each time Alt down, Tab, Alt up.
    for (::Window to : {other, x}) {
        m.Tool("keydown alt");
        m.Until([] { return false; });
        m.Tool("key Tab");
        m.Tool("keyup alt");
        EXPECT_TRUE(m.Until([&] { return m.Focused(to); })) << "Alt+Tab did not move the focus";
    }
    g_keys.clear();
    m.Tool("key a");
    m.Until([] { return g_keys.size() >= 2; });
    EXPECT_EQ(g_keys, (std::vector<std::string>{"A", "char a"})) << "the key went out with an Alt no longer held";
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
    XDestroyWindow(m.X(), other);
}

// Ctrl pressed while another program has the keyboard and still held when
// the window gets it back counts as held there (Ctrl+Enter, Ctrl+click),
// and as up once let go.
TEST_F(X11, AKeyHeldWhileAwayCountsAsHeldOnReturn)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    if (m.Tool("version") != 0) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(m.UseIt());
    const Typing t = TypingBesideAnother(m, "X11Held");
    ASSERT_TRUE(t.other && t.x) << "a window never showed or the program never had the keyboard";
    const ::Window other = t.other, x = t.x;
    const HWND h = t.h;
    m.Tool("windowactivate --sync " + std::to_string(m.Client("other program")));
    ASSERT_TRUE(m.Until([&] { return !m.Focused(x); })) << "the other program never had the keyboard";

    m.Tool("keydown ctrl");
    m.Tool("windowactivate --sync " + std::to_string(x));
    ASSERT_TRUE(m.Until([&] { return m.Focused(x) && GetFocus() == h; })) << "the keyboard did not come back";
    EXPECT_TRUE(m.Until([] { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; })) << "Ctrl held counts as up";
    m.Tool("keyup ctrl");
    EXPECT_TRUE(m.Until([] { return (GetKeyState(VK_CONTROL) & 0x8000) == 0; })) << "Ctrl let go counts as held";
    XDestroyWindow(m.X(), other);
}

// A dialog with a title bar is the window manager's even as a tool window
// (the set-up wizard) or a topmost one: listed, kept with its owner, and the
// keyboard comes back to it when a dialog it opened closes. Menus, lists and
// hints (pop-ups without one) stay the program's own.
TEST_F(X11, ADialogIsAManagedWindowAndAMenuIsNot)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    ASSERT_TRUE(m.UseIt());
    RegisterTestClass("X11Kinds", CountPressesProc);
    HWND room = CreateWindowEx(0, "X11Kinds", "room", WS_POPUP | WS_VISIBLE, 20, 20, 600, 400, 0, 0, 0, nullptr);
    PaintAllNow();
    ASSERT_TRUE(m.Until([&] { return m.Client("room") != 0; }));
    // The wizard as it is made: an unowned tool window with a dialog border,
    // owned by the room while it runs modally.
    HWND wizard = CreateWindowEx(WS_EX_TOOLWINDOW, "X11Kinds", "wizard", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100,
                                 449, 287, 0, 0, 0, nullptr);
    HWND menu = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "X11Kinds", "menu", WS_POPUP, 30, 30,
                               100, 100, 0, 0, 0, nullptr);
    HWND stays = CreateWindowEx(WS_EX_TOPMOST, "X11Kinds", "stay on top", WS_POPUP | WS_CAPTION, 400, 300, 150, 80, 0,
                                0, 0, nullptr);
    ShowWindow(menu, SW_SHOWNOACTIVATE);
    ShowWindow(stays, SW_SHOWNOACTIVATE);
    EnableWindow(room, FALSE);
    SetWindowLongPtr(wizard, GWLP_HWNDPARENT, static_cast<LONG_PTR>(room));
    ShowWindow(wizard, SW_SHOW);
    PaintAllNow();
    ::Window xWizard = 0;
    EXPECT_TRUE(m.Until([&] { return (xWizard = m.Client("wizard")) != 0 && m.Client("stay on top") != 0; }))
        << "a dialog is not listed by the manager";
    EXPECT_EQ(m.Client("menu"), 0u) << "a menu went to the manager";
    ::Window menuX = RootChildNamed(m.X(), "menu");
    XWindowAttributes a;
    ASSERT_TRUE(menuX && XGetWindowAttributes(m.X(), menuX, &a));
    EXPECT_TRUE(a.override_redirect);
    if (!xWizard) return;
    ::Window transient = 0;
    EXPECT_TRUE(XGetTransientForHint(m.X(), xWizard, &transient));
    EXPECT_EQ(transient, m.Client("room"));

    // The camera settings the wizard opens, owned by it; closing them gives
    // the keyboard back to the wizard, not to the room below.
    m.Tool("windowactivate --sync " + std::to_string(xWizard));
    EXPECT_TRUE(m.Until([&] { return m.Focused(xWizard); }));
    HWND camera = CreateWindowEx(0, "X11Kinds", "camera", WS_POPUP | WS_CAPTION | WS_VISIBLE, 150, 150, 300, 200, wizard,
                                 0, 0, nullptr);
    PaintAllNow();
    ::Window xCamera = 0;
    ASSERT_TRUE(m.Until([&] { return (xCamera = m.Client("camera")) != 0; }));
    m.Tool("windowactivate --sync " + std::to_string(xCamera));
    EXPECT_TRUE(m.Until([&] { return m.Focused(xCamera); }));
    DestroyWindow(camera);
    EXPECT_TRUE(m.Until([&] { return m.Focused(xWizard); })) << "the keyboard did not come back to the wizard";
    EXPECT_EQ(GetActiveWindow(), wizard);
}

// A window placed before it shows (a dialog centred after it was made) tells
// the window manager that place as its own: openbox shows it there, every
// time, not where the window was made.
TEST_F(X11, ADialogPlacedBeforeItShowsOpensThereUnderAWindowManager)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    ASSERT_TRUE(m.UseIt());
    RegisterTestClass("X11Placed", CountPressesProc);
    HWND room = CreateWindowEx(0, "X11Placed", "room", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, 0, 0, 0, nullptr);
    PaintAllNow();
    ASSERT_TRUE(m.Until([&] { return m.Client("room") != 0; }));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        HWND dialog = CreateWindowEx(0, "X11Placed", "manage", WS_POPUP | WS_CAPTION, 0, 0, 300, 200, 0, 0, 0, nullptr);
        // Centred on the screen, then shown as a modal form shows.
        SetWindowPos(dialog, 0, 250, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowLongPtr(dialog, GWLP_HWNDPARENT, static_cast<LONG_PTR>(room));
        ShowWindow(dialog, SW_SHOW);
        PaintAllNow();
        ::Window x = 0;
        ASSERT_TRUE(m.Until([&] { return (x = m.Client("manage")) != 0 && Viewable(m.X(), x); }));
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(m.X(), x, &hints, &supplied));
        EXPECT_EQ(hints.x, 250);
        EXPECT_EQ(hints.y, 200);
        int sx = 0, sy = 0;
        ::Window child = 0;
        m.Until([&] {
            XTranslateCoordinates(m.X(), x, DefaultRootWindow(m.X()), 0, 0, &sx, &sy, &child);
            return sx == 250 && sy == 200;
        });
        EXPECT_EQ(sx, 250);
        EXPECT_EQ(sy, 200);
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_EQ(r.left, 250);
        EXPECT_EQ(r.top, 200);
        DestroyWindow(dialog);
        m.Until([&] { return m.Client("manage") == 0; });
    }
}

} // namespace

namespace {

// Where the display has the window: its place on the screen and its size.
RECT OnScreen(Display* d, ::Window x)
{
    int sx = 0, sy = 0;
    ::Window child = 0, root = 0;
    XTranslateCoordinates(d, x, DefaultRootWindow(d), 0, 0, &sx, &sy, &child);
    int gx = 0, gy = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(d, x, &root, &gx, &gy, &w, &h, &border, &depth);
    return RECT{sx, sy, sx + static_cast<LONG>(w), sy + static_cast<LONG>(h)};
}

// Returns once the window manager has dealt with all it was asked before and
// the program has read its answers: the manager answers in turn, and sets a
// window's frame extents when asked for them.
void ManagerCaughtUp(ManagedDisplay& m)
{
    Display* d = m.X();
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    ::Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    m.ToRoot(probe, "_NET_REQUEST_FRAME_EXTENTS", 0);
    m.Until([&] {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, probe, extents, 0, 4, False, AnyPropertyType, &type, &format, &n, &after, &data);
        if (data) XFree(data);
        return n == 4;
    });
    XDestroyWindow(d, probe);
    XSync(d, False);
    CurrentDriver().WaitEvents(20);
    PumpMessages();
}

LRESULT LeastSizeProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_GETMINMAXINFO) {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        mmi->ptMinTrackSize = POINT{400, 240};
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// The window manager hears a window's least size: sized from outside (a drag
// on the frame, a tool) the window never gets smaller than it lays out for.
TEST_F(X11, UnderAWindowManagerAWindowIsNeverSizedBelowItsLeastSize)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    ASSERT_TRUE(m.UseIt());
    RegisterTestClass("X11Least", LeastSizeProc);
    HWND h = CreateWindowEx(0, "X11Least", "least", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 500, 300, 0, 0, 0,
                            nullptr);
    PaintAllNow();
    ::Window x = 0;
    ASSERT_TRUE(m.Until([&] { return (x = m.Client("least")) != 0; }));
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(m.X(), x, &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 400);
    EXPECT_EQ(hints.min_height, 240);

    ASSERT_EQ(m.Tool("windowsize " + std::to_string(x) + " 200 150"), 0);
    ASSERT_EQ(m.Tool("windowsize " + std::to_string(x) + " 450 250"), 0);
    RECT r{};
    EXPECT_TRUE(m.Until([&] {
        GetWindowRect(h, &r);
        return RectW(r) == 450 && RectH(r) == 250;
    })) << "the later size arrives";
    ASSERT_EQ(m.Tool("windowsize " + std::to_string(x) + " 200 150"), 0);
    // The manager's answer, as the program takes it in.
    EXPECT_TRUE(m.Until([&] {
        XWindowAttributes a{};
        GetWindowRect(h, &r);
        return XGetWindowAttributes(m.X(), x, &a) && !(a.width == 450 && a.height == 250) && RectW(r) == a.width &&
               RectH(r) == a.height;
    }));
    EXPECT_GE(RectW(r), 400);
    EXPECT_GE(RectH(r), 240);
}

} // namespace

// A dialog laid out before it shows (made at the corner, sized as its
// controls come, centred, shown, sized again) is sized and moved many times
// while the window manager still carries out the first requests. Its word of
// each is no move of its own: the dialog stays where and as large as the
// program last made it, never going back to a place or size it had on the way.
TEST_F(X11, ADialogLaidOutBeforeItShowsStaysWhereItWasPutUnderAWindowManager)
{
    ManagedDisplay m;
    if (!m.Skipped().empty()) GTEST_SKIP() << m.Skipped();
    ASSERT_TRUE(m.UseIt());
    RegisterTestClass("X11LaidOut", CountPressesProc);
    HWND room = CreateWindowEx(0, "X11LaidOut", "room", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, 0, 0, 0, nullptr);
    PaintAllNow();
    ASSERT_TRUE(m.Until([&] { return m.Client("room") != 0; }));
    const RECT want{173, 109, 173 + 454, 109 + 382}; // centred on the 800x600 screen
    // Each step's rectangle, as the layout and the centring give them.
    const RECT steps[] = {{0, 0, 319, 240},     {0, 0, 320, 240},     {0, 0, 322, 247},    {0, 0, 454, 382},
                          {173, 109, 627, 491}, {173, 109, 626, 491}, {173, 109, 627, 491}};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        HWND dialog =
            CreateWindowEx(0, "X11LaidOut", "manage", WS_POPUP | WS_CAPTION, 0, 0, 320, 240, room, 0, 0, nullptr);
        for (const RECT& r : steps)
            SetWindowPos(dialog, 0, r.left, r.top, RectW(r), RectH(r), SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(dialog, SW_SHOW);
        for (const RECT& r : steps)
            if (r.left) SetWindowPos(dialog, 0, r.left, r.top, RectW(r), RectH(r), SWP_NOZORDER | SWP_NOACTIVATE);
        PaintAllNow();
        ::Window x = 0;
        ASSERT_TRUE(m.Until([&] { return (x = m.Client("manage")) != 0 && Viewable(m.X(), x); }));
        // Whatever the program asks again on the manager's word goes round
        // once more: a few rounds let every echo come back.
        for (int i = 0; i < 4; ++i) ManagerCaughtUp(m);
        RECT seen = OnScreen(m.X(), x), held;
        GetWindowRect(dialog, &held);
        EXPECT_EQ(seen, want) << "on the screen at " << seen.left << "," << seen.top << " " << RectW(seen) << "x"
                              << RectH(seen);
        EXPECT_EQ(held, want) << "the program has it at " << held.left << "," << held.top << " " << RectW(held) << "x"
                              << RectH(held);
        DestroyWindow(dialog);
        m.Until([&] { return m.Client("manage") == 0; });
    }
}
