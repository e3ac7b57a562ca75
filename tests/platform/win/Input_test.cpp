// Input routing: hit testing on every mouse event, activation by click,
// capture, non-client dragging, double clicks, the wheel, leave tracking,
// keyboard routing, characters and the dialog-key pipeline.

#include "support/WindowTestKit.h"

namespace wtest {
namespace {

using Seq = std::vector<std::string>;

// The tests share WindowTest's fixture and follow one pattern: injected events wait in a queue
// until Pump, where they are hit-tested and delivered. That is why many tests clear the log
// between injecting and pumping. The log then holds just what the delivery caused, in order, as
// window name and message name.
class Input : public WindowTest {};

TEST_F(Input, ClickInAChildOfAnInactiveWindow)
{
    // This window lies far from the click and is made active first, so that p starts out inactive
    // and the click has an activation to cause. Painting and clearing the log afterwards keep the
    // set-up messages out of the exact list compared below.
    HWND other = Top("o", Rect(600, 600, 700, 700));
    HWND p = Top("p", Rect(100, 100, 300, 300));
    HWND c = Child("c", p, Rect(10, 10, 110, 60));
    SetActiveWindow(other);
    PaintAllNow();
    Log().clear();
    LPARAM down = 0;
    On(c, [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) down = l;
        return std::nullopt;
    });
    InjectMouseButton(MouseButton::Left, true, POINT{120, 115});
    Pump();
    // The order is the contract here. The hit test comes first, then the activation question
    // climbs from c to p, the old window is told it loses activation before the new one gains it,
    // and focus follows. Only after the parent notification and the cursor query does c receive
    // the button itself.
    EXPECT_EQ(Log(), (Seq{"c:NCHITTEST", "c:MOUSEACTIVATE", "p:MOUSEACTIVATE", "o:NCACTIVATE", "o:ACTIVATE",
                          "p:WINDOWPOSCHANGING", "p:WINDOWPOSCHANGED", "p:NCACTIVATE", "p:ACTIVATE", "o:KILLFOCUS",
                          "p:SETFOCUS", "p:PARENTNOTIFY", "c:SETCURSOR", "p:SETCURSOR", "c:LBUTTONDOWN"}));
    // Client coordinates of the child: screen 120,115 less the origin of p at 100,100 and the
    // offset of c at 10,10 gives 10,5.
    EXPECT_EQ(GET_X_LPARAM(down), 10);
    EXPECT_EQ(GET_Y_LPARAM(down), 5);
    EXPECT_EQ(GetActiveWindow(), p);

    // Already active: only hit test, notification, cursor and the button.
    Log().clear();
    InjectMouseButton(MouseButton::Left, false, POINT{120, 115});
    InjectMouseMove(POINT{121, 115});
    Pump();
    EXPECT_EQ(Log(), (Seq{"c:NCHITTEST", "c:SETCURSOR", "p:SETCURSOR", "c:LBUTTONUP", "c:NCHITTEST", "c:SETCURSOR",
                          "p:SETCURSOR", "c:MOUSEMOVE"}));
}

// A click over two top-level windows goes to the upper one, unless it is a
// layered window that lets the pointer through (a shadow, a fading border):
// the style alone, on an ordinary window, lets nothing through.
TEST_F(Input, AClickPassesThroughOnlyALayeredWindowThatLetsThePointerThrough)
{
    // Each style is tried alone as well as together, so a router that checks just one of the two
    // bits fails one of the middle rows.
    const struct {
        DWORD ex;
        bool passes;
    } cases[] = {
        {0, false},
        {WS_EX_TRANSPARENT, false},
        {WS_EX_LAYERED, false},
        {WS_EX_LAYERED | WS_EX_TRANSPARENT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ex);
        HWND below = Top("below", Rect(100, 100, 300, 300));
        HWND above = Top("above", Rect(150, 150, 350, 350), WS_POPUP | WS_VISIBLE, c.ex);
        // A layered window needs its attributes set before it is shown; full opacity (255) makes
        // sure that alpha plays no part in whether the click passes through.
        if (c.ex & WS_EX_LAYERED) SetLayeredWindowAttributes(above, 0, 255, LWA_ALPHA);
        PaintAllNow();
        HWND clicked = 0;
        for (HWND h : {below, above})
            On(h, [&clicked](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (m == WM_LBUTTONDOWN) clicked = w;
                return std::nullopt;
            });
        // The point 200,200 lies in the overlap of both windows, which runs from 150 to 300 on
        // each axis, so stacking order and styles alone decide who gets the click.
        InjectMouseButton(MouseButton::Left, true, POINT{200, 200});
        InjectMouseButton(MouseButton::Left, false, POINT{200, 200});
        Pump();
        EXPECT_EQ(clicked, c.passes ? below : above);
        // Both windows go before the next round: their handlers hold a reference to this round's
        // clicked variable, and leftovers would lie under the next pair.
        DestroyWindow(above);
        DestroyWindow(below);
    }
}

TEST_F(Input, HitCodesRouteToClientOrNonClientMessages)
{
    HWND h = Top("w", Rect(100, 100, 300, 300));
    // The frame answers custom codes over its own parts (104: a frame button).
    WPARAM code = 0;
    LPARAM pos = 0;
    Log().clear();
    On(h, [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST) {
            // WM_NCHITTEST carries screen coordinates, so the window's top at 100 is subtracted to
            // get the row inside it. A click at y 130 gives 30 and falls in the band for code 104,
            // while y 150 gives 50 and falls in the transparent band.
            int y = GET_Y_LPARAM(l) - 100;
            if (y < 20) return HTCAPTION;
            if (y < 40) return 104;
            if (y < 60) return HTTRANSPARENT;
            return HTCLIENT;
        }
        if (m == WM_NCLBUTTONDOWN && w == 104) {
            code = w;
            pos = l;
        }
        return std::nullopt;
    });
    Click(POINT{150, 130});
    Pump();
    EXPECT_EQ(code, 104u);
    EXPECT_EQ(GET_X_LPARAM(pos), 150); // screen coordinates
    // SYSCOMMAND and ENTERSIZEMOVE are in the filter to prove their absence: a custom hit code
    // must reach the window as plain non-client button messages and start no move or size loop.
    EXPECT_EQ(Only({"NCLBUTTONDOWN", "NCLBUTTONUP", "ENTERSIZEMOVE", "SYSCOMMAND"}),
              (Seq{"w:NCLBUTTONDOWN", "w:NCLBUTTONUP"}));
    // A transparent top-level part lets the click fall through to nothing.
    Log().clear();
    Click(POINT{150, 150});
    Pump();
    EXPECT_EQ(Only({"NCLBUTTONDOWN", "LBUTTONDOWN"}), Seq{});
}

TEST_F(Input, CursorFollowsThePointerAndTheHitCode)
{
    WNDCLASS wc;
    wc.lpfnWndProc = CALLBACK_LogProc;
    wc.hCursor = IDC_IBEAM;
    wc.lpszClassName = "Beam";
    RegisterClass(wc);
    wc.hCursor = IDC_ARROW;
    wc.lpszClassName = "Arrowed";
    RegisterClass(wc);
    HWND h = Top("w", Rect(100, 100, 300, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, "Arrowed");
    HWND e = Child("e", h, Rect(10, 10, 60, 30), WS_CHILD | WS_VISIBLE, 1, "Beam");
    // Right and bottom edges are exclusive, so in a window from 100 to 300 the last pixel is 299.
    // The points touch the left edge, the bottom edge, two corners and the caption, and each
    // expects the resize arrow for that direction or the class arrow.
    struct Case {
        POINT at;
        HCURSOR shape;
    } cases[] = {
        {{101, 200}, IDC_SIZEWE},   {{200, 299}, IDC_SIZENS}, {{299, 299}, IDC_SIZENWSE},
        {{299, 101}, IDC_SIZENESW}, {{200, 110}, IDC_ARROW},  // caption
    };
    for (const Case& c : cases) {
        InjectMouseMove(c.at);
        Pump();
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p, c.at);
        EXPECT_EQ(GetCursor(), c.shape) << c.at.x << "," << c.at.y;
    }
    // The child's class cursor over its client, though the parent has one of
    // its own; a parent that answers WM_SETCURSOR decides for its children.
    POINT inEdit{5, 5};
    ClientToScreen(e, &inEdit);
    InjectMouseMove(inEdit);
    Pump();
    EXPECT_EQ(GetCursor(), IDC_IBEAM);
    // The pointer stays over the child, whose class cursor is still the I-beam. Getting the hand
    // shows that the parent is asked before the child's class cursor is applied, and that
    // returning TRUE ends the search.
    On(h, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_SETCURSOR) return std::nullopt;
        SetCursor(IDC_HAND);
        return TRUE;
    });
    InjectMouseMove(POINT{inEdit.x + 1, inEdit.y});
    Pump();
    EXPECT_EQ(GetCursor(), IDC_HAND);
    // Screen and client coordinates of a framed window and its child.
    POINT q{0, 0};
    // The child's origin goes to screen and back into the parent's client area. The result must be
    // the child's offset, 10,10, whatever the thickness of the parent's frame, because both
    // conversions have to account for it.
    ClientToScreen(e, &q);
    POINT back = q;
    ScreenToClient(h, &back);
    EXPECT_EQ(back, (POINT{10, 10}));
    ScreenToClient(e, &q);
    EXPECT_EQ(q, (POINT{0, 0}));
}

TEST_F(Input, CaptureKeepsMessagesAtTheWindowInClientCoordinates)
{
    HWND h = Top("w", Rect(100, 100, 200, 200));
    HWND other = Top("o", Rect(400, 400, 500, 500));
    std::vector<POINT> moves;
    On(h, [&moves](HWND self, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) SetCapture(self);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        if (m == WM_MOUSEMOVE) moves.push_back(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        return std::nullopt;
    });
    // All three events are queued before the handler has taken the capture. Routing must therefore
    // be decided when each event is delivered, not when it is injected, or the release at 450,450
    // would go to the other window.
    InjectMouseButton(MouseButton::Left, true, POINT{150, 150});
    InjectMouseMove(POINT{50, 420});
    InjectMouseButton(MouseButton::Left, false, POINT{450, 450});
    Log().clear();
    Pump();
    ASSERT_EQ(moves.size(), 1u);
    // Captured positions may lie outside the client area and go negative: screen 50,420 less the
    // origin 100,100 gives -50,320. The signed GET_X_LPARAM keeps the minus sign, which LOWORD
    // would lose.
    EXPECT_EQ(moves[0], (POINT{-50, 320}));
    // No hit test while captured; the up ends the capture.
    EXPECT_EQ(Only({"NCHITTEST", "LBUTTONUP", "CAPTURECHANGED"}),
              (Seq{"w:NCHITTEST", "w:LBUTTONUP", "w:CAPTURECHANGED"}));
    EXPECT_EQ(GetCapture(), 0u);
    // Taking the capture away tells the old holder who took it.
    SetCapture(h);
    LPARAM taker = 0;
    On(h, [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_CAPTURECHANGED) taker = l;
        return std::nullopt;
    });
    SetCapture(other);
    EXPECT_EQ(static_cast<HWND>(taker), other);
}

TEST_F(Input, DraggingTheCaptionMovesAndTheBorderSizes)
{
    HWND h = Top("w", Rect(100, 100, 400, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The drag ends 50 right and 60 down of where it began, so the window goes from 100,100 to
    // 150,160 with its size unchanged. Each of the two moves brings one MOVING, and the capture is
    // given up before EXITSIZEMOVE.
    InjectMouseButton(MouseButton::Left, true, POINT{200, 110}); // caption
    InjectMouseMove(POINT{230, 150});
    InjectMouseMove(POINT{250, 170});
    InjectMouseButton(MouseButton::Left, false, POINT{250, 170});
    Log().clear();
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Rect(150, 160, 450, 360));
    EXPECT_EQ(Only({"NCLBUTTONDOWN", "SYSCOMMAND", "ENTERSIZEMOVE", "MOVING", "EXITSIZEMOVE", "CAPTURECHANGED"}),
              (Seq{"w:NCLBUTTONDOWN", "w:SYSCOMMAND", "w:ENTERSIZEMOVE", "w:MOVING", "w:MOVING", "w:CAPTURECHANGED",
                   "w:EXITSIZEMOVE"}));
    EXPECT_EQ(GetCapture(), 0u);

    // Bottom-right corner: sizes, limited by the minimum track size.
    InjectMouseButton(MouseButton::Left, true, POINT{449, 359});
    // The corner was grabbed at 449,359, the last pixel inside, and is pulled by 20,30. The right
    // and bottom edges follow by the same amount, to 470,390, while the top left corner stays.
    InjectMouseMove(POINT{469, 389});
    InjectMouseButton(MouseButton::Left, false, POINT{469, 389});
    Pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Rect(150, 160, 470, 390));
    InjectMouseButton(MouseButton::Left, true, POINT{469, 389});
    InjectMouseMove(POINT{0, 0});
    InjectMouseButton(MouseButton::Left, false, POINT{0, 0});
    Pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(RectW(r), GetSystemMetrics(SM_CXMINTRACK));

    // Esc restores where the drag started.
    GetWindowRect(h, &r);
    RECT before = r;
    InjectMouseButton(MouseButton::Left, true, POINT{r.left + 50, r.top + 10});
    InjectMouseMove(POINT{r.left + 90, r.top + 90});
    // Esc is queued after the move and before the release, so it arrives while the drag is still
    // running. The later release must then leave the restored rectangle alone.
    InjectKey(VK_ESCAPE, true);
    InjectMouseButton(MouseButton::Left, false, POINT{r.left + 90, r.top + 90});
    Pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r, before);

    // The rectangles of WM_MOVING and WM_SIZING may be rewritten: a frame
    // that holds its place, or snaps its width to tens.
    before = Rect(150, 160, 450, 360);
    SetWindowPos(h, 0, before.left, before.top, RectW(before), RectH(before), SWP_NOZORDER);
    // The lParam of both messages points to the proposed rectangle, and the handler edits it in
    // place. It returns nothing of its own, so the changed rectangle itself has to be what the
    // drag loop applies.
    On(h, [&before](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        RECT* rc = reinterpret_cast<RECT*>(l);
        if (m == WM_MOVING) *rc = before;
        if (m == WM_SIZING) rc->right = rc->left + RectW(*rc) / 10 * 10;
        return std::nullopt;
    });
    clock->Advance(1000); // no double click on the caption
    InjectMouseButton(MouseButton::Left, true, POINT{before.left + 50, before.top + 10});
    InjectMouseMove(POINT{before.left + 90, before.top + 90});
    InjectMouseButton(MouseButton::Left, false, POINT{before.left + 90, before.top + 90});
    Pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r, before);
    clock->Advance(1000);
    InjectMouseButton(MouseButton::Left, true, POINT{before.right - 1, before.top + 60});
    // The edge is grabbed at right - 1 and pulled to right + 136, a distance of 137. The width
    // would grow from 300 to 437, and the handler cuts it to 430. The left edge must not move.
    InjectMouseMove(POINT{before.right + 136, before.top + 60});
    InjectMouseButton(MouseButton::Left, false, POINT{before.right + 136, before.top + 60});
    Pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(RectW(r), (RectW(before) + 137) / 10 * 10);
}

TEST_F(Input, MoveByCaptionCommandAfterReleasingCapture)
{
    HWND h = Top("w", Rect(100, 100, 200, 200));
    On(h, [](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) {
            // The capture is released before the command is sent, so the drag can take it for
            // itself. The move and the release are already queued and feed that drag, which shifts
            // the window by 10,-20. Returning 0 keeps the button message from default handling.
            ReleaseCapture();
            SendMessage(self, WM_SYSCOMMAND, 0xF012, 0);
            return 0;
        }
        return std::nullopt;
    });
    InjectMouseButton(MouseButton::Left, true, POINT{150, 150});
    InjectMouseMove(POINT{160, 130});
    InjectMouseButton(MouseButton::Left, false, POINT{160, 130});
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Rect(110, 80, 210, 180));
    // Command 0 does nothing.
    SendMessage(h, WM_SYSCOMMAND, 0, 0);
    EXPECT_TRUE(IsWindow(h));
}

TEST_F(Input, DoubleClicksNeedTheClassStyleTimeAndDistance)
{
    HWND dbl = Top("d", Rect(0, 0, 100, 100));
    HWND plain = Top("p", Rect(200, 0, 300, 100), WS_POPUP | WS_VISIBLE, 0, "TestNoDbl");
    // The second click is 1,2 away from the first with no time passing, near enough to pair up.
    // The two clicks on the other window are even closer, yet stay single because its class lacks
    // the double-click style.
    Click(POINT{10, 10});
    Click(POINT{11, 12});
    Click(POINT{11, 12}); // a third click starts over
    Click(POINT{210, 10});
    Click(POINT{210, 10});
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"LBUTTONDOWN", "LBUTTONDBLCLK"}),
              (Seq{"d:LBUTTONDOWN", "d:LBUTTONDBLCLK", "d:LBUTTONDOWN", "p:LBUTTONDOWN", "p:LBUTTONDOWN"}));
    // Too slow, or too far apart.
    Log().clear();
    Click(POINT{10, 10});
    Pump();
    // The clock step of 600 breaks the pair by time alone, since the position is the same. The
    // last click comes with no delay but 20 pixels away, which breaks the pair by distance alone.
    clock->Advance(600);
    Click(POINT{10, 10});
    Click(POINT{30, 10});
    Pump();
    EXPECT_EQ(Only({"LBUTTONDOWN", "LBUTTONDBLCLK"}), (Seq{"d:LBUTTONDOWN", "d:LBUTTONDOWN", "d:LBUTTONDOWN"}));
    (void)dbl;
    (void)plain;
}

// The wheel turns what is under the pointer, whichever window has the keys;
// a window a dialog disabled takes none; off our windows it goes to the focus.
TEST_F(Input, WheelGoesToTheWindowUnderThePointerWithASignedDeltaAndUpToTheParent)
{
    HWND p = Top("p", Rect(0, 0, 200, 200));
    HWND c = Child("c", p, Rect(0, 0, 50, 50));
    HWND d = Child("d", p, Rect(100, 100, 200, 200));
    (void)d;
    // Focus sits on c while the pointer will be over d, so the first wheel turn shows that the
    // pointer wins. Neither child handles the message, and default handling passes it up to p.
    SetFocus(c);
    WPARAM got = 0;
    On(p, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEWHEEL) got = w;
        return std::nullopt;
    });
    InjectMouseWheel(-240, POINT{150, 150});
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"MOUSEWHEEL"}), (Seq{"d:MOUSEWHEEL", "p:MOUSEWHEEL"}));
    // The delta is the high word of wParam. Casting to a signed 32-bit value before shifting keeps
    // its sign; read as unsigned, -240 would come out as 65296.
    EXPECT_EQ(static_cast<int32_t>(got) >> 16, -240);

    InjectMouseWheel(120, POINT{400, 400});
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"MOUSEWHEEL"}), (Seq{"c:MOUSEWHEEL", "p:MOUSEWHEEL"})) << "off our windows: the focus";

    // Only the parent is disabled. The pointer is over d, which was never disabled itself, so the
    // wheel must also respect a disabled ancestor.
    EnableWindow(p, FALSE);
    InjectMouseWheel(120, POINT{150, 150});
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"MOUSEWHEEL"}), Seq{}) << "a disabled window";
}

TEST_F(Input, LeaveTrackingPostsOnceWhenThePointerLeaves)
{
    HWND a = Top("a", Rect(0, 0, 100, 100));
    HWND b = Top("b", Rect(100, 0, 200, 100));
    (void)b;
    InjectMouseMove(POINT{50, 50});
    Pump();
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = a;
    EXPECT_TRUE(TrackMouseEvent(&t));
    // The pointer stays inside, leaves, returns and leaves again. A tracking request is used up by
    // the first leave, so the second exit brings no message until TrackMouseEvent is called again.
    InjectMouseMove(POINT{60, 50});
    InjectMouseMove(POINT{150, 50});
    InjectMouseMove(POINT{50, 50});
    InjectMouseMove(POINT{150, 50});
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"MOUSELEAVE"}), (Seq{"a:MOUSELEAVE"}));
    // Tracking a window the pointer is not over answers at once.
    TrackMouseEvent(&t);
    // The log is cleared after the request and the message still shows up, so the answer is posted
    // to the queue and not sent from within TrackMouseEvent.
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"MOUSELEAVE"}), (Seq{"a:MOUSELEAVE"}));
}

TEST_F(Input, DisabledWindowsTakeNoInput)
{
    HWND h = Top("w", Rect(0, 0, 100, 100));
    HWND c = Child("c", h, Rect(0, 0, 50, 50));
    EnableWindow(c, FALSE);
    Click(POINT{10, 10}); // the disabled child is passed over: the parent gets it
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"LBUTTONDOWN"}), (Seq{"w:LBUTTONDOWN"}));
    EnableWindow(h, FALSE);
    Click(POINT{60, 60});
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"LBUTTONDOWN"}), Seq{});
    // One beep for both clicks: the click that passed over the disabled child found an enabled
    // parent and made no sound, while the click on the disabled top-level window did.
    EXPECT_EQ(MessageBeepCountForTests(), 1);
}

TEST_F(Input, KeysGoToTheFocusAndTranslateIntoCharacters)
{
    HWND h = Top("w", Rect(0, 0, 100, 100));
    HWND c = Child("c", h, Rect(0, 0, 50, 50));
    Log().clear();
    SetFocus(c);
    EXPECT_EQ(Log(), (Seq{"w:KILLFOCUS", "c:SETFOCUS"}));
    std::string chars;
    On(c, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CHAR) chars.push_back(static_cast<char>(w));
        return std::nullopt;
    });
    // The expected text follows the key order: a plain letter is lower case, Shift gives B and the
    // exclamation mark, Ctrl+C gives 3, Ctrl+Enter a line feed and Enter a carriage return. The
    // double-byte character arrives as two WM_CHAR messages, one for each byte.
    Key('A');
    InjectKey(VK_SHIFT, true);
    Key('B');
    Key('1');
    InjectKey(VK_SHIFT, false);
    InjectKey(VK_CONTROL, true);
    Key('C');
    Key(VK_RETURN);
    InjectKey(VK_CONTROL, false);
    Key(VK_RETURN);
    InjectText("\xC4\xE3"); // one double-byte character from an input method
    Log().clear();
    Pump();
    EXPECT_EQ(chars, std::string("aB!\x03\n\r\xC4\xE3"));
    // The character comes between its key's down and up.
    auto seq = Only({"KEYDOWN", "CHAR", "KEYUP"});
    ASSERT_GE(seq.size(), 3u);
    EXPECT_EQ((Seq{seq[0], seq[1], seq[2]}), (Seq{"c:KEYDOWN", "c:CHAR", "c:KEYUP"}));

    // Alt makes system keys; Alt+letter asks for the menu; Alt+F4 closes.
    std::vector<LPARAM> keymenu;
    On(h, [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        // The low four bits of a WM_SYSCOMMAND wParam are reserved for the system, so they are
        // masked off before comparing.
        if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_KEYMENU) keymenu.push_back(l);
        return std::nullopt;
    });
    // Alt with F asks for the menu with that letter, and releasing Alt afterwards must not ask
    // again. Alt pressed and released alone asks with 0. Hence two requests, f and 0, from three
    // system key presses.
    InjectKey(VK_MENU, true);
    Key('F');
    InjectKey(VK_MENU, false);
    InjectKey(VK_MENU, true);
    InjectKey(VK_MENU, false);
    Log().clear();
    Pump();
    EXPECT_EQ(Only({"SYSKEYDOWN", "SYSCHAR"}),
              (Seq{"c:SYSKEYDOWN", "c:SYSKEYDOWN", "c:SYSCHAR", "c:SYSKEYDOWN"}));
    EXPECT_EQ(keymenu, (std::vector<LPARAM>{'f', 0}));
    InjectKey(VK_MENU, true);
    Key(VK_F4);
    InjectKey(VK_MENU, false);
    Pump();
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(Input, DialogKeysMoveFocusOrBecomeCommandsUnlessTheControlWantsThem)
{
    HWND dlg = Top("dlg", Rect(0, 0, 300, 300), WS_POPUP | WS_VISIBLE, WS_EX_CONTROLPARENT);
    HWND e1 = Child("e1", dlg, Rect(0, 0, 50, 20), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10);
    HWND lbl = Child("lbl", dlg, Rect(0, 30, 50, 50), WS_CHILD | WS_VISIBLE, 11);
    HWND e2 = Child("e2", dlg, Rect(0, 60, 50, 80), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 12);
    HWND memo = Child("memo", dlg, Rect(0, 90, 50, 110), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 13);
    (void)lbl;
    On(memo, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        return std::nullopt;
    });
    std::vector<int> commands;
    On(dlg, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_COMMAND) commands.push_back(LOWORD(w));
        return std::nullopt;
    });
    SetFocus(e1);
    // Tab goes from e1 straight to e2 because the label between them has no WS_TABSTOP; Shift+Tab
    // skips it on the way back too.
    Key(VK_TAB);
    Pump();
    EXPECT_EQ(GetFocus(), e2);
    InjectKey(VK_SHIFT, true);
    Key(VK_TAB);
    InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(GetFocus(), e1);
    // The dialog names no default button yet, so Enter falls back to IDOK. Esc becomes IDCANCEL.
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    Log().clear();
    Pump();
    EXPECT_EQ(commands, (std::vector<int>{IDOK, IDCANCEL}));
    // Consumed dialog keys bring no character.
    EXPECT_EQ(Only({"CHAR", "KEYDOWN"}), Seq{});
    // A control that wants every key gets Tab and Enter as keys and characters.
    SetFocus(memo);
    Key(VK_TAB);
    Key(VK_RETURN);
    Log().clear();
    Pump();
    EXPECT_EQ(GetFocus(), memo);
    EXPECT_EQ(Only({"KEYDOWN", "CHAR"}), (Seq{"memo:KEYDOWN", "memo:CHAR", "memo:KEYDOWN", "memo:CHAR"}));
    EXPECT_EQ(commands.size(), 2u);
    // The default id comes from DM_GETDEFID.
    On(dlg, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        // The answer packs the id into the low word and the DC_HASDEFID flag into the high word.
        // Without the flag the id would not count as a valid default.
        if (m == DM_GETDEFID) return MAKELONG(42, DC_HASDEFID);
        if (m == WM_COMMAND) commands.push_back(LOWORD(w));
        return std::nullopt;
    });
    SetFocus(e2);
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(commands.back(), 42);
}

TEST_F(Input, TheMessageFilterSeesQueuedMessagesFirstAndMaySwallowThem)
{
    HWND h = Top("w", Rect(0, 0, 100, 100));
    // Pending paint work is flushed first, because the list of messages the filter saw is compared
    // exactly.
    PaintAllNow();
    std::vector<UINT> seen;
    SetMessageFilter([&](MSG& m) {
        // Each queued message is recorded before the verdict, and returning true drops it. The
        // swallowed right button down is therefore seen here but never logged by the window, while
        // the release still brings the context menu.
        seen.push_back(m.message);
        return m.message == WM_RBUTTONDOWN;
    });
    PostMessage(h, WM_USER + 5, 0, 0);
    Click(POINT{10, 10}, MouseButton::Right);
    Log().clear();
    Pump();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 5, WM_RBUTTONDOWN, WM_RBUTTONUP}));
    EXPECT_EQ(Only({"USER5", "RBUTTONDOWN", "RBUTTONUP", "CONTEXTMENU"}),
              (Seq{"w:USER5", "w:RBUTTONUP", "w:CONTEXTMENU"}));
    // The filter refers to a local variable of this test, so it must be removed before the test
    // returns.
    SetMessageFilter(nullptr);
}

} // namespace
} // namespace wtest
