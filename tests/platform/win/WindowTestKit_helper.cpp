/*
 * Records the messages that test windows receive and puts the window system into a known state
 * around each test. The shared window procedure logs a message as "name:MESSAGE", offers it to the
 * handler set for that window, and falls back to DefWindowProc if there is no handler or it
 * declines. Log, names and handlers are shared by the whole process, so SetUp empties them before
 * each test. A window gets its name once creation has returned, so messages sent during creation
 * are logged under its number.
 */
#include "support/WindowTestKit.h"

#include <algorithm>

namespace wtest {

namespace {

std::map<HWND, std::string>& Names()
{
    static std::map<HWND, std::string> m;
    return m;
}

std::map<HWND, Handler>& Handlers()
{
    static std::map<HWND, Handler> m;
    return m;
}

} // namespace

// Returns the log itself, not a copy, so tests can clear it before the step they check and add
// entries of their own.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Gives an empty string for a message that is not in the table, which keeps it out of the log.
// WM_USER + 5 is listed so that tests can follow a private message.
std::string MsgName(UINT msg)
{
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "CREATE"}, {WM_DESTROY, "DESTROY"}, {WM_MOVE, "MOVE"}, {WM_SIZE, "SIZE"},
        {WM_ACTIVATE, "ACTIVATE"}, {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"},
        {WM_PAINT, "PAINT"}, {WM_CLOSE, "CLOSE"}, {WM_ERASEBKGND, "ERASEBKGND"}, {WM_SHOWWINDOW, "SHOWWINDOW"},
        {WM_ACTIVATEAPP, "ACTIVATEAPP"}, {WM_SETCURSOR, "SETCURSOR"}, {WM_MOUSEACTIVATE, "MOUSEACTIVATE"},
        {WM_GETMINMAXINFO, "GETMINMAXINFO"}, {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"}, {WM_CONTEXTMENU, "CONTEXTMENU"}, {WM_NCCREATE, "NCCREATE"},
        {WM_NCDESTROY, "NCDESTROY"}, {WM_NCCALCSIZE, "NCCALCSIZE"}, {WM_NCHITTEST, "NCHITTEST"},
        {WM_NCPAINT, "NCPAINT"}, {WM_NCACTIVATE, "NCACTIVATE"}, {WM_GETDLGCODE, "GETDLGCODE"},
        {WM_NCMOUSEMOVE, "NCMOUSEMOVE"}, {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"}, {WM_NCLBUTTONUP, "NCLBUTTONUP"},
        {WM_NCLBUTTONDBLCLK, "NCLBUTTONDBLCLK"}, {WM_KEYDOWN, "KEYDOWN"}, {WM_KEYUP, "KEYUP"},
        {WM_CHAR, "CHAR"}, {WM_SYSKEYDOWN, "SYSKEYDOWN"}, {WM_SYSKEYUP, "SYSKEYUP"}, {WM_SYSCHAR, "SYSCHAR"},
        {WM_COMMAND, "COMMAND"}, {WM_SYSCOMMAND, "SYSCOMMAND"}, {WM_TIMER, "TIMER"},
        {WM_MOUSEMOVE, "MOUSEMOVE"}, {WM_LBUTTONDOWN, "LBUTTONDOWN"}, {WM_LBUTTONUP, "LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "RBUTTONDOWN"}, {WM_RBUTTONUP, "RBUTTONUP"},
        {WM_MOUSEWHEEL, "MOUSEWHEEL"}, {WM_PARENTNOTIFY, "PARENTNOTIFY"}, {WM_CAPTURECHANGED, "CAPTURECHANGED"},
        {WM_ENTERSIZEMOVE, "ENTERSIZEMOVE"}, {WM_EXITSIZEMOVE, "EXITSIZEMOVE"}, {WM_MOVING, "MOVING"},
        {WM_SIZING, "SIZING"}, {WM_MOUSELEAVE, "MOUSELEAVE"}, {WM_NCMOUSELEAVE, "NCMOUSELEAVE"},
        {WM_ENABLE, "ENABLE"}, {WM_USER + 5, "USER5"}};
    auto it = names.find(msg);
    return it == names.end() ? std::string() : std::string(it->second);
}

void Name(HWND h, const std::string& name) { Names()[h] = name; }

// Falls back to the handle's number, so an entry still has a part before the colon when the window
// has no name.
std::string NameOf(HWND h)
{
    auto it = Names().find(h);
    return it == Names().end() ? std::to_string(h) : it->second;
}

// Replaces the earlier handler of the window; passing an empty one removes it, which leaves the
// window with default handling.
void On(HWND h, Handler handler)
{
    if (handler)
        Handlers()[h] = std::move(handler);
    else
        Handlers().erase(h);
}

LRESULT CALLBACK_LogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    std::string n = MsgName(msg);
    // Logging comes before the handler runs, so messages that the handler itself causes appear
    // after this one.
    if (!n.empty()) Log().push_back(NameOf(h) + ":" + n);
    auto it = Handlers().find(h);
    if (it != Handlers().end()) {
        // The handler runs from a copy because it may call On for its own window, which would
        // replace or erase the stored function while it is executing.
        Handler copy = it->second;
        // Any value, even 0, ends the handling. An empty optional passes the message on.
        if (auto r = copy(h, msg, wp, lp)) return *r;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// Filters the log by the part after the first colon and keeps the order of the log, not of msgs. A
// window name containing a colon would therefore not match.
std::vector<std::string> Only(const std::vector<std::string>& msgs)
{
    std::vector<std::string> out;
    for (const auto& e : Log()) {
        auto colon = e.find(':');
        std::string m = e.substr(colon + 1);
        if (std::find(msgs.begin(), msgs.end(), m) != msgs.end()) out.push_back(e);
    }
    return out;
}

void WindowTest::SetUp()
{
    ResetWindowSystemForTests();
    ResetMessageBeepsForTests();
    // The work area is 30 pixels shorter than the screen, so a maximised window shows which of the
    // two was used.
    SetScreenGeometryForTests(SIZE{1280, 800}, RECT{0, 0, 1280, 770});
    // Later tests use the classes registered by the first one, so the registration has to outlast
    // the reset above.
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = CALLBACK_LogProc;
        wc.lpszClassName = "Test";
        RegisterClass(wc);
        wc.style = 0;
        wc.lpszClassName = "TestNoDbl";
        RegisterClass(wc);
    }
    Log().clear();
    Handlers().clear();
    Names().clear();
    // A loop that nothing will end fails the test with what it waited in,
    // and every loop unwinds.
    SetLoopStallHandler([](const std::string& what) {
        ADD_FAILURE() << what;
        // The quit message is what lets the waiting loop end, after the failure has been recorded.
        PostQuitMessage(0);
    });
}

void WindowTest::TearDown()
{
    SetLoopStallHandler(nullptr);
    ResetWindowSystemForTests();
    Handlers().clear();
    Log().clear();
}

// Creates the window hidden, names it and just then shows it, so that the messages of showing are
// logged under the name.
HWND WindowTest::Top(const std::string& name, RECT r, DWORD style, DWORD ex, const char* cls)
{
    HWND h = CreateWindowEx(ex, cls, name, style & ~WS_VISIBLE, r.left, r.top, RectW(r), RectH(r), 0, 0, 0, nullptr);
    Name(h, name);
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

// Works like Top, but the position is relative to the parent's client area and the id travels in
// the menu argument, as is usual for child windows.
HWND WindowTest::Child(const std::string& name, HWND parent, RECT r, DWORD style, int id, const char* cls)
{
    HWND h = CreateWindowEx(0, cls, name, style & ~WS_VISIBLE, r.left, r.top, RectW(r), RectH(r), parent,
                            static_cast<HMENU>(id), 0, nullptr);
    Name(h, name);
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

} // namespace wtest
