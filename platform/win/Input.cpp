// Input: injection from drivers and tests, routing on retrieval (capture,
// hit testing through WM_NCHITTEST, activation by click, cursor, parent
// notification, double clicks, leave tracking), keyboard routing to the
// focus, focus, activation and capture.

#include "platform/win/Clock.h"
#include "platform/win/Screen.h"
#include "platform/win/Synchronize.h"
#include "platform/win/WindowImpl.h"

#include <atomic>
#include <cstdlib>

namespace win {

namespace {

std::atomic<int64_t> g_cursor{0};
std::atomic<uint8_t> g_asyncKeys[256];

POINT LoadCursorPos()
{
    int64_t v = g_cursor.load();
    return POINT{static_cast<LONG>(static_cast<int32_t>(v >> 32)), static_cast<LONG>(static_cast<int32_t>(v & 0xFFFFFFFF))};
}

void StoreCursorPos(POINT p)
{
    g_cursor.store((static_cast<int64_t>(p.x) << 32) | static_cast<int64_t>(static_cast<uint32_t>(p.y)));
}

// A raw pointer message's hwnd is the top-level window the display saw the
// pointer in (0: unknown); routing picks the target from it.
void PostRaw(UINT msg, WPARAM wp, LPARAM lp, POINT pt, HWND shown = 0)
{
    MSG m;
    m.hwnd = shown;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m.time = GetTickCount();
    m.pt = pt;
    Queue().Post(m, true);
}

UINT ButtonMessage(MouseButton b, bool down)
{
    switch (b) {
    case MouseButton::Left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
}

UINT ButtonVk(UINT msg)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return VK_MBUTTON;
    default: return 0;
    }
}

bool IsButtonDown(UINT msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN; }

void SetKey(BYTE* keys, UINT vk, bool down)
{
    if (vk > 255) return;
    if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;
    keys[vk] = static_cast<BYTE>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
    // The side-specific keys also move the generic one.
    UINT generic = 0;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) generic = VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) generic = VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) generic = VK_MENU;
    if (generic) keys[generic] = static_cast<BYTE>(down ? (keys[generic] | 0x80) : (keys[generic] & ~0x80));
}

WPARAM MouseKeyFlags()
{
    auto& ws = WS();
    WPARAM f = 0;
    if (ws.keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (ws.keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (ws.keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (ws.keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (ws.keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

// The pointer left the tracked window (or its tracked part).
// A disabled window the user reached hands the activation to the window that
// takes its input: its own enabled pop-up, else the program's last active
// window that takes input (a modal box disables every window of the
// program, not only its owner). The display may have lifted the disabled
// window over it: the program's top window rises again.
void BringBackInputTaker(HWND disabled, WORD how)
{
    auto& ws = WS();
    HWND taker = GetWindow(disabled, GW_ENABLEDPOPUP);
    for (auto it = ws.activated.rbegin(); !taker && it != ws.activated.rend(); ++it) {
        Wnd* w = GetWnd(*it);
        if (w && *it != disabled && IsTopLevel(w) && !w->destroying && ReallyVisible(w) &&
            !(w->style & WS_DISABLED))
            taker = *it;
    }
    if (!taker) return;
    ActivateWindow(taker, how);
    CurrentDriver().RaiseTopAgain();
}

void UpdateTracking(HWND target, bool client)
{
    auto& ws = WS();
    HWND old = ws.mouseWindow;
    bool oldClient = ws.mouseHit == HTCLIENT;
    if (old == target && oldClient == client) return;
    if (Wnd* ow = GetWnd(old); ow && (ow->trackFlags & TME_LEAVE)) {
        bool nc = (ow->trackFlags & TME_NONCLIENT) != 0;
        if (nc != oldClient) {
            ow->trackFlags = 0;
            PostMessage(old, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        }
    }
}

// A raw WM_MOUSEMOVE with this wParam: the pointer left every window of ours.
constexpr WPARAM kPointerLeft = 0x504C;

bool CookMouse(MSG& m)
{
    auto& ws = WS();
    POINT pt = m.pt;
    UINT base = m.message;
    if (base == WM_MOUSEMOVE && m.wParam == kPointerLeft) {
        // A captured drag goes on outside the window; only a free pointer leaves.
        if (!ws.capture || !GetWnd(ws.capture)) {
            // The pointer is over a window the layer does not know: as far as our windows
            // can tell, it is nowhere on the screen (unless it has moved on since).
            const POINT now = LoadCursorPos();
            if (now.x == pt.x && now.y == pt.y) StoreCursorPos(POINT{-32000, -32000});
            UpdateTracking(0, false);
            ws.mouseWindow = 0;
            ws.mouseHit = HTNOWHERE;
        }
        return false;
    }
    if (UINT vk = ButtonVk(base)) SetKey(ws.keys, vk, IsButtonDown(base));

    if (base == WM_MOUSEWHEEL) {
        // As on X desktops, the wheel turns what is under the pointer, not
        // what has the keyboard; a drag keeps it, and a window a dialog has
        // disabled takes none. Off our windows it falls back to the focus.
        HWND to = 0;
        if (ws.capture && GetWnd(ws.capture)) {
            to = ws.capture;
        } else if (HWND top = TopLevelFromPoint(pt, m.hwnd)) {
            to = WindowFromPoint(pt, top);
            Wnd* root = RootOf(GetWnd(to));
            if (!root || (root->style & WS_DISABLED)) return false;
        } else {
            to = ws.focus ? ws.focus : ws.active;
        }
        if (!GetWnd(to)) return false;
        m.hwnd = to;
        m.wParam = (m.wParam & 0xFFFF0000u) | (MouseKeyFlags() & 0xFFFF);
        m.lParam = MAKELPARAM(pt.x, pt.y);
        return true;
    }

    HWND target = 0;
    LRESULT hit = HTCLIENT;
    bool captured = false;
    if (ws.capture && GetWnd(ws.capture)) {
        target = ws.capture;
        captured = true;
    } else {
        HWND top = TopLevelFromPoint(pt, m.hwnd);
        if (!top && IsButtonDown(base) && ws.pointerGrab && GetWnd(ws.pointerGrab)) {
            // Outside every window of the program: the grabbing pop-up cancels.
            PostMessage(ws.pointerGrab, WM_CANCELMODE, 0, 0);
        }
        if (!top) {
            UpdateTracking(0, false);
            ws.mouseWindow = 0;
            ws.mouseHit = HTNOWHERE;
            return false;
        }
        target = WindowFromPoint(pt, top);
        for (;;) {
            hit = SendMessageLocal(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
            Wnd* tw = GetWnd(target);
            if (!tw) return false;
            if (hit != HTTRANSPARENT) break;
            if (IsTopLevel(tw)) return false;
            target = tw->parent; // transparent to the pointer: the parent takes it
        }
        Wnd* root = RootOf(GetWnd(target));
        if (!root) return false;
        if (root->style & WS_DISABLED) {
            // A disabled window takes no input; the cursor says so. A press
            // on it brings forward the dialog that disabled it.
            SendMessageLocal(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<int>(HTERROR), static_cast<int>(base)));
            if (IsButtonDown(base) && GetWnd(root->hwnd)) BringBackInputTaker(root->hwnd, WA_CLICKACTIVE);
            return false;
        }
    }
    bool client = hit == HTCLIENT;
    UpdateTracking(target, client);
    ws.mouseWindow = target;
    ws.mouseHit = hit;

    bool eat = false;
    if (IsButtonDown(base) && !captured) {
        Wnd* root = RootOf(GetWnd(target));
        HWND rootH = root ? root->hwnd : 0;
        if (rootH && rootH != ws.active) {
            LRESULT ma = SendMessageLocal(target, WM_MOUSEACTIVATE, rootH,
                                          MAKELPARAM(static_cast<int>(hit), static_cast<int>(base)));
            Wnd* rw = GetWnd(rootH);
            if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && rw &&
                !(rw->exStyle & WS_EX_NOACTIVATE))
                ActivateWindow(rootH, WA_CLICKACTIVE);
            eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
        }
        if (!GetWnd(target)) return false;
        Wnd* tw = GetWnd(target);
        if (!IsTopLevel(tw) && !(tw->exStyle & WS_EX_NOPARENTNOTIFY)) {
            HWND child = target;
            HWND p = tw->parent;
            while (Wnd* pw = GetWnd(p)) {
                if (p == ws.desktop) break;
                POINT cp = pt;
                ScreenToClient(p, &cp);
                SendMessageLocal(p, WM_PARENTNOTIFY, base, MAKELPARAM(cp.x, cp.y));
                pw = GetWnd(p);
                Wnd* cw = GetWnd(child);
                if (!pw || !cw || IsTopLevel(pw) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
                child = p;
                p = pw->parent;
            }
        }
        if (!GetWnd(target)) return false;
    }
    if (!captured) {
        SendMessageLocal(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<int>(hit), static_cast<int>(base)));
        if (!GetWnd(target)) return false;
    }
    if (eat) return false;

    UINT msg = base;
    if (IsButtonDown(base)) {
        Wnd* tw = GetWnd(target);
        int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        bool dbl = !ws.lastWasDouble && ws.lastDownMsg == base && ws.lastDownWnd == target &&
                   static_cast<DWORD>(m.time - ws.lastDownTime) <= GetDoubleClickTime() &&
                   std::abs(pt.x - ws.lastDownPt.x) <= cx && std::abs(pt.y - ws.lastDownPt.y) <= cy;
        if (dbl && (!client || (tw->cls->style & CS_DBLCLKS))) msg = base + 2; // xBUTTONDBLCLK
        ws.lastWasDouble = msg != base;
        ws.lastDownMsg = base;
        ws.lastDownWnd = target;
        ws.lastDownTime = m.time;
        ws.lastDownPt = pt;
    }
    m.hwnd = target;
    if (client) {
        POINT cp = pt;
        ScreenToClient(target, &cp);
        m.message = msg;
        m.wParam = MouseKeyFlags();
        m.lParam = MAKELPARAM(cp.x, cp.y);
    } else {
        m.message = msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = MAKELPARAM(pt.x, pt.y);
    }
    return true;
}

// A raw key message with this lParam carries part of the keyboard's state:
// wParam holds the down bits of 64 virtual keys, from 64 * (lParam & 3) on.
constexpr LPARAM kKeyStateMark = 0x4B530000;

bool IsMouseButtonVk(UINT vk) { return vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == 5 || vk == 6; }

bool CookKey(MSG& m)
{
    auto& ws = WS();
    if (m.message == WM_KEYUP && (m.lParam & ~LPARAM{3}) == kKeyStateMark) {
        // The keyboard as it is now; what it did meanwhile went elsewhere.
        const UINT first = static_cast<UINT>(m.lParam & 3) * 64;
        for (UINT i = 0; i < 64; ++i) {
            const UINT vk = first + i;
            if (vk == 0 || IsMouseButtonVk(vk)) continue;
            const bool down = (m.wParam >> i) & 1;
            ws.keys[vk] = static_cast<BYTE>(down ? (ws.keys[vk] | 0x80) : (ws.keys[vk] & ~0x80));
        }
        ws.altAlone = false;
        return false;
    }
    HWND target = ws.focus ? ws.focus : ws.active;
    if (m.message == WM_CHAR) {
        if (!GetWnd(target)) return false;
        m.hwnd = target;
        return true;
    }
    UINT vk = static_cast<UINT>(m.wParam & 0xFF);
    bool down = m.message == WM_KEYDOWN;
    bool wasDown = (ws.keys[vk] & 0x80) != 0;
    SetKey(ws.keys, vk, down);
    if (down) ws.altAlone = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
    if (!GetWnd(target)) return false;
    bool alt = (ws.keys[VK_MENU] & 0x80) != 0;
    bool ctrl = (ws.keys[VK_CONTROL] & 0x80) != 0;
    bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU || !ws.focus;
    LPARAM lp = 1;
    if (alt) lp |= 1 << 29;
    if (down && wasDown) lp |= 1 << 30;
    if (!down) lp |= static_cast<LPARAM>(0xC0000000u);
    m.hwnd = target;
    m.message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    m.lParam = static_cast<LPARAM>(static_cast<int32_t>(static_cast<uint32_t>(lp)));
    return true;
}

} // namespace

bool CookInput(MSG& m)
{
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR) return CookKey(m);
    return CookMouse(m);
}

void UpdateAsyncKey(UINT vk, bool down)
{
    if (vk > 255) return;
    uint8_t v = g_asyncKeys[vk].load();
    if (down && !(v & 0x80)) v ^= 0x01;
    v = static_cast<uint8_t>(down ? (v | 0x80) : (v & ~0x80));
    g_asyncKeys[vk].store(v);
}

void ResetInputState()
{
    auto& ws = WS();
    for (auto& k : g_asyncKeys) k.store(0);
    std::fill(std::begin(ws.keys), std::end(ws.keys), BYTE{0});
    ws.lastDownMsg = 0;
    ws.lastDownWnd = 0;
    ws.lastDownTime = 0;
    ws.lastWasDouble = false;
    ws.mouseHit = HTNOWHERE;
    ws.cursor = 0;
    StoreCursorPos(POINT{});
}

// ---- Injection ----

void InjectMouseMove(POINT screen, HWND shown)
{
    StoreCursorPos(screen);
    PostRaw(WM_MOUSEMOVE, 0, 0, screen, shown);
}

void InjectMouseLeave()
{
    PostRaw(WM_MOUSEMOVE, kPointerLeft, 0, LoadCursorPos());
}

void InjectMouseButton(MouseButton button, bool down, POINT screen, HWND shown)
{
    StoreCursorPos(screen);
    UINT msg = ButtonMessage(button, down);
    UpdateAsyncKey(ButtonVk(msg), down);
    PostRaw(msg, 0, 0, screen, shown);
}

void InjectMouseWheel(int delta, POINT screen)
{
    StoreCursorPos(screen);
    PostRaw(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(delta))), 0, screen);
}

void InjectKey(UINT vk, bool down)
{
    UpdateAsyncKey(vk, down);
    PostRaw(down ? WM_KEYDOWN : WM_KEYUP, vk, 0, LoadCursorPos());
}

void InjectKeyboardState(const std::vector<UINT>& downKeys)
{
    uint64_t bits[4] = {};
    for (UINT vk : downKeys)
        if (vk > 0 && vk < 256 && !IsMouseButtonVk(vk)) bits[vk / 64] |= uint64_t{1} << (vk % 64);
    for (UINT vk = 1; vk < 256; ++vk) {
        if (IsMouseButtonVk(vk)) continue;
        const bool down = (bits[vk / 64] >> (vk % 64)) & 1;
        if (((g_asyncKeys[vk].load() & 0x80) != 0) != down) UpdateAsyncKey(vk, down);
    }
    // In the queue with the keys, so the state a message reports stays the
    // state as of that message.
    for (LPARAM part = 0; part < 4; ++part)
        PostRaw(WM_KEYUP, static_cast<WPARAM>(bits[part]), kKeyStateMark | part, LoadCursorPos());
}

void InjectText(std::string_view cp936)
{
    for (unsigned char c : cp936) PostRaw(WM_CHAR, c, 1, LoadCursorPos());
}

void NotifyCloseRequest(HWND hwnd)
{
    PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void NotifyFocusedByDisplay(HWND hwnd)
{
    PostCall([hwnd] {
        Wnd* w = GetWnd(hwnd);
        if (!w || !IsTopLevel(w) || w->destroying || !ReallyVisible(w)) return;
        if (w->style & WS_DISABLED) {
            // A task bar or the manager's keys brought forward a window a
            // modal box disabled: the box comes back over it, as a press does.
            BringBackInputTaker(hwnd, WA_ACTIVE);
            return;
        }
        // The manager's Alt+Tab or task bar chose this window: the keys the
        // user types next are for it, not for the window active before.
        if (WS().active != hwnd && !(w->exStyle & WS_EX_NOACTIVATE)) ActivateWindow(hwnd, WA_ACTIVE);
    });
}

short GetKeyState(int vk)
{
    if (vk < 0 || vk > 255) return 0;
    BYTE v = WS().keys[vk];
    return static_cast<short>(((v & 0x80) ? 0x8000 : 0) | (v & 1));
}

short GetAsyncKeyState(int vk)
{
    if (vk < 0 || vk > 255) return 0;
    uint8_t v = g_asyncKeys[vk].load();
    return static_cast<short>((v & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(POINT* pt)
{
    if (!pt) return FALSE;
    *pt = LoadCursorPos();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    POINT p{x, y};
    StoreCursorPos(p);
    CurrentDriver().WarpPointer(p);
    PostRaw(WM_MOUSEMOVE, 0, 0, p);
    return TRUE;
}

// ---- Focus, activation, capture ----

HWND GetFocus() { return WS().focus; }
HWND GetActiveWindow() { return WS().active; }
HWND GetForegroundWindow() { return WS().active; }
HWND GetCapture() { return WS().capture; }

void ActivateWindow(HWND h, WORD how)
{
    auto& ws = WS();
    // A window disabled by its modal dialog hands the activation on to the
    // dialog: the user gets the window that takes the input.
    for (int depth = 0; depth < 8 && h; ++depth) {
        Wnd* w = GetWnd(h);
        if (!w || !(w->style & WS_DISABLED)) break;
        HWND popup = GetWindow(h, GW_ENABLEDPOPUP);
        if (!popup) break;
        h = popup;
    }
    HWND old = ws.active;
    if (old == h) return;
    if (h && !GetWnd(h)) return;
    ws.active = h;
    if (h) {
        ws.activated.erase(std::remove(ws.activated.begin(), ws.activated.end(), h), ws.activated.end());
        ws.activated.push_back(h);
    }
    if (old && GetWnd(old)) {
        SendMessageLocal(old, WM_NCACTIVATE, FALSE, 0);
        if (GetWnd(old))
            SendMessageLocal(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), static_cast<LPARAM>(h));
    }
    if (ws.active != h) return; // a handler activated another window
    if ((old == 0) != (h == 0)) {
        for (HWND t : std::vector<HWND>(GetWnd(ws.desktop)->children))
            if (GetWnd(t)) SendMessageLocal(t, WM_ACTIVATEAPP, h ? TRUE : FALSE, 0);
    }
    if (!h) {
        if (ws.focus) SetFocus(0);
        return;
    }
    Wnd* w = GetWnd(h);
    if (!w) return;
    auto& list = GetWnd(ws.desktop)->children;
    if (list.empty() || list.front() != h) {
        // Activation lifts the window within its band.
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!GetWnd(h) || ws.active != h) return;
    }
    SendMessageLocal(h, WM_NCACTIVATE, TRUE, 0);
    if (!GetWnd(h) || ws.active != h) return;
    SendMessageLocal(h, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(h) ? 1 : 0), static_cast<LPARAM>(old));
    // Nobody took the focus into the new window: the old window's focus ends.
    if (ws.active == h && ws.focus && ws.focus != h && !IsChild(h, ws.focus)) SetFocus(0);
}

HWND SetActiveWindow(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    if (hwnd && (!w || !IsTopLevel(w))) return 0;
    HWND old = WS().active;
    ActivateWindow(hwnd, WA_ACTIVE);
    return old;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    Wnd* w = RootOf(GetWnd(hwnd));
    if (!w) return FALSE;
    ActivateWindow(w->hwnd, WA_ACTIVE);
    return TRUE;
}

HWND SetFocus(HWND hwnd)
{
    auto& ws = WS();
    HWND old = ws.focus;
    if (!hwnd) {
        if (old) {
            ws.focus = 0;
            SendMessageLocal(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Wnd* w = GetWnd(hwnd);
    if (!w || (w->style & WS_DISABLED) || hwnd == ws.desktop) return 0;
    Wnd* root = RootOf(w);
    if (root->hwnd != ws.active) {
        ActivateWindow(root->hwnd, WA_ACTIVE);
        if (!GetWnd(hwnd)) return 0;
        old = ws.focus;
    }
    if (old == hwnd) return old;
    ws.focus = hwnd;
    if (old && GetWnd(old)) SendMessageLocal(old, WM_KILLFOCUS, hwnd, 0);
    if (ws.focus != hwnd) return old; // the old window moved it elsewhere
    if (GetWnd(hwnd))
        SendMessageLocal(hwnd, WM_SETFOCUS, old, 0);
    else
        ws.focus = 0;
    if (ws.focus == hwnd && CurrentDriver().AwaitsTextInput() &&
        (SendMessageLocal(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS))
        CurrentDriver().TextInputWanted();
    return old;
}

HWND SetCapture(HWND hwnd)
{
    auto& ws = WS();
    if (!GetWnd(hwnd)) return 0;
    HWND old = ws.capture;
    ws.capture = hwnd;
    if (old && old != hwnd && GetWnd(old)) SendMessageLocal(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    return old;
}

BOOL SetPointerGrab(HWND hwnd)
{
    auto& ws = WS();
    if (!GetWnd(hwnd)) return FALSE;
    const bool was = ws.pointerGrab != 0;
    ws.pointerGrab = hwnd;
    if (!was) CurrentDriver().GrabPointer(true);
    return TRUE;
}

BOOL ReleasePointerGrab(HWND hwnd)
{
    auto& ws = WS();
    if (!ws.pointerGrab || (hwnd && ws.pointerGrab != hwnd)) return FALSE;
    ws.pointerGrab = 0;
    CurrentDriver().GrabPointer(false);
    return TRUE;
}

HWND GetPointerGrab() { return WS().pointerGrab; }

BOOL ReleaseCapture()
{
    auto& ws = WS();
    HWND old = ws.capture;
    ws.capture = 0;
    if (old && GetWnd(old)) SendMessageLocal(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme)
{
    if (!tme) return FALSE;
    auto& ws = WS();
    if (tme->dwFlags & TME_QUERY) {
        Wnd* w = GetWnd(ws.mouseWindow);
        tme->dwFlags = w ? w->trackFlags : 0;
        tme->hwndTrack = w && w->trackFlags ? ws.mouseWindow : 0;
        return TRUE;
    }
    Wnd* w = GetWnd(tme->hwndTrack);
    if (!w) return FALSE;
    DWORD kinds = tme->dwFlags & (TME_LEAVE | TME_HOVER | TME_NONCLIENT);
    if (tme->dwFlags & TME_CANCEL) {
        w->trackFlags &= ~kinds;
        return TRUE;
    }
    if (tme->dwFlags & TME_LEAVE) {
        bool nc = (tme->dwFlags & TME_NONCLIENT) != 0;
        bool inside = ws.mouseWindow == tme->hwndTrack && ((ws.mouseHit == HTCLIENT) != nc);
        if (!inside) {
            // Not over the window (or that part of it): the leave comes at once.
            PostMessage(tme->hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
            return TRUE;
        }
    }
    w->trackFlags = kinds;
    return TRUE;
}

} // namespace win
