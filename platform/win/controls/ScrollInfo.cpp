/*
 * Keeps the scroll values of windows' own horizontal and vertical bars in one map keyed by window
 * and bar, and forwards SB_CTL calls as messages to the bar control, which holds its own values.
 * Setters merge the fields named in fMask into the entry and then normalise it; the position and
 * range functions are wrappers around SetScrollInfo and GetScrollInfo. An entry appears with the
 * first set or ShowScrollBar call and stays until ForgetScrollInfo. Nothing is drawn here, so
 * redraw matters only for SB_CTL.
 */
#include "platform/win/controls/ScrollInfo.h"

#include "platform/win/Window.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace win {
namespace {

struct Bar {
    SCROLLINFO si;
    int shown = -1; // -1: follow the window style
};

std::map<std::pair<HWND, int>, Bar>& Bars()
{
    static auto& bars = *new std::map<std::pair<HWND, int>, Bar>; // outlives static destructors
    return bars;
}

// Null for a dead window or for SB_CTL and SB_BOTH, which have no entry of their own. The pointer
// stays valid while other entries come and go, as std::map does not move its nodes.
Bar* Find(HWND h, int bar, bool create)
{
    if (!IsWindow(h) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    auto key = std::make_pair(h, bar);
    auto it = Bars().find(key);
    if (it != Bars().end()) return &it->second;
    if (!create) return nullptr;
    return &Bars()[key];
}

} // namespace

// Order matters: the range is fixed first, then the page is cut to it, then the positions. Range
// 0..9 with page 20 gives page 10 and a last position of 0, so nPos becomes 0. The sums are 64-bit
// because a range over all of int would overflow.
void NormalizeScrollInfo(SCROLLINFO& s)
{
    if (s.nMax < s.nMin) s.nMax = s.nMin;
    long long range = static_cast<long long>(s.nMax) - s.nMin + 1;
    if (static_cast<long long>(s.nPage) > range) s.nPage = static_cast<UINT>(range);
    long long maxPos = static_cast<long long>(s.nMax) - std::max<long long>(s.nPage, 1) + 1;
    maxPos = std::max<long long>(maxPos, s.nMin);
    s.nPos = static_cast<int>(std::clamp<long long>(s.nPos, s.nMin, maxPos));
    s.nTrackPos = static_cast<int>(std::clamp<long long>(s.nTrackPos, s.nMin, maxPos));
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw)
{
    if (!si) return 0;
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si)));
    Bar* b = Find(hwnd, bar, true);
    if (!b) return 0;
    if (si->fMask & SIF_RANGE) {
        b->si.nMin = si->nMin;
        b->si.nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE) b->si.nPage = si->nPage;
    if (si->fMask & SIF_POS) b->si.nPos = si->nPos;
    NormalizeScrollInfo(b->si);
    return b->si.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si)
{
    if (!si) return FALSE;
    if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)));
    Bar* b = Find(hwnd, bar, false);
    if (!b) {
        // Find gives null for a bad window or bar as well as for a missing entry; only the latter
        // reads as default values, and no entry is created for it.
        if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
        static const Bar empty;
        b = const_cast<Bar*>(&empty);
    }
    if (si->fMask & SIF_RANGE) {
        si->nMin = b->si.nMin;
        si->nMax = b->si.nMax;
    }
    if (si->fMask & SIF_PAGE) si->nPage = b->si.nPage;
    if (si->fMask & SIF_POS) si->nPos = b->si.nPos;
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b->si.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    // Read before the set, which returns the new position instead of the old one.
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si;
    // With only this bit set, range and page stay as they are and nPos is limited to them.
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si;
    si.fMask = SIF_POS;
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    if (bar != SB_CTL && !Find(hwnd, bar, false) && !IsWindow(hwnd)) return FALSE;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
    return TRUE;
}

// For a window's own bars this only records the choice that IsScrollBarShown reads; the style bits
// stay unchanged.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    if (bar == SB_BOTH) return ShowScrollBar(hwnd, SB_HORZ, show) && ShowScrollBar(hwnd, SB_VERT, show);
    Bar* b = Find(hwnd, bar, true);
    if (!b) return FALSE;
    b->shown = show ? 1 : 0;
    return TRUE;
}

BOOL IsScrollBarShown(HWND hwnd, int bar)
{
    if (!IsWindow(hwnd)) return FALSE;
    Bar* b = Find(hwnd, bar, false);
    // An explicit ShowScrollBar choice wins over the style, also when it hides the bar.
    if (b && b->shown >= 0) return b->shown;
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    return (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) ? TRUE : FALSE;
}

// Needed once a window is gone: Windows can reuse handle values, and a new window would otherwise
// inherit the old entry.
void ForgetScrollInfo(HWND hwnd)
{
    Bars().erase(std::make_pair(hwnd, SB_HORZ));
    Bars().erase(std::make_pair(hwnd, SB_VERT));
}

// Counts windows, not entries: the set merges the two bars of one window.
size_t KeptScrollInfoCount()
{
    std::set<HWND> windows;
    for (const auto& [key, bar] : Bars()) windows.insert(key.first);
    return windows.size();
}

} // namespace win
