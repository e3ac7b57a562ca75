// The X tray under Xvfb with a small stand-in tray manager: no manager, no
// icon; a manager that appears tells the windows; an added icon asks to be
// docked and carries its embedding info and picture; resting on it shows
// the tip; a press on it comes back as the owner's callback message; a
// manager that takes over gets the icon anew; deleting it destroys its window.

#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Synchronize.h"
#include "platform/win/TrayIcon.h"
#include "platform/win/Window.h"

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

constexpr UINT kCallback = WM_USER + 9;
std::vector<std::pair<UINT, LPARAM>> g_got;

LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == kCallback || m == TaskbarCreatedMessage()) {
        g_got.emplace_back(m, l);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Polls done() every 10 ms for up to ten seconds (a loaded machine is slow).
bool Eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        usleep(10000);
    }
    return false;
}

// Runs the UI side until done().
bool PumpUntil(const std::function<bool()>& done)
{
    return Eventually([&] {
        CheckSynchronize();
        PumpMessages();
        return done();
    });
}

// Waits for an X event the predicate accepts, on the manager's connection.
bool NextEvent(Display* d, XEvent* e, const std::function<bool(const XEvent&)>& want)
{
    return Eventually([&] {
        while (XPending(d)) {
            XNextEvent(d, e);
            if (want(*e)) return true;
        }
        return false;
    });
}

// The viewable override-redirect top-level window named text (a tip), or 0.
::Window TipShown(Display* d, const std::string& text)
{
    ::Window r, p, *kids = nullptr;
    unsigned int n = 0;
    ::Window shown = 0;
    XQueryTree(d, DefaultRootWindow(d), &r, &p, &kids, &n);
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    for (unsigned int i = 0; i < n && !shown; ++i) {
        XWindowAttributes wa;
        XTextProperty tp;
        if (!XGetWindowAttributes(d, kids[i], &wa) || wa.map_state != IsViewable || !wa.override_redirect) continue;
        if (XGetTextProperty(d, kids[i], &tp, name) && tp.value) {
            if (std::string(reinterpret_cast<char*>(tp.value), tp.nitems) == text) shown = kids[i];
            XFree(tp.value);
        }
    }
    if (kids) XFree(kids);
    return shown;
}

// The stand-in manager: owns the selection with window tray and says so.
void Announce(Display* m, ::Window tray)
{
    const ::Window root = DefaultRootWindow(m);
    const Atom sel = XInternAtom(m, "_NET_SYSTEM_TRAY_S0", False);
    XSelectInput(m, tray, SubstructureNotifyMask);
    XMapWindow(m, tray);
    XSetSelectionOwner(m, sel, tray, CurrentTime);
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = root;
    e.xclient.message_type = XInternAtom(m, "MANAGER", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = static_cast<long>(sel);
    e.xclient.data.l[2] = static_cast<long>(tray);
    XSendEvent(m, root, False, StructureNotifyMask, &e);
    XFlush(m);
}

// Pointer input (a press or crossing) on the icon at (30, 12) of the screen.
void Pointer(Display* m, ::Window icon, int type, long mask)
{
    XEvent e;
    std::memset(&e, 0, sizeof e);
    if (type == ButtonPress) {
        e.xbutton.window = icon;
        e.xbutton.root = DefaultRootWindow(m);
        e.xbutton.x_root = 30;
        e.xbutton.y_root = 12;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
    } else {
        e.xcrossing.window = icon;
        e.xcrossing.root = DefaultRootWindow(m);
        e.xcrossing.x_root = 30;
        e.xcrossing.y_root = 12;
        e.xcrossing.mode = NotifyNormal;
        e.xcrossing.same_screen = True;
    }
    e.type = type;
    XSendEvent(m, icon, False, mask, &e);
    XFlush(m);
}

TEST(X11Tray, DocksWithAManagerAndPassesPressesOn)
{
    testx::XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb is not installed (or would not start): no X server to test against";
    setenv("DISPLAY", server.Display().c_str(), 1);
    ASSERT_TRUE(UseDriver("x11"));
    ResetWindowSystemForTests();
    ResetTrayForTests();
    g_got.clear();
    WNDCLASS wc;
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "X11TrayOwner";
    RegisterClass(wc);
    HWND owner = CreateWindowEx(0, "X11TrayOwner", "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);

    NOTIFYICONDATA d;
    d.hWnd = owner;
    d.uID = 1;
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = kCallback;
    d.hIcon = Image(16, 16, 0xFFFF0000u);
    d.szTip = "\xB4\xF3\xCC\xFC(tip)"; // "大厅(tip)" in the program's code page
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, d)) << "no tray manager runs yet";

    Display* m = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(m, nullptr);
    const ::Window root = DefaultRootWindow(m);
    const ::Window tray = XCreateSimpleWindow(m, root, 0, 0, 100, 30, 0, 0, 0);
    Announce(m, tray);
    ASSERT_TRUE(PumpUntil([] { return !g_got.empty(); })) << "the windows hear of the new tray";
    EXPECT_EQ(g_got[0].first, TaskbarCreatedMessage());

    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, d));
    const Atom opcode = XInternAtom(m, "_NET_SYSTEM_TRAY_OPCODE", False);
    XEvent ev;
    ASSERT_TRUE(NextEvent(m, &ev, [&](const XEvent& e) {
        return e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.data.l[1] == 0;
    })) << "the icon asks to be docked";
    const ::Window icon = static_cast<::Window>(ev.xclient.data.l[2]);

    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom info = XInternAtom(m, "_XEMBED_INFO", False);
    ASSERT_EQ(XGetWindowProperty(m, icon, info, 0, 2, False, info, &type, &format, &n, &after, &data), Success);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(reinterpret_cast<long*>(data)[1], 1) << "mapped when embedded";
    XFree(data);

    XReparentWindow(m, icon, tray, 10, 4);
    XMapWindow(m, icon);
    XSync(m, False);
    EXPECT_TRUE(Eventually([&] {
        bool red = false;
        if (XImage* xi = XGetImage(m, icon, 11, 11, 1, 1, AllPlanes, ZPixmap)) {
            red = (XGetPixel(xi, 0, 0) & 0xFFFFFF) == 0xFF0000;
            XDestroyImage(xi);
        }
        return red;
    })) << "the picture is painted into the docked window";

    // Resting on the icon shows the tip in a window of its own, drawn with
    // the program's own fonts (the display's may have no Chinese at all):
    // as wide as the program measures the text, dark strokes on pale
    // yellow. Leaving hides it.
    const std::string tipUtf8 = "\xE5\xA4\xA7\xE5\x8E\x85(tip)";
    Pointer(m, icon, EnterNotify, EnterWindowMask);
    ::Window tipWin = 0;
    EXPECT_TRUE(Eventually([&] { return (tipWin = TipShown(m, tipUtf8)) != 0; })) << "the tip shows";
    if (tipWin) {
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT text{0, 0, 0, 0};
        DrawText(dc, d.szTip, -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        DeleteDC(dc);
        XWindowAttributes wa;
        ASSERT_TRUE(XGetWindowAttributes(m, tipWin, &wa));
        EXPECT_EQ(wa.width, RectW(text) + 6);
        // The window maps before its picture is drawn into it.
        int dark = 0, pale = 0;
        EXPECT_TRUE(Eventually([&] {
            dark = pale = 0;
            if (XImage* xi = XGetImage(m, tipWin, 0, 0, static_cast<unsigned>(wa.width),
                                       static_cast<unsigned>(wa.height), AllPlanes, ZPixmap)) {
                for (int y = 0; y < wa.height; ++y)
                    for (int x = 0; x < wa.width; ++x) {
                        const unsigned long c = XGetPixel(xi, x, y) & 0xFFFFFF;
                        dark += (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60;
                        pale += c == 0xFFFFE1;
                    }
                XDestroyImage(xi);
            }
            return dark > 20;
        })) << "no text in the tip";
        EXPECT_GT(pale, dark);
    }
    Pointer(m, icon, LeaveNotify, LeaveWindowMask);
    EXPECT_TRUE(Eventually([&] { return !TipShown(m, tipUtf8); })) << "the tip goes";

    Pointer(m, icon, ButtonPress, ButtonPressMask);
    g_got.clear();
    ASSERT_TRUE(PumpUntil([] { return !g_got.empty(); })) << "the press comes back";
    EXPECT_EQ(g_got[0], (std::pair<UINT, LPARAM>{kCallback, WM_LBUTTONDOWN}));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 12);

    // Another manager takes over: the docked window goes, the windows are
    // told, and the icon docks with the new one.
    const ::Window tray2 = XCreateSimpleWindow(m, root, 0, 40, 100, 30, 0, 0, 0);
    g_got.clear();
    Announce(m, tray2);
    EXPECT_TRUE(NextEvent(m, &ev, [&](const XEvent& e) {
        return e.type == DestroyNotify && e.xdestroywindow.window == icon;
    })) << "the window docked in the old tray goes";
    ASSERT_TRUE(PumpUntil([] { return !g_got.empty(); }));
    EXPECT_EQ(g_got[0].first, TaskbarCreatedMessage());
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, d)) << "the icon can be added again";
    ASSERT_TRUE(NextEvent(m, &ev, [&](const XEvent& e) {
        return e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.window == tray2;
    }));
    const ::Window icon2 = static_cast<::Window>(ev.xclient.data.l[2]);
    XReparentWindow(m, icon2, tray2, 0, 0);
    XSync(m, False);

    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, d));
    EXPECT_TRUE(NextEvent(m, &ev, [&](const XEvent& e) {
        return e.type == DestroyNotify && e.xdestroywindow.window == icon2;
    })) << "the icon's window goes";

    XCloseDisplay(m);
    ResetTrayForTests();
    ResetWindowSystemForTests();
    ASSERT_TRUE(UseDriver("null"));
}

} // namespace
