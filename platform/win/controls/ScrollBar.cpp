// The "SCROLLBAR" class: a stand-alone bar (SBS_HORZ / SBS_VERT) that tells
// its parent what the user asks for and leaves the position to the parent,
// which answers with SBM_SETPOS / SBM_SETSCROLLINFO (SetScrollInfo SB_CTL).
//
// Geometry (decided here): along the bar, two arrow buttons as long as the
// bar is thick (each at most half the length), the track between them and a
// thumb of length max(8, track * nPage / (nMax - nMin + 1)) (the arrow length
// when nPage is 0), placed by (nPos - nMin) / (last position - nMin).
//
// Mouse: an arrow sends SB_LINEUP / SB_LINEDOWN, the track beside the thumb
// SB_PAGEUP / SB_PAGEDOWN; holding repeats after 400 ms and then every 50 ms
// while the pointer stays on that part (a page repeat stops once the thumb
// reaches the pointer). Dragging the thumb sends SB_THUMBTRACK with the
// position it stands for (nTrackPos), the release SB_THUMBPOSITION; every
// press ends with SB_ENDSCROLL. The messages are WM_VSCROLL (vertical) or
// WM_HSCROLL with the bar's handle in lParam.

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/controls/NativeControls.h"
#include "platform/win/Gdi.h"

#include <algorithm>

namespace win::controls {
namespace {

constexpr uintptr_t kRepeatTimer = 0x5C01;
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 50;

enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct Bar {
    HWND h = 0;
    SCROLLINFO si;
    Part pressed = Part::None;
    // Latest pointer position in client coordinates; the repeat timer tests it, as no mouse
    // message arrives while the pointer rests.
    POINT last;
    int grab = 0; // thumb drag: pointer offset inside the thumb
    // True from the button press until release or loss of capture; moves and releases outside that
    // span are ignored.
    bool tracking = false;

    bool Vertical() const { return GetWindowLong(h, GWL_STYLE) & SBS_VERT; }
};

StateMap<Bar>& Bars()
{
    static auto& m = *new StateMap<Bar>; // outlives static destructors
    return m;
}

// Pixels along the bar's long axis, counted from its top or left end.
struct Layout {
    int length = 0;
    int arrow = 0;
    int thumbStart = 0;
    int thumbLen = 0;
};

// The last position still shows a full page: 0..99 with page 25 ends at 75. A page of 0 counts as
// 1, so the end is then nMax itself.
int LastPos(const SCROLLINFO& s) { return std::max(s.nMin, s.nMax - std::max<int>(static_cast<int>(s.nPage), 1) + 1); }

// Derives everything from the client size and the current scroll values at each call, so nothing
// cached can go stale. Example: a vertical bar 17 by 200 with range 0..99, page 25 and position 30
// has arrows of 17, a track of 166, a thumb of 166 * 25 / 100 = 41 and 125 pixels of room; the
// thumb starts at 17 + 125 * 30 / 75 = 67.
Layout Measure(const Bar& b)
{
    RECT rc;
    GetClientRect(b.h, &rc);
    Layout l;
    l.length = b.Vertical() ? RectH(rc) : RectW(rc);
    int thick = b.Vertical() ? RectW(rc) : RectH(rc);
    l.arrow = std::min(thick, l.length / 2);
    int track = l.length - 2 * l.arrow;
    // 64-bit, because the span from nMin to nMax can exceed int.
    long long range = static_cast<long long>(b.si.nMax) - b.si.nMin + 1;
    int len = b.si.nPage ? static_cast<int>(track * static_cast<long long>(b.si.nPage) / std::max(1LL, range)) : l.arrow;
    // The lower bound is min(8, track) so that it never passes the upper one, which std::clamp
    // requires; on a track under 8 pixels the thumb fills it.
    l.thumbLen = std::clamp(len, std::min(8, track), std::max(0, track));
    int span = LastPos(b.si) - b.si.nMin;
    int room = track - l.thumbLen;
    l.thumbStart = l.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(room) * (b.si.nPos - b.si.nMin) / span) : 0);
    return l;
}

// The tests run from the ends inwards, and each relies on the ones before it: PageUp means past
// the first arrow but before the thumb. A captured pointer outside the bar yields None, which
// pauses the repeat.
Part PartAt(const Bar& b, POINT p)
{
    RECT rc;
    GetClientRect(b.h, &rc);
    if (!PtInRect(&rc, p)) return Part::None;
    Layout l = Measure(b);
    int v = b.Vertical() ? p.y : p.x;
    if (v < l.arrow) return Part::LineUp;
    if (v >= l.length - l.arrow) return Part::LineDown;
    if (v < l.thumbStart) return Part::PageUp;
    if (v < l.thumbStart + l.thumbLen) return Part::Thumb;
    return Part::PageDown;
}

// The parent runs inside SendMessage and may set a new position, or destroy the bar, before this
// returns. The message carries only the low 16 bits of pos; a parent with a larger range can read
// nTrackPos through SBM_GETSCROLLINFO.
void Send(Bar& b, WORD code, int pos = 0)
{
    HWND parent = GetParent(b.h);
    if (parent)
        SendMessage(parent, b.Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                    static_cast<LPARAM>(b.h));
}

void Act(Bar& b, Part p)
{
    switch (p) {
    case Part::LineUp: Send(b, SB_LINEUP); break;
    case Part::LineDown: Send(b, SB_LINEDOWN); break;
    case Part::PageUp: Send(b, SB_PAGEUP); break;
    case Part::PageDown: Send(b, SB_PAGEDOWN); break;
    default: break;
    }
}

// The inverse of the thumbStart formula in Measure, rounded to the nearest position by adding room
// / 2. With 125 pixels of room and a span of 75, a thumb start of 67 behind a 17 pixel arrow gives
// (50 * 75 + 62) / 125 = 30.
int PosFromThumb(const Bar& b, int thumbStart)
{
    Layout l = Measure(b);
    int room = l.length - 2 * l.arrow - l.thumbLen;
    int span = LastPos(b.si) - b.si.nMin;
    // The thumb fills the track or there is a single position; this also keeps room from being a
    // zero divisor.
    if (room <= 0 || span <= 0) return b.si.nMin;
    int off = std::clamp(thumbStart - l.arrow, 0, room);
    return b.si.nMin + static_cast<int>((static_cast<long long>(off) * span + room / 2) / room);
}

void Paint(Bar& b, HDC dc)
{
    RECT rc;
    GetClientRect(b.h, &rc);
    Layout l = Measure(b);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_SCROLLBAR));
    // Turns a stretch along the bar into a rectangle over its full thickness, so the drawing below
    // serves both directions.
    auto span = [&](int a, int len) {
        return b.Vertical() ? RECT{rc.left, a, rc.right, a + len} : RECT{a, rc.top, a + len, rc.bottom};
    };
    RECT up = span(0, l.arrow), down = span(l.length - l.arrow, l.arrow), thumb = span(l.thumbStart, l.thumbLen);
    for (RECT* r : {&up, &down, &thumb}) {
        FillRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, r, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    const bool live = IsWindowEnabled(b.h);
    DrawArrowGlyph(dc, up, b.Vertical() ? ArrowDir::Up : ArrowDir::Left, live, b.pressed == Part::LineUp);
    DrawArrowGlyph(dc, down, b.Vertical() ? ArrowDir::Down : ArrowDir::Right, live, b.pressed == Part::LineDown);
}

// Leaves the capture alone; the release handler gives that up itself, after this call.
void StopTracking(Bar& b)
{
    KillTimer(b.h, kRepeatTimer);
    b.pressed = Part::None;
    b.tracking = false;
}

} // namespace

// State exists from WM_NCCREATE to WM_NCDESTROY; messages outside that span get default handling.
// User input never changes nPos here: it only notifies the parent, and the SBM_ messages are what
// move the thumb.
LRESULT ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto b = Bars().Make(h);
        b->h = h;
        b->si.nMax = 100;
        return DefWindowProc(h, msg, wp, lp);
    }
    auto bp = Bars().Get(h);
    if (!bp) return DefWindowProc(h, msg, wp, lp);
    Bar& b = *bp;
    switch (msg) {
    case WM_NCDESTROY: Bars().Drop(h); return DefWindowProc(h, msg, wp, lp);
    case SBM_SETSCROLLINFO: {
        const auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
        if (!si) return b.si.nPos;
        if (si->fMask & SIF_RANGE) {
            b.si.nMin = si->nMin;
            b.si.nMax = si->nMax;
        }
        if (si->fMask & SIF_PAGE) b.si.nPage = si->nPage;
        if (si->fMask & SIF_POS) b.si.nPos = si->nPos;
        // Runs after all fields are copied, because the limit for the position depends on the new
        // range and page. Position 95 in 0..100 with page 10 becomes 91.
        NormalizeScrollInfo(b.si);
        if (wp) InvalidateRect(h, nullptr, TRUE);
        return b.si.nPos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        if (!si) return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = b.si.nMin;
            si->nMax = b.si.nMax;
        }
        if (si->fMask & SIF_PAGE) si->nPage = b.si.nPage;
        if (si->fMask & SIF_POS) si->nPos = b.si.nPos;
        if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b.si.nTrackPos;
        return TRUE;
    }
    case SBM_SETPOS: {
        int old = b.si.nPos;
        // Taking the low 32 bits as signed keeps negative positions: 0xFFFFFFFF becomes -1.
        b.si.nPos = static_cast<int32_t>(static_cast<uint32_t>(wp));
        NormalizeScrollInfo(b.si);
        if (lp) InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case SBM_GETPOS: return b.si.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = b.si.nPos;
        b.si.nMin = static_cast<int32_t>(static_cast<uint32_t>(wp));
        b.si.nMax = static_cast<int32_t>(static_cast<uint32_t>(lp));
        NormalizeScrollInfo(b.si);
        if (msg == SBM_SETRANGEREDRAW) InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case SBM_GETRANGE:
        if (wp) *reinterpret_cast<int*>(wp) = b.si.nMin;
        if (lp) *reinterpret_cast<int*>(lp) = b.si.nMax;
        return 0;
    // Paint fills the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        // A nonzero wParam is a device context supplied by the sender; BeginPaint is then not
        // used.
        if (wp) {
            Paint(b, static_cast<HDC>(wp));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc) Paint(b, dc);
            EndPaint(h, &ps);
        }
        return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click; it
    // must count as a press or fast clicking would lose every other step.
    case WM_LBUTTONDBLCLK: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        Part part = PartAt(b, p);
        if (part == Part::None) return 0;
        b.pressed = part;
        b.last = p;
        b.tracking = true;
        SetCapture(h);
        if (part == Part::Thumb) {
            Layout l = Measure(b);
            // Keeps the grabbed point under the pointer: a press at 80 on a thumb starting at 67
            // stores 13, and a move to 90 then asks for a thumb start of 77.
            b.grab = (b.Vertical() ? p.y : p.x) - l.thumbStart;
            // A press released without moving thus reports the current position.
            b.si.nTrackPos = b.si.nPos;
        } else {
            Act(b, part);
            // The parent may have destroyed the bar while handling the message.
            if (IsWindow(h)) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
        }
        return 0;
    }
    case WM_TIMER:
        if (wp != kRepeatTimer) return DefWindowProc(h, msg, wp, lp);
        // Setting the same timer id again replaces the long first delay with the short one.
        SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
        // The part is measured anew on each tick, since the parent may have moved the thumb under
        // the pointer. The timer itself runs on, so repeating resumes when the pointer returns to
        // the pressed part.
        if (b.tracking && b.pressed != Part::Thumb && PartAt(b, b.last) == b.pressed) Act(b, b.pressed);
        return 0;
    case WM_MOUSEMOVE: {
        if (!b.tracking) return 0;
        b.last = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (b.pressed == Part::Thumb) {
            int pos = PosFromThumb(b, (b.Vertical() ? b.last.y : b.last.x) - b.grab);
            // Several pixels can map to one position; the parent hears only of changes.
            if (pos != b.si.nTrackPos) {
                b.si.nTrackPos = pos;
                Send(b, SB_THUMBTRACK, pos);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (!b.tracking) return 0;
        // Both values are copied first: StopTracking resets pressed, and the parent's handlers can
        // change nTrackPos.
        Part part = b.pressed;
        int track = b.si.nTrackPos;
        // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED to this window; with
        // tracking still set, that handler would send an extra SB_ENDSCROLL.
        StopTracking(b);
        if (GetCapture() == h) ReleaseCapture();
        if (part == Part::Thumb) Send(b, SB_THUMBPOSITION, track);
        Send(b, SB_ENDSCROLL);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture was taken away in mid-press: the scroll ends without SB_THUMBPOSITION.
        if (b.tracking) {
            StopTracking(b);
            Send(b, SB_ENDSCROLL);
        }
        return 0;
    // Keeps a dialog from using the arrow keys to move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Each key press is a complete scroll with its own SB_ENDSCROLL. Both arrow pairs work
    // whichever way the bar runs.
    case WM_KEYDOWN: {
        WORD code;
        switch (wp) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
        }
        Send(b, code);
        Send(b, SB_ENDSCROLL);
        return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace win::controls
