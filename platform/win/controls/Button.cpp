// The "BUTTON" and "STATIC" classes: push buttons, check boxes, radio
// buttons and group boxes with their basic behaviour, and static text.
//
// Decisions:
//  - a click is a left press and a release over the button (or Space, or
//    BM_CLICK); BS_AUTOCHECKBOX toggles, BS_AUTO3STATE cycles unchecked ->
//    checked -> indeterminate, BS_AUTORADIOBUTTON checks itself and clears
//    the other auto radio buttons of its group (the siblings from the
//    nearest WS_GROUP at or before it up to the next WS_GROUP); then
//    BN_CLICKED goes to the parent as WM_COMMAND;
//  - a group box takes no clicks (HTTRANSPARENT), nor does a static without
//    SS_NOTIFY; a static with SS_NOTIFY sends STN_CLICKED;
//  - before painting the parent is asked for colours: WM_CTLCOLORBTN for
//    push buttons, WM_CTLCOLORSTATIC for the rest; BS_OWNERDRAW sends
//    WM_DRAWITEM (ODT_BUTTON) instead.

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/controls/NativeControls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"

#include <algorithm>

namespace win::controls {
namespace {

// Drives both control classes from one record per window, looked up by handle: made on
// WM_NCCREATE, dropped on WM_NCDESTROY, with messages outside that span going to DefWindowProc.
// Mouse, keyboard and BM_ messages change the button's record and invalidate the window, and the
// look follows when WM_PAINT draws from the record. Mouse, Space and BM_CLICK presses meet in
// Click, which updates the check state before telling the parent. Calls into the parent or the
// focus code can destroy the control, so the procedures hold a shared pointer to the record while
// they run.
struct Button {
    HWND h = 0;
    WPARAM check = BST_UNCHECKED;
    // The pressed look. While the mouse is tracked it follows the pointer in and out of the
    // button; for Space it also records that a press is pending.
    bool pushed = false;
    // A left press began here and its release is still awaited. Unlike pushed, it stays true while
    // the pointer is dragged outside.
    bool tracking = false;
    bool focused = false;
    HFONT font = 0;

    // Read from the window style on each call instead of being cached, so a BM_SETSTYLE takes
    // effect at once.
    DWORD Type() const { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }
    bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
    bool IsCheck() const
    {
        DWORD t = Type();
        return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
    }
    // Owner-drawn buttons count as push buttons here, though PaintButton hands them to the parent
    // before it gets to ask.
    bool IsPush() const { return Type() == BS_PUSHBUTTON || Type() == BS_DEFPUSHBUTTON || Type() == BS_OWNERDRAW; }
};

StateMap<Button>& Buttons()
{
    static auto& m = *new StateMap<Button>; // outlives static destructors
    return m;
}

// The class is checked first because the low style bits mean different things in different
// classes: a sibling of another class may carry the same value by chance.
bool IsAutoRadio(HWND h)
{
    return GetClassName(h) == "BUTTON" && (static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// Unchecks the other auto radio buttons in self's group. With siblings A (WS_GROUP), B, C, D
// (WS_GROUP) and self = C, the first loop walks back C, B, A and stops there; the second runs
// forward over A, B and C and ends at D, so A and B are cleared. If no sibling at or before self
// has WS_GROUP, the group starts at the first sibling.
void ClearGroup(HWND self)
{
    HWND parent = GetParent(self);
    if (!parent) return;
    // The group starts at the nearest WS_GROUP sibling at or before self.
    HWND start = self;
    for (HWND s = self; s; s = GetWindow(s, GW_HWNDPREV)) {
        start = s;
        if (GetWindowLong(s, GWL_STYLE) & WS_GROUP) break;
    }
    for (HWND s = start; s; s = GetWindow(s, GW_HWNDNEXT)) {
        // The start usually carries WS_GROUP itself, so it is exempt; otherwise the walk would end
        // before it began.
        if (s != start && (GetWindowLong(s, GWL_STYLE) & WS_GROUP)) break;
        // Self is skipped because Click has just checked it. BM_SETCHECK sends no BN_CLICKED, so
        // the parent hears only of the button that was clicked.
        if (s != self && IsAutoRadio(s)) SendMessage(s, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Types without a case here keep their check state; the parent has to change it with BM_SETCHECK
// when it gets BN_CLICKED.
void Click(const std::shared_ptr<Button>& bp)
{
    Button& b = *bp;
    switch (b.Type()) {
    case BS_AUTOCHECKBOX: b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    // Steps 0, 1, 2 and back to 0: (2 + 1) % 3 = 0.
    case BS_AUTO3STATE: b.check = (b.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        b.check = BST_CHECKED;
        ClearGroup(b.h);
        break;
    default: break;
    }
    InvalidateRect(b.h, nullptr, TRUE);
    // Comes last: the parent can already read the new state with BM_GETCHECK, and its handler may
    // destroy the button, so nothing after this touches the window.
    NotifyCommand(b.h, BN_CLICKED);
}

void PaintButton(Button& b, HDC dc)
{
    RECT rc;
    GetClientRect(b.h, &rc);
    HWND parent = GetParent(b.h);
    // The DC may belong to the caller (see PaintWith), so each path out restores the font, colours
    // and modes changed below.
    int saved = SaveDC(dc);
    if (b.Type() == BS_OWNERDRAW) {
        DRAWITEMSTRUCT di;
        di.CtlType = ODT_BUTTON;
        di.CtlID = static_cast<UINT>(GetDlgCtrlID(b.h));
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) |
                       (IsWindowEnabled(b.h) ? 0 : ODS_DISABLED);
        di.hwndItem = b.h;
        di.hDC = dc;
        di.rcItem = rc;
        // The structure lives on this stack frame, which is enough because SendMessage returns
        // only after the parent has drawn. Without a parent nothing is drawn.
        if (parent) SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        RestoreDC(dc, saved);
        return;
    }
    // Defaults are set before the parent is asked, so that colours it sets on the DC in its
    // WM_CTLCOLOR handler survive.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    HBRUSH br = parent ? static_cast<HBRUSH>(SendMessage(parent, b.IsPush() ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, dc,
                                                         static_cast<LPARAM>(b.h)))
                       : 0;
    // The answer may be 0 or some other value that is no brush; both fall back to the button face.
    if (!br || GetObjectType(br) != OBJ_BRUSH) br = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &rc, br);
    SelectObject(dc, ControlFont(b.font));
    SetBkMode(dc, TRANSPARENT);
    // Placed after the parent's answer, so a disabled button is grey whatever text colour the
    // parent chose.
    if (!IsWindowEnabled(b.h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::string text = GetWindowText(b.h);
    HBRUSH dark = GetSysColorBrush(COLOR_BTNSHADOW);
    if (b.IsPush()) {
        FrameRect(dc, &rc, GetSysColorBrush(b.pushed ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME));
        RECT tr = rc;
        // Shifting the label one pixel right and down makes the button look pressed.
        if (b.pushed) OffsetRect(&tr, 1, 1);
        DrawText(dc, text, -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (b.focused) {
            RECT f = rc;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    } else if (b.Type() == BS_GROUPBOX) {
        int th = FontHeight(b.font);
        // The top edge runs through the middle of the title: with a 16 pixel font the frame starts
        // 8 pixels down while the title covers 0 to 16.
        RECT frame{rc.left, rc.top + th / 2, rc.right, rc.bottom};
        FrameRect(dc, &frame, dark);
        RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + th};
        // The title's opaque background interrupts the frame line behind it; in transparent mode
        // the line would run through the letters.
        SetBkMode(dc, OPAQUE);
        DrawText(dc, text, -1, &tr, DT_SINGLELINE | DT_LEFT);
    } else {
        int box = 13;
        // Centres the box vertically: in a client area 20 high, (20 - 13) / 2 = 3, so it covers
        // rows 3 to 15.
        int top = (RectH(rc) - box) / 2;
        RECT r{rc.left, top, rc.left + box, top + box};
        FillRect(dc, &r, GetSysColorBrush(b.pushed ? COLOR_BTNFACE : COLOR_WINDOW));
        if (b.IsRadio()) {
            // The null brush leaves the inside of the circle as just filled, so Ellipse adds the
            // outline alone.
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            Ellipse(dc, r.left, r.top, r.right, r.bottom);
            if (b.check == BST_CHECKED) {
                RECT dot = r;
                // Leaves a 5 pixel dot in the 13 pixel box (13 - 2 * 4); the check mark below is 7
                // pixels (13 - 2 * 3).
                InflateRect(&dot, -4, -4);
                FillRect(dc, &dot, GetSysColorBrush(COLOR_WINDOWTEXT));
            }
        } else {
            FrameRect(dc, &r, dark);
            if (b.check != BST_UNCHECKED) {
                RECT mark = r;
                InflateRect(&mark, -3, -3);
                FillRect(dc, &mark, GetSysColorBrush(b.check == BST_CHECKED ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            }
        }
        RECT tr{r.right + 4, rc.top, rc.right, rc.bottom};
        DrawText(dc, text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (b.focused) DrawFocusRect(dc, &tr);
    }
    RestoreDC(dc, saved);
}

// Runs paint on the DC passed in wParam, or on one from BeginPaint when there is none. With a
// caller's DC the update region is left alone, so a pending repaint of the window still happens.
template <class F>
LRESULT PaintWith(HWND h, WPARAM wp, F paint)
{
    if (wp) {
        paint(static_cast<HDC>(wp));
    } else {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) paint(dc);
        EndPaint(h, &ps);
    }
    return 0;
}

// Takes client coordinates from a mouse message. They are signed, since under capture the pointer
// can be left of or above the window, and the right and bottom edges are outside: in a button 80
// wide, x = 79 is in and x = 80 is out.
bool Inside(HWND h, LPARAM lp)
{
    RECT rc;
    GetClientRect(h, &rc);
    return PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
}

struct Static {
    HFONT font = 0;
};

StateMap<Static>& Statics()
{
    static auto& m = *new StateMap<Static>; // outlives static destructors
    return m;
}

} // namespace

LRESULT ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        Buttons().Make(h)->h = h;
        return DefWindowProc(h, msg, wp, lp);
    }
    // This shared pointer keeps b valid to the end of the message, even if a nested call destroys
    // the window and WM_NCDESTROY drops the map's entry.
    auto bp = Buttons().Get(h);
    if (!bp) return DefWindowProc(h, msg, wp, lp);
    Button& b = *bp;
    switch (msg) {
    case WM_NCDESTROY: Buttons().Drop(h); return DefWindowProc(h, msg, wp, lp);
    case WM_NCHITTEST:
        if (b.Type() == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETTEXT: {
        // The default procedure stores the text first; painting reads it back through
        // GetWindowText.
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT: b.font = static_cast<HFONT>(wp); InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETFONT: return static_cast<LRESULT>(b.font);
    case WM_GETDLGCODE:
        // No type asks for Tab, arrows, Enter or Esc here, which leaves those keys to
        // IsDialogMessage.
        switch (b.Type()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    // Claims the erase as done because PaintButton fills the whole client area itself. For
    // BS_OWNERDRAW the parent has to cover the rectangle.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintWith(h, wp, [&](HDC dc) { PaintButton(b, dc); });
    case WM_SETFOCUS: b.focused = true; InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_KILLFOCUS:
        b.focused = false;
        // Cancels a pending Space press: WM_KEYUP clicks only while pushed is set.
        if (b.pushed) b.pushed = false;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click; handling it as a press lets
    // both presses click.
    case WM_LBUTTONDBLCLK:
        if (b.Type() == BS_GROUPBOX) return 0;
        if (GetFocus() != h) SetFocus(h);
        // SetFocus runs focus handlers before it returns, and one of them may have destroyed this
        // button.
        if (!IsWindow(h)) return 0;
        b.pushed = true;
        b.tracking = true;
        // With the capture, moves and the release arrive here even when the pointer has left the
        // button.
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        // Repaints only when the pointer crosses the edge, not on each move.
        if (b.tracking && b.pushed != Inside(h, lp)) {
            b.pushed = Inside(h, lp);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!b.tracking) return 0;
        bool inside = Inside(h, lp);
        // Both flags are cleared before the capture is released, so the WM_CAPTURECHANGED that
        // follows finds the press already finished. Whether to click was settled above from the
        // release point.
        b.tracking = false;
        b.pushed = false;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        if (inside) Click(bp);
        return 0;
    }
    // Losing the capture midway cancels the press: a later release finds tracking false and does
    // not click.
    case WM_CAPTURECHANGED:
        b.tracking = false;
        b.pushed = false;
        return 0;
    case WM_KEYDOWN:
        // Only marks the button as pressed; the click waits for the key to go up, so auto-repeat
        // of a held Space still gives one click.
        if (wp == VK_SPACE && b.Type() != BS_GROUPBOX) {
            b.pushed = true;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_KEYUP:
        if (wp == VK_SPACE && b.pushed) {
            b.pushed = false;
            Click(bp);
        }
        return 0;
    case BM_CLICK:
        if (b.Type() != BS_GROUPBOX) Click(bp);
        return 0;
    case BM_GETCHECK: return static_cast<LRESULT>(b.check);
    // Sets the state without notifying the parent or clearing the rest of a radio group; only
    // Click does those.
    case BM_SETCHECK:
        if (!b.IsCheck() && !b.IsRadio()) return 0;
        b.check = std::min<WPARAM>(wp, BST_INDETERMINATE);
        // Two-state types have no indeterminate state, so it becomes checked: a wParam of 5 is
        // first limited to 2, then ends as 1 for a plain check box and stays 2 for a three-state
        // one.
        if (b.check == BST_INDETERMINATE && b.Type() != BS_3STATE && b.Type() != BS_AUTO3STATE) b.check = BST_CHECKED;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_GETSTATE:
        // The check value takes the low two bits and the flags lie above it: checked, pressed and
        // focused give 1 | 4 | 8 = 13.
        return static_cast<LRESULT>(b.check) | (b.pushed ? BST_PUSHED : 0) | (b.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        b.pushed = wp != 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_SETSTYLE: {
        DWORD st = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        // Replaces the whole low word, button type and other BS_ bits alike, and keeps the high
        // word, where WS_CHILD, WS_VISIBLE and WS_GROUP are: 0x50010000 with wParam 9 becomes
        // 0x50010009.
        SetWindowLong(h, GWL_STYLE, static_cast<LONG>((st & ~0xFFFFu) | (static_cast<DWORD>(wp) & 0xFFFF)));
        if (lp) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Works like ButtonProc, but the font is the only state kept; the style is read anew for each
// message, so a changed SS_ bit counts from the next one.
LRESULT StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        Statics().Make(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    auto sp = Statics().Get(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    switch (msg) {
    case WM_NCDESTROY: Statics().Drop(h); return DefWindowProc(h, msg, wp, lp);
    case WM_NCHITTEST: return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT: sp->font = static_cast<HFONT>(wp); InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETFONT: return static_cast<LRESULT>(sp->font);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        // Notifies on the press itself, with no capture or tracking of the release.
        if (style & SS_NOTIFY) NotifyCommand(h, STN_CLICKED);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        return PaintWith(h, wp, [&](HDC dc) {
            RECT rc;
            GetClientRect(h, &rc);
            int saved = SaveDC(dc);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            HWND parent = GetParent(h);
            // As in PaintButton, the default colours are already set, so the parent can override
            // them before its brush is used.
            HBRUSH br = parent ? static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORSTATIC, dc, static_cast<LPARAM>(h))) : 0;
            if (!br || GetObjectType(br) != OBJ_BRUSH) br = GetSysColorBrush(COLOR_BTNFACE);
            FillRect(dc, &rc, br);
            SelectObject(dc, ControlFont(sp->font));
            SetBkMode(dc, TRANSPARENT);
            if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            // The low two style bits choose the alignment, and values other than SS_CENTER and
            // SS_RIGHT draw left-aligned. Text wraps at words and starts at the top.
            UINT fmt = DT_WORDBREAK | ((style & 0x3) == SS_CENTER ? DT_CENTER : (style & 0x3) == SS_RIGHT ? DT_RIGHT : DT_LEFT);
            if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
            DrawText(dc, GetWindowText(h), -1, &rc, fmt);
            RestoreDC(dc, saved);
        });
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace win::controls
