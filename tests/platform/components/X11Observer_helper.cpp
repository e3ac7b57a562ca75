/*
 * Watches an X server over a client connection of its own and sends mouse clicks to its windows.
 * Stack lists the root window's children from bottom to top, and the title search and the order
 * check both rest on that order. The other methods ask about one window or read pixels from the
 * root. They all share the connection that the constructor opens and the destructor closes.
 */
#include "support/X11Observer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace testx {

namespace {
Display* D(void* d) { return static_cast<Display*>(d); }
} // namespace

Observer::Observer(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}

Observer::~Observer()
{
    if (d_) XCloseDisplay(D(d_));
}

XWindowId Observer::ByTitle(const std::string& utf8)
{
    Display* d = D(d_);
    // Stack runs bottom to top and the loop goes on after a match, so of several windows with this
    // title the topmost wins.
    XWindowId found = 0;
    for (XWindowId w : Stack()) {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // The 256 counts 32-bit units, so up to 1024 bytes of the title are read.
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 256, False, AnyPropertyType, &type,
                               &format, &n, &after, &data) == Success &&
            data && std::string(reinterpret_cast<char*>(data), n) == utf8)
            found = w;
        if (data) XFree(data);
    }
    return found;
}

std::vector<XWindowId> Observer::Stack()
{
    Display* d = D(d_);
    XSync(d, False);
    ::Window rootRet = 0, parentRet = 0, *kids = nullptr;
    unsigned n = 0;
    std::vector<XWindowId> out;
    if (XQueryTree(d, DefaultRootWindow(d), &rootRet, &parentRet, &kids, &n)) out.assign(kids, kids + n);
    if (kids) XFree(kids);
    return out;
}

bool Observer::IsAbove(XWindowId upper, XWindowId lower)
{
    const auto s = Stack();
    const auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
    // A later position is higher: with the stack {5, 7}, IsAbove(7, 5) is true. A window compared
    // with itself, or one not in the list, gives false.
    return u != s.end() && l != s.end() && u > l;
}

XWindowId Observer::TransientFor(XWindowId w)
{
    ::Window owner = 0;
    return XGetTransientForHint(D(d_), w, &owner) ? owner : 0;
}

bool Observer::Viewable(XWindowId w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(D(d_), w, &a) && a.map_state == IsViewable;
}

int Observer::DarkPixels(win::RECT r)
{
    Display* d = D(d_);
    if (win::RectW(r) <= 0 || win::RectH(r) <= 0) return -1;
    XSync(d, False);
    XImage* img = XGetImage(d, DefaultRootWindow(d), r.left, r.top, static_cast<unsigned>(win::RectW(r)),
                            static_cast<unsigned>(win::RectH(r)), AllPlanes, ZPixmap);
    if (!img) return -1;
    int dark = 0;
    for (int y = 0; y < win::RectH(r); ++y)
        for (int x = 0; x < win::RectW(r); ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            // Dark means all three channels below 96: 0x505050 counts, pure red 0xFF0000 does not.
            if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++dark;
        }
    XDestroyImage(img);
    return dark;
}

void Observer::Click(XWindowId w, win::POINT screen)
{
    Display* d = D(d_);
    for (int type : {ButtonPress, ButtonRelease}) {
        // Zeroed first, so x and y stay 0 and the position travels only in x_root and y_root.
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.x_root = screen.x;
        e.xbutton.y_root = screen.y;
        e.xbutton.button = Button1;
        XSendEvent(d, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    // Waits until the server has processed both events; the client that owns the window may still
    // handle them later.
    XSync(d, False);
}

} // namespace testx
