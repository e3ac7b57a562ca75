// Window timers on the replaceable clock. WM_TIMER is made when nothing
// else waits in the queue, one per due timer, and the timer is re-armed
// from the time it fired (no catching up). Due times wrap with the 32-bit
// tick count; comparisons use the signed difference.

#include "platform/win/Clock.h"
#include "platform/win/Screen.h"
#include "platform/win/WindowImpl.h"

#include <algorithm>

namespace win {

namespace {

// Keeps the timers as entries in the shared window state, each with an interval and an absolute
// due time. SetTimer adds an entry or re-arms the one with the same window and id, and KillTimer
// and KillWindowTimers take entries out. NextTimerMessage turns the longest overdue entry into a
// message, while NextTimerDue only reports the wait until the earliest one.
constexpr UINT kMinInterval = 10;
// The largest step that still reads as the future in Until's signed difference; a longer one would
// look overdue at once.
constexpr UINT kMaxInterval = 0x7FFFFFFF;

// Positive while due lies ahead, even across the wrap: due 5 at now 0xFFFFFFFB gives 10.
int32_t Until(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now); }

} // namespace

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapseMs, TIMERPROC proc)
{
    auto& ws = WS();
    if (hwnd && !GetWnd(hwnd)) return 0;
    UINT interval = std::clamp(elapseMs, kMinInterval, kMaxInterval);
    uint32_t now = GetTickCount();
    if (!hwnd) {
        auto it = std::find_if(ws.timers.begin(), ws.timers.end(),
                               [&](const TimerEntry& t) { return t.hwnd == 0 && t.id == id && id != 0; });
        // Without a window, an id that matches no live timer is replaced by a fresh one, so the
        // caller must keep the returned id for KillTimer.
        if (it == ws.timers.end()) {
            id = ++ws.nextThreadTimer;
            ws.timers.push_back(TimerEntry{0, id, interval, now + interval, proc});
            return id;
        }
        it->interval = interval;
        it->due = now + interval;
        it->proc = proc;
        return id;
    }
    auto it = std::find_if(ws.timers.begin(), ws.timers.end(),
                           [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != ws.timers.end()) {
        it->interval = interval;
        it->due = now + interval;
        it->proc = proc;
    } else {
        ws.timers.push_back(TimerEntry{hwnd, id, interval, now + interval, proc});
    }
    // 0 means failure, so a window timer with id 0 reports 1 but stays stored under 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, uintptr_t id)
{
    auto& ws = WS();
    auto it = std::find_if(ws.timers.begin(), ws.timers.end(),
                           [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == ws.timers.end()) return FALSE;
    ws.timers.erase(it);
    return TRUE;
}

void KillWindowTimers(HWND h)
{
    auto& ws = WS();
    ws.timers.erase(std::remove_if(ws.timers.begin(), ws.timers.end(), [h](const TimerEntry& t) { return t.hwnd == h; }),
                    ws.timers.end());
}

bool NextTimerMessage(MSG* m, HWND filter, bool remove)
{
    auto& ws = WS();
    uint32_t now = GetTickCount();
    TimerEntry* best = nullptr;
    for (auto& t : ws.timers) {
        if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
        if (Until(t.due, now) > 0) continue;
        if (!best || Until(t.due, best->due) < 0) best = &t; // the longest overdue first
    }
    if (!best) return false;
    m->hwnd = best->hwnd;
    m->message = WM_TIMER;
    m->wParam = best->id;
    m->lParam = reinterpret_cast<LPARAM>(best->proc);
    m->time = now;
    GetCursorPos(&m->pt);
    // A peek leaves the timer due, so it is found again. Due 100, interval 50, taken at 230: next
    // due 280.
    if (remove) best->due = now + best->interval;
    return true;
}

// Returns false and leaves dueIn unset without timers; an overdue timer gives 0.
bool NextTimerDue(uint32_t* dueIn)
{
    auto& ws = WS();
    if (ws.timers.empty()) return false;
    uint32_t now = GetTickCount();
    int32_t best = INT32_MAX;
    for (auto& t : ws.timers) best = std::min(best, Until(t.due, now));
    *dueIn = best < 0 ? 0u : static_cast<uint32_t>(best);
    return true;
}

} // namespace win
