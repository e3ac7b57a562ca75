// The "msctls_updown32" class: two arrow buttons stepping a position in a
// range. Vertical: the top half is "up", the bottom half "down";
// UDS_HORZ: the right half is "up", the left half "down". "Up" moves the
// position toward the range's upper value (a range given upside down, lower
// above upper, makes "up" decrease it).
//
// A step: UDN_DELTAPOS goes to the parent (iPos the current position,
// iDelta +1 / -1); a non-zero answer cancels it. Otherwise the new
// position is clamped to the range (UDS_WRAP wraps round instead); when it
// changed, the buddy gets the number as its text (UDS_SETBUDDYINT) and the
// parent gets WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION with the
// position in the high word and the control in lParam. Releasing the button
// sends SB_ENDSCROLL the same way.
//
// Decisions: the range starts as 0..100 with position 0; holding a button
// repeats the step after 500 ms and then every 100 ms while the pointer
// stays on that button; positions handed in are clamped to the range.

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/controls/NativeControls.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <string>

namespace win::controls {
namespace {

constexpr uintptr_t kRepeatTimer = 0x0D01;
constexpr UINT kFirstDelay = 500;
constexpr UINT kRepeatDelay = 100;

struct UpDown {
    HWND h = 0;
    int lo = 0;
    int hi = 100;
    int pos = 0;
    HWND buddy = 0;
    int pressed = 0; // +1 up, -1 down
    POINT last;

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
    bool Horz() const { return Style() & UDS_HORZ; }
};

StateMap<UpDown>& UpDowns()
{
    static auto& m = *new StateMap<UpDown>; // outlives static destructors
    return m;
}

int Clamp(const UpDown& u, long long v) { return ClampInt(v, std::min(u.lo, u.hi), std::max(u.lo, u.hi)); }

// +1 over the "up" half, -1 over the "down" half, 0 outside.
int ButtonAt(const UpDown& u, POINT p)
{
    RECT rc;
    GetClientRect(u.h, &rc);
    if (!PtInRect(&rc, p)) return 0;
    if (u.Horz()) return p.x >= RectW(rc) / 2 ? 1 : -1;
    return p.y < RectH(rc) / 2 ? 1 : -1;
}

void Scrolled(UpDown& u, WORD code)
{
    HWND parent = GetParent(u.h);
    if (parent)
        SendMessage(parent, u.Horz() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(u.pos)),
                    static_cast<LPARAM>(u.h));
}

void Step(const std::shared_ptr<UpDown>& up, int dir)
{
    UpDown& u = *up;
    int delta = (u.hi >= u.lo ? 1 : -1) * dir;
    NMUPDOWN nm;
    nm.iPos = u.pos;
    nm.iDelta = delta;
    if (NotifyParent(u.h, UDN_DELTAPOS, nm)) return;
    long long next = static_cast<long long>(u.pos) + nm.iDelta;
    int low = std::min(u.lo, u.hi), high = std::max(u.lo, u.hi);
    if (next < low || next > high) {
        if (u.Style() & UDS_WRAP)
            next = next < low ? high : low;
        else
            next = Clamp(u, next);
    }
    if (next == u.pos) return;
    u.pos = static_cast<int>(next);
    if ((u.Style() & UDS_SETBUDDYINT) && IsWindow(u.buddy)) SetWindowText(u.buddy, std::to_string(u.pos));
    InvalidateRect(u.h, nullptr, TRUE);
    Scrolled(u, SB_THUMBPOSITION);
}

void Paint(UpDown& u, HDC dc)
{
    RECT rc;
    GetClientRect(u.h, &rc);
    RECT a = rc, b = rc;
    if (u.Horz()) {
        a.right = b.left = RectW(rc) / 2; // a: down (left), b: up (right)
    } else {
        a.bottom = b.top = RectH(rc) / 2; // a: up (top), b: down (bottom)
    }
    bool aPressed = u.Horz() ? u.pressed == -1 : u.pressed == 1;
    bool bPressed = u.Horz() ? u.pressed == 1 : u.pressed == -1;
    FillRect(dc, &a, GetSysColorBrush(aPressed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    FillRect(dc, &b, GetSysColorBrush(bPressed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    FrameRect(dc, &a, GetSysColorBrush(COLOR_WINDOWFRAME));
    FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
    const bool enabled = IsWindowEnabled(u.h);
    DrawArrowGlyph(dc, a, u.Horz() ? ArrowDir::Left : ArrowDir::Up, enabled, aPressed);
    DrawArrowGlyph(dc, b, u.Horz() ? ArrowDir::Right : ArrowDir::Down, enabled, bPressed);
}

} // namespace

LRESULT UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        UpDowns().Make(h)->h = h;
        return DefWindowProc(h, msg, wp, lp);
    }
    auto up = UpDowns().Get(h);
    if (!up) return DefWindowProc(h, msg, wp, lp);
    UpDown& u = *up;
    switch (msg) {
    case WM_NCDESTROY: UpDowns().Drop(h); return DefWindowProc(h, msg, wp, lp);
    case UDM_SETRANGE32:
        u.lo = static_cast<int32_t>(static_cast<uint32_t>(wp));
        u.hi = static_cast<int32_t>(static_cast<uint32_t>(lp));
        u.pos = Clamp(u, u.pos);
        return 0;
    case UDM_GETRANGE32:
        if (wp) *reinterpret_cast<int*>(wp) = u.lo;
        if (lp) *reinterpret_cast<int*>(lp) = u.hi;
        return 0;
    case UDM_SETRANGE:
        u.hi = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)));
        u.lo = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp)));
        u.pos = Clamp(u, u.pos);
        return 0;
    case UDM_GETRANGE:
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(u.hi), static_cast<WORD>(u.lo)));
    case UDM_SETPOS32:
    case UDM_SETPOS: {
        int old = u.pos;
        long long v = msg == UDM_SETPOS32 ? static_cast<int32_t>(static_cast<uint32_t>(lp))
                                          : static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)));
        u.pos = Clamp(u, v);
        if ((u.Style() & UDS_SETBUDDYINT) && IsWindow(u.buddy)) SetWindowText(u.buddy, std::to_string(u.pos));
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case UDM_GETPOS32:
        if (lp) *reinterpret_cast<BOOL*>(lp) = FALSE;
        return u.pos;
    case UDM_GETPOS: return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(u.pos), 0));
    case UDM_SETBUDDY: {
        HWND old = u.buddy;
        u.buddy = static_cast<HWND>(wp);
        return static_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return static_cast<LRESULT>(u.buddy);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (wp) {
            Paint(u, static_cast<HDC>(wp));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc) Paint(u, dc);
            EndPaint(h, &ps);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        int b = ButtonAt(u, p);
        if (!b) return 0;
        u.pressed = b;
        u.last = p;
        SetCapture(h);
        Step(up, b);
        if (IsWindow(h) && u.pressed) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (u.pressed) u.last = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        return 0;
    case WM_TIMER:
        if (wp != kRepeatTimer) return DefWindowProc(h, msg, wp, lp);
        SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
        if (u.pressed && ButtonAt(u, u.last) == u.pressed) Step(up, u.pressed);
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (!u.pressed) return 0;
        u.pressed = 0;
        KillTimer(h, kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        Scrolled(u, SB_ENDSCROLL);
        return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace win::controls
