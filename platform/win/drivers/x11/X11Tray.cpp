// The notification area on X: the desktop's system tray, reached by the
// XEmbed tray protocol. Each icon is a small window of ours that the tray
// manager (the owner of the selection _NET_SYSTEM_TRAY_S<screen>) embeds
// after a SYSTEM_TRAY_REQUEST_DOCK; we paint the picture into it and pass its
// presses, releases and moves on as tray input. A manager that appears (the
// MANAGER message on the root window) counts as a new tray: the windows are
// told and add their icons again.
//
// Trays of this kind have no tips, so the tip shows in a small window of our
// own while the pointer rests on the icon.
//
// The tray keeps a display connection and a thread of its own, so it works
// whatever the display driver is and never touches the driver's connection;
// the UI thread only queues requests for it.

#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/TrayIcon.h"
#include "platform/win/drivers/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace win {

namespace {

constexpr long kRequestDock = 0;
constexpr long kXembedMapped = 1;
constexpr int kDefaultSize = 22;
constexpr int kTipDelayMs = 500;
constexpr unsigned long kTipBackground = 0xFFFFE1; // pale yellow, as hints are


class X11Tray : public TrayBackend {
public:
    X11Tray()
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) {
            std::fprintf(stderr, "Quenlo: no X display for the notification area\n");
            return;
        }
        // Errors about a manager that went away mid-request are expected; a
        // connection that breaks ends the tray, not the program: the display
        // driver's own connection says whether the display is gone.
        x11::WatchDisplay(dpy_, &lost_, false);
        if (pipe(pipe_) != 0) {
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
            return;
        }
        fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
        screen_ = DefaultScreen(dpy_);
        root_ = RootWindow(dpy_, screen_);
        const std::string sel = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_);
        // One round trip for every name.
        char* names[] = {const_cast<char*>(sel.c_str()), const_cast<char*>("_NET_SYSTEM_TRAY_OPCODE"),
                         const_cast<char*>("MANAGER"), const_cast<char*>("_XEMBED_INFO"),
                         const_cast<char*>("_NET_SYSTEM_TRAY_VISUAL"), const_cast<char*>("_NET_WM_NAME"),
                         const_cast<char*>("UTF8_STRING")};
        Atom atoms[std::size(names)] = {};
        XInternAtoms(dpy_, names, int(std::size(names)), False, atoms);
        selection_ = atoms[0];
        opcode_ = atoms[1];
        managerMsg_ = atoms[2];
        xembedInfo_ = atoms[3];
        trayVisual_ = atoms[4];
        netWmName_ = atoms[5];
        utf8_ = atoms[6];
        XSelectInput(dpy_, root_, StructureNotifyMask);
        FindManager();
        XFlush(dpy_);
        thread_ = std::thread([this] { Run(); });
    }

    ~X11Tray() override
    {
        if (thread_.joinable()) {
            stop_ = true;
            Wake();
            thread_.join();
        }
        // A lost connection stays locked by the thread that met the break
        // (Xlib expects the process to end there): it is left alone.
        if (dpy_ && !lost_) {
            for (auto& [key, icon] : icons_) DestroyIcon(icon);
            if (tipWin_) XDestroyWindow(dpy_, tipWin_);
            if (tipGc_) XFreeGC(dpy_, tipGc_);
            if (fontSet_) XFreeFontSet(dpy_, fontSet_);
        }
        x11::CloseDisplay(dpy_, lost_);
        if (pipe_[0] >= 0) close(pipe_[0]);
        if (pipe_[1] >= 0) close(pipe_[1]);
    }

    bool Add(const TrayIconState& icon) override
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!dpy_ || lost_ || !hasManager_) return false;
        requests_.push_back(Request{NIM_ADD, icon});
        Wake();
        return true;
    }
    bool Modify(const TrayIconState& icon) override
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!dpy_ || lost_ || !hasManager_) return false;
        requests_.push_back(Request{NIM_MODIFY, icon});
        Wake();
        return true;
    }
    bool Delete(HWND hwnd, UINT id) override
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!dpy_ || lost_) return false;
        Request r{NIM_DELETE, {}};
        r.icon.hwnd = hwnd;
        r.icon.id = id;
        requests_.push_back(std::move(r));
        Wake();
        return true;
    }

private:
    struct Request {
        DWORD op;
        TrayIconState icon;
    };
    struct Icon {
        ::Window xid = 0;
        TrayIconState state;
        int width = kDefaultSize;
        int height = kDefaultSize;
        bool argb = false;
        Colormap colormap = 0;
        GC gc = nullptr;
    };
    using Key = std::pair<HWND, UINT>;

    void Wake()
    {
        char c = 1;
        ssize_t r = write(pipe_[1], &c, 1);
        (void)r;
    }

    // The current manager, watched so that its end is noticed.
    void FindManager()
    {
        XGrabServer(dpy_);
        manager_ = XGetSelectionOwner(dpy_, selection_);
        if (manager_) XSelectInput(dpy_, manager_, StructureNotifyMask);
        XUngrabServer(dpy_);
        std::lock_guard<std::mutex> lock(m_);
        hasManager_ = manager_ != 0;
    }

    void Run()
    {
        while (!stop_ && !lost_) {
            std::deque<Request> todo;
            {
                std::lock_guard<std::mutex> lock(m_);
                todo.swap(requests_);
            }
            for (auto& r : todo) Serve(r);
            // XPending flushes before it looks, so when it says nothing is
            // queued the socket is the only place left to wait on. A flush of
            // its own after it could read an event off the socket into Xlib's
            // queue, and the poll below would then sleep through it.
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                Handle(e);
            }
            pollfd fds[2];
            fds[0].fd = ConnectionNumber(dpy_);
            fds[0].events = POLLIN;
            fds[1].fd = pipe_[0];
            fds[1].events = POLLIN;
            poll(fds, 2, TipWait());
            if (tipPending_ && MonotonicMs() >= tipDue_) ShowTip();
            char drain[64];
            while (read(pipe_[0], drain, sizeof drain) > 0) {
            }
        }
    }

    void Serve(Request& r)
    {
        const Key key{r.icon.hwnd, r.icon.id};
        auto it = icons_.find(key);
        switch (r.op) {
        case NIM_ADD:
            if (it != icons_.end() || !manager_) return;
            Dock(icons_[key], std::move(r.icon));
            break;
        case NIM_MODIFY:
            if (it == icons_.end()) return;
            it->second.state = std::move(r.icon);
            SetTip(it->second);
            Paint(it->second);
            break;
        case NIM_DELETE:
            if (it == icons_.end()) return;
            if (tipFor_ == key) HideTip();
            DestroyIcon(it->second);
            icons_.erase(it);
            break;
        default: break;
        }
    }

    // The visual the manager asks icons to use, when it is a 32-bit one.
    Visual* ManagerArgbVisual()
    {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        Visual* out = nullptr;
        if (XGetWindowProperty(dpy_, manager_, trayVisual_, 0, 1, False, XA_VISUALID, &type, &format, &n, &after,
                               &data) == Success &&
            data && n == 1 && format == 32) {
            XVisualInfo want;
            want.visualid = static_cast<VisualID>(*reinterpret_cast<unsigned long*>(data));
            int count = 0;
            if (XVisualInfo* vi = XGetVisualInfo(dpy_, VisualIDMask, &want, &count)) {
                if (count > 0 && vi[0].depth == 32) out = vi[0].visual;
                XFree(vi);
            }
        }
        if (data) XFree(data);
        return out;
    }

    void Dock(Icon& icon, TrayIconState state)
    {
        icon.state = std::move(state);
        XSetWindowAttributes a;
        std::memset(&a, 0, sizeof a);
        a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       EnterWindowMask | LeaveWindowMask;
        unsigned long mask = CWEventMask | CWBorderPixel;
        Visual* visual = CopyFromParent;
        int depth = CopyFromParent;
        if (Visual* argb = ManagerArgbVisual()) {
            icon.argb = true;
            visual = argb;
            depth = 32;
            icon.colormap = XCreateColormap(dpy_, root_, argb, AllocNone);
            a.colormap = icon.colormap;
            a.background_pixel = 0;
            mask |= CWColormap | CWBackPixel;
        } else {
            // Without alpha the tray's own background shows around the picture.
            a.background_pixmap = ParentRelative;
            mask |= CWBackPixmap;
        }
        icon.xid = XCreateWindow(dpy_, root_, 0, 0, kDefaultSize, kDefaultSize, 0, depth, InputOutput, visual, mask, &a);
        icon.gc = XCreateGC(dpy_, icon.xid, 0, nullptr);
        long info[2] = {0, kXembedMapped};
        XChangeProperty(dpy_, icon.xid, xembedInfo_, xembedInfo_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(info), 2);
        XClassHint ch;
        char name[] = "Quenlo";
        ch.res_name = name;
        ch.res_class = name;
        XSetClassHint(dpy_, icon.xid, &ch);
        SetTip(icon);

        XEvent ev;
        std::memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = manager_;
        ev.xclient.message_type = opcode_;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = kRequestDock;
        ev.xclient.data.l[2] = static_cast<long>(icon.xid);
        XSendEvent(dpy_, manager_, False, NoEventMask, &ev);
        XFlush(dpy_);
    }

    // Trays have no tips of their own; some show the window's name.
    void SetTip(Icon& icon)
    {
        const std::string utf8 = AnsiToUtf8(icon.state.tip);
        auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
        const int n = static_cast<int>(utf8.size());
        XChangeProperty(dpy_, icon.xid, netWmName_, utf8_, 8, PropModeReplace, bytes, n);
        XChangeProperty(dpy_, icon.xid, XA_WM_NAME, utf8_, 8, PropModeReplace, bytes, n);
    }

    void DestroyIcon(Icon& icon)
    {
        if (icon.gc) XFreeGC(dpy_, icon.gc);
        if (icon.xid) XDestroyWindow(dpy_, icon.xid);
        if (icon.colormap) XFreeColormap(dpy_, icon.colormap);
        icon.gc = nullptr;
        icon.xid = 0;
        icon.colormap = 0;
    }

    // The picture scaled (nearest) into the largest centred square.
    void Paint(Icon& icon)
    {
        const Image& img = icon.state.icon;
        const int w = icon.width, h = icon.height;
        if (w <= 0 || h <= 0) return;
        XClearWindow(dpy_, icon.xid);
        if (img.width <= 0 || img.height <= 0 || img.pixels.size() != static_cast<size_t>(img.width) * img.height)
            return;
        const int side = std::min(w, h), ox = (w - side) / 2, oy = (h - side) / 2;
        std::vector<uint32_t> px(static_cast<size_t>(side) * side);
        std::vector<unsigned char> mask(static_cast<size_t>((side + 7) / 8) * side, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const uint32_t s = img.At(x * img.width / side, y * img.height / side);
                const uint32_t a = img.hasAlpha ? s >> 24 : 255;
                if (icon.argb) {
                    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
                    px[static_cast<size_t>(y) * side + x] =
                        (a << 24) | (mul((s >> 16) & 0xFF) << 16) | (mul((s >> 8) & 0xFF) << 8) | mul(s & 0xFF);
                } else {
                    px[static_cast<size_t>(y) * side + x] = s & 0xFFFFFFu;
                    if (a >= 128) mask[static_cast<size_t>(y) * ((side + 7) / 8) + x / 8] |= 1u << (x % 8);
                }
            }
        XWindowAttributes wa;
        if (!XGetWindowAttributes(dpy_, icon.xid, &wa)) return;
        XImage* xi = XCreateImage(dpy_, wa.visual, static_cast<unsigned>(wa.depth), ZPixmap, 0,
                                  reinterpret_cast<char*>(px.data()), static_cast<unsigned>(side),
                                  static_cast<unsigned>(side), 32, side * 4);
        if (!xi) return;
        if (xi->bits_per_pixel != 32) {
            xi->data = nullptr;
            XDestroyImage(xi);
            return;
        }
        Pixmap clip = None;
        if (!icon.argb) {
            clip = XCreateBitmapFromData(dpy_, icon.xid, reinterpret_cast<char*>(mask.data()),
                                         static_cast<unsigned>(side), static_cast<unsigned>(side));
            XSetClipMask(dpy_, icon.gc, clip);
            XSetClipOrigin(dpy_, icon.gc, ox, oy);
        }
        XPutImage(dpy_, icon.xid, icon.gc, xi, 0, 0, ox, oy, static_cast<unsigned>(side), static_cast<unsigned>(side));
        if (clip != None) {
            XSetClipMask(dpy_, icon.gc, None);
            XFreePixmap(dpy_, clip);
        }
        xi->data = nullptr; // the pixels are ours
        XDestroyImage(xi);
    }

    // Milliseconds until the pending tip is due; -1 without one.
    int TipWait() const
    {
        if (!tipPending_) return -1;
        return static_cast<int>(std::max<long long>(0, tipDue_ - MonotonicMs()));
    }

    void ShowTip()
    {
        tipPending_ = false;
        auto it = icons_.find(tipFor_);
        if (it == icons_.end() || it->second.state.tip.empty()) return;
        tipText_ = AnsiToUtf8(it->second.state.tip);
        tipPicture_ = it->second.state.tipPicture;
        if (!fontSet_ && tipPicture_.pixels.empty()) {
            char** missing = nullptr;
            int count = 0;
            char* def = nullptr;
            fontSet_ = XCreateFontSet(dpy_, "-*-*-medium-r-normal--12-*-*-*-*-*-*-*,*", &missing, &count, &def);
            if (missing) XFreeStringList(missing);
        }
        int w = 8, h = 18, ascent = 13;
        if (!tipPicture_.pixels.empty()) {
            // Drawn by the program with its own fonts, frame included.
            w = tipPicture_.width - 2;
            h = tipPicture_.height - 2;
        } else if (fontSet_) {
            XRectangle ink, logical;
            Xutf8TextExtents(fontSet_, tipText_.data(), static_cast<int>(tipText_.size()), &ink, &logical);
            w = logical.width + 8;
            h = logical.height + 6;
            ascent = -logical.y + 3;
        }
        const int sw = DisplayWidth(dpy_, screen_), sh = DisplayHeight(dpy_, screen_);
        int x = std::min(tipAt_.x, sw - w);
        int y = tipAt_.y + 20;
        if (y + h > sh) y = tipAt_.y - h - 4; // a tray at the bottom: above the pointer
        x = std::max(0, x);
        y = std::max(0, y);
        if (!tipWin_) {
            XSetWindowAttributes a;
            std::memset(&a, 0, sizeof a);
            a.override_redirect = True;
            a.background_pixel = kTipBackground;
            a.border_pixel = BlackPixel(dpy_, screen_);
            a.event_mask = ExposureMask;
            tipWin_ = XCreateWindow(dpy_, root_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 1,
                                    CopyFromParent, InputOutput, CopyFromParent,
                                    CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask, &a);
            tipGc_ = XCreateGC(dpy_, tipWin_, 0, nullptr);
            XSetForeground(dpy_, tipGc_, BlackPixel(dpy_, screen_));
        }
        tipAscent_ = ascent;
        auto* bytes = reinterpret_cast<const unsigned char*>(tipText_.data());
        XChangeProperty(dpy_, tipWin_, netWmName_, utf8_, 8, PropModeReplace, bytes, static_cast<int>(tipText_.size()));
        XMoveResizeWindow(dpy_, tipWin_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XMapRaised(dpy_, tipWin_);
        PaintTip();
    }

    void PaintTip()
    {
        if (!tipWin_) return;
        XClearWindow(dpy_, tipWin_);
        if (!tipPicture_.pixels.empty()) {
            // Inside the window's own one-pixel border.
            XWindowAttributes wa;
            if (!XGetWindowAttributes(dpy_, tipWin_, &wa)) return;
            std::vector<uint32_t> px(tipPicture_.pixels);
            XImage* xi = XCreateImage(dpy_, wa.visual, static_cast<unsigned>(wa.depth), ZPixmap, 0,
                                      reinterpret_cast<char*>(px.data()), static_cast<unsigned>(tipPicture_.width),
                                      static_cast<unsigned>(tipPicture_.height), 32, tipPicture_.width * 4);
            if (!xi) return;
            if (xi->bits_per_pixel == 32)
                XPutImage(dpy_, tipWin_, tipGc_, xi, 1, 1, 0, 0, static_cast<unsigned>(tipPicture_.width - 2),
                          static_cast<unsigned>(tipPicture_.height - 2));
            xi->data = nullptr; // the pixels are ours
            XDestroyImage(xi);
            return;
        }
        if (fontSet_)
            Xutf8DrawString(dpy_, tipWin_, fontSet_, tipGc_, 4, tipAscent_, tipText_.data(),
                            static_cast<int>(tipText_.size()));
    }

    void HideTip()
    {
        tipPending_ = false;
        tipFor_ = Key{0, 0};
        if (tipWin_) XUnmapWindow(dpy_, tipWin_);
    }

    Icon* IconOf(::Window xid)
    {
        for (auto& [key, icon] : icons_)
            if (icon.xid == xid) return &icon;
        return nullptr;
    }

    void DropIcons()
    {
        HideTip();
        for (auto& [key, icon] : icons_) DestroyIcon(icon);
        icons_.clear();
    }

    void Handle(XEvent& e)
    {
        if (e.type == ClientMessage && e.xclient.window == root_ && e.xclient.message_type == managerMsg_ &&
            static_cast<Atom>(e.xclient.data.l[1]) == selection_) {
            // A new tray: what was docked in an old one is gone.
            DropIcons();
            FindManager();
            NotifyTrayCreated();
            return;
        }
        if (e.type == DestroyNotify && manager_ && e.xdestroywindow.window == manager_) {
            DropIcons();
            FindManager();
            if (manager_) NotifyTrayCreated();
            return;
        }
        if (tipWin_ && e.xany.window == tipWin_) {
            if (e.type == Expose && e.xexpose.count == 0) PaintTip();
            return;
        }
        Icon* icon = IconOf(e.xany.window);
        if (!icon) return;
        const HWND hwnd = icon->state.hwnd;
        const UINT id = icon->state.id;
        switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0) Paint(*icon);
            break;
        case ConfigureNotify:
            if (e.xconfigure.width != icon->width || e.xconfigure.height != icon->height) {
                icon->width = e.xconfigure.width;
                icon->height = e.xconfigure.height;
                Paint(*icon);
            }
            break;
        case EnterNotify:
            if (!icon->state.tip.empty()) {
                tipPending_ = true;
                tipFor_ = Key{hwnd, id};
                tipAt_ = POINT{e.xcrossing.x_root, e.xcrossing.y_root};
                tipDue_ = MonotonicMs() + kTipDelayMs;
            }
            break;
        case LeaveNotify: HideTip(); break;
        case MotionNotify:
            tipAt_ = POINT{e.xmotion.x_root, e.xmotion.y_root};
            NotifyTrayMouseMove(hwnd, id, tipAt_);
            break;
        case ButtonPress:
        case ButtonRelease: {
            HideTip();
            const POINT p{e.xbutton.x_root, e.xbutton.y_root};
            const bool down = e.type == ButtonPress;
            switch (e.xbutton.button) {
            case Button1: NotifyTrayMouseButton(hwnd, id, MouseButton::Left, down, p); break;
            case Button2: NotifyTrayMouseButton(hwnd, id, MouseButton::Middle, down, p); break;
            case Button3: NotifyTrayMouseButton(hwnd, id, MouseButton::Right, down, p); break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }

    Display* dpy_ = nullptr;
    int screen_ = 0;
    ::Window root_ = 0;
    ::Window manager_ = 0;
    Atom selection_ = 0, opcode_ = 0, managerMsg_ = 0, xembedInfo_ = 0, trayVisual_ = 0, netWmName_ = 0, utf8_ = 0;
    int pipe_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> lost_{false}; // the connection broke: nothing more is asked of it
    std::mutex m_; // the requests and whether a manager runs
    std::deque<Request> requests_;
    bool hasManager_ = false;
    std::map<Key, Icon> icons_; // the tray thread's alone, as is the tip below
    ::Window tipWin_ = 0;
    GC tipGc_ = nullptr;
    XFontSet fontSet_ = nullptr;
    std::string tipText_; // UTF-8
    Image tipPicture_;    // the program's own drawing of the tip, when it made one
    int tipAscent_ = 0;
    bool tipPending_ = false;
    Key tipFor_{0, 0};
    POINT tipAt_;
    long long tipDue_ = 0;
};

struct Registrar {
    Registrar()
    {
        RegisterTrayBackend("x11", [] { return std::unique_ptr<TrayBackend>(new X11Tray); });
    }
};
Registrar g_registrar;

} // namespace

} // namespace win

// Referenced by the link line (X11Tray.cmake) so the registrar is linked in.
extern "C" {
int quenlo_x11_tray_anchor = 0;
}
