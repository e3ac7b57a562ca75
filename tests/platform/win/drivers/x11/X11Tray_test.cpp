// The X tray under Xvfb with a small stand-in tray manager: no manager, no
// icon; a manager that appears tells the windows; an added icon asks to be
// docked and carries its embedding info and picture; a press on it comes
// back as the owner's callback message; a manager that takes over gets the
// icon anew; deleting it destroys its window.

#include "platform/win/Screen.h"
#include "platform/win/Synchronize.h"
#include "platform/win/TrayIcon.h"
#include "platform/win/Window.h"

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <functional>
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

// Runs the UI side until done() or three seconds pass.
bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 300; ++i) {
        CheckSynchronize();
        PumpMessages();
        if (done()) return true;
        usleep(10000);
    }
    return false;
}

// Waits for an X event the predicate accepts, on the manager's connection.
bool NextEvent(Display* d, XEvent* e, const std::function<bool(const XEvent&)>& want)
{
    for (int i = 0; i < 300; ++i) {
        while (XPending(d)) {
            XNextEvent(d, e);
            if (want(*e)) return true;
        }
        usleep(10000);
    }
    return false;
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
    d.szTip = "tip";
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, d)) << "no tray manager runs yet";

    // The stand-in manager takes the selection and announces itself.
    Display* m = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(m, nullptr);
    const ::Window root = DefaultRootWindow(m);
    const ::Window tray = XCreateSimpleWindow(m, root, 0, 0, 100, 30, 0, 0, 0);
    XSelectInput(m, tray, SubstructureNotifyMask);
    XMapWindow(m, tray);
    const Atom sel = XInternAtom(m, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(m, sel, tray, CurrentTime);
    XEvent announce;
    std::memset(&announce, 0, sizeof announce);
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = XInternAtom(m, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(sel);
    announce.xclient.data.l[2] = static_cast<long>(tray);
    XSendEvent(m, root, False, StructureNotifyMask, &announce);
    XFlush(m);
    XEvent ev;
    ASSERT_TRUE(PumpUntil([] { return !g_got.empty(); })) << "the windows hear of the new tray";
    EXPECT_EQ(g_got[0].first, TaskbarCreatedMessage());

    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, d));
    const Atom opcode = XInternAtom(m, "_NET_SYSTEM_TRAY_OPCODE", False);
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
    bool red = false;
    for (int i = 0; i < 300 && !red; ++i) {
        if (XImage* xi = XGetImage(m, icon, 11, 11, 1, 1, AllPlanes, ZPixmap)) {
            red = (XGetPixel(xi, 0, 0) & 0xFFFFFF) == 0xFF0000;
            XDestroyImage(xi);
        }
        if (!red) usleep(10000);
    }
    EXPECT_TRUE(red) << "the picture is painted into the docked window";
    std::memset(&ev, 0, sizeof ev);
    ev.xbutton.type = ButtonPress;
    ev.xbutton.window = icon;
    ev.xbutton.root = root;
    ev.xbutton.x_root = 30;
    ev.xbutton.y_root = 12;
    ev.xbutton.button = Button1;
    ev.xbutton.same_screen = True;
    XSendEvent(m, icon, False, ButtonPressMask, &ev);
    XFlush(m);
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
    XSelectInput(m, tray2, SubstructureNotifyMask);
    XMapWindow(m, tray2);
    XSetSelectionOwner(m, sel, tray2, CurrentTime);
    announce.xclient.data.l[2] = static_cast<long>(tray2);
    XSendEvent(m, root, False, StructureNotifyMask, &announce);
    XFlush(m);
    EXPECT_TRUE(NextEvent(m, &ev, [&](const XEvent& e) {
        return e.type == DestroyNotify && e.xdestroywindow.window == icon;
    })) << "the window docked in the old tray goes";
    g_got.clear();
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
