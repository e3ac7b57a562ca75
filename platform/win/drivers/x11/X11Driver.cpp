// The X11 display. Every top-level window is an undecorated X window (the
// skin draws the frame); popups and hints are override-redirect. A minimised
// window is iconified as the window manager knows it (ICCCM), so its list or
// pager shows it and brings it back; without a window manager nothing could,
// and a minimise is refused (CanMinimize). Pixels
// arrive finished from the window system and are put with XPutImage; shapes
// become XShape bounding and input shapes. Layered windows get an ARGB
// visual when a compositing manager runs, else a shape from their alpha.
// Every Xlib call runs on the UI thread; other threads wake the event wait
// through a pipe.

#include "platform/win/Driver.h"
#include "platform/win/Encoding.h"
#include "platform/win/Messages.h"
#include "platform/win/Region.h"
#include "platform/win/Screen.h"
#include "platform/win/drivers/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace win {

namespace {

struct XWin {
    ::Window xid = 0;
    GC gc = nullptr;
    XIC ic = nullptr;
    bool argb = false;
    bool mapped = false; // shown as a window (not withdrawn, not iconified)
    bool iconic = false; // left to the window manager as an icon
    // Our last change between shown, iconified and withdrawn: the server's
    // word of a state from before it is stale.
    unsigned long stateSerial = 0;
    bool overrideRedirect = false;
    SIZE least; // the least size the window manager was told
    // Where the window lives: the root, or a window manager's frame.
    ::Window parent = 0;
    // Our last move or resize of it: notices older than that are stale.
    unsigned long configSerial = 0;
    // The places we asked for that the server has not confirmed yet, oldest
    // first. A window manager carries out each request on its own time and
    // tells of it after our later ones went out: its word of one of these
    // is our own move, not one of its own.
    std::vector<RECT> asked;
    RECT sent; // the place of our last request, or the one it was made at
    // Where the server has it (screen coordinates), as we asked or as it told.
    RECT placed;
    TopLevelInfo info;
    std::string title;
};

UINT VkOfKeysym(KeySym ks)
{
    if (ks >= XK_a && ks <= XK_z) return static_cast<UINT>('A' + (ks - XK_a));
    if (ks >= XK_A && ks <= XK_Z) return static_cast<UINT>('A' + (ks - XK_A));
    if (ks >= XK_0 && ks <= XK_9) return static_cast<UINT>('0' + (ks - XK_0));
    if (ks >= XK_F1 && ks <= XK_F12) return static_cast<UINT>(VK_F1 + (ks - XK_F1));
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (ks - XK_KP_0));
    switch (ks) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Shift_L: return VK_SHIFT;
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Pause: return VK_PAUSE;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Menu: return VK_APPS;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_semicolon:
    case XK_colon: return VK_OEM_1;
    case XK_equal:
    case XK_plus: return VK_OEM_PLUS;
    case XK_comma:
    case XK_less: return VK_OEM_COMMA;
    case XK_minus:
    case XK_underscore: return VK_OEM_MINUS;
    case XK_period:
    case XK_greater: return VK_OEM_PERIOD;
    case XK_slash:
    case XK_question: return VK_OEM_2;
    case XK_grave:
    case XK_asciitilde: return VK_OEM_3;
    case XK_bracketleft:
    case XK_braceleft: return VK_OEM_4;
    case XK_backslash:
    case XK_bar: return VK_OEM_5;
    case XK_bracketright:
    case XK_braceright: return VK_OEM_6;
    case XK_apostrophe:
    case XK_quotedbl: return VK_OEM_7;
    default: return 0;
    }
}

// Keys whose characters come from the key itself (TranslateMessage).
bool VkMakesCharacters(UINT vk)
{
    return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE ||
           (vk >= VK_OEM_1 && vk <= VK_OEM_3) || (vk >= VK_OEM_4 && vk <= VK_OEM_7) ||
           (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK ||
           vk == VK_ESCAPE;
}

unsigned int CursorFontOf(HCURSOR c)
{
    switch (c) {
    case IDC_IBEAM: return XC_xterm;
    case IDC_WAIT: return XC_watch;
    case IDC_CROSS: return XC_crosshair;
    case IDC_SIZENWSE: return XC_bottom_right_corner;
    case IDC_SIZENESW: return XC_bottom_left_corner;
    case IDC_SIZEWE: return XC_sb_h_double_arrow;
    case IDC_SIZENS: return XC_sb_v_double_arrow;
    case IDC_SIZEALL: return XC_fleur;
    case IDC_NO: return XC_X_cursor;
    case IDC_HAND: return XC_hand2;
    case IDC_UPARROW: return XC_sb_up_arrow;
    default: return XC_left_ptr;
    }
}

class X11Driver : public Driver {
public:
    ~X11Driver() override
    {
        // A lost connection is left alone: Xlib keeps it locked.
        if (dpy_ && !lost_) {
            for (auto& [h, w] : wins_) Destroy(w);
            if (helper_) XDestroyWindow(dpy_, helper_);
            for (auto& [c, xc] : cursors_) XFreeCursor(dpy_, xc);
            if (im_) XCloseIM(im_);
        }
        x11::CloseDisplay(dpy_, lost_);
        if (pipe_[0] >= 0) close(pipe_[0]);
        if (pipe_[1] >= 0) close(pipe_[1]);
    }

    const char* Name() const override { return "x11"; }

    bool Open() override
    {
        std::setlocale(LC_CTYPE, "");
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return false;
        x11::WatchDisplay(dpy_, &lost_, true);
        screen_ = DefaultScreen(dpy_);
        root_ = RootWindow(dpy_, screen_);
        if (pipe(pipe_) != 0) return false;
        fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
        int ev = 0, err = 0;
        hasShape_ = XShapeQueryExtension(dpy_, &ev, &err);
        // One round trip for every name.
        struct Named {
            const char* name;
            Atom* atom;
        } const named[] = {{"WM_PROTOCOLS", &wmProtocols_},
                           {"WM_DELETE_WINDOW", &wmDelete_},
                           {"_MOTIF_WM_HINTS", &motifHints_},
                           {"_NET_WM_NAME", &netWmName_},
                           {"UTF8_STRING", &utf8_},
                           {"CLIPBOARD", &clipboard_},
                           {"TARGETS", &targets_},
                           {"QUENLO_CLIPBOARD", &clipProp_},
                           {"_NET_WM_CM_S0", &cmOwner_},
                           {"_NET_WM_WINDOW_OPACITY", &opacity_},
                           {"_NET_WORKAREA", &workArea_},
                           {"_NET_WM_WINDOW_TYPE", &windowType_},
                           {"_NET_WM_WINDOW_TYPE_UTILITY", &typeUtility_},
                           {"_NET_WM_WINDOW_TYPE_NORMAL", &typeNormal_},
                           {"WM_STATE", &wmState_}};
        constexpr int kNamed = int(std::size(named));
        char* names[kNamed];
        Atom atoms[kNamed] = {};
        for (int i = 0; i < kNamed; ++i) names[i] = const_cast<char*>(named[i].name);
        XInternAtoms(dpy_, names, kNamed, False, atoms);
        for (int i = 0; i < kNamed; ++i) *named[i].atom = atoms[i];
        helper_ = XCreateSimpleWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, 0);
        XVisualInfo vi;
        if (XMatchVisualInfo(dpy_, screen_, 32, TrueColor, &vi)) {
            argbVisual_ = vi.visual;
            argbColormap_ = XCreateColormap(dpy_, root_, argbVisual_, AllocNone);
        }
        return true;
    }

    SIZE ScreenSize() override { return SIZE{DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)}; }

    RECT WorkArea() override
    {
        SIZE s = ScreenSize();
        RECT r{0, 0, s.cx, s.cy};
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, root_, workArea_, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
                Success &&
            data && format == 32 && n >= 4) {
            long* v = reinterpret_cast<long*>(data);
            if (v[2] > 0 && v[3] > 0) r = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]),
                                               static_cast<LONG>(v[0] + v[2]), static_cast<LONG>(v[1] + v[3])};
        }
        if (data) XFree(data);
        return r;
    }

    void WindowCreated(const TopLevelInfo& info) override
    {
        const SIZE least = LeastSizeOf(info.hwnd);
        XWin& w = wins_[info.hwnd];
        w.info = info;
        w.least = least;
        Create(w);
    }

    void WindowChanged(const TopLevelInfo& info) override
    {
        // Asked first: the window's answer may change what this call sees.
        const SIZE least = LeastSizeOf(info.hwnd);
        auto it = wins_.find(info.hwnd);
        if (it == wins_.end()) return;
        XWin& w = it->second;
        TopLevelInfo old = w.info;
        w.info = info;
        bool wantOverride = OverrideRedirect(info);
        bool wantArgb = info.layered && Compositing() && argbVisual_;
        if ((wantOverride != w.overrideRedirect || wantArgb != w.argb) && !w.mapped && !w.iconic) {
            Destroy(w); // the kind of window changes: make it again
            Create(w);
            // The windows it owns named the old one.
            for (auto& [h, o] : wins_)
                if (o.info.owner == info.hwnd && o.xid) SetOwner(o);
        }
        // A rectangle the display reported itself is not asked for again: under
        // a window manager that request would move the frame, not the window.
        const bool shown = w.mapped || w.iconic;
        if (!shown) {
            // Asked now, under a window manager each move of a window still
            // withdrawn is carried out in the manager's own time and told of
            // after the later ones went out: the window goes to its last
            // place as it shows (Request before the map).
            w.placed = info.rect;
        } else if (!(w.placed == info.rect)) {
            w.placed = info.rect;
            Request(w);
        }
        if (info.title != w.title) SetTitle(w);
        if (!(least == w.least)) {
            w.least = least;
            if (!w.overrideRedirect) SetPositionHint(w);
        }
        if (info.owner != old.owner) SetOwner(w);
        const bool iconify = info.minimized && !w.overrideRedirect && WindowManagerRuns();
        if (info.minimized && !iconify) {
            // Nothing would list or restore it (the manager went away since
            // the minimise was let through): it stays a window.
            NotifyMinimizedByDisplay(info.hwnd, false);
        }
        if ((info.visible || (info.minimized && !iconify)) && !w.mapped) {
            // The layer placed the window before showing it; without a window
            // manager nothing else would lift it over what was raised since
            // it was made. Mapping an icon asks the manager to restore it.
            SetInitialState(w, NormalState);
            ShowAt(w);
            w.stateSerial = NextRequest(dpy_);
            XMapWindow(dpy_, w.xid);
            w.mapped = true;
            w.iconic = false;
            Restack();
        } else if (iconify && !w.iconic) {
            // As the desktop does it: the manager unmaps the window, keeps it
            // in its list and maps it again when the user picks it there. One
            // not managed yet takes the state from its hints when it is.
            SetInitialState(w, IconicState);
            if (!w.mapped) ShowAt(w);
            w.stateSerial = NextRequest(dpy_);
            if (w.mapped) XIconifyWindow(dpy_, w.xid, screen_);
            else XMapWindow(dpy_, w.xid);
            w.mapped = false;
            w.iconic = true;
            Restack();
        } else if (!info.visible && !info.minimized && (w.mapped || w.iconic)) {
            // Withdrawn, an icon too (the manager hears of it either way).
            w.stateSerial = NextRequest(dpy_);
            XWithdrawWindow(dpy_, w.xid, screen_);
            w.mapped = false;
            w.iconic = false;
            // What it covered of ours comes back to the top with it gone.
            Restack();
        }
        XFlush(dpy_);
    }

    bool CanMinimize() override { return WindowManagerRuns(); }

    void WindowDestroyed(HWND h) override
    {
        auto it = wins_.find(h);
        if (it == wins_.end()) return;
        if (xFocus_ == h) xFocus_ = 0;
        Destroy(it->second);
        wins_.erase(it);
        if (raisedTop_ == h) raisedTop_ = 0;
        XFlush(dpy_);
    }

    void ZOrderChanged(const std::vector<HWND>& topFirst) override
    {
        order_ = topFirst;
        Restack();
        XFlush(dpy_);
    }

    void RaiseTopAgain() override
    {
        raisedTop_ = 0;
        Restack();
        // The manager gave the keyboard to the window that was brought
        // forward; it goes to the window raised over it, so that bringing the
        // same window forward again is a change the manager reports (a task
        // bar's second activation of a window that still had the keyboard
        // would raise it, unnoticed, over the box it must stay under).
        if (Managed())
            for (HWND h : order_)
                if (auto it = wins_.find(h); it != wins_.end() && it->second.mapped && !it->second.overrideRedirect) {
                    // Only a viewable window may take the focus; one the
                    // manager unmaps meanwhile is refused with an error that
                    // must not end the program.
                    XWindowAttributes a;
                    if (xFocus_ != h && XGetWindowAttributes(dpy_, it->second.xid, &a) && a.map_state == IsViewable) {
                        XSync(dpy_, False);
                        const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
                        XSetInputFocus(dpy_, it->second.xid, RevertToParent, CurrentTime);
                        XSync(dpy_, False);
                        XSetErrorHandler(previous);
                    }
                    break;
                }
        XFlush(dpy_);
    }

    void Present(HWND h, const FrameImage& f) override
    {
        auto it = wins_.find(h);
        if (it == wins_.end() || !f.pixels.bits || f.pixels.width <= 0 || f.pixels.height <= 0) return;
        XWin& w = it->second;
        int W = f.pixels.width, H = f.pixels.height;
        RECT d = f.dirty;
        RECT all{0, 0, W, H};
        if (!IntersectRect(&d, &d, &all)) d = all;
        if (w.argb) {
            // An ARGB window takes premultiplied pixels with the constant alpha applied.
            putBuf_.resize(static_cast<size_t>(RectW(d)) * static_cast<size_t>(RectH(d)));
            for (int y = d.top; y < d.bottom; ++y)
                for (int x = d.left; x < d.right; ++x) {
                    uint32_t p = f.pixels.bits[static_cast<size_t>(y) * static_cast<size_t>(f.pixels.stride) + static_cast<size_t>(x)];
                    uint32_t a = f.perPixelAlpha ? (p >> 24) : 255u;
                    uint32_t ca = f.constantAlpha;
                    auto mul = [](uint32_t v, uint32_t k) { return (v * k + 127) / 255; };
                    uint32_t r = mul((p >> 16) & 0xFF, ca), g = mul((p >> 8) & 0xFF, ca), b = mul(p & 0xFF, ca);
                    p = (mul(a, ca) << 24) | (r << 16) | (g << 8) | b;
                    putBuf_[static_cast<size_t>(y - d.top) * static_cast<size_t>(RectW(d)) + static_cast<size_t>(x - d.left)] = p;
                }
            PutPixels(w, argbVisual_, 32, putBuf_.data(), RectW(d), RectH(d), 0, 0, d);
        } else {
            // The window's own pixels go as they are (a depth-24 window ignores
            // the alpha byte; without an ARGB window per-pixel alpha becomes a
            // shape), only the parts that changed when those are known.
            std::vector<RECT> parts{d};
            if (f.dirtyArea) {
                Region changed;
                pixman_region32_copy(changed.get(), const_cast<pixman_region32_t*>(f.dirtyArea));
                changed.Intersect(Region(d));
                parts = changed.Rects();
            }
            for (const RECT& r : parts)
                PutPixels(w, DefaultVisual(dpy_, screen_), DefaultDepth(dpy_, screen_), f.pixels.bits, f.pixels.stride,
                          f.pixels.height, r.left, r.top, r);
        }
        SetShape(w, f);
        if (w.info.layered && !w.argb) {
            unsigned long op = static_cast<unsigned long>(f.constantAlpha) * 0x01010101ul;
            XChangeProperty(dpy_, w.xid, opacity_, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&op), 1);
        }
        XFlush(dpy_);
        presented_ = true;
    }

    // Puts `part` of a picture (rows of `stride` pixels) at the same place in the window.
    void PutPixels(XWin& w, Visual* visual, int depth, const uint32_t* bits, int stride, int rows, int sx, int sy,
                   const RECT& part)
    {
        if (IsRectEmpty(&part)) return;
        XImage* img = XCreateImage(dpy_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                   reinterpret_cast<char*>(const_cast<uint32_t*>(bits)), static_cast<unsigned>(stride),
                                   static_cast<unsigned>(rows), 32, stride * 4);
        if (!img) return;
        XPutImage(dpy_, w.xid, w.gc, img, sx, sy, part.left, part.top, static_cast<unsigned>(RectW(part)),
                  static_cast<unsigned>(RectH(part)));
        img->data = nullptr; // ours
        XDestroyImage(img);
    }

    void SetCursorShape(HCURSOR c) override
    {
        auto it = cursors_.find(c);
        if (it == cursors_.end()) it = cursors_.emplace(c, XCreateFontCursor(dpy_, CursorFontOf(c))).first;
        for (auto& [h, w] : wins_) XDefineCursor(dpy_, w.xid, it->second);
        XFlush(dpy_);
    }

    void GrabPointer(bool on) override
    {
        // On the root window with the owner's events: presses on the program's
        // windows arrive as usual, the others with screen positions.
        if (on)
            XGrabPointer(dpy_, root_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
        else
            XUngrabPointer(dpy_, CurrentTime);
        XFlush(dpy_);
    }

    void WarpPointer(POINT p) override
    {
        XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, p.x, p.y);
        XFlush(dpy_);
    }

    void Beep() override
    {
        XBell(dpy_, 0);
        XFlush(dpy_);
    }

    void SetClipboard(const std::string& text) override
    {
        clip_ = text;
        XSetSelectionOwner(dpy_, clipboard_, helper_, CurrentTime);
        XFlush(dpy_);
    }

    std::optional<std::string> Clipboard(bool* dropped) override
    {
        *dropped = false;
        if (lost_) return std::nullopt;
        if (XGetSelectionOwner(dpy_, clipboard_) == helper_) return clip_;
        XConvertSelection(dpy_, clipboard_, utf8_, clipProp_, helper_, CurrentTime);
        XFlush(dpy_);
        // Wait briefly for the owner's answer, handling other events meanwhile.
        for (int i = 0; i < 50; ++i) {
            XEvent e;
            while (XPending(dpy_)) {
                XNextEvent(dpy_, &e);
                if (e.type == SelectionNotify && e.xselection.requestor == helper_) {
                    if (e.xselection.property == None) return std::nullopt;
                    Atom type;
                    int format;
                    unsigned long n = 0, after = 0;
                    unsigned char* data = nullptr;
                    std::optional<std::string> out;
                    if (XGetWindowProperty(dpy_, helper_, clipProp_, 0, 1 << 22, True, AnyPropertyType, &type, &format,
                                           &n, &after, &data) == Success &&
                        data && format == 8)
                        out = Utf8ToAnsiDropping(std::string_view(reinterpret_cast<char*>(data), n), dropped);
                    if (data) XFree(data);
                    return out;
                }
                Handle(e);
            }
            // Only the display is waited on: a pending wake-up on the pipe
            // would end every wait at once and give up before the owner answers.
            pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&fd, 1, 10);
        }
        return std::nullopt;
    }

    bool AwaitsTextInput() const override { return !imWanted_; }
    void TextInputWanted() override { imWanted_ = true; }

    void WaitEvents(int timeoutMs) override
    {
        compositing_.reset();
        XFlush(dpy_);
        // Only once something was painted, which is then on its way to the
        // server: the login window's edit takes the focus before its first
        // paint, and opening the method costs a sixth of start-up.
        if (imWanted_ && !imTried_ && presented_) OpenInputMethod();
        if (!XPending(dpy_)) Poll(timeoutMs);
        char drain[64];
        while (read(pipe_[0], drain, sizeof drain) > 0) {
        }
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            Handle(e);
        }
    }

    void Wake() override
    {
        char c = 1;
        ssize_t r = write(pipe_[1], &c, 1);
        (void)r;
    }

private:
    // Opening the input method costs a tenth of start-up; it waits until an
    // edit takes the focus, then every window gets its input context.
    void OpenInputMethod()
    {
        imTried_ = true;
        XSetLocaleModifiers("");
        im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
        if (!im_) return;
        for (auto& [h, w] : wins_) {
            if (!w.xid || w.ic) continue;
            CreateInputContext(w);
            if (w.ic && h == xFocus_) XSetICFocus(w.ic);
        }
    }

    void CreateInputContext(XWin& w)
    {
        w.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w.xid,
                         XNFocusWindow, w.xid, nullptr);
    }

    // Asked a hundred times while the first windows are laid out, and each
    // ask is a round trip: the answer holds until the next turn of the event
    // loop, so a compositor started meanwhile is seen then.
    bool Compositing()
    {
        if (!compositing_) compositing_ = XGetSelectionOwner(dpy_, cmOwner_) != None;
        return *compositing_;
    }
    bool BlendsTranslucentWindows() override { return argbVisual_ && Compositing(); }

    // Stacks the mapped windows as the layer orders them, raising the top one
    // over every other client when it is not the one raised last (hidden
    // windows count for nothing: a hidden topmost window first in the layer's
    // order must not keep a new top from rising). Windows of ours already in
    // that order are left alone, so repeated notices cause no exposures.
    void Restack()
    {
        std::vector<::Window> want;
        HWND top = 0;
        for (HWND h : order_)
            if (auto it = wins_.find(h); it != wins_.end() && it->second.mapped) {
                if (!top) top = h;
                want.push_back(it->second.xid);
            }
        if (want.empty()) return;
        const bool raiseTop = top != raisedTop_;
        raisedTop_ = top;
        if (Managed()) {
            // A window manager stacks frames, and one that takes a request to
            // go below a sibling as "lower to the bottom" would sink a dialog's
            // owner under every other program. So raise instead: the top
            // window's owners first, root-most first, then the window itself,
            // which leaves each owner directly below what it owns.
            if (raiseTop) RaiseWithOwners(top);
            return;
        }
        if (raiseTop) XRaiseWindow(dpy_, want.front());
        if (want.size() < 2 || StackedAs(want)) return;
        for (size_t i = 1; i < want.size(); ++i) {
            XWindowChanges c;
            std::memset(&c, 0, sizeof c);
            c.sibling = want[i - 1];
            c.stack_mode = Below;
            // Under a reparenting window manager the windows are no siblings:
            // this call then asks the manager instead of failing.
            XReconfigureWMWindow(dpy_, want[i], screen_, CWSibling | CWStackMode, &c);
        }
    }

    // True while a window manager has framed one of our windows.
    bool Managed() const
    {
        for (const auto& [h, w] : wins_)
            if (w.mapped && !w.overrideRedirect && w.parent && w.parent != root_) return true;
        return false;
    }

    void RaiseWithOwners(HWND top)
    {
        std::vector<::Window> chain; // top first
        for (HWND h = top; h && chain.size() < wins_.size();) {
            auto it = wins_.find(h);
            if (it == wins_.end()) break;
            if (it->second.mapped) chain.push_back(it->second.xid);
            h = it->second.info.owner;
        }
        for (auto x = chain.rbegin(); x != chain.rend(); ++x) XRaiseWindow(dpy_, *x);
    }

    // True when the root's children hold `topFirst` in that order (windows of
    // other clients may lie between them).
    bool StackedAs(const std::vector<::Window>& topFirst)
    {
        ::Window rootRet = 0, parentRet = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, root_, &rootRet, &parentRet, &kids, &n)) return false;
        std::vector<::Window> seen; // bottom first
        for (unsigned i = 0; i < n; ++i)
            if (std::find(topFirst.begin(), topFirst.end(), kids[i]) != topFirst.end()) seen.push_back(kids[i]);
        if (kids) XFree(kids);
        return std::equal(seen.rbegin(), seen.rend(), topFirst.begin(), topFirst.end());
    }

    void Poll(int timeoutMs)
    {
        pollfd fds[2];
        // A lost connection's socket stays readable for ever: only wake-ups count then.
        fds[0].fd = lost_ ? -1 : ConnectionNumber(dpy_);
        fds[0].events = POLLIN;
        fds[1].fd = pipe_[0];
        fds[1].events = POLLIN;
        poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
    }

    // Menus, lists and hints come and go under the program's own hand; a
    // window with a title bar is a dialog, which a window manager lists,
    // focuses and keeps above its owner.
    static bool OverrideRedirect(const TopLevelInfo& info)
    {
        return info.popup && !info.caption && (info.toolWindow || info.topmost);
    }

    void Create(XWin& w)
    {
        const TopLevelInfo& info = w.info;
        w.overrideRedirect = OverrideRedirect(info);
        w.argb = info.layered && argbVisual_ && Compositing();
        XSetWindowAttributes a;
        std::memset(&a, 0, sizeof a);
        unsigned long mask = CWEventMask | CWOverrideRedirect | CWBorderPixel | CWBackPixel;
        a.override_redirect = w.overrideRedirect ? True : False;
        a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       KeyPressMask | KeyReleaseMask | FocusChangeMask | EnterWindowMask | LeaveWindowMask;
        // A window manager's WM_STATE tells when it iconified the window itself.
        if (!w.overrideRedirect) a.event_mask |= PropertyChangeMask;
        a.border_pixel = 0;
        a.background_pixel = 0;
        Visual* visual = CopyFromParent;
        int depth = CopyFromParent;
        if (w.argb) {
            visual = argbVisual_;
            depth = 32;
            a.colormap = argbColormap_;
            mask |= CWColormap;
        }
        w.xid = XCreateWindow(dpy_, root_, info.rect.left, info.rect.top,
                              static_cast<unsigned>(std::max<LONG>(1, RectW(info.rect))),
                              static_cast<unsigned>(std::max<LONG>(1, RectH(info.rect))), 0, depth, InputOutput, visual,
                              mask, &a);
        w.gc = XCreateGC(dpy_, w.xid, 0, nullptr);
        w.mapped = false;
        w.iconic = false;
        w.parent = root_;
        w.placed = info.rect;
        w.sent = info.rect;
        w.configSerial = NextRequest(dpy_);
        w.asked.clear();
        // No decorations: the skin draws every frame.
        long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(dpy_, w.xid, motifHints_, motifHints_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(hints), 5);
        XSetWMProtocols(dpy_, w.xid, &wmDelete_, 1);
        XClassHint ch;
        char name[] = "Quenlo";
        ch.res_name = name;
        ch.res_class = name;
        XSetClassHint(dpy_, w.xid, &ch);
        Atom type = info.toolWindow ? typeUtility_ : typeNormal_;
        XChangeProperty(dpy_, w.xid, windowType_, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
        SetPositionHint(w);
        if (im_) CreateInputContext(w);
        w.title.clear();
        SetTitle(w);
        SetOwner(w);
        byX_[w.xid] = info.hwnd;
    }

    void Destroy(XWin& w)
    {
        if (!w.xid) return;
        byX_.erase(w.xid);
        if (w.ic) XDestroyIC(w.ic);
        if (w.gc) XFreeGC(dpy_, w.gc);
        XDestroyWindow(dpy_, w.xid);
        w.ic = nullptr;
        w.gc = nullptr;
        w.xid = 0;
        w.mapped = false;
        w.iconic = false;
    }

    // The window's own place as the window manager reads it when it maps the
    // window (a dialog centred after it was made goes where it was centred).
    void SetPositionHint(XWin& w)
    {
        XSizeHints sh;
        std::memset(&sh, 0, sizeof sh);
        sh.flags = PPosition | USPosition;
        sh.x = w.info.rect.left;
        sh.y = w.info.rect.top;
        // The least size the window lays itself out for: a manager sizing
        // it keeps at least that.
        if (w.least.cx > 0 && w.least.cy > 0) {
            sh.flags |= PMinSize;
            sh.min_width = w.least.cx;
            sh.min_height = w.least.cy;
        }
        XSetWMNormalHints(dpy_, w.xid, &sh);
    }

    // The state a window manager gives the window when it next takes it in.
    void SetInitialState(XWin& w, int state)
    {
        if (w.overrideRedirect) return;
        XWMHints h;
        std::memset(&h, 0, sizeof h);
        h.flags = StateHint | InputHint;
        h.input = True;
        h.initial_state = state;
        XSetWMHints(dpy_, w.xid, &h);
    }

    // ICCCM: a running window manager holds the WM_Sn selection.
    bool WindowManagerRuns()
    {
        if (!wmSelection_) {
            const std::string name = "WM_S" + std::to_string(screen_);
            wmSelection_ = XInternAtom(dpy_, name.c_str(), False);
        }
        return XGetSelectionOwner(dpy_, wmSelection_) != None;
    }

    // The window manager iconified the window or brought it back (its list,
    // a pager, _NET_ACTIVE_WINDOW): the layer follows. Word from before our
    // own last change of state is stale.
    void StateFromDisplay(HWND h, bool iconic, unsigned long serial)
    {
        auto it = wins_.find(h);
        if (it == wins_.end()) return;
        XWin& w = it->second;
        if (w.overrideRedirect || static_cast<long>(serial - w.stateSerial) < 0) return;
        if (iconic && w.mapped) {
            w.mapped = false;
            w.iconic = true;
            NotifyMinimizedByDisplay(h, true);
        } else if (!iconic && w.iconic) {
            w.mapped = true;
            w.iconic = false;
            NotifyMinimizedByDisplay(h, false);
        }
    }

    // WM_STATE as the window manager set it: NormalState, IconicState, or -1.
    int WmStateOf(::Window xid)
    {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        int state = -1;
        if (XGetWindowProperty(dpy_, xid, wmState_, 0, 2, False, wmState_, &type, &format, &n, &after, &data) ==
                Success &&
            data && format == 32 && n >= 1)
            state = static_cast<int>(reinterpret_cast<long*>(data)[0]);
        if (data) XFree(data);
        return state;
    }

    // The keys down now, as virtual keys.
    std::vector<UINT> KeysDown()
    {
        char map[32] = {};
        XQueryKeymap(dpy_, map);
        std::vector<UINT> down;
        for (int code = 8; code < 256; ++code)
            if (map[code / 8] & (1 << (code % 8)))
                if (UINT vk = VkOfKeysym(XkbKeycodeToKeysym(dpy_, static_cast<KeyCode>(code), 0, 0))) down.push_back(vk);
        return down;
    }

    void SetTitle(XWin& w)
    {
        w.title = w.info.title;
        std::string utf8 = AnsiToUtf8(w.title);
        auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
        int n = static_cast<int>(utf8.size());
        XChangeProperty(dpy_, w.xid, netWmName_, utf8_, 8, PropModeReplace, bytes, n);
        XChangeProperty(dpy_, w.xid, XA_WM_NAME, utf8_, 8, PropModeReplace, bytes, n);
    }

    // The owner as WM_TRANSIENT_FOR, so a window manager keeps dialogs above
    // the window they belong to; a window without one loses the hint.
    void SetOwner(XWin& w)
    {
        auto it = wins_.find(w.info.owner);
        if (it != wins_.end() && it->second.xid) XSetTransientForHint(dpy_, w.xid, it->second.xid);
        else XDeleteProperty(dpy_, w.xid, XA_WM_TRANSIENT_FOR);
    }

    void SetShape(XWin& w, const FrameImage& f)
    {
        if (!hasShape_) return;
        std::vector<XRectangle> rects;
        bool shaped = false;
        if (f.perPixelAlpha && !w.argb) {
            // The shape from alpha: runs of visible pixels per row.
            shaped = true;
            for (int y = 0; y < f.pixels.height; ++y) {
                const uint32_t* row = f.pixels.bits + static_cast<size_t>(y) * static_cast<size_t>(f.pixels.stride);
                int x = 0;
                while (x < f.pixels.width) {
                    while (x < f.pixels.width && (row[x] >> 24) == 0) ++x;
                    int s = x;
                    while (x < f.pixels.width && (row[x] >> 24) != 0) ++x;
                    if (x > s)
                        rects.push_back(XRectangle{static_cast<short>(s), static_cast<short>(y),
                                                   static_cast<unsigned short>(x - s), 1});
                }
            }
        } else if (f.shape) {
            shaped = true;
            int n = 0;
            const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(f.shape), &n);
            for (int i = 0; i < n; ++i)
                rects.push_back(XRectangle{static_cast<short>(b[i].x1), static_cast<short>(b[i].y1),
                                           static_cast<unsigned short>(b[i].x2 - b[i].x1),
                                           static_cast<unsigned short>(b[i].y2 - b[i].y1)});
        }
        if (!shaped) {
            XShapeCombineMask(dpy_, w.xid, ShapeBounding, 0, 0, None, ShapeSet);
            XShapeCombineMask(dpy_, w.xid, ShapeInput, 0, 0, None, ShapeSet);
            return;
        }
        XShapeCombineRectangles(dpy_, w.xid, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                                Unsorted);
        XShapeCombineRectangles(dpy_, w.xid, ShapeInput, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                                Unsorted);
    }

    void Handle(XEvent& e)
    {
        if (XFilterEvent(&e, None)) return; // the input method took it
        auto hit = byX_.find(e.xany.window);
        HWND h = hit == byX_.end() ? 0 : hit->second;
        switch (e.type) {
        case MotionNotify:
            if (h && !e.xmotion.send_event)
                SeenAt(h, e.xmotion.serial, e.xmotion.x_root - e.xmotion.x, e.xmotion.y_root - e.xmotion.y);
            InjectMouseMove(POINT{e.xmotion.x_root, e.xmotion.y_root}, h);
            break;
        case LeaveNotify:
            // Hot faces and glows end when the pointer leaves for another program; a move into
            // another of our windows follows with its own motion.
            if (e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior) InjectMouseLeave();
            break;
        case ButtonPress:
        case ButtonRelease: {
            POINT p{e.xbutton.x_root, e.xbutton.y_root};
            bool down = e.type == ButtonPress;
            if (h && !e.xbutton.send_event) SeenAt(h, e.xbutton.serial, p.x - e.xbutton.x, p.y - e.xbutton.y);
            switch (e.xbutton.button) {
            case Button1: InjectMouseButton(MouseButton::Left, down, p, h); break;
            case Button2: InjectMouseButton(MouseButton::Middle, down, p, h); break;
            case Button3: InjectMouseButton(MouseButton::Right, down, p, h); break;
            case Button4:
                if (down) InjectMouseWheel(WHEEL_DELTA, p);
                break;
            case Button5:
                if (down) InjectMouseWheel(-WHEEL_DELTA, p);
                break;
            default: break;
            }
            break;
        }
        case KeyPress:
        case KeyRelease: HandleKey(e, h); break;
        case Expose:
            if (h && e.xexpose.count == 0) NotifyExposed(h);
            break;
        case ConfigureNotify:
            if (h && e.xconfigure.window == e.xconfigure.event) Configured(h, e.xconfigure);
            break;
        case ReparentNotify:
            if (h && e.xreparent.window == e.xreparent.event) Reparented(h, e.xreparent);
            break;
        case ClientMessage:
            if (h && e.xclient.message_type == wmProtocols_ &&
                static_cast<Atom>(e.xclient.data.l[0]) == wmDelete_)
                NotifyCloseRequest(h);
            break;
        case SelectionRequest: AnswerSelection(e.xselectionrequest); break;
        case MapNotify:
            if (h && e.xmap.window == e.xmap.event) StateFromDisplay(h, false, e.xmap.serial);
            break;
        case PropertyNotify:
            if (h && e.xproperty.atom == wmState_ && e.xproperty.state == PropertyNewValue) {
                const int state = WmStateOf(e.xproperty.window);
                if (state == IconicState || state == NormalState)
                    StateFromDisplay(h, state == IconicState, e.xproperty.serial);
            }
            break;
        case FocusIn:
            if (!h || e.xfocus.detail == NotifyPointer) break;
            xFocus_ = h;
            if (auto it = wins_.find(h); it != wins_.end() && it->second.ic) XSetICFocus(it->second.ic);
            // Keys pressed or let go while another client had the keyboard
            // (a window manager's Alt+Tab keeps the Alt release) went there.
            InjectKeyboardState(KeysDown());
            NotifyFocusedByDisplay(h);
            break;
        case FocusOut:
            if (!h || e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior) break;
            if (xFocus_ == h) xFocus_ = 0;
            if (auto it = wins_.find(h); it != wins_.end() && it->second.ic) XUnsetICFocus(it->second.ic);
            InjectKeyboardState({});
            break;
        default: break;
        }
    }

    // Another client (a window manager, a tool) moved or sized the window:
    // the layer must know, or clicks and every screen position would be
    // reckoned from where the window was. The manager's synthetic notices
    // give root coordinates; real ones are relative to the parent.
    void Configured(HWND h, const XConfigureEvent& c)
    {
        auto it = wins_.find(h);
        if (it == wins_.end()) return;
        XWin& w = it->second;
        // Withdrawn, it is where we put it: no one else moves it then.
        if (!w.mapped && !w.iconic) return;
        if (BeforeOwnMove(w, c.serial)) return; // the notice of that move follows
        // A real notice within a frame gives the place in the frame.
        const bool framed = !c.send_event && w.parent && w.parent != root_;
        POINT at = framed ? OnRoot(w) : POINT{c.x, c.y};
        const RECT r{at.x, at.y, at.x + c.width, at.y + c.height};
        if (OfAnEarlierRequest(w, r, !framed)) return;
        Placed(w, r);
    }

    // The window to its place (w.placed).
    void Request(XWin& w)
    {
        const RECT r = w.placed;
        w.configSerial = NextRequest(dpy_);
        XMoveResizeWindow(dpy_, w.xid, r.left, r.top, static_cast<unsigned>(std::max<LONG>(1, RectW(r))),
                          static_cast<unsigned>(std::max<LONG>(1, RectH(r))));
        // A request that changes nothing is told of by nobody.
        if (r == (w.asked.empty() ? w.sent : w.asked.back())) return;
        w.sent = r;
        // Requests nobody answers (the window gone from the manager) do not pile up.
        if (w.asked.size() >= 32) w.asked.erase(w.asked.begin());
        w.asked.push_back(r);
    }

    // The window's last place before it shows: a window manager places it
    // where its hints say when it maps it.
    void ShowAt(XWin& w)
    {
        SetPositionHint(w);
        Request(w);
    }

    // True when the notice of r tells of one of our requests while a later
    // one is on its way: the later one's notice follows. The notice of the
    // last one ends the wait, and one of none is the display's own move.
    // Without its place (in a frame) the size tells.
    static bool OfAnEarlierRequest(XWin& w, const RECT& r, bool placeKnown)
    {
        auto same = [&](const RECT& a) {
            return RectW(a) == RectW(r) && RectH(a) == RectH(r) && (!placeKnown || (a.left == r.left && a.top == r.top));
        };
        auto it = std::find_if(w.asked.begin(), w.asked.end(), same);
        if (it == w.asked.end()) return false;
        w.asked.erase(w.asked.begin(), it + 1);
        return !w.asked.empty();
    }

    // A window manager framed the window (or let it go): its place on the
    // screen is now the frame's plus the offset within it.
    void Reparented(HWND h, const XReparentEvent& r)
    {
        auto it = wins_.find(h);
        if (it == wins_.end()) return;
        XWin& w = it->second;
        w.parent = r.parent;
        // While a request of ours is on its way the frame may not be at its
        // place yet: the manager's word on the request tells it.
        if (BeforeOwnMove(w, r.serial) || !w.asked.empty() || (!w.mapped && !w.iconic)) return;
        MovedTo(w, r.parent == root_ ? POINT{r.x, r.y} : OnRoot(w));
    }

    // A pointer event in the window tells where the window is on the screen:
    // a window manager that framed it before it knew of us, or moves its
    // frame without a word, leaves no other trace. Events sent before our
    // own last move took effect tell of the place before it; an event another
    // client made up (send_event) may say anything, and is not asked.
    void SeenAt(HWND h, unsigned long serial, int left, int top)
    {
        auto it = wins_.find(h);
        if (it == wins_.end()) return;
        if (!BeforeOwnMove(it->second, serial)) MovedTo(it->second, POINT{left, top});
    }

    // What the server sent before our last move took effect tells of the
    // place before it.
    static bool BeforeOwnMove(const XWin& w, unsigned long serial)
    {
        return static_cast<long>(serial - w.configSerial) < 0;
    }

    // The same size at another place.
    void MovedTo(XWin& w, POINT at)
    {
        Placed(w, RECT{at.x, at.y, at.x + RectW(w.placed), at.y + RectH(w.placed)});
    }

    POINT OnRoot(const XWin& w)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy_, w.xid, root_, 0, 0, &x, &y, &child);
        return POINT{x, y};
    }

    void Placed(XWin& w, RECT r)
    {
        if (r == w.placed) return;
        w.placed = r;
        NotifyMovedByDisplay(w.info.hwnd, r);
    }

    void HandleKey(XEvent& e, HWND h)
    {
        bool down = e.type == KeyPress;
        KeySym ks = XLookupKeysym(&e.xkey, 0);
        UINT vk = VkOfKeysym(ks);
        if (!down) {
            if (vk) InjectKey(vk, false);
            return;
        }
        std::string text;
        auto it = wins_.find(h);
        char buf[256];
        KeySym got = NoSymbol;
        if (it != wins_.end() && it->second.ic) {
            Status st = 0;
            int n = Xutf8LookupString(it->second.ic, &e.xkey, buf, sizeof buf - 1, &got, &st);
            if (st == XBufferOverflow && n > 0) {
                // A long commit from the input method: ask again with room for all of it.
                std::vector<char> big(static_cast<size_t>(n) + 1);
                n = Xutf8LookupString(it->second.ic, &e.xkey, big.data(), n, &got, &st);
                if (n > 0 && (st == XLookupChars || st == XLookupBoth)) text.assign(big.data(), static_cast<size_t>(n));
            } else if (n > 0 && (st == XLookupChars || st == XLookupBoth)) {
                text.assign(buf, static_cast<size_t>(n));
            }
        } else {
            int n = XLookupString(&e.xkey, buf, sizeof buf - 1, &got, nullptr);
            if (n > 0) text.assign(buf, static_cast<size_t>(n));
            // Latin-1 from XLookupString: only ASCII is passed as is.
            if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x80) text.clear();
        }
        if (vk) InjectKey(vk, true);
        // Text the key itself does not make (an input method's) arrives as CP936 characters.
        if (!text.empty() && (!vk || !VkMakesCharacters(vk))) {
            bool printable = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
            // A character the code page cannot hold is refused with a beep: a
            // "?" in its place would be kept and shown as if typed.
            bool dropped = false;
            const std::string ansi = printable ? Utf8ToAnsiDropping(text, &dropped) : std::string();
            if (dropped) MessageBeep(0);
            if (!ansi.empty()) InjectText(ansi);
        }
    }

    void AnswerSelection(const XSelectionRequestEvent& r)
    {
        XSelectionEvent reply;
        std::memset(&reply, 0, sizeof reply);
        reply.type = SelectionNotify;
        reply.display = r.display;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        reply.property = None;
        if (r.selection == clipboard_) {
            Atom prop = r.property == None ? r.target : r.property;
            if (r.target == targets_) {
                Atom list[3] = {targets_, utf8_, XA_STRING};
                XChangeProperty(dpy_, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(list), 3);
                reply.property = prop;
            } else if (r.target == utf8_ || r.target == XA_STRING) {
                std::string bytes;
                if (r.target == utf8_) {
                    bytes = AnsiToUtf8(clip_);
                } else {
                    // STRING is Latin-1: what it cannot hold becomes '?'.
                    for (char16_t c : AnsiToWide(clip_)) bytes.push_back(c < 0x100 ? static_cast<char>(c) : '?');
                }
                XChangeProperty(dpy_, r.requestor, prop, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
                reply.property = prop;
            }
        }
        XSendEvent(dpy_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(dpy_);
    }

    Display* dpy_ = nullptr;
    std::atomic<bool> lost_{false}; // the connection broke: every call on it does nothing
    int screen_ = 0;
    ::Window root_ = 0;
    ::Window helper_ = 0;
    int pipe_[2] = {-1, -1};
    bool hasShape_ = false;
    XIM im_ = nullptr;
    bool imWanted_ = false; // an edit has had the focus
    bool imTried_ = false;
    bool presented_ = false; // a window has been painted
    std::vector<uint32_t> putBuf_; // an ARGB window's pixels on their way, kept from frame to frame
    std::optional<bool> compositing_; // until the next WaitEvents
    HWND xFocus_ = 0; // the window holding the display's keyboard focus
    Visual* argbVisual_ = nullptr;
    Colormap argbColormap_ = 0;
    Atom wmSelection_ = 0; // WM_Sn of our screen
    Atom wmProtocols_ = 0, wmDelete_ = 0, motifHints_ = 0, netWmName_ = 0, utf8_ = 0, clipboard_ = 0, targets_ = 0,
         clipProp_ = 0, cmOwner_ = 0, opacity_ = 0, workArea_ = 0, windowType_ = 0, typeUtility_ = 0,
         typeNormal_ = 0, wmState_ = 0;
    std::map<HWND, XWin> wins_;
    std::vector<HWND> order_; // the layer's top-level windows, topmost first
    HWND raisedTop_ = 0;      // the mapped window last raised over other clients
    std::map<::Window, HWND> byX_;
    std::map<HCURSOR, Cursor> cursors_;
    std::string clip_;
};

struct Registrar {
    Registrar()
    {
        RegisterDriver("x11", [] { return std::unique_ptr<Driver>(new X11Driver); });
    }
};
Registrar g_registrar;

} // namespace

} // namespace win

// Referenced by the link line (X11.cmake) so the registrar is linked in.
extern "C" {
int quenlo_x11_driver_anchor = 0;
}
