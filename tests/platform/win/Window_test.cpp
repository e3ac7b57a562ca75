// Window objects: the message sequences of creation, showing, moving,
// sizing and destruction, subclassing, and stale handles.

#include "support/WindowTestKit.h"

#include <thread>

namespace wtest {
namespace {

using Seq = std::vector<std::string>;

// Adds nothing to the base fixture; it gives these tests their own suite name.
class WindowObjects : public WindowTest {};

// Creates the window directly rather than through Top, to check the bare sequence and the creation
// parameter. WM_SIZE comes before WM_MOVE here, the reverse of a later SetWindowPos.
TEST_F(WindowObjects, CreationSendsNcCreateCalcSizeCreateThenSizeAndMove)
{
    int param = 42;
    void* seen = nullptr;
    HWND h = CreateWindowEx(0, "Test", "main", WS_POPUP, 10, 20, 300, 200, 0, 0, 0, &param);
    ASSERT_NE(h, 0u);
    Name(h, "w");
    // The log named the window by number during creation.
    Seq got;
    // Cuts the number before the colon, since the handle's value is not fixed.
    for (auto& e : Log()) got.push_back(e.substr(e.find(':') + 1));
    EXPECT_EQ(got, (Seq{"NCCREATE", "NCCALCSIZE", "CREATE", "SIZE", "MOVE"}));
    (void)seen;
    EXPECT_EQ(GetWindowText(h), "main");
    EXPECT_FALSE(IsWindowVisible(h));

    // lpParam reaches WM_CREATE; returning -1 refuses the window, which is destroyed.
    On(0, nullptr);
    HWND refused = 0;
    // The procedure below must convert to a plain function pointer, so it cannot capture locals;
    // statics carry its results out.
    static void* created = nullptr;
    static HWND refusedSelf = 0;
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) {
            created = reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams;
            refusedSelf = hw;
            return -1;
        }
        // This class does not use the logging procedure, so it writes its own entries for the two
        // messages of destruction.
        if (m == WM_DESTROY || m == WM_NCDESTROY) Log().push_back(m == WM_DESTROY ? "r:DESTROY" : "r:NCDESTROY");
        return DefWindowProc(hw, m, w, l);
    };
    wc.lpszClassName = "Refusing";
    RegisterClass(wc);
    Log().clear();
    refused = CreateWindowEx(0, "Refusing", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, &param);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(created, &param);
    // The handle was valid during WM_CREATE, so this shows that the refused window is really gone
    // and not just unreported.
    EXPECT_FALSE(IsWindow(refusedSelf));
    EXPECT_EQ(Log(), (Seq{"r:DESTROY", "r:NCDESTROY"}));
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
    // A child needs an existing parent. The value given is no window, so creation fails with 0, as
    // it does for an unknown class.
    EXPECT_EQ(CreateWindowEx(0, "Test", "", WS_CHILD, 0, 0, 1, 1, 0xDEAD, 0, 0, nullptr), 0u);
}

// Windows made without WS_VISIBLE stay inactive, so the whole activation sequence falls into the
// ShowWindow call after the log is cleared.
TEST_F(WindowObjects, ShowingATopLevelWindowActivatesAndFocusesIt)
{
    HWND a = Top("a", Rect(0, 0, 100, 100), WS_POPUP);
    Log().clear();
    ShowWindow(a, SW_SHOW);
    EXPECT_EQ(Log(), (Seq{"a:SHOWWINDOW", "a:WINDOWPOSCHANGING", "a:WINDOWPOSCHANGED", "a:ACTIVATEAPP",
                          "a:NCACTIVATE", "a:ACTIVATE", "a:SETFOCUS"}));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);

    // A second window takes activation; the first is told before the second.
    HWND b = Top("b", Rect(50, 50, 150, 150), WS_POPUP);
    Log().clear();
    ShowWindow(b, SW_SHOW);
    // Activation changes completely before the focus moves: the old window loses activation, the
    // new one gains it, and the focus messages follow in the same order.
    EXPECT_EQ(Only({"NCACTIVATE", "ACTIVATE", "KILLFOCUS", "SETFOCUS"}),
              (Seq{"a:NCACTIVATE", "a:ACTIVATE", "b:NCACTIVATE", "b:ACTIVATE", "a:KILLFOCUS", "b:SETFOCUS"}));
    EXPECT_EQ(GetTopWindow(0), b);

    // SW_SHOWNA shows without activating; hiding the active window hands activation on.
    HWND c = Top("c", Rect(0, 0, 10, 10), WS_POPUP);
    ShowWindow(c, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), b);
    ShowWindow(b, SW_HIDE);
    // Checks only that b is no longer active; the test below fixes which window takes over.
    EXPECT_NE(GetActiveWindow(), b);
    EXPECT_FALSE(IsWindowVisible(b));
}

// A window that goes (closed or hidden) hands the activation back to the
// window active before it, even when another lies above that one (the hall
// lifted over a room), and the keys go there.
TEST_F(WindowObjects, AWindowThatGoesHandsTheActivationBackToTheOneActiveBeforeIt)
{
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "closed" : "hidden");
        // The two SetActiveWindow calls make the order of activation certain: room1, then room2.
        // The hall is then lifted without activation, so the topmost window and the previously
        // active one differ.
        HWND hall = Top("hall", Rect(0, 0, 300, 300));
        HWND room1 = Top("room1", Rect(20, 20, 200, 200));
        HWND room2 = Top("room2", Rect(40, 40, 220, 220));
        SetActiveWindow(room1);
        SetActiveWindow(room2);
        SetWindowPos(hall, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_EQ(GetTopWindow(0), hall);
        if (destroy) DestroyWindow(room2);
        else ShowWindow(room2, SW_HIDE);
        EXPECT_EQ(GetActiveWindow(), room1);
        // Activation also raises the window: room1 now lies above the hall.
        EXPECT_EQ(GetTopWindow(0), room1);
        Log().clear();
        Key('A');
        Pump();
        // A key goes to the focus window, so this proves that the focus followed the activation.
        EXPECT_EQ(Only({"KEYDOWN"}), (std::vector<std::string>{"room1:KEYDOWN"}));
        // Clears the desktop for the second round. In the closed round room2 is already gone, and
        // destroying it again simply fails.
        for (HWND h : {hall, room1, room2}) DestroyWindow(h);
    }
}

TEST_F(WindowObjects, SetWindowPosSequenceAndTheDefaultMoveAndSize)
{
    HWND h = Top("w", Rect(0, 0, 100, 100));
    Log().clear();
    SetWindowPos(h, 0, 10, 20, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    // The size changes, so the client area is asked for before the change is reported. WM_MOVE and
    // WM_SIZE come last.
    EXPECT_EQ(Log(), (Seq{"w:WINDOWPOSCHANGING", "w:NCCALCSIZE", "w:WINDOWPOSCHANGED", "w:MOVE", "w:SIZE"}));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Rect(10, 20, 210, 170));

    // A pure move asks for no new client area and sends no WM_SIZE.
    Log().clear();
    MoveWindow(h, 30, 40, 200, 150, TRUE);
    EXPECT_EQ(Log(), (Seq{"w:WINDOWPOSCHANGING", "w:WINDOWPOSCHANGED", "w:MOVE"}));

    // WM_WINDOWPOSCHANGING may change the position; SWP_NOSENDCHANGING skips it.
    On(h, [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->x = 500;
        return std::nullopt;
    });
    // The call asks for x 0, but the handler's 500 wins because the position is read back after
    // the message.
    SetWindowPos(h, 0, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 500);
    SetWindowPos(h, 0, 7, 7, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 7);

    // A window that handles WM_WINDOWPOSCHANGED itself gets no WM_MOVE / WM_SIZE.
    On(h, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_WINDOWPOSCHANGED) return 0;
        return std::nullopt;
    });
    Log().clear();
    SetWindowPos(h, 0, 1, 1, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Only({"MOVE", "SIZE"}), Seq{});
}

// The frame is 4 pixels on each side and the caption 19 high. A 300 by 200 window thus has a 292
// by 173 client area that starts at (100 + 4, 100 + 4 + 19) on the screen.
TEST_F(WindowObjects, FrameAndClientGeometry)
{
    HWND h = Top("w", Rect(100, 100, 400, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT c;
    GetClientRect(h, &c);
    EXPECT_EQ(c, Rect(0, 0, 300 - 8, 200 - 8 - 19));
    POINT p{0, 0};
    ClientToScreen(h, &p);
    EXPECT_EQ(p, (POINT{104, 123}));
    HWND child = Child("c", h, Rect(10, 10, 60, 40), WS_CHILD | WS_VISIBLE | WS_BORDER);
    POINT q{0, 0};
    MapWindowPoints(child, h, &q, 1);
    // The child's one-pixel border moves its client origin from (10, 10) to (11, 11) in the
    // parent.
    EXPECT_EQ(q, (POINT{11, 11}));
    // WindowFromPoint takes screen coordinates and ChildWindowFromPoint those of the parent's
    // client area, so both lines test the same spot, (20, 20) in the client.
    EXPECT_EQ(WindowFromPoint(POINT{104 + 20, 123 + 20}), child);
    EXPECT_EQ(ChildWindowFromPoint(h, POINT{20, 20}), child);
    // The point is inside the parent but outside the child, so the parent itself is returned.
    EXPECT_EQ(ChildWindowFromPoint(h, POINT{200, 100}), h);
    EXPECT_EQ(GetParent(child), h);
    EXPECT_TRUE(IsChild(h, child));
    EXPECT_EQ(GetAncestor(child, GA_ROOT), h);
    EXPECT_EQ(FindWindow("test", "w"), h); // class names compare without case
}

// Owned windows go first and completely. WM_DESTROY then runs from parent to child while the whole
// tree still exists, and WM_NCDESTROY comes back from the innermost child to the parent.
TEST_F(WindowObjects, DestroySendsDestroyParentFirstAndNcDestroyLast)
{
    HWND p = Top("p", Rect(0, 0, 100, 100));
    HWND c = Child("c", p, Rect(0, 0, 50, 50));
    HWND g = Child("g", c, Rect(0, 0, 10, 10));
    HWND owned = CreateWindowEx(0, "Test", "", WS_POPUP, 0, 0, 5, 5, p, 0, 0, nullptr);
    Name(owned, "o");
    // The timer is left running on purpose; the later KillTimer fails because the timer went with
    // its window.
    SetTimer(c, 1, 100, nullptr);
    Log().clear();
    EXPECT_TRUE(DestroyWindow(p));
    EXPECT_EQ(Only({"DESTROY", "NCDESTROY"}),
              (Seq{"o:DESTROY", "o:NCDESTROY", "p:DESTROY", "c:DESTROY", "g:DESTROY", "g:NCDESTROY", "c:NCDESTROY",
                   "p:NCDESTROY"}));
    for (HWND h : {p, c, g, owned}) EXPECT_FALSE(IsWindow(h));

    // Stale handles fail harmlessly everywhere.
    EXPECT_FALSE(DestroyWindow(p));
    // Sending to a destroyed window returns 0 and calls no procedure, while posting reports
    // failure.
    EXPECT_EQ(SendMessage(c, WM_USER + 5, 1, 2), 0);
    EXPECT_FALSE(PostMessage(g, WM_USER, 0, 0));
    EXPECT_FALSE(SetWindowPos(p, 0, 0, 0, 1, 1, 0));
    EXPECT_FALSE(ShowWindow(c, SW_SHOW));
    EXPECT_FALSE(KillTimer(c, 1));
    EXPECT_EQ(SetWindowLongPtr(c, GWLP_USERDATA, 5), 0);
    EXPECT_EQ(GetDC(p), 0u);
    RECT r;
    EXPECT_FALSE(GetWindowRect(p, &r));
    Pump();
}

// The handler destroys the parent while a message to its child is still being handled. The window
// data must outlast the running call, and whatever is still queued for these windows must be
// dropped.
TEST_F(WindowObjects, DestroyingAWindowInsideItsOwnHandlerIsSafe)
{
    HWND h = Top("w", Rect(0, 0, 100, 100));
    HWND c = Child("c", h, Rect(0, 0, 50, 50));
    On(c, [](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) {
            DestroyWindow(GetParent(self));
            DestroyWindow(self); // again, already gone
            return 0;
        }
        return std::nullopt;
    });
    Click(POINT{10, 10});
    PostMessage(c, WM_USER + 5, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(c));
    // The button-up and the posted message went nowhere.
    EXPECT_EQ(Only({"LBUTTONUP", "USER5"}), (Seq{}));

    // Posted, then destroyed before retrieval: dropped.
    HWND d = Top("d", Rect(0, 0, 10, 10));
    PostMessage(d, WM_USER + 5, 0, 0);
    DestroyWindow(d);
    Log().clear();
    Pump();
    EXPECT_EQ(Log(), Seq{});
}

LRESULT Outer(HWND h, UINT m, WPARAM w, LPARAM l);
LRESULT Inner(HWND h, UINT m, WPARAM w, LPARAM l);
// Each procedure needs the one it replaced. They are plain functions with no state of their own,
// so the pointers live at namespace scope.
WNDPROC g_prevOuter = nullptr;
WNDPROC g_prevInner = nullptr;

// Adds 1 to wParam on the way down and 100 to the result on the way back, so the final number
// shows that this step ran. Other messages pass on unchanged.
LRESULT Inner(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 5) {
        Log().push_back("inner");
        return CallWindowProc(g_prevInner, h, m, w + 1, l) + 100;
    }
    return CallWindowProc(g_prevInner, h, m, w, l);
}

// Does the same with 1000, so each layer leaves its own digit in the result.
LRESULT Outer(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 5) {
        Log().push_back("outer");
        return CallWindowProc(g_prevOuter, h, m, w + 1, l) + 1000;
    }
    return CallWindowProc(g_prevOuter, h, m, w, l);
}

TEST_F(WindowObjects, SubclassingChainsAndPrivateMessagesPassUntouched)
{
    HWND h = Top("w", Rect(0, 0, 10, 10));
    On(h, [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_USER + 5) return static_cast<LRESULT>(w * 10 + l);
        return std::nullopt;
    });
    // SetWindowLongPtr returns the procedure it replaces, and that value links the chain. Inner
    // goes in first, so the second call returns Inner and Outer ends up in front.
    g_prevInner = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Inner)));
    g_prevOuter = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Outer)));
    EXPECT_EQ(g_prevInner, &CALLBACK_LogProc);
    Log().clear();
    // 1 -> outer (2) -> inner (3) -> base: 3*10+7 = 37, +100, +1000.
    EXPECT_EQ(SendMessage(h, WM_USER + 5, 1, 7), 1137);
    EXPECT_EQ(Log(), (Seq{"outer", "inner", "w:USER5"}));
    // Unsubclassing restores the base procedure.
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prevInner));
    // Setting the base procedure drops both layers at once: 1 * 10 + 7 = 17.
    EXPECT_EQ(SendMessage(h, WM_USER + 5, 1, 7), 17);

    // Window data and styles.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_USERDATA, 99), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 99);
    SetWindowLongPtr(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_TOOLWINDOW));
    SetWindowText(h, "\xC4\xE3\xBA\xC3"); // CP936 bytes stay bytes
    EXPECT_EQ(GetWindowText(h), "\xC4\xE3\xBA\xC3");
    // The length counts bytes, not characters.
    EXPECT_EQ(GetWindowTextLength(h), 4);
}

// Topmost windows form a band above the others, and an owned window stays above its owner.
// Bringing a to the top therefore gives the order tm, owned, a, b.
TEST_F(WindowObjects, ZOrderKeepsTopmostAndOwnedWindowsAbove)
{
    HWND a = Top("a", Rect(0, 0, 10, 10));
    HWND tm = Top("tm", Rect(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    HWND b = Top("b", Rect(0, 0, 10, 10));
    HWND owned = CreateWindowEx(0, "Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, a, 0, 0, nullptr);
    // tm stays first; b is created later but lies below tm.
    EXPECT_EQ(GetTopWindow(0), tm);
    EXPECT_EQ(GetWindow(tm, GW_HWNDNEXT), owned);
    BringWindowToTop(a);
    // The owner comes up with its owned window above it, below the topmost band.
    EXPECT_EQ(GetWindow(tm, GW_HWNDNEXT), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), a);
    EXPECT_EQ(GetParent(owned), a);
    // Joining the topmost band puts b at its head, above tm, and sets the extended style bit as
    // well.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(0), b);
    EXPECT_TRUE(GetWindowLongPtr(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// Runs the system commands through the default procedure. Restoring depends on the position saved
// before maximising, and closing ends in the destruction of the window.
TEST_F(WindowObjects, MaximiseAndRestore)
{
    HWND h = Top("w", Rect(10, 10, 110, 110), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Log().clear();
    SendMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT r;
    GetWindowRect(h, &r);
    // The window fills the work area, whose height is 770, not the 800 of the whole screen.
    EXPECT_EQ(r, Rect(0, 0, 1280, 770));
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(Only({"GETMINMAXINFO"}).size(), 1u);
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Rect(10, 10, 110, 110));
    SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(h));
    // A minimised window must give up the activation.
    EXPECT_NE(GetActiveWindow(), h);
    SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(h));
}

} // namespace
} // namespace wtest

namespace wtest {
namespace {

// Collects names through the LPARAM, which carries a pointer to the caller's vector; the vector
// must live until the enumeration returns. Returning TRUE keeps the enumeration going.
BOOL CollectProc(HWND h, LPARAM l)
{
    reinterpret_cast<std::vector<std::string>*>(l)->push_back(NameOf(h));
    return TRUE;
}

TEST_F(WindowObjects, TreeWalksReparentingAndTheClipboard)
{
    HWND p = Top("p", Rect(0, 0, 100, 100));
    HWND a = Child("a", p, Rect(0, 0, 10, 10));
    HWND b = Child("b", p, Rect(10, 0, 20, 10));
    HWND g = Child("g", a, Rect(0, 0, 5, 5));
    std::vector<std::string> seen;
    EnumChildWindows(p, CollectProc, reinterpret_cast<LPARAM>(&seen));
    // The walk goes down into a child before its next sibling, so g comes between a and b.
    EXPECT_EQ(seen, (Seq{"a", "g", "b"}));
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    // Both children were made with the same default id, and the lookup returns the first of them.
    EXPECT_EQ(GetDlgItem(p, 0), a);
    // Moving a child to another parent; it refuses to go under its own child.
    EXPECT_EQ(SetParent(g, b), a);
    EXPECT_TRUE(IsChild(b, g));
    // g now lies under b, so this move would close a loop in the tree; it returns 0 and changes
    // nothing.
    EXPECT_EQ(SetParent(b, g), 0u);
    EXPECT_EQ(SetParent(b, 0), p); // becomes a top-level window
    // The subtree moves along with b, so the root of g changes from p to b.
    EXPECT_EQ(GetAncestor(g, GA_ROOT), b);

    // WM_PAINT with a DC paints into it and validates nothing.
    InvalidateRect(p, nullptr, TRUE);
    // The value in wParam stands for a DC. The update region must still be there afterwards,
    // unlike after an ordinary paint.
    SendMessage(p, WM_PAINT, 1234, 0);
    RECT r;
    EXPECT_TRUE(GetUpdateRect(p, &r, FALSE));

    EXPECT_TRUE(OpenClipboard(p));
    // A second open is refused while the clipboard is open, even for the window that opened it.
    EXPECT_FALSE(OpenClipboard(p));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(SetClipboardText("\xC4\xE3\xBA\xC3 ok"));
    EXPECT_TRUE(CloseClipboard());
    // The text is read after the clipboard has been closed, and its bytes come back unchanged.
    EXPECT_EQ(GetClipboardText(), "\xC4\xE3\xBA\xC3 ok");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

} // namespace
} // namespace wtest
