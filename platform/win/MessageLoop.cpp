// The message queue and its loops: posting from any thread, retrieval in
// the platform's priority order (posted and input messages, quit, paint,
// timers), translation of keys into characters, dispatch, the dialog-key
// pipeline, nested loops and the pump that tests and busy waits use.

#include "platform/win/Clock.h"
#include "platform/win/Screen.h"
#include "platform/win/StartUp.h"
#include "platform/win/Synchronize.h"
#include "platform/win/WindowImpl.h"

#include <algorithm>

namespace win {

MessageQueue& Queue()
{
    static MessageQueue q;
    return q;
}

void MessageQueue::Post(const MSG& m, bool raw)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(QueuedMsg{m, raw, false, nextSeq++});
    }
    WakeLoop();
}

void MessageQueue::PostFront(const MSG& m)
{
    std::lock_guard<std::mutex> lock(mutex);
    items.push_front(QueuedMsg{m, false, false, nextSeq++});
}

void MessageQueue::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    items.clear();
    quit = false;
    quitCode = 0;
}

void WakeLoop() { CurrentDriver().Wake(); }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    Queue().Post(m, false);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    auto& q = Queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.quit = true;
        q.quitCode = exitCode;
    }
    WakeLoop();
}

namespace {

bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

bool ForWindow(HWND target, HWND filter)
{
    if (!filter) return true;
    return target == filter || IsChild(filter, target);
}

} // namespace

BOOL PeekMessage(MSG* out, HWND filter, UINT lo, UINT hi, UINT remove)
{
    EnsureUiThread();
    CheckSynchronize();
    auto& q = Queue();
    bool removeIt = (remove & PM_REMOVE) != 0;
    bool polled = false;
    for (;;) {
        std::unique_lock<std::mutex> lock(q.mutex);
        bool restart = false;
        for (auto it = q.items.begin(); it != q.items.end();) {
            if (it->cooking) {
                ++it;
                continue;
            }
            if (it->raw && !(lo == 0 && hi == 0) && (hi < WM_NCMOUSEMOVE || lo > WM_MOUSELAST)) {
                ++it; // input is not asked for
                continue;
            }
            if (it->raw) {
                // Input is routed now, with the windows as they are; routing sends
                // messages, so the lock is let go meanwhile.
                it->cooking = true;
                uint64_t seq = it->seq;
                MSG m = it->msg;
                lock.unlock();
                bool keep = CookInput(m);
                lock.lock();
                auto found = std::find_if(q.items.begin(), q.items.end(),
                                          [seq](const QueuedMsg& x) { return x.seq == seq; });
                if (found != q.items.end()) {
                    if (keep) {
                        found->msg = m;
                        found->raw = false;
                        found->cooking = false;
                    } else {
                        q.items.erase(found);
                    }
                }
                restart = true;
                break;
            }
            if (it->msg.hwnd && !GetWnd(it->msg.hwnd)) {
                it = q.items.erase(it); // its window is gone
                continue;
            }
            if (ForWindow(it->msg.hwnd, filter) && InRange(it->msg.message, lo, hi)) {
                if (out) *out = it->msg;
                MSG got = it->msg;
                if (removeIt) q.items.erase(it);
                lock.unlock();
                WS().current = got;
                return TRUE;
            }
            ++it;
        }
        if (restart) continue;
        if (q.quit) {
            MSG m;
            m.message = WM_QUIT;
            m.wParam = static_cast<WPARAM>(q.quitCode);
            m.time = GetTickCount();
            if (removeIt) q.quit = false;
            if (out) *out = m;
            return TRUE;
        }
        // The display's input comes before paints and timers: a window that
        // keeps repainting or a fast timer would otherwise keep the pump from
        // ever waiting, and so from ever reading a press or a key.
        if (!polled && (InRange(WM_PAINT, lo, hi) || InRange(WM_TIMER, lo, hi))) {
            polled = true;
            lock.unlock();
            CurrentDriver().WaitEvents(0);
            continue;
        }
        break;
    }
    if (InRange(WM_PAINT, lo, hi)) {
        if (HWND h = FindWindowToPaint(filter)) {
            MSG m;
            m.hwnd = h;
            m.message = WM_PAINT;
            m.time = GetTickCount();
            GetCursorPos(&m.pt);
            if (out) *out = m;
            return TRUE;
        }
    }
    if (InRange(WM_TIMER, lo, hi)) {
        MSG m;
        if (NextTimerMessage(&m, filter, removeIt)) {
            if (out) *out = m;
            WS().current = m;
            return TRUE;
        }
    }
    return FALSE;
}

namespace {

uint64_t QueueStamp()
{
    auto& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.nextSeq + (q.quit ? 1u << 31 : 0u) + q.items.size();
}

constexpr DWORD kStallVirtualMs = 10 * 60 * 1000;
constexpr int64_t kStallRealMs = 30 * 1000;
constexpr int kStallPollMs = 50;

// Something other than timers and paints reached the loop.
void NoteLoopProgress() { WS().quiet = false; }

std::string DescribeWindowsOnScreen()
{
    std::string out;
    for (HWND h : GetWnd(WS().desktop)->children) {
        Wnd* w = GetWnd(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        out += out.empty() ? "" : ", ";
        out += "\"" + w->text + "\" (" + w->cls->name + ((w->style & WS_DISABLED) ? ", disabled)" : ")");
    }
    return out.empty() ? "no window on screen" : "on screen: " + out;
}

// True when it told the handler.
bool CheckStall()
{
    auto& ws = WS();
    if (!ws.stallHandler) return false;
    const DWORD tick = GetTickCount();
    const int64_t ms = MonotonicMs();
    if (!ws.quiet) {
        ws.quiet = true;
        ws.quietSinceTick = tick;
        ws.quietSinceMs = ms;
        return false;
    }
    const DWORD virtualMs = tick - ws.quietSinceTick;
    const int64_t realMs = ms - ws.quietSinceMs;
    if (virtualMs < kStallVirtualMs && realMs < kStallRealMs) return false;
    ws.quiet = false;
    LoopStallHandler handler = ws.stallHandler;
    handler("a loop " + std::to_string(ws.loopsBeneath) + " deep waited " + std::to_string(virtualMs / 1000) +
            " s of virtual and " + std::to_string(realMs / 1000) + " s of real time with only timers to handle; " +
            DescribeWindowsOnScreen());
    return true;
}

// Nothing to do: present, run worker calls, let a test act, jump a virtual
// clock to the next timer, or wait for the display. A loop's end reached on
// the way (by a test's hook) ends the idle turn before any wait: nothing
// would wake that wait. True when it saw done() hold: a loop's done() may
// act (a modal form's close), so it is not asked twice for one end.
bool Idle(const std::function<bool()>& done)
{
    auto& ws = WS();
    PresentPending();
    NoteUiIdle();
    if (CheckSynchronize()) {
        NoteLoopProgress();
        return false;
    }
    if (ws.idleHook) {
        uint64_t before = QueueStamp();
        IdleHook hook = ws.idleHook;
        hook();
        if (QueueStamp() != before || FindWindowToPaint(0)) {
            NoteLoopProgress();
            return false;
        }
    }
    if (done && done()) return true;
    uint32_t dueIn = 0;
    bool timer = NextTimerDue(&dueIn);
    if (auto* vc = dynamic_cast<VirtualClock*>(&CurrentClock())) {
        CheckStall();
        if (timer) {
            vc->Advance(std::max<uint32_t>(dueIn, 1));
            return false;
        }
        // Only another thread can end this wait. It is waited for in slices,
        // to look for a stall between them; the hook is not asked again
        // until something arrived.
        const uint64_t before = QueueStamp();
        for (;;) {
            CurrentDriver().WaitEvents(kStallPollMs);
            if (QueueStamp() != before || PendingCallCount() > 0) return false;
            if (done && done()) return true;
            if (CheckStall()) return false;
        }
    }
    CurrentDriver().WaitEvents(timer ? static_cast<int>(std::min<uint32_t>(dueIn, 0x7FFFFFFF)) : -1);
    return false;
}

} // namespace

namespace {

// A message for a loop, which then counts as busy unless it only ticks.
bool TakeMessage(MSG* m, HWND hwnd, UINT lo, UINT hi)
{
    if (!PeekMessage(m, hwnd, lo, hi, PM_REMOVE)) return false;
    if (m->message != WM_TIMER && m->message != WM_PAINT) NoteLoopProgress();
    return true;
}

} // namespace

BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi)
{
    MSG m;
    while (!TakeMessage(&m, hwnd, lo, hi)) Idle(nullptr);
    if (msg) *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

// PeekMessage handles things itself before it answers: worker calls (a
// download's "complete" among them), input routed to its window, the
// display's events. Each may end the loop, and each may have used up the
// wake-up the wait below would need; so done() is asked again after every
// PeekMessage, whatever it answered, and before every wait.
bool GetMessageUntil(MSG* msg, const std::function<bool()>& done)
{
    EnsureUiThread();
    for (;;) {
        if (done()) return false;
        if (TakeMessage(msg, 0, 0, 0)) return true;
        if (done() || Idle(done)) return false;
    }
}

namespace {

// The character of a key under the current modifiers; 0 for none.
int CharOfKey(UINT vk)
{
    auto& ws = WS();
    bool shift = ws.keys[VK_SHIFT] & 0x80;
    bool ctrl = ws.keys[VK_CONTROL] & 0x80;
    bool alt = ws.keys[VK_MENU] & 0x80;
    bool caps = ws.keys[VK_CAPITAL] & 0x01;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl && !alt) return static_cast<int>(vk - 'A' + 1);
        bool upper = shift != caps;
        return static_cast<int>(upper ? vk : vk + 32);
    }
    if (ctrl && !alt) {
        switch (vk) {
        case VK_RETURN: return 10;
        case VK_BACK: return 127;
        case VK_OEM_4: return 27;
        case VK_OEM_5: return 28;
        case VK_OEM_6: return 29;
        case VK_ESCAPE: return 27;
        case VK_SPACE: return ' ';
        default: return 0;
        }
    }
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<int>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return ' ';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}

} // namespace

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    int c = CharOfKey(static_cast<UINT>(msg->wParam & 0xFF));
    if (!c) return FALSE;
    MSG m = *msg;
    m.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    m.wParam = static_cast<WPARAM>(c);
    // The character comes next, before any later key message.
    Queue().PostFront(m);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    auto& ws = WS();
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a live timer's own procedure is called.
        auto it = std::find_if(ws.timers.begin(), ws.timers.end(), [&](const TimerEntry& t) {
            return t.hwnd == msg->hwnd && t.id == msg->wParam &&
                   reinterpret_cast<LPARAM>(t.proc) == msg->lParam;
        });
        if (it == ws.timers.end()) return 0;
        TIMERPROC proc = it->proc;
        MSG saved = ws.current;
        ws.current = *msg;
        HandlerScope handler;
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        ws.current = saved;
        return 0;
    }
    if (!msg->hwnd) return 0;
    auto w = HoldWnd(msg->hwnd);
    if (!w) return 0;
    if (msg->message == WM_TIMER &&
        std::none_of(ws.timers.begin(), ws.timers.end(),
                     [&](const TimerEntry& t) { return t.hwnd == msg->hwnd && t.id == msg->wParam; }))
        return 0; // killed after it was queued
    MSG saved = ws.current;
    ws.current = *msg;
    uint32_t before = w->invalidations;
    WNDPROC proc = w->proc;
    LRESULT r;
    {
        HandlerScope handler;
        r = proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam)
                 : DefWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    }
    if (msg->message == WM_PAINT) AfterPaintDispatch(msg->hwnd, before);
    ws.current = saved;
    return r;
}

DWORD GetMessageTime() { return WS().current.time; }

DWORD GetMessagePos()
{
    const POINT& p = WS().current.pt;
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

MessageFilter SetMessageFilter(MessageFilter filter)
{
    MessageFilter old = std::move(WS().filter);
    WS().filter = std::move(filter);
    return old;
}

void SetLoopStallHandler(LoopStallHandler handler)
{
    WS().stallHandler = std::move(handler);
    WS().quiet = false;
}

IdleHook SetIdleHook(IdleHook hook)
{
    IdleHook old = std::move(WS().idleHook);
    WS().idleHook = std::move(hook);
    return old;
}

// ---- The dialog-key pipeline ----

namespace {

bool CanTakeFocus(HWND h)
{
    Wnd* w = GetWnd(h);
    return w && ReallyVisible(w) && !(w->style & WS_DISABLED);
}

void CollectTabStops(HWND parent, std::vector<HWND>& out)
{
    Wnd* p = GetWnd(parent);
    if (!p) return;
    for (HWND c : p->children) {
        Wnd* cw = GetWnd(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
        if (cw->style & WS_TABSTOP) out.push_back(c);
        if (cw->exStyle & WS_EX_CONTROLPARENT) CollectTabStops(c, out);
    }
}

// The control among list that holds the focus (or contains it).
long IndexOfFocus(const std::vector<HWND>& list)
{
    HWND f = GetFocus();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == f || IsChild(list[i], f)) return static_cast<long>(i);
    return -1;
}

void MoveTab(HWND dlg, bool back)
{
    std::vector<HWND> stops;
    CollectTabStops(dlg, stops);
    if (stops.empty()) return;
    long i = IndexOfFocus(stops);
    long n = static_cast<long>(stops.size());
    long next = i < 0 ? (back ? n - 1 : 0) : ((i + (back ? -1 : 1)) % n + n) % n;
    SetFocus(stops[static_cast<size_t>(next)]);
}

// Arrows move among the siblings of the focused control inside its group
// (a group starts at a WS_GROUP control).
void MoveInGroup(bool back)
{
    HWND f = GetFocus();
    Wnd* fw = GetWnd(f);
    if (!fw || IsTopLevel(fw)) return;
    Wnd* p = GetWnd(fw->parent);
    std::vector<HWND> sib = p->children;
    auto it = std::find(sib.begin(), sib.end(), f);
    if (it == sib.end()) return;
    size_t at = static_cast<size_t>(it - sib.begin());
    size_t start = at;
    while (start > 0 && !(GetWnd(sib[start])->style & WS_GROUP)) --start;
    size_t end = at + 1;
    while (end < sib.size() && !(GetWnd(sib[end])->style & WS_GROUP)) ++end;
    size_t count = end - start;
    for (size_t k = 1; k < count; ++k) {
        size_t idx = back ? start + (at - start + count - k) % count : start + (at - start + k) % count;
        if (CanTakeFocus(sib[idx])) {
            SetFocus(sib[idx]);
            return;
        }
    }
}

} // namespace

BOOL IsDialogMessage(HWND dlg, MSG* msg)
{
    if (!msg || !GetWnd(dlg)) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    auto dispatch = [&] {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    };
    if (msg->message == WM_KEYDOWN) {
        UINT vk = static_cast<UINT>(msg->wParam);
        if (vk != VK_TAB && vk != VK_LEFT && vk != VK_RIGHT && vk != VK_UP && vk != VK_DOWN && vk != VK_RETURN &&
            vk != VK_ESCAPE)
            return dispatch();
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(msg));
        if (code & DLGC_WANTALLKEYS) return dispatch();
        switch (vk) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) return dispatch();
            MoveTab(dlg, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) return dispatch();
            MoveInGroup(vk == VK_LEFT || vk == VK_UP);
            return TRUE;
        case VK_RETURN: {
            LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
            int id = HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(def)) : IDOK;
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                        static_cast<LPARAM>(GetDlgItem(dlg, id)));
            return TRUE;
        }
        default: // VK_ESCAPE
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
            return TRUE;
        }
    }
    if (msg->message == WM_CHAR) {
        WPARAM c = msg->wParam;
        if (c == 9 || c == 13 || c == 27) {
            LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, c, reinterpret_cast<LPARAM>(msg));
            bool wanted = (code & DLGC_WANTALLKEYS) || (c == 9 && (code & DLGC_WANTTAB));
            if (!wanted) return TRUE;
        }
        return dispatch();
    }
    return dispatch();
}

void ProcessQueuedMessage(MSG& msg)
{
    auto& ws = WS();
    if (ws.filter) {
        MessageFilter f = ws.filter; // the filter may replace itself
        if (f(msg)) return;
    }
    if (msg.hwnd && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        Wnd* root = RootOf(GetWnd(msg.hwnd));
        if (root && (root->exStyle & WS_EX_CONTROLPARENT) && IsDialogMessage(root->hwnd, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

// ---- Loops ----

namespace {

void PostIfUnwound()
{
    auto& ws = WS();
    if (ws.handlers > 0 || ws.loopsBeneath > 0 || ws.whenUnwound.empty()) return;
    std::vector<std::pair<HWND, UINT>> due;
    due.swap(ws.whenUnwound);
    for (const auto& [h, msg] : due)
        if (IsWindow(h)) PostMessage(h, msg, 0, 0);
}

} // namespace

HandlerScope::~HandlerScope()
{
    if (WS().handlers > 0) --WS().handlers;
    PostIfUnwound();
}

void LoopBeneathStarted() { ++WS().loopsBeneath; }

void LoopBeneathFinished()
{
    if (WS().loopsBeneath > 0) --WS().loopsBeneath;
    PostIfUnwound();
}

bool CodeBeneath() { return WS().handlers > 1 || WS().loopsBeneath > 0; }

void PostWhenUnwound(HWND hwnd, UINT msg)
{
    auto& due = WS().whenUnwound;
    if (std::find(due.begin(), due.end(), std::make_pair(hwnd, msg)) == due.end()) due.emplace_back(hwnd, msg);
}

int RunMessageLoop()
{
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) ProcessQueuedMessage(m);
    return static_cast<int>(m.wParam);
}

bool RunModalLoop(const std::function<bool()>& done)
{
    MSG m;
    while (GetMessageUntil(&m, done)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam)); // the outer loops end too
            return false;
        }
        ProcessQueuedMessage(m);
    }
    return true;
}

void SetPumpStep(uint32_t ms) { WS().pumpStep = ms; }

void PumpMessages()
{
    EnsureUiThread();
    if (auto* vc = dynamic_cast<VirtualClock*>(&CurrentClock())) vc->Advance(WS().pumpStep);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        ProcessQueuedMessage(m);
    }
    PresentPending();
}

void PaintAllNow()
{
    EnsureUiThread();
    MSG m;
    int guard = 100000;
    while (guard-- > 0 && PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&m);
    PresentPending();
}

} // namespace win
