// Window classes and objects: creation and destruction, the tree and its
// z-order, bounds and coordinates, styles, text and window data.

#include "platform/win/Encoding.h"
#include "platform/win/Screen.h"
#include "platform/win/Synchronize.h"
#include "platform/win/WindowImpl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace win {

namespace {

// Handles that IsWindow may check from any thread.
std::mutex g_liveMutex;
// Repeats the keys of the window table under a lock of its own, because the table itself is used
// without one.
std::unordered_set<HWND> g_live;

std::string Lower(std::string_view s) { return AnsiLowerCase(s); }

// Called when a window enters the table and again when FreeTree takes it out.
void MarkLive(HWND h, bool live)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    if (live)
        g_live.insert(h);
    else
        g_live.erase(h);
}

LRESULT DesktopProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }

// Has a meaning only once g_uiThreadSet is true.
std::thread::id g_uiThread;
bool g_uiThreadSet = false;

} // namespace

// Holds the state shared by the window functions. The object is allocated once and not freed, so
// it can still be used while other statics are destroyed. The desktop is built by hand because
// CreateWindowEx needs it as the parent of top-level windows. Nothing inside the initialiser may
// call WS again, as the static is not ready yet.
WindowSystem& WS()
{
    static WindowSystem* ws = [] {
        auto* s = new WindowSystem;
        auto d = std::make_shared<Wnd>();
        d->hwnd = s->desktop = s->nextHandle++;
        auto cls = std::make_shared<WndClassData>();
        cls->name = "#32769";
        cls->proc = DesktopProc;
        // The desktop's class is not entered in the class table, so CreateWindowEx cannot find it
        // by name.
        d->cls = cls;
        d->proc = DesktopProc;
        d->style = WS_VISIBLE | WS_CLIPCHILDREN;
        d->created = true;
        s->windows[d->hwnd] = d;
        MarkLive(d->hwnd, true);
        return s;
    }();
    return *ws;
}

// The thread that first uses the window system is its UI thread.
void EnsureUiThread()
{
    if (!g_uiThreadSet) {
        g_uiThreadSet = true;
        g_uiThread = std::this_thread::get_id();
        SetUiThread();
        SetWakeHook([] { WakeLoop(); });
    }
}

// True as well while no UI thread is recorded, so early calls run directly.
bool OnUiThread()
{
    return !g_uiThreadSet || g_uiThread == std::this_thread::get_id();
}

// Gives a plain pointer for use on the spot. A message handler can destroy the window, so after
// sending a message look the handle up again or use HoldWnd.
Wnd* GetWnd(HWND h)
{
    auto& ws = WS();
    auto it = ws.windows.find(h);
    if (it == ws.windows.end() || it->second->dead) return nullptr;
    return it->second.get();
}

// Keeps the object in memory across messages. The window can still be destroyed meanwhile, which
// the holder sees in the dead flag.
std::shared_ptr<Wnd> HoldWnd(HWND h)
{
    auto& ws = WS();
    auto it = ws.windows.find(h);
    if (it == ws.windows.end() || it->second->dead) return nullptr;
    return it->second;
}

// Owned windows count too, because ownership is separate from the parent. The desktop itself does
// not.
bool IsTopLevel(const Wnd* w) { return w && w->parent == WS().desktop; }

// Climbs to the top-level window that contains w, which may be w itself. Gives null if the chain
// breaks before that.
Wnd* RootOf(Wnd* w)
{
    while (w && !IsTopLevel(w)) w = GetWnd(w->parent);
    return w;
}

// Screen position of the window's outer corner. A window's rectangle lies in its parent's client
// coordinates, so this and ClientOrigin call each other up the tree until a top-level window,
// whose rectangle is in screen coordinates.
POINT WindowOrigin(const Wnd* w)
{
    if (!w || w->hwnd == WS().desktop) return POINT{};
    if (IsTopLevel(w)) return POINT{w->rect.left, w->rect.top};
    POINT p = ClientOrigin(GetWnd(w->parent));
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

// The client rectangle is relative to the window's own corner. A top-level window at (100, 50)
// with its client at (4, 23) and a child at (10, 10) puts the child at (114, 83).
POINT ClientOrigin(const Wnd* w)
{
    if (!w || w->hwnd == WS().desktop) return POINT{};
    POINT p = WindowOrigin(w);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

RECT ScreenRect(const Wnd* w)
{
    POINT p = WindowOrigin(w);
    return RECT{p.x, p.y, p.x + RectW(w->rect), p.y + RectH(w->rect)};
}

// The window and its ancestors have to be shown, and the top-level one must not be minimized. That
// last test is the difference from IsWindowVisible.
bool ReallyVisible(const Wnd* w)
{
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (IsTopLevel(w)) return !(w->style & WS_MINIMIZE);
        w = GetWnd(w->parent);
    }
    return false;
}

// Sends the driver a complete snapshot. Children are skipped, and so are windows the driver has
// not been told about, because it knows nothing to update.
void NotifyDriverWindow(Wnd* w)
{
    if (!IsTopLevel(w) || !w->knownToDriver) return;
    TopLevelInfo info;
    info.hwnd = w->hwnd;
    info.rect = w->rect;
    // A minimized window goes out as not visible but minimized, although its style still has
    // WS_VISIBLE.
    info.visible = (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE);
    info.minimized = (w->style & WS_MINIMIZE) && (w->style & WS_VISIBLE);
    info.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    info.popup = (w->style & WS_POPUP) != 0;
    // WS_CAPTION is made of two bits, so the whole mask is compared; a plain border sets just one
    // of them.
    info.caption = (w->style & WS_CAPTION) == WS_CAPTION;
    info.toolWindow = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
    info.layered = (w->exStyle & WS_EX_LAYERED) != 0;
    info.owner = w->owner;
    info.title = w->text;
    CurrentDriver().WindowChanged(info);
}

// Fills in defaults from the work area and system metrics, then lets the window change them by
// message.
MINMAXINFO MinMaxInfoOf(HWND hwnd)
{
    MINMAXINFO mmi;
    mmi.ptMaxSize = POINT{RectW(WorkArea()), RectH(WorkArea())};
    mmi.ptMaxPosition = POINT{WorkArea().left, WorkArea().top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{ScreenSize().cx + 12, ScreenSize().cy + 12};
    SendMessageLocal(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// At least 1 by 1, whatever the window answers; an unknown handle gives an empty size.
SIZE LeastSizeOf(HWND hwnd)
{
    if (!GetWnd(hwnd)) return SIZE{};
    const MINMAXINFO mmi = MinMaxInfoOf(hwnd);
    return SIZE{std::max<LONG>(1, mmi.ptMinTrackSize.x), std::max<LONG>(1, mmi.ptMinTrackSize.y)};
}

void NotifyDriverZOrder()
{
    Wnd* d = GetWnd(WS().desktop);
    CurrentDriver().ZOrderChanged(d->children);
}

// Calls the window procedure directly on this thread. An unknown or dead window gives 0. The hold
// keeps the object alive if the handler destroys its own window.
LRESULT SendMessageLocal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = HoldWnd(hwnd);
    if (!w) return 0;
    // Read before the call, so a handler that swaps the procedure affects the next message and not
    // this one.
    WNDPROC proc = w->proc;
    auto& ws = WS();
    HandlerScope handler;
    // A counter and not a flag, because handlers send further messages from inside.
    ++ws.inSend;
    LRESULT r = proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
    --ws.inSend;
    return r;
}

// From another thread the call is carried over to the UI thread. The lambda writes the result into
// a local variable, which relies on SendCall returning after it has run.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!OnUiThread()) {
        LRESULT r = 0;
        SendCall([&] { r = SendMessageLocal(hwnd, msg, wParam, lParam); });
        return r;
    }
    return SendMessageLocal(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// True inside a handler that was reached by sending, including sends from the UI thread itself.
BOOL InSendMessage() { return WS().inSend > 0; }

// ---- Classes ----

ATOM RegisterClass(const WNDCLASS& wc)
{
    // Registering a class is often the first use, so the calling thread becomes the UI thread
    // here.
    EnsureUiThread();
    if (!wc.lpszClassName || !*wc.lpszClassName) return 0;
    auto& ws = WS();
    // Names are compared without regard to case, so keys are stored in lower case and the original
    // spelling stays in the record.
    std::string key = Lower(wc.lpszClassName);
    // A second registration is refused and the first class stays unchanged.
    if (ws.classes.count(key)) return 0;
    auto c = std::make_shared<WndClassData>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->instance = wc.hInstance;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    ws.classes[key] = c;
    // Made from the number of classes: the first one gives 0xC001. It is never 0, which would mean
    // failure; classes are looked up by name and not by this value.
    return static_cast<ATOM>(0xC000 + (ws.classes.size() & 0x3FFF));
}

// Windows of the class share its record and go on working; just new windows of that name fail.
BOOL UnregisterClass(std::string_view name)
{
    return WS().classes.erase(Lower(name)) ? TRUE : FALSE;
}

BOOL GetClassInfo(std::string_view name, WNDCLASS* wc)
{
    auto& ws = WS();
    auto it = ws.classes.find(Lower(name));
    if (it == ws.classes.end() || !wc) return FALSE;
    wc->style = it->second->style;
    wc->lpfnWndProc = it->second->proc;
    wc->hInstance = it->second->instance;
    wc->hCursor = it->second->cursor;
    wc->hbrBackground = it->second->background;
    // Points into the class record, so it is good only while that record exists.
    wc->lpszClassName = it->second->name.c_str();
    return TRUE;
}

std::string GetClassName(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    return w ? w->cls->name : std::string();
}

// ---- Z-order ----

namespace {

bool IsTopmost(HWND h)
{
    Wnd* w = GetWnd(h);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// Does nothing if the handle is not in the list.
void RemoveFromList(std::vector<HWND>& list, HWND h)
{
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Places h among the top-level windows, keeping the topmost band first and
// owned windows above their owners.
void PlaceTopLevel(Wnd* w, HWND after)
{
    auto& list = GetWnd(WS().desktop)->children;
    // Taken out first, so the positions worked out below fit the list it goes back into.
    RemoveFromList(list, w->hwnd);
    if (after == HWND_TOPMOST)
        w->exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST)
        w->exStyle &= ~WS_EX_TOPMOST;
    bool top = (w->exStyle & WS_EX_TOPMOST) != 0;
    // The front of the list is the top of the stack. This counts the topmost windows, which sit
    // there together.
    size_t bandStart = 0, bandEnd = 0;
    while (bandEnd < list.size() && IsTopmost(list[bandEnd])) ++bandEnd;
    if (!top) {
        bandStart = bandEnd;
        bandEnd = list.size();
    }
    size_t pos = bandStart;
    if (after == HWND_BOTTOM) {
        pos = bandEnd;
    } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto it = std::find(list.begin(), list.end(), after);
        // Directly below the given window but inside the window's own band. In [T1, T2, A, B] a
        // normal window placed after A gets 2 + 1 = 3; placed after T1 it would get 1 and is
        // clamped to 2. A handle not in the list leaves it at the top of its band.
        if (it != list.end()) pos = std::clamp(static_cast<size_t>(it - list.begin()) + 1, bandStart, bandEnd);
    }
    list.insert(list.begin() + static_cast<long>(pos), w->hwnd);
    // Owned windows stay above their owner: lift those now below it.
    std::vector<HWND> owned;
    // Follows ownership through several levels. The search in owned keeps a ring of owners from
    // looping forever.
    std::vector<HWND> stack{w->hwnd};
    while (!stack.empty()) {
        HWND o = stack.back();
        stack.pop_back();
        for (HWND c : list)
            if (Wnd* cw = GetWnd(c); cw && cw->owner == o && c != w->hwnd) {
                if (std::find(owned.begin(), owned.end(), c) == owned.end()) {
                    owned.push_back(c);
                    stack.push_back(c);
                }
            }
    }
    if (owned.empty()) return;
    size_t ownerPos = static_cast<size_t>(std::find(list.begin(), list.end(), w->hwnd) - list.begin());
    // Collected before moving, because the moves shift the positions in the list.
    std::vector<HWND> below;
    for (size_t i = ownerPos + 1; i < list.size(); ++i)
        if (std::find(owned.begin(), owned.end(), list[i]) != owned.end()) below.push_back(list[i]);
    // Going from top to bottom and inserting right above the owner keeps the order among them: [w,
    // X, o1, o2] becomes [o1, w, X, o2] and then [o1, o2, w, X].
    for (HWND b : below) {
        RemoveFromList(list, b);
        auto it = std::find(list.begin(), list.end(), w->hwnd);
        // Keep the topmost band: a non-topmost owned window cannot go above topmost ones.
        list.insert(it, b);
    }
}

// Children have no topmost band, so both topmost values mean the top. An unknown sibling also
// leads to the top.
void PlaceChild(Wnd* parent, HWND h, HWND after)
{
    auto& list = parent->children;
    RemoveFromList(list, h);
    size_t pos = 0;
    if (after == HWND_BOTTOM) {
        pos = list.size();
    } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto it = std::find(list.begin(), list.end(), after);
        if (it != list.end()) pos = static_cast<size_t>(it - list.begin()) + 1;
    }
    list.insert(list.begin() + static_cast<long>(pos), h);
}

// Who takes the activation when `leaving` goes: its owner, else the window
// that was active before it (the room the user came from, not whatever lies
// next in the stack), else the topmost window that can take it.
HWND NextToActivate(HWND leaving)
{
    auto& ws = WS();
    // Windows being destroyed have to be left out here, as they stay in the list until FreeTree.
    auto takes = [leaving](HWND c) {
        Wnd* cw = GetWnd(c);
        return cw && c != leaving && IsTopLevel(cw) && !cw->destroying && ReallyVisible(cw) &&
               !(cw->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && !(cw->style & WS_DISABLED);
    };
    // The owner goes first and by a milder test: a tool window that owns the leaving one may still
    // get the activation.
    if (Wnd* w = GetWnd(leaving); w && w->owner && ReallyVisible(GetWnd(w->owner)) && IsWindowEnabled(w->owner))
        return w->owner;
    // Walked from the back, where the latest entry lies.
    for (auto it = ws.activated.rbegin(); it != ws.activated.rend(); ++it)
        if (takes(*it)) return *it;
    for (HWND c : GetWnd(ws.desktop)->children)
        if (takes(c)) return c;
    return 0;
}

// Changes the order without repainting; callers invalidate what was covered or uncovered. The
// driver hears about top-level windows, as it does not know children.
void Restack(Wnd* w, HWND after)
{
    if (IsTopLevel(w)) {
        PlaceTopLevel(w, after);
        NotifyDriverZOrder();
    } else if (Wnd* p = GetWnd(w->parent)) {
        PlaceChild(p, w->hwnd, after);
    }
}

} // namespace

// ---- Creation and destruction ----

HWND GetDesktopWindow() { return WS().desktop; }

// Takes just the small lock, so other threads may call it. A window still being destroyed counts
// until FreeTree removes it.
BOOL IsWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    return g_live.count(hwnd) ? TRUE : FALSE;
}

// Computes the client area a standard frame leaves, in the coordinates of r. The frame styles are
// tried from thickest to thinnest and the first match sets the width. With a thick frame and a
// caption, 200 by 100 at (0, 0) gives left 4, top 4 + 19 = 23, right 196 and bottom 96.
RECT DefaultClientRect(DWORD style, DWORD exStyle, const RECT& r)
{
    RECT c = r;
    int b = 0;
    if (style & WS_THICKFRAME)
        b = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        b = 3;
    else if (style & WS_BORDER)
        b = 1;
    if (exStyle & WS_EX_CLIENTEDGE) b += 2;
    if (!(style & WS_CHILD) && !(style & WS_POPUP) && b == 0 && (style & WS_CAPTION) == WS_CAPTION) b = 1;
    InflateRect(&c, -b, -b);
    if ((style & WS_CAPTION) == WS_CAPTION) c.top += (exStyle & WS_EX_TOOLWINDOW) ? 15 : 19;
    // In a window smaller than its frame the edges would cross; they are joined to an empty area
    // instead.
    if (c.bottom < c.top) c.bottom = c.top;
    if (c.right < c.left) c.right = c.left;
    return c;
}

namespace {

// Asks the window for its client area (window rectangle in parent coordinates).
RECT CalcClient(HWND h, const RECT& windowRect, bool valid, const RECT& oldWindow, const RECT& oldClient,
                WINDOWPOS* pos)
{
    RECT clientParent;
    // A new window has no earlier layout, so it gets the simple form of the message with one
    // rectangle. Later changes send the new window rectangle, the old one and the old client area.
    if (!valid) {
        RECT r = windowRect;
        SendMessageLocal(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
        clientParent = r;
    } else {
        NCCALCSIZE_PARAMS p;
        p.rgrc[0] = windowRect;
        p.rgrc[1] = oldWindow;
        p.rgrc[2] = oldClient;
        // The stored client area is relative to the window, while the message expects parent
        // coordinates.
        OffsetRect(&p.rgrc[2], oldWindow.left, oldWindow.top);
        p.lppos = pos;
        SendMessageLocal(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        clientParent = p.rgrc[0];
    }
    // Keep the client inside the window.
    RECT c = clientParent;
    // Back to coordinates relative to the window, which is how the client rectangle is stored.
    OffsetRect(&c, -windowRect.left, -windowRect.top);
    // Left and top are settled first because right and bottom use them as their lower limit. An
    // answer outside the window is thus cut to fit and cannot turn inside out.
    c.left = std::clamp<LONG>(c.left, 0, RectW(windowRect));
    c.top = std::clamp<LONG>(c.top, 0, RectH(windowRect));
    c.right = std::clamp<LONG>(c.right, c.left, RectW(windowRect));
    c.bottom = std::clamp<LONG>(c.bottom, c.top, RectH(windowRect));
    return c;
}

// Tells the ancestors of a child that it was created or destroyed. Top-level windows and those
// that opted out send nothing.
void ParentNotify(Wnd* w, UINT event, LPARAM lp)
{
    if (!w || IsTopLevel(w) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    HWND h = w->hwnd;
    WPARAM wp = MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(w->id));
    // Up the chain until a top-level window or a window that asked for none.
    HWND p = w->parent;
    while (Wnd* pw = GetWnd(p)) {
        if (pw->hwnd == WS().desktop) break;
        SendMessageLocal(p, WM_PARENTNOTIFY, wp, lp);
        // Looked up again because the handler may have destroyed this ancestor.
        pw = GetWnd(p);
        if (!pw || IsTopLevel(pw) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
        p = pw->parent;
    }
    (void)h;
}

} // namespace

// Enters the window in the tables, then runs the creation messages in order: WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE and the notice to the parents. Handlers can destroy
// the window along the way, so it is looked up again after them and 0 is returned once it is gone.
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU hMenu, HINSTANCE instance, void* param)
{
    EnsureUiThread();
    auto& ws = WS();
    auto cit = ws.classes.find(Lower(className));
    if (cit == ws.classes.end()) return 0;
    Wnd* parentWnd = nullptr;
    HWND owner = 0;
    // For a child the parent is where it lives and has to exist. For other windows the argument
    // names the owner and may be 0.
    if (style & WS_CHILD) {
        parentWnd = GetWnd(parent);
        if (!parentWnd || parentWnd->destroying) return 0;
    } else {
        if (parent) {
            // Owners are top-level, so passing a control makes the window around it the owner.
            Wnd* ow = RootOf(GetWnd(parent));
            if (!ow) return 0;
            owner = ow->hwnd;
        }
        parentWnd = GetWnd(ws.desktop);
    }
    auto w = std::make_shared<Wnd>();
    // Handles count upwards, so a new window does not take over the number of one that is gone.
    w->hwnd = ws.nextHandle++;
    w->cls = cit->second;
    w->proc = cit->second->proc;
    bool show = (style & WS_VISIBLE) != 0;
    // Kept hidden during creation. ShowWindow at the end does the showing with its messages and
    // activation; with the bit already set it would take the window for visible.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    // Negative sizes become 0, while the creation structure below still carries the numbers as
    // given.
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    // The whole window for now, until the window has answered WM_NCCALCSIZE.
    w->client = RECT{0, 0, RectW(w->rect), RectH(w->rect)};
    w->restoreRect = w->rect;
    w->parent = parentWnd->hwnd;
    w->owner = owner;
    w->instance = instance;
    // A child has no menu, so this argument carries its control id.
    if (style & WS_CHILD) w->id = static_cast<LONG_PTR>(hMenu);
    HWND h = w->hwnd;
    // Entered before the first message, because handlers use the handle and SendMessageLocal looks
    // it up.
    ws.windows[h] = w;
    MarkLive(h, true);
    if (IsTopLevel(w.get())) {
        PlaceTopLevel(w.get(), HWND_TOP);
        // From here on NotifyDriverWindow lets updates for this window through.
        w->knownToDriver = true;
        TopLevelInfo info;
        info.hwnd = h;
        info.rect = w->rect;
        info.topmost = (exStyle & WS_EX_TOPMOST) != 0;
        info.popup = (style & WS_POPUP) != 0;
        info.caption = (style & WS_CAPTION) == WS_CAPTION;
        info.toolWindow = (exStyle & WS_EX_TOOLWINDOW) != 0;
        info.layered = (exStyle & WS_EX_LAYERED) != 0;
        info.owner = owner;
        CurrentDriver().WindowCreated(info);
        // Sent after the driver has been told of the window, as the order names its handle.
        NotifyDriverZOrder();
    } else {
        parentWnd->children.push_back(h); // new children go to the bottom
    }

    // The views need not end in a zero byte, while the structure passes plain C strings. The
    // copies live until creation is over.
    std::string name(windowName), cname(className);
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = hMenu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = style;
    cs.lpszName = name.c_str();
    cs.lpszClass = cname.c_str();
    cs.dwExStyle = exStyle;

    // A window that answers 0 refuses to be created and is taken down again.
    if (!SendMessageLocal(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        return 0;
    }
    Wnd* cw = GetWnd(h);
    if (!cw) return 0;
    // The local shared pointer keeps the object in memory even if the handler destroys the window.
    cw->client = CalcClient(h, cw->rect, false, cw->rect, cw->client, nullptr);
    // Here -1 is the refusal, so 0 means success, unlike in WM_NCCREATE.
    if (SendMessageLocal(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    cw = GetWnd(h);
    if (!cw || cw->destroying) return 0;
    cw->created = true;
    SendMessageLocal(h, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(RectW(cw->client), RectH(cw->client)));
    if ((cw = GetWnd(h)) == nullptr) return 0;
    SendMessageLocal(h, WM_MOVE, 0, MAKELPARAM(cw->rect.left + cw->client.left, cw->rect.top + cw->client.top));
    if ((cw = GetWnd(h)) == nullptr) return 0;
    ParentNotify(cw, WM_CREATE, static_cast<LPARAM>(h));
    if ((cw = GetWnd(h)) == nullptr) return 0;
    if (show) ShowWindow(h, SW_SHOW);
    // Showing sends messages too, so the window may have been destroyed by now.
    return IsWindow(h) ? h : 0;
}

namespace {

// Lists h first and then its descendants, so a search in the result answers whether a window lies
// in this subtree.
void CollectSubtree(HWND h, std::vector<HWND>& out)
{
    Wnd* w = GetWnd(h);
    if (!w) return;
    out.push_back(h);
    for (HWND c : std::vector<HWND>(w->children)) CollectSubtree(c, out);
}

// Sends WM_DESTROY to the parent before its children, while the whole subtree still exists. A
// handler can therefore still read its child controls.
void SendDestroyTree(HWND h)
{
    Wnd* w = GetWnd(h);
    if (!w) return;
    // Makes DestroyWindow return at once when a handler calls it for a window already on its way
    // out.
    w->destroying = true;
    SendMessageLocal(h, WM_DESTROY, 0, 0);
    w = GetWnd(h);
    if (!w) return;
    // Iterates over a copy, as handlers may add or remove children.
    for (HWND c : std::vector<HWND>(w->children)) SendDestroyTree(c);
}

// Takes the subtree apart from the leaves up, so a window gets WM_NCDESTROY after its children are
// gone. The hold keeps the object usable after it has left the table.
void FreeTree(HWND h)
{
    auto w = HoldWnd(h);
    if (!w) return;
    for (HWND c : std::vector<HWND>(w->children)) FreeTree(c);
    // Has to come before the removal below, since messages no longer reach a window that is not in
    // the table.
    SendMessageLocal(h, WM_NCDESTROY, 0, 0);
    auto& ws = WS();
    KillWindowTimers(h);
    OnWindowGone(h);
    if (Wnd* p = GetWnd(w->parent)) RemoveFromList(p->children, h);
    bool top = w->knownToDriver;
    // Tells functions that still hold the object, such as SetWindowPos, to stop working on it.
    w->dead = true;
    ReleaseWindowBuffers(w.get());
    MarkLive(h, false);
    ws.windows.erase(h);
    if (top) {
        // The window goes before the new order is sent, so the driver gets an order without it.
        CurrentDriver().WindowDestroyed(h);
        NotifyDriverZOrder();
    }
}

} // namespace

// Destroys owned windows first, then hides the window, passes on activation, focus and capture,
// and at last sends the destroy messages and frees the subtree. It returns FALSE for the desktop,
// an unknown handle or a window already being destroyed.
BOOL DestroyWindow(HWND hwnd)
{
    auto& ws = WS();
    Wnd* w = GetWnd(hwnd);
    if (!w || w->destroying || hwnd == ws.desktop) return FALSE;
    // Set before the first message, so a nested call for the same window does nothing and
    // NextToActivate passes it over.
    w->destroying = true;
    // Owned windows go first.
    if (IsTopLevel(w)) {
        std::vector<HWND> owned;
        for (HWND c : GetWnd(ws.desktop)->children)
            if (Wnd* cw = GetWnd(c); cw && cw->owner == hwnd) owned.push_back(c);
        // Goes through a collected list, since destroying changes the desktop's children. Windows
        // owned by these follow from the nested call.
        for (HWND o : owned) DestroyWindow(o);
    }
    w = GetWnd(hwnd);
    if (!w) return TRUE;
    // Hide without the show messages, and hand activation, focus and capture on.
    bool wasVisible = ReallyVisible(w);
    w->style &= ~WS_VISIBLE;
    std::vector<HWND> subtree;
    // Taken once for the focus, capture and grab tests below.
    CollectSubtree(hwnd, subtree);
    if (IsTopLevel(w)) {
        NotifyDriverWindow(w);
        if (ws.active == hwnd) {
            ws.active = 0;
            HWND next = NextToActivate(hwnd);
            if (std::find(subtree.begin(), subtree.end(), ws.focus) != subtree.end()) {
                HWND old = ws.focus;
                // Cleared before the message, so a handler that asks for the focus does not find
                // the old window.
                ws.focus = 0;
                SendMessageLocal(old, WM_KILLFOCUS, 0, 0);
            }
            if (next)
                ActivateWindow(next, WA_ACTIVE);
            else
                SendMessageLocal(hwnd, WM_ACTIVATEAPP, FALSE, 0);
        }
    } else if (wasVisible) {
        // What it covered shows again (its rectangle is in the parent's client coordinates).
        if (Wnd* p = GetWnd(w->parent)) {
            Region r(w->rect);
            InvalidateWindowArea(p, &r, true, false, true);
        }
    }
    // Covers children and inactive windows, and a focus that a handler moved back into the subtree
    // during the activation above.
    if (std::find(subtree.begin(), subtree.end(), ws.focus) != subtree.end()) {
        HWND old = ws.focus;
        ws.focus = 0;
        SendMessageLocal(old, WM_KILLFOCUS, 0, 0);
    }
    if (ws.capture && std::find(subtree.begin(), subtree.end(), ws.capture) != subtree.end()) ReleaseCapture();
    if (ws.pointerGrab && std::find(subtree.begin(), subtree.end(), ws.pointerGrab) != subtree.end())
        ReleasePointerGrab(ws.pointerGrab);
    // The messages above may have finished the window off, so it is looked up again before the
    // parents are told.
    if ((w = GetWnd(hwnd)) != nullptr) {
        LPARAM lp = static_cast<LPARAM>(hwnd);
        ParentNotify(w, WM_DESTROY, lp);
    }
    SendDestroyTree(hwnd);
    FreeTree(hwnd);
    return TRUE;
}

// Clears the remaining references to a freed handle. It repeats work of DestroyWindow because
// handlers of the destroy messages can set focus or capture again, and children come here without
// a DestroyWindow of their own.
void OnWindowGone(HWND h)
{
    auto& ws = WS();
    if (ws.focus == h) ws.focus = 0;
    if (ws.active == h) ws.active = 0;
    RemoveFromList(ws.activated, h);
    if (ws.capture == h) ws.capture = 0;
    if (ws.pointerGrab == h) ReleasePointerGrab(h);
    if (ws.mouseWindow == h) ws.mouseWindow = 0;
    if (ws.lastDownWnd == h) ws.lastDownWnd = 0;
}

// ---- Window data ----

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->userData;
    // Goes through a signed 32-bit value, so a style with the top bit set, such as WS_POPUP, comes
    // back negative.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_ID: return w->id;
    case GWLP_HINSTANCE: return static_cast<LONG_PTR>(w->instance);
    // Answers with the owner for a top-level window and with the parent for a child.
    case GWLP_HWNDPARENT: return static_cast<LONG_PTR>(IsTopLevel(w) ? w->owner : w->parent);
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return 0;
    // Read before the change, because it is the return value. An old value of 0 looks the same as
    // failure.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    // Takes effect with the next message; the caller keeps the returned procedure to pass messages
    // on through CallWindowProc.
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_ID: w->id = value; break;
    case GWLP_HINSTANCE: w->instance = static_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
        // Changes the owner of a top-level window; for a child nothing happens, as SetParent does
        // that. The owner is again the top-level window around the given one, and a window cannot
        // own itself.
        if (IsTopLevel(w)) {
            Wnd* o = RootOf(GetWnd(static_cast<HWND>(value)));
            w->owner = (o && o != w) ? o->hwnd : 0;
            NotifyDriverWindow(w);
        }
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        struct { DWORD oldStyle, newStyle; } ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
        WPARAM which = static_cast<WPARAM>(static_cast<intptr_t>(index));
        // The window may alter newStyle in this message, so the value is taken from the structure
        // afterwards and not from the argument.
        SendMessageLocal(hwnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&ss));
        if (!(w = GetWnd(hwnd))) return 0;
        if (index == GWL_STYLE) {
            // WS_CHILD cannot change after creation; visibility goes through ShowWindow semantics.
            DWORD keep = w->style & WS_CHILD;
            w->style = (ss.newStyle & ~WS_CHILD) | keep;
        } else {
            w->exStyle = ss.newStyle;
        }
        // The client area is not computed again here. A change of frame shows after SetWindowPos
        // with SWP_FRAMECHANGED.
        SendMessageLocal(hwnd, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&ss));
        if ((w = GetWnd(hwnd))) NotifyDriverWindow(w);
        break;
    }
    default: return 0;
    }
    return old;
}

int GetDlgCtrlID(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    // A top-level window has no control id and gives 0.
    return w && !IsTopLevel(w) ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id)
{
    Wnd* p = GetWnd(parent);
    if (!p) return 0;
    // Searches direct children and not deeper. If several share the id, the one highest in the
    // z-order is found.
    for (HWND c : p->children)
        if (Wnd* cw = GetWnd(c); cw && cw->id == id) return c;
    return 0;
}

BOOL SetWindowText(HWND hwnd, std::string_view text)
{
    // Copied to get a terminating zero byte, which the message needs.
    std::string s(text);
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str())) ? TRUE : FALSE;
}

std::string GetWindowText(HWND hwnd)
{
    // Asks for the length and then for the text, both as messages, so a window that keeps its own
    // text can answer.
    LRESULT n = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    // Limits the buffer to 16777216 characters, whatever length the window claims.
    if (n > (1 << 24)) n = 1 << 24;
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    LRESULT got = SendMessage(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
    // The second answer can differ from the first, so it is held within the buffer.
    got = std::clamp<LRESULT>(got, 0, n);
    buf.resize(static_cast<size_t>(got));
    return buf;
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

// ---- Geometry ----

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    // The desktop has no useful rectangle of its own; it reports the current screen size instead.
    Wnd* w = GetWnd(hwnd);
    if (!w || !rect) return FALSE;
    *rect = hwnd == WS().desktop ? RECT{0, 0, ScreenSize().cx, ScreenSize().cy} : ScreenRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || !rect) return FALSE;
    // The origin is (0, 0) for every window, as client coordinates start there. ClientToScreen
    // gives the position.
    if (hwnd == WS().desktop)
        *rect = RECT{0, 0, ScreenSize().cx, ScreenSize().cy};
    else
        *rect = RECT{0, 0, RectW(w->client), RectH(w->client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOrigin(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOrigin(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// Shifts points from one window's client coordinates to another's; a handle of 0 stands for the
// screen. An unknown window gives 0 and leaves the points alone, but 0 is also the result of a
// shift by nothing.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count)
{
    POINT a{}, b{};
    if (from) {
        Wnd* w = GetWnd(from);
        if (!w) return 0;
        a = ClientOrigin(w);
    }
    if (to) {
        Wnd* w = GetWnd(to);
        if (!w) return 0;
        b = ClientOrigin(w);
    }
    // From a client origin of (104, 73) to the screen this is +104 and +73.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; pts && i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    // The horizontal shift goes in the low word and the vertical one in the high word.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// ---- Position, size, visibility ----

namespace {

// Passes the activation on from a window that is hidden or minimized. If nobody can take it, no
// window stays active.
void HandOnActivation(HWND leaving)
{
    auto& ws = WS();
    if (ws.active != leaving) return;
    HWND next = NextToActivate(leaving);
    if (next)
        ActivateWindow(next, WA_ACTIVE);
    else
        ActivateWindow(0, WA_INACTIVE);
}

} // namespace

// The common path for moving, sizing, restacking, showing and hiding. It asks the window first,
// computes the new client area, stores the result, invalidates what changed, and then reports and
// activates. The hold lets it check dead after the messages sent on the way.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto& ws = WS();
    auto hold = HoldWnd(hwnd);
    Wnd* w = hold.get();
    if (!w || hwnd == ws.desktop) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Showing a visible window or hiding a hidden one is no change, so the flag goes and the steps
    // tied to it are skipped.
    if ((flags & SWP_SHOWWINDOW) && wasVisible) flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !wasVisible) flags &= ~SWP_HIDEWINDOW;
    WINDOWPOS wp;
    wp.hwnd = hwnd;
    wp.hwndInsertAfter = insertAfter;
    // With SWP_NOMOVE or SWP_NOSIZE the arguments are ignored, and the handler gets the present
    // values instead.
    wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) ? RectW(w->rect) : cx;
    wp.cy = (flags & SWP_NOSIZE) ? RectH(w->rect) : cy;
    wp.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageLocal(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (w->dead) return FALSE;
        // The handler may have changed flags as well as numbers, so both are read back.
        flags = wp.flags;
    }
    RECT oldRect = w->rect, oldClient = w->client;
    RECT newRect{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
    // If the flag is still set, the old position holds even when the handler wrote another one.
    // The size is treated the same way below.
    if (flags & SWP_NOMOVE) OffsetRect(&newRect, oldRect.left - newRect.left, oldRect.top - newRect.top);
    if (flags & SWP_NOSIZE) {
        newRect.right = newRect.left + RectW(oldRect);
        newRect.bottom = newRect.top + RectH(oldRect);
    }
    bool sized = RectW(newRect) != RectW(oldRect) || RectH(newRect) != RectH(oldRect);
    bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    RECT newClient = oldClient;
    // A plain move leaves the client area as it is, since it is stored relative to the window.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        newClient = CalcClient(hwnd, newRect, true, oldRect, oldClient, &wp);
        if (w->dead) return FALSE;
    }
    // Both are read before the new rectangle is stored; afterwards the old place on the screen
    // could not be worked out.
    RECT oldScreen = ScreenRect(w);
    bool visibleBefore = ReallyVisible(w);
    w->rect = newRect;
    w->client = newClient;
    if (!(flags & SWP_NOZORDER)) Restack(w, wp.hwndInsertAfter);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    bool visibleAfter = ReallyVisible(w);
    bool clientSized = RectW(newClient) != RectW(oldClient) || RectH(newClient) != RectH(oldClient);
    // Compared in parent coordinates, so it is also true when just the frame changed its width.
    bool clientMoved = newRect.left + newClient.left != oldRect.left + oldClient.left ||
                       newRect.top + newClient.top != oldRect.top + oldClient.top;

    if (flags & SWP_FRAMECHANGED) w->ncDirty = true;
    if (!(flags & SWP_NOREDRAW)) {
        bool top = IsTopLevel(w);
        // A child leaves a hole in its parent when it moves, shrinks, hides or changes its place
        // in the order. The old area is turned from screen into the parent's client coordinates
        // and repainted there.
        if (!top && visibleBefore && (moved || sized || !visibleAfter || !(flags & SWP_NOZORDER))) {
            if (Wnd* p = GetWnd(w->parent)) {
                POINT po = ClientOrigin(p);
                Region r(oldScreen);
                r.Offset(-po.x, -po.y);
                InvalidateWindowArea(p, &r, true, false, true);
            }
        }
        // A top-level window that merely moved keeps its picture, so it is not repainted. A child
        // is drawn at a new place and has to be.
        if (visibleAfter &&
            ((flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || sized || (!top && (moved || !(flags & SWP_NOZORDER))))) {
            InvalidateWindowArea(w, nullptr, true, true, true);
        }
    }
    if (IsTopLevel(w)) {
        NotifyDriverWindow(w);
        if (sized || (flags & SWP_SHOWWINDOW)) w->needPresent = w->presentWhole = true;
    }
    if ((flags & SWP_HIDEWINDOW)) {
        // Focus and capture leave a hidden window.
        std::vector<HWND> sub;
        CollectSubtree(hwnd, sub);
        if (ws.capture && std::find(sub.begin(), sub.end(), ws.capture) != sub.end()) ReleaseCapture();
        if (ws.pointerGrab && std::find(sub.begin(), sub.end(), ws.pointerGrab) != sub.end())
            ReleasePointerGrab(ws.pointerGrab);
        // The focus goes to the enclosing top-level window. For a hidden top-level window it is
        // settled by passing on the activation further down.
        if (ws.focus && std::find(sub.begin(), sub.end(), ws.focus) != sub.end() && !IsTopLevel(w)) {
            Wnd* root = RootOf(w);
            SetFocus(root ? root->hwnd : 0);
        }
    }
    wp.x = newRect.left;
    wp.y = newRect.top;
    wp.cx = RectW(newRect);
    wp.cy = RectH(newRect);
    wp.flags = flags;
    // These flags report what stayed the same, so the handler can leave out move or size work.
    if (!clientMoved) wp.flags |= SWP_NOCLIENTMOVE;
    if (!clientSized) wp.flags |= SWP_NOCLIENTSIZE;
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    SendMessageLocal(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // The change itself was carried out, hence TRUE even though the window is gone.
    if (w->dead) return TRUE;
    if (IsTopLevel(w)) {
        // Done last, as activation sends messages of its own and the new position should be
        // complete by then. Showing or restacking activates a window that can take it, unless the
        // caller asked otherwise.
        if ((flags & SWP_HIDEWINDOW)) HandOnActivation(hwnd);
        else if (!(flags & SWP_NOACTIVATE) && visibleAfter && (!(flags & SWP_NOZORDER) || (flags & SWP_SHOWWINDOW)) &&
                 !(w->exStyle & WS_EX_NOACTIVATE) && !(w->style & WS_DISABLED) && ws.active != hwnd)
            ActivateWindow(hwnd, WA_ACTIVE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // Keeps the place in the z-order and the activation; without repaint the caller has to
    // invalidate the window.
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// Where the window goes when maximized: the work area for a top-level window, the parent's client
// area for a child. The window can change this through WM_GETMINMAXINFO.
RECT MaximizedRect(HWND hwnd, Wnd* w)
{
    RECT work = WorkArea();
    MINMAXINFO mmi;
    mmi.ptMaxSize = POINT{RectW(work), RectH(work)};
    mmi.ptMaxPosition = POINT{work.left, work.top};
    mmi.ptMinTrackSize = POINT{112, 27};
    mmi.ptMaxTrackSize = POINT{ScreenSize().cx + 12, ScreenSize().cy + 12};
    if (!IsTopLevel(w)) {
        Wnd* p = GetWnd(w->parent);
        mmi.ptMaxSize = POINT{RectW(p->client), RectH(p->client)};
        mmi.ptMaxPosition = POINT{0, 0};
    }
    SendMessageLocal(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

} // namespace

// Returns whether the window was shown before the call and not whether it worked. Size and
// position changes go through SetWindowPos, while minimizing just changes the style and tells the
// driver.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    auto hold = HoldWnd(hwnd);
    Wnd* w = hold.get();
    if (!w || hwnd == WS().desktop) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool child = !IsTopLevel(w);
    // A child neither takes the activation nor changes its place among its siblings when shown.
    UINT noAct = child ? (SWP_NOACTIVATE | SWP_NOZORDER) : 0;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        SendMessageLocal(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (w->dead) return TRUE;
        SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        if (!(w->style & WS_MINIMIZE) && !child && !CurrentDriver().CanMinimize()) {
            // Nothing on this display would bring the window back: it stays a window.
            return wasVisible ? TRUE : ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        }
        if (!(w->style & WS_MINIMIZE)) {
            // Saved from the normal state alone. A maximized window keeps the rectangle from
            // before it was maximized; otherwise restoring would bring back the full size.
            if (!(w->style & WS_MAXIMIZE)) w->restoreRect = w->rect;
            w->style |= WS_MINIMIZE;
            if (!wasVisible) SendMessageLocal(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (w->dead) return wasVisible;
            // A minimized window counts as shown in its style; ReallyVisible is the one that
            // treats it as hidden.
            w->style |= WS_VISIBLE;
            NotifyDriverWindow(w);
            // SetWindowPos is not used and the rectangle stays, so the size message has to be sent
            // from here.
            SendMessageLocal(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
            if (w->dead) return wasVisible;
            if (WS().active == hwnd) HandOnActivation(hwnd);
        }
        return wasVisible;
    }
    case SW_MAXIMIZE: {
        bool wasMin = (w->style & WS_MINIMIZE) != 0;
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->restoreRect = w->rect;
        // The minimized bit goes before SetWindowPos runs, because with it set the window would
        // count as not visible and would be neither repainted nor activated.
        w->style &= ~WS_MINIMIZE;
        w->style |= WS_MAXIMIZE;
        if (!wasVisible) SendMessageLocal(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (w->dead) return wasVisible;
        RECT r = MaximizedRect(hwnd, w);
        if (w->dead) return wasVisible;
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, RectW(r), RectH(r),
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | noAct);
        if (!w->dead && !wasMin) SendMessageLocal(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(RectW(w->client), RectH(w->client)));
        return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            bool wasMax = (w->style & WS_MAXIMIZE) != 0;
            bool wasMin = (w->style & WS_MINIMIZE) != 0;
            // Both bits go together, so a window minimized from the maximized state returns to its
            // normal rectangle.
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            if (!wasVisible) SendMessageLocal(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (w->dead) return wasVisible;
            RECT r = w->restoreRect;
            if (wasMin && !wasMax) NotifyDriverWindow(w);
            SetWindowPos(hwnd, HWND_TOP, r.left, r.top, RectW(r), RectH(r),
                         SWP_SHOWWINDOW | SWP_FRAMECHANGED | noAct);
            // After minimizing, the rectangle is often unchanged and nobody else would report the
            // return to normal size.
            if (!w->dead && wasMin)
                SendMessageLocal(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(RectW(w->client), RectH(w->client)));
            // The rectangle may be the same as before, so the repaint is asked for outright.
            if (!w->dead) InvalidateWindowArea(w, nullptr, true, true, true);
            return wasVisible;
        }
        [[fallthrough]];
    case SW_SHOW:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: {
        UINT f = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
        // Two commands and children leave the activation alone; SW_SHOWNA also leaves the z-order.
        if (cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWNA || child) f |= SWP_NOACTIVATE;
        if (cmd == SW_SHOWNA || child) f |= SWP_NOZORDER;
        if (!wasVisible) {
            SendMessageLocal(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (w->dead) return FALSE;
        } else if (f & SWP_NOACTIVATE) {
            // Already shown and not to be activated, so nothing is left to do.
            return TRUE;
        }
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, f);
        return wasVisible;
    }
    default: return wasVisible;
    }
}

// Also activates the window, since SWP_NOACTIVATE is not given.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL IsWindowVisible(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return FALSE;
    // Goes by the styles up the tree. A minimized window still counts as visible here.
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (IsTopLevel(w)) return TRUE;
        w = GetWnd(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before. WM_ENABLE is sent on a real change only.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessageLocal(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Set before the focus is taken away, so handlers called by that already see the window
        // disabled.
        w->style |= WS_DISABLED;
        auto& ws = WS();
        if (ws.focus == hwnd) SetFocus(0);
        if (ws.capture == hwnd) ReleaseCapture();
        // Taking away focus and capture can run handlers that destroy the window.
        if (GetWnd(hwnd)) SendMessageLocal(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- Tree ----

HWND GetParent(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return 0;
    // A child answers with its parent, other windows with their owner.
    if (w->style & WS_CHILD) return w->parent == WS().desktop ? 0 : w->parent;
    return w->owner;
}

// Moves a window to another place in the tree. Its rectangle keeps its numbers, which from now on
// count from the new parent. A null parent means the desktop.
HWND SetParent(HWND child, HWND newParent)
{
    auto& ws = WS();
    Wnd* w = GetWnd(child);
    if (!w || child == ws.desktop) return 0;
    if (!newParent) newParent = ws.desktop;
    Wnd* np = GetWnd(newParent);
    // Refuses to put a window inside itself or one of its descendants, which would make a ring
    // that the walks up the tree could not leave.
    if (!np || np == w || IsChild(child, newParent)) return 0;
    HWND old = w->parent;
    bool wasTop = IsTopLevel(w);
    bool vis = ReallyVisible(w);
    if (vis && !wasTop) {
        if (Wnd* p = GetWnd(old)) {
            Region r(w->rect); // already in the parent's client coordinates
            InvalidateWindowArea(p, &r, true, false, true);
        }
    }
    if (Wnd* p = GetWnd(old)) RemoveFromList(p->children, child);
    w->parent = newParent;
    if (newParent == ws.desktop) {
        PlaceTopLevel(w, HWND_TOP);
        // The driver has not met this window while it was a child. It is announced with just the
        // handle, and the update below brings the remaining details.
        if (!w->knownToDriver) {
            w->knownToDriver = true;
            TopLevelInfo info;
            info.hwnd = child;
            CurrentDriver().WindowCreated(info);
        }
        NotifyDriverWindow(w);
        NotifyDriverZOrder();
    } else {
        // Goes to the top of its new siblings, unlike a freshly created child, which starts at the
        // bottom.
        np->children.insert(np->children.begin(), child);
        if (wasTop && w->knownToDriver) {
            // As a child it is drawn as part of its top-level window, so the driver's window and
            // its own buffers are given up.
            w->knownToDriver = false;
            ReleaseWindowBuffers(w);
            CurrentDriver().WindowDestroyed(child);
            NotifyDriverZOrder();
        }
    }
    if (ReallyVisible(w)) InvalidateWindowArea(w, nullptr, true, true, true);
    // A former top-level window gives 0, the same as failure.
    return old == ws.desktop ? 0 : old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || hwnd == WS().desktop) return 0;
    switch (flags) {
    // For a top-level window this is the desktop.
    case GA_PARENT: return w->parent;
    case GA_ROOT: return RootOf(w)->hwnd;
    case GA_ROOTOWNER: {
        Wnd* r = RootOf(w);
        // Goes on from owner to owner, so a dialog over a dialog leads to the main window.
        while (r && r->owner) {
            Wnd* o = GetWnd(r->owner);
            if (!o) break;
            r = o;
        }
        return r ? r->hwnd : 0;
    }
    default: return 0;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return 0;
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    if (cmd == GW_ENABLEDPOPUP) {
        // The uppermost shown and enabled window owned by this one, such as the dialog that blocks
        // it.
        for (HWND c : GetWnd(WS().desktop)->children)
            if (Wnd* cw = GetWnd(c); cw && cw->owner == hwnd && ReallyVisible(cw) && !(cw->style & WS_DISABLED))
                return c;
        return 0;
    }
    Wnd* p = GetWnd(w->parent);
    if (!p) return 0;
    auto& list = p->children;
    // Next and previous follow the parent's list, so next means lower in the z-order and the ends
    // give 0.
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return 0;
    switch (cmd) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it + 1) == list.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == list.begin() ? 0 : *(it - 1);
    default: return 0;
    }
}

HWND GetTopWindow(HWND parent)
{
    return GetWindow(parent ? parent : WS().desktop, GW_CHILD);
}

// True at any depth but not for the window itself. The climb ends at a top-level window, so owned
// windows are not children of their owner.
BOOL IsChild(HWND parent, HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    while (w && !IsTopLevel(w)) {
        if (w->parent == parent) return TRUE;
        w = GetWnd(w->parent);
    }
    return FALSE;
}

namespace {

// Tests the rectangle, then the window region, then the picture of a layered window. Beyond the
// edges of that picture the rectangle alone decides.
bool InShape(const Wnd* w, POINT screen)
{
    RECT r = ScreenRect(w);
    if (!PtInRect(&r, screen)) return false;
    POINT local{screen.x - r.left, screen.y - r.top};
    if (w->hasRegion && !w->region.Contains(local.x, local.y)) return false;
    if (w->hasLayeredPicture && local.x < w->layeredW && local.y < w->layeredH) {
        // Rows lie one after another, and the opacity is in the top 8 bits.
        uint32_t px = w->layeredPixels[static_cast<size_t>(local.y) * static_cast<size_t>(w->layeredW) +
                                       static_cast<size_t>(local.x)];
        if ((px >> 24) == 0) return false; // fully transparent pixels let the pointer through
    }
    return true;
}

// Goes down to the deepest child under a screen point. Children are tried from the top of the
// z-order, and the first hit is followed without looking at the ones below it.
HWND ChildFromPointDeep(Wnd* parent, POINT screen)
{
    POINT co = ClientOrigin(parent);
    RECT client = parent->client;
    // The origin already includes the client offset, so it is taken off again. With a client left
    // of 4 and an origin of 104 the shift is 100, which puts the left edge at 104.
    OffsetRect(&client, co.x - parent->client.left, co.y - parent->client.top);
    // A point on the frame or caption belongs to the window itself.
    if (!PtInRect(&client, screen)) return parent->hwnd;
    for (HWND c : parent->children) {
        Wnd* cw = GetWnd(c);
        // Disabled children are passed over, so the point falls to what lies behind them or to the
        // parent.
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
        if ((cw->exStyle & WS_EX_TRANSPARENT)) continue;
        if (InShape(cw, screen)) return ChildFromPointDeep(cw, screen);
    }
    return parent->hwnd;
}

} // namespace

namespace {

// A shown top-level window that the pointer at this point is over; a layered
// window that lets the pointer through is never.
bool TakesPointerAt(const Wnd* w, POINT screen)
{
    return w && ReallyVisible(w) && !((w->exStyle & WS_EX_LAYERED) && (w->exStyle & WS_EX_TRANSPARENT)) &&
           InShape(w, screen);
}

} // namespace

HWND TopLevelFromPoint(POINT screen)
{
    for (HWND t : GetWnd(WS().desktop)->children)
        if (TakesPointerAt(GetWnd(t), screen)) return t;
    return 0;
}

// Prefers the given window if the point is on it, even when another lies higher in this module's
// own order. Otherwise the order decides.
HWND TopLevelFromPoint(POINT screen, HWND AShown)
{
    const Wnd* w = GetWnd(AShown);
    if (w && IsTopLevel(w) && TakesPointerAt(w, screen)) return AShown;
    return TopLevelFromPoint(screen);
}

// Starts from a known top-level window and does not test whether the point is on it; outside its
// client area the answer is ATop itself.
HWND WindowFromPoint(POINT screen, HWND ATop)
{
    Wnd* t = GetWnd(ATop);
    return t ? ChildFromPointDeep(t, screen) : 0;
}

HWND WindowFromPoint(POINT screen) { return WindowFromPoint(screen, TopLevelFromPoint(screen)); }

// Looks at direct children only and in client coordinates. Unlike WindowFromPoint it also finds
// hidden and disabled ones. A point outside the client area gives 0, a point on no child gives the
// parent.
HWND ChildWindowFromPoint(HWND parent, POINT client)
{
    Wnd* p = GetWnd(parent);
    if (!p) return 0;
    if (client.x < 0 || client.y < 0 || client.x >= RectW(p->client) || client.y >= RectH(p->client)) return 0;
    for (HWND c : p->children) {
        Wnd* cw = GetWnd(c);
        if (!cw) continue;
        if (PtInRect(&cw->rect, client)) {
            if (cw->hasRegion && !cw->region.Contains(client.x - cw->rect.left, client.y - cw->rect.top)) continue;
            return c;
        }
    }
    return parent;
}

// Looks at top-level windows from the top of the order. The class is compared without regard to
// case and the title exactly; an empty argument accepts whatever is there.
HWND FindWindow(std::string_view className, std::string_view windowName)
{
    for (HWND t : GetWnd(WS().desktop)->children) {
        Wnd* w = GetWnd(t);
        if (!w) continue;
        if (!className.empty() && !AnsiSameText(w->cls->name, className)) continue;
        if (!windowName.empty() && w->text != windowName) continue;
        return t;
    }
    return 0;
}

namespace {

// Visits a window before its descendants. A false result means the callback asked to stop, and it
// ends the walk at every level above.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM lp)
{
    Wnd* p = GetWnd(parent);
    if (!p) return true;
    // Works on a copy because the callback may create or destroy windows; the test below skips
    // those that are gone.
    for (HWND c : std::vector<HWND>(p->children)) {
        if (!GetWnd(c)) continue;
        if (!proc(c, lp)) return false;
        if (!EnumTree(c, proc, lp)) return false;
    }
    return true;
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc || !GetWnd(parent)) return FALSE;
    EnumTree(parent, proc, lParam);
    // TRUE also when the callback ended the walk early.
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    // Copied for the same reason as in EnumTree. Descendants are not visited.
    for (HWND t : std::vector<HWND>(GetWnd(WS().desktop)->children))
        if (GetWnd(t) && !proc(t, lParam)) break;
    return TRUE;
}

// ---- Tests ----

void ResetWindowSystemForTests()
{
    auto& ws = WS();
    // Makes the calling thread the UI thread, so a test may run on another thread than the one
    // before it.
    g_uiThreadSet = false;
    EnsureUiThread();
    // Done before the queue is emptied, since destroying windows can post messages. A window that
    // went along with its owner is refused by DestroyWindow, which does no harm. Registered
    // classes stay.
    for (HWND t : std::vector<HWND>(GetWnd(ws.desktop)->children)) DestroyWindow(t);
    ws.timers.clear();
    Queue().Clear();
    if (ws.pointerGrab) ReleasePointerGrab(ws.pointerGrab);
    ws.focus = ws.active = ws.capture = ws.mouseWindow = 0;
    ws.activated.clear();
    ws.filter = nullptr;
    ws.idleHook = nullptr;
    ws.pumpStep = 10;
    ws.current = MSG{};
    ws.quiet = false;
    ws.handlers = 0;
    ws.loopsBeneath = 0;
    ws.whenUnwound.clear();
    ResetInputState();
}

} // namespace win
