// The default handling of messages: the plain frame (size, hit test,
// painting), moving and sizing by the pointer in a modal loop, activation,
// cursor shapes, system commands and keys, text, closing, erasing.

#include "platform/win/Screen.h"
#include "platform/win/WindowImpl.h"

#include <algorithm>
#include <cstring>

namespace win {

// Answers what a window procedure leaves alone, often by turning one message into another sent to
// the same window, its parent or its root. A press on the frame shows the path: DefaultHitTest
// names the part under the pointer, WM_NCLBUTTONDOWN turns that code into a WM_SYSCOMMAND, and
// SizeMoveLoop runs a nested message loop that lasts as long as the window holds the capture. A
// sent message can run program code that destroys the window, so code that goes on after one looks
// the handle up again before touching the window.
void DefPaintFrame(HWND hwnd);
void DefEraseBackground(HWND hwnd, HDC dc, LRESULT* result);

// The order of the tests decides: client area first, then the sizing border, then the caption, so
// the top few pixels of a sizable window size it rather than move it.
LRESULT DefaultHitTest(Wnd* w, POINT pt)
{
    RECT r = ScreenRect(w);
    if (!PtInRect(&r, pt)) return HTNOWHERE;
    // The client rectangle is kept relative to the window's own corner, so the screen point is
    // shifted before it is compared.
    POINT local{pt.x - r.left, pt.y - r.top};
    if (PtInRect(&w->client, local)) return HTCLIENT;
    if (w->style & WS_THICKFRAME) {
        int b = GetSystemMetrics(SM_CXFRAME);
        // Corners reach further along an edge than the border is deep. With a border of 4 and a
        // caption height of 20, the point (10, 2) is in the top border and within 20 of the left
        // side, so it gives HTTOPLEFT, while (30, 2) in a wide window gives HTTOP.
        int corner = GetSystemMetrics(SM_CYCAPTION);
        int W = RectW(w->rect), H = RectH(w->rect);
        bool left = local.x < b, right = local.x >= W - b, top = local.y < b, bottom = local.y >= H - b;
        bool nearLeft = local.x < corner, nearRight = local.x >= W - corner;
        bool nearTop = local.y < corner, nearBottom = local.y >= H - corner;
        if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
        if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
        if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // plain bit test would give a merely bordered window a caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION && local.y < w->client.top && local.y >= 0) return HTCAPTION;
    return HTBORDER;
}

namespace {

HCURSOR CursorForHit(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
    }
}

// Zero means "not a sizing part". The WMSZ codes start at 1, so WM_NCLBUTTONDOWN can use the
// result directly as its condition.
WPARAM SizeEdgeOfHit(LRESULT hit)
{
    switch (hit) {
    case HTLEFT: return WMSZ_LEFT;
    case HTRIGHT: return WMSZ_RIGHT;
    case HTTOP: return WMSZ_TOP;
    case HTTOPLEFT: return WMSZ_TOPLEFT;
    case HTTOPRIGHT: return WMSZ_TOPRIGHT;
    case HTBOTTOM: return WMSZ_BOTTOM;
    case HTBOTTOMLEFT: return WMSZ_BOTTOMLEFT;
    case HTBOTTOMRIGHT: return WMSZ_BOTTOMRIGHT;
    default: return 0;
    }
}

POINT MessagePoint()
{
    DWORD p = GetMessagePos();
    // Each half is sign-extended because screen positions can be negative: 0xFFFE must become -2,
    // not 65534.
    return POINT{static_cast<int16_t>(LOWORD(p)), static_cast<int16_t>(HIWORD(p))};
}

} // namespace

// Moves or sizes the window with the pointer until the button goes up (or
// Esc restores the start). Other messages keep being dispatched meanwhile.
void SizeMoveLoop(HWND h, WPARAM cmd)
{
    Wnd* w = GetWnd(h);
    if (!w || (w->style & WS_MAXIMIZE)) return;
    if (!(GetKeyState(VK_LBUTTON) & 0x8000)) return; // started by a press that already ended
    // The low four bits of the command carry a detail: SC_SIZE (0xF000) with WMSZ_BOTTOMRIGHT (8)
    // arrives as 0xF008 and splits into command 0xF000 and edge 8.
    bool move = (cmd & 0xFFF0) == SC_MOVE;
    WPARAM edge = cmd & 0x0F;
    // A size command that names no edge, such as a bare SC_SIZE, has nothing to drag and ends
    // here.
    if (!move && (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT)) return;
    POINT start = MessagePoint();
    RECT orig = w->rect; // parent coordinates
    // A child's rectangle is relative to its parent's client area, while the pointer and the
    // rectangles of WM_MOVING and WM_SIZING are in screen coordinates; this offset converts
    // between them and stays zero for top-level windows.
    POINT parentOrigin{};
    if (!IsTopLevel(w)) parentOrigin = ClientOrigin(GetWnd(w->parent));
    const MINMAXINFO mmi = MinMaxInfoOf(h);
    // From here on only h and the copies taken above are used, not w, because handlers run during
    // the drag may destroy the window.
    SetCapture(h);
    SendMessageLocal(h, WM_ENTERSIZEMOVE, 0, 0);
    // The drag ends with its window or its capture, whichever way they went.
    const auto over = [h] { return !GetWnd(h) || GetCapture() != h; };
    for (;;) {
        MSG m;
        if (!GetMessageUntil(&m, over)) break;
        // The quit message is posted again so that the outer message loop sees it too; swallowed
        // here, it would leave the program running.
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        // The drag is over but this message has already left the queue, so it is dispatched rather
        // than lost, except a button release, which belongs to the drag.
        if (!GetWnd(h) || GetCapture() != h) {
            if (m.message != WM_LBUTTONUP) DispatchMessage(&m);
            break;
        }
        if (m.message == WM_LBUTTONUP) break;
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            SetWindowPos(h, 0, orig.left, orig.top, RectW(orig), RectH(orig), SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        // Enter ends the drag and keeps the position reached so far.
        if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) break;
        if (m.message == WM_MOUSEMOVE && m.hwnd == h) {
            int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
            // Each step starts from the original rectangle plus the whole pointer distance, not
            // from the last step, so clamping or a handler's changes never add up.
            RECT r = orig;
            OffsetRect(&r, parentOrigin.x, parentOrigin.y);
            if (move) {
                OffsetRect(&r, dx, dy);
                // The handler gets the rectangle by pointer and may alter it; what it leaves there
                // is what is applied below.
                SendMessageLocal(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
            } else {
                if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left += dx;
                if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.right += dx;
                if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top += dy;
                if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) r.bottom += dy;
                // Limits keep the edge that does not move in place.
                auto clampW = [&](LONG wdt) { return std::clamp<LONG>(wdt, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x); };
                auto clampH = [&](LONG hgt) { return std::clamp<LONG>(hgt, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y); };
                // The side that differs from its start is the one being dragged, and it gives way
                // to the limits. With left 100, right 300 and a least width of 120, dragging the
                // left edge by 150 gives a width of 50, so left becomes 300 - 120 = 180 and right
                // stays.
                if (r.left != orig.left + parentOrigin.x) r.left = r.right - clampW(RectW(r));
                else r.right = r.left + clampW(RectW(r));
                if (r.top != orig.top + parentOrigin.y) r.top = r.bottom - clampH(RectH(r));
                else r.bottom = r.top + clampH(RectH(r));
                // Sent after the limits are applied, so a size the handler sets is not clamped
                // again here.
                SendMessageLocal(h, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
            }
            if (!GetWnd(h)) break;
            OffsetRect(&r, -parentOrigin.x, -parentOrigin.y);
            // In a move SWP_NOSIZE drops the width and height, so a WM_MOVING handler can shift
            // the window but not resize it.
            SetWindowPos(h, 0, r.left, r.top, RectW(r), RectH(r),
                         SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : 0));
            continue;
        }
        // Input belongs to the loop; everything else runs as usual.
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
            (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
            continue;
        DispatchMessage(&m);
    }
    // A capture that another window took during the drag is left alone.
    if (GetCapture() == h) ReleaseCapture();
    if (GetWnd(h)) SendMessageLocal(h, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The hold stays in scope for the whole call, so w does not dangle while a case sends further
    // messages or destroys the window.
    auto hold = HoldWnd(hwnd);
    Wnd* w = hold.get();
    if (!w) return 0;
    auto& ws = WS();
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // A nonzero wParam means lParam points to NCCALCSIZE_PARAMS, otherwise to a bare RECT.
        // Either way the window rectangle goes in and the client rectangle replaces it in place.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (r) *r = DefaultClientRect(w->style, w->exStyle, *r);
        return 0;
    }
    case WM_NCHITTEST: return DefaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: DefPaintFrame(hwnd); return 0;
    // A client area as large as the window means there is no frame, and the repaint is skipped.
    case WM_NCACTIVATE:
        // The caption shows the new state at once.
        if (RectW(w->client) != RectW(w->rect) || RectH(w->client) != RectH(w->rect))
            SendMessageLocal(hwnd, WM_NCPAINT, 1, 0);
        return TRUE;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (IsTopLevel(w)) {
            NotifyDriverWindow(w);
            if ((w->style & WS_CAPTION) == WS_CAPTION) w->ncDirty = true;
        }
        return TRUE;
    case WM_GETTEXT: {
        // Besides the null check, this keeps the wParam - 1 below from wrapping round to a huge
        // size.
        if (!lParam || wParam == 0) return 0;
        // The buffer size includes the terminator: with room for 5 and a text of 8 bytes, 4 bytes
        // and a zero are written and 4 is returned.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ERASEBKGND: {
        LRESULT r = 0;
        DefEraseBackground(hwnd, static_cast<HDC>(wParam), &r);
        return r;
    }
    case WM_PAINT: {
        if (wParam) return 0; // "paint into this DC": nothing of ours to draw, nothing to validate
        PAINTSTRUCT ps;
        // The empty pair validates the update region; without it the same WM_PAINT would keep
        // coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETREDRAW:
        w->noRedraw = !wParam;
        // Changes made while drawing was off were not shown, so turning it on invalidates the
        // window.
        if (wParam) InvalidateWindowArea(w, nullptr, true, true, true);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        // WM_MOVE and WM_SIZE come from here, so a procedure that keeps WM_WINDOWPOSCHANGED to
        // itself gets neither from this function. WM_MOVE carries the client corner: a window at
        // (100, 50) with its client area at (4, 24) reports (104, 74).
        if (!(wp->flags & SWP_NOCLIENTMOVE))
            SendMessageLocal(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
        // The WM_MOVE handler may have destroyed the window, hence the new lookup.
        if ((w = GetWnd(hwnd)) && !(wp->flags & SWP_NOCLIENTSIZE)) {
            WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
            SendMessageLocal(hwnd, WM_SIZE, kind, MAKELPARAM(RectW(w->client), RectH(w->client)));
        }
        return 0;
    }
    case WM_GETMINMAXINFO: return 0;
    case WM_SETCURSOR: {
        // The parent is asked first, and its own default handling asks the next one up, so an
        // ancestor can override the cursor by answering TRUE.
        if (!IsTopLevel(w) && (w->style & WS_CHILD)) {
            if (SendMessageLocal(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        }
        // Asked on behalf of a child: the child's own class cursor decides.
        if (static_cast<HWND>(wParam) != hwnd) return FALSE;
        // HTERROR is negative and arrives as a 16-bit value, so it must be sign-extended to
        // compare equal.
        LRESULT hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
        UINT mouseMsg = HIWORD(static_cast<uintptr_t>(lParam));
        if (hit == HTERROR) {
            if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_MBUTTONDOWN) MessageBeep(0);
            return FALSE;
        }
        if (hit == HTCLIENT) {
            Wnd* cw = GetWnd(hwnd);
            if (cw && cw->cls->cursor) {
                SetCursor(cw->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        SetCursor(CursorForHit(hit));
        return TRUE;
    }
    case WM_MOUSEACTIVATE: {
        if (w->exStyle & WS_EX_NOACTIVATE) return MA_NOACTIVATE;
        if (!IsTopLevel(w)) {
            // A nonzero answer from the parent chain overrides the default below.
            LRESULT r = SendMessageLocal(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            // Focus that is already on this window or one of its children stays there; a nonzero
            // high word means the window is minimised and takes no focus.
            if (ws.focus != hwnd && !IsChild(hwnd, ws.focus)) SetFocus(hwnd);
        }
        return 0;
    case WM_CANCELMODE:
        if (ws.capture == hwnd) ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel climbs from child to parent until a procedure keeps it or a top-level window
        // is reached.
        if (!IsTopLevel(w) && (w->style & WS_CHILD)) return SendMessageLocal(w->parent, msg, wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        if (!IsTopLevel(w) && (w->style & WS_CHILD)) SendMessageLocal(w->parent, msg, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Button messages carry client coordinates but WM_CONTEXTMENU takes screen ones;
        // WM_NCRBUTTONUP below already has screen coordinates and passes lParam on unchanged.
        ClientToScreen(hwnd, &p);
        SendMessageLocal(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        if (wParam == static_cast<WPARAM>(HTCAPTION) || wParam == static_cast<WPARAM>(HTSYSMENU))
            SendMessageLocal(hwnd, WM_CONTEXTMENU, hwnd, lParam);
        return 0;
    case WM_NCLBUTTONDOWN: {
        LRESULT hit = static_cast<LRESULT>(wParam);
        if (hit == HTCAPTION) {
            SendMessageLocal(hwnd, WM_SYSCOMMAND, SC_MOVE | static_cast<WPARAM>(HTCAPTION), lParam);
        } else if (WPARAM edge = SizeEdgeOfHit(hit)) {
            Wnd* cw = GetWnd(hwnd);
            // A program's own hit test can return sizing codes for a window without a sizing
            // border, so the style is checked here too.
            if (cw && (cw->style & WS_THICKFRAME)) SendMessageLocal(hwnd, WM_SYSCOMMAND, SC_SIZE | edge, lParam);
        }
        // Other codes (the frame's own parts) do nothing here.
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == static_cast<WPARAM>(HTCAPTION) && (w->style & WS_MAXIMIZEBOX))
            SendMessageLocal(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_SYSCOMMAND: {
        // Only the choice of command uses the masked value; SizeMoveLoop gets the full wParam
        // because it needs the edge in the low bits.
        WPARAM cmd = wParam & 0xFFF0;
        switch (cmd) {
        case SC_MOVE:
        case SC_SIZE: SizeMoveLoop(hwnd, wParam); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_CLOSE:
            // Closing goes through WM_CLOSE, so the program's procedure can refuse; the window is
            // destroyed only if that message reaches the default handling.
            if (!(w->cls->style & CS_NOCLOSE)) SendMessageLocal(hwnd, WM_CLOSE, 0, 0);
            return 0;
        default: return 0; // SC_KEYMENU and the rest: no menu bar to enter
        }
    }
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held. The command goes to the root, so Alt+F4 typed in a
        // child control closes the whole window.
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            Wnd* root = RootOf(w);
            if (root) SendMessageLocal(root->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
            // The position (-1, -1) tells the handler that the menu was asked for by key and has
            // no pointer position.
            SendMessageLocal(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(-1, -1));
        }
        return 0;
    case WM_SYSKEYUP:
        if ((wParam == VK_MENU && ws.altAlone) || wParam == VK_F10) {
            // Cleared so that one lone Alt press counts once.
            ws.altAlone = false;
            Wnd* root = RootOf(w);
            if (root) SendMessageLocal(root->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        if (wParam != VK_RETURN && wParam != VK_ESCAPE) {
            Wnd* root = RootOf(w);
            // The typed character travels in lParam, where a procedure that handles SC_KEYMENU
            // itself can find it; the default handling ignores the command.
            if (root) SendMessageLocal(root->hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_APPS) SendMessageLocal(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(-1, -1));
        return 0;
    case WM_PRINTCLIENT:
    case WM_PRINT: return 0;
    default: return 0;
    }
}

} // namespace win
