// The "LISTBOX" class: a list of strings (or, owner-drawn without
// LBS_HASSTRINGS, of item data values) with single, multiple or extended
// selection, fixed-height rows and vertical scrolling.
//
// Decisions where the platform leaves room:
//  - LBS_SORT sorts LB_ADDSTRING by a case-insensitive CP936 comparison
//    (ASCII letters fold); an equal string goes after the ones already there.
//    LB_INSERTSTRING never sorts;
//  - LB_FINDSTRING is a case-insensitive prefix search starting after
//    wParam and wrapping round (-1: from the top); LB_FINDSTRINGEXACT the
//    same for whole strings;
//  - LBS_OWNERDRAWFIXED asks the parent for the row height once, with
//    WM_MEASUREITEM at creation (itemID 0, the font height proposed), and
//    draws every row by WM_DRAWITEM; a row height set later by
//    LB_SETITEMHEIGHT must be 1..255;
//  - scroll readout (SB_VERT): nMin 0, nMax = count - 1, nPage = whole rows
//    visible, nPos = top index; the top index stays within
//    0 .. count - rows; the wheel scrolls three rows a notch;
//  - LBN_SELCHANGE and LBN_DBLCLK go to the parent only with LBS_NOTIFY and
//    only for changes made by the user; LBN_SETFOCUS / LBN_KILLFOCUS always;
//  - LB_GETTEXT writes the whole string and its NUL (the caller sizes the
//    buffer with LB_GETTEXTLEN); for data-only items it writes the value.

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/controls/NativeControls.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win::controls {
namespace {

// With strings, text holds the row and data is a free value set by LB_SETITEMDATA. Without strings
// the value passed when adding goes into data and text stays empty.
struct Item {
    std::string text;
    uintptr_t data = 0;
    bool sel = false;
};

// State of one list window. cur is separate from the sel flags: the caret can stand on an
// unselected item. cur and anchor are -1 or an index, and adding or deleting items must shift them
// along.
struct List {
    HWND h = 0;
    std::vector<Item> items;
    int cur = -1;    // the focus (caret) item
    int anchor = -1; // extended selection anchor
    int top = 0;
    // A starting value; Measure replaces it during WM_CREATE.
    int itemH = 16;
    HFONT font = 0;
    bool focused = false;
    // True from a press on a row until the release or the loss of the capture. Mouse moves select
    // only while it is set.
    bool tracking = false;

    // Read from the window on each call, so a style changed later takes effect without any copy to
    // update.
    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
    bool OwnerDraw() const { return Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
    // A list that draws itself always holds strings; an owner-drawn one does so only with
    // LBS_HASSTRINGS.
    bool HasStrings() const { return !OwnerDraw() || (Style() & LBS_HASSTRINGS); }
    bool Multi() const { return Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
    bool Extended() const { return Style() & LBS_EXTENDEDSEL; }
    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(long long i) const { return i >= 0 && i < Count(); }
};

StateMap<List>& Lists()
{
    static auto& m = *new StateMap<List>; // outlives static destructors
    return m;
}

// Counts whole rows: a client height of 100 with rows of 16 gives 6. At least 1 is returned, so a
// tiny window can still page and scroll.
int Rows(const List& l)
{
    RECT rc;
    GetClientRect(l.h, &rc);
    return std::max(1, RectH(rc) / std::max(1, l.itemH));
}

// With 20 items and 6 rows the range is 0 to 19 with a page of 6, so the thumb ends at 14. That is
// the same limit SetTop works out as count - rows.
void UpdateScroll(List& l)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, l.Count() - 1);
    si.nPage = static_cast<UINT>(Rows(l));
    si.nPos = l.top;
    SetScrollInfo(l.h, SB_VERT, &si, TRUE);
}

// Clamps the wanted top index, so callers may pass values beyond either end.
void SetTop(List& l, long long top)
{
    int maxTop = std::max(0, l.Count() - Rows(l));
    int t = ClampInt(top, 0, maxTop);
    if (t != l.top) {
        l.top = t;
        InvalidateRect(l.h, nullptr, TRUE);
    }
    // Done even when the top index is unchanged, because the item count or the number of visible
    // rows may be different now.
    UpdateScroll(l);
}

// Scrolls no further than needed. With 6 rows and top 0, item 8 gives top 3 and becomes the last
// whole row.
void EnsureVisible(List& l, int i)
{
    if (!l.Valid(i)) return;
    if (i < l.top) SetTop(l, i);
    else if (i >= l.top + Rows(l)) SetTop(l, i - Rows(l) + 1);
}

// Call after the item count, row height or window size changes. Passing the old top through SetTop
// brings it back into range: with 6 rows, going from 20 items to 19 moves a top of 14 to 13.
void Changed(List& l)
{
    SetTop(l, l.top);
    InvalidateRect(l.h, nullptr, TRUE);
}

// Looks at the sel flags and not at cur, because LB_SETCURSEL with -1 clears the selection but
// leaves the caret where it was.
int SingleSel(const List& l)
{
    for (int i = 0; i < l.Count(); ++i)
        if (l.items[static_cast<size_t>(i)].sel) return i;
    return -1;
}

// A snapshot that UserSelect compares with the state afterwards to find out whether anything
// really changed.
std::vector<bool> SelState(const List& l)
{
    std::vector<bool> s;
    for (const Item& it : l.items) s.push_back(it.sel);
    return s;
}

void Notify(List& l, WORD code)
{
    if (l.Style() & LBS_NOTIFY) NotifyCommand(l.h, code);
}

// Returns the new item's index, or LB_ERR with the list untouched. What lp means depends on the
// list: a string, or the bare item value. Sorting is ignored for items without strings.
int Insert(List& l, long long index, LPARAM lp, bool sorted)
{
    Item it;
    if (l.HasStrings())
        it.text = lp ? reinterpret_cast<const char*>(lp) : "";
    else
        it.data = static_cast<uintptr_t>(lp);
    int at;
    if (sorted && l.HasStrings()) {
        // Walks past every string that compares lower or equal, so equal strings keep the order
        // they were added in. Adding "b" to "a", "B", "c" gives index 2. The place is only right
        // if the earlier items are in order.
        at = 0;
        while (at < l.Count() && AnsiCompareText(l.items[static_cast<size_t>(at)].text, it.text) <= 0) ++at;
    } else if (index < 0 || index == l.Count()) {
        // A negative index and the count itself both append.
        at = l.Count();
    } else if (index > l.Count()) {
        return static_cast<int>(LB_ERR);
    } else {
        at = static_cast<int>(index);
    }
    l.items.insert(l.items.begin() + at, std::move(it));
    // Keeps the caret and the anchor on the items they were on. A value of -1 is below any insert
    // position and stays -1.
    if (l.cur >= at) ++l.cur;
    if (l.anchor >= at) ++l.anchor;
    Changed(l);
    return at;
}

// Returns the index of the first match, or LB_ERR when there is none, the list is empty or its
// items have no strings.
int Find(const List& l, long long start, std::string_view s, bool exact)
{
    int n = l.Count();
    if (n == 0 || !l.HasStrings()) return static_cast<int>(LB_ERR);
    // Items after start are tried first and start itself last: in 5 items with start 3 the order
    // is 4, 0, 1, 2, 3. So a lone match is found again even if the search begins on it. If start
    // is the last item, the modulo below wraps to 0.
    int first = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const std::string& t = l.items[static_cast<size_t>(i)].text;
        // The length test comes first because a text shorter than the search string cannot begin
        // with it.
        bool hit = exact ? AnsiSameText(t, s) : (t.size() >= s.size() && AnsiSameText(std::string_view(t).substr(0, s.size()), s));
        if (hit) return i;
    }
    return static_cast<int>(LB_ERR);
}

// Relative to the top index: with top 3 and rows of 16, item 5 lies at y 32 to 48. Items scrolled
// out above get negative coordinates, and the index is not checked.
RECT ItemRect(const List& l, int i)
{
    RECT rc;
    GetClientRect(l.h, &rc);
    return RECT{0, (i - l.top) * l.itemH, rc.right, (i - l.top + 1) * l.itemH};
}

// The row under a client point; *outside when the point is beyond the rows.
int ItemAt(const List& l, POINT p, bool* outside)
{
    RECT rc;
    GetClientRect(l.h, &rc);
    // A negative y is treated apart because integer division rounds toward zero: -5 / 16 would
    // give row 0 and hit the top item. With -1 the result is the row just above it.
    int row = p.y >= 0 ? p.y / std::max(1, l.itemH) : -1;
    int i = l.top + row;
    bool out = p.x < 0 || p.x >= rc.right || p.y < 0 || p.y >= rc.bottom || i >= l.Count();
    if (outside) *outside = out;
    if (l.Count() == 0) return -1;
    // Clamped even for points outside, so a drag beyond the rows still has an item to select. -1
    // means an empty list.
    return std::clamp(i, 0, l.Count() - 1);
}

// Selects by a user action at item i. Returns whether the selection changed.
bool UserSelect(List& l, int i, bool shift, bool ctrl, bool toggle)
{
    // toggle tells a click or the space bar, which flip an item, from drags and arrow keys, which
    // must not flip it again.
    if (!l.Valid(i) || (l.Style() & LBS_NOSEL)) return false;
    auto before = SelState(l);
    // The four cases below are single selection, multiple selection, an extended range, and an
    // extended single item with or without Ctrl.
    if (!l.Multi()) {
        for (auto& it : l.items) it.sel = false;
        l.items[static_cast<size_t>(i)].sel = true;
    } else if (!l.Extended()) {
        // Without toggle a multiple-selection list changes no flag here, and just the caret moves.
        if (toggle) l.items[static_cast<size_t>(i)].sel = !l.items[static_cast<size_t>(i)].sel;
    } else if (shift && l.Valid(l.anchor)) {
        // The anchor stays put, so a range can grow and shrink: from anchor 2, Shift with 5
        // selects 2 to 5, and Shift with 3 then leaves 2 to 3. With Ctrl the range is added to
        // what is already selected.
        if (!ctrl)
            for (auto& it : l.items) it.sel = false;
        for (int k = std::min(l.anchor, i); k <= std::max(l.anchor, i); ++k) l.items[static_cast<size_t>(k)].sel = true;
    } else if (ctrl) {
        if (toggle) l.items[static_cast<size_t>(i)].sel = !l.items[static_cast<size_t>(i)].sel;
        // This item becomes the start of the next Shift range, even if the click has just
        // deselected it.
        l.anchor = i;
    } else {
        for (auto& it : l.items) it.sel = false;
        l.items[static_cast<size_t>(i)].sel = true;
        l.anchor = i;
    }
    // The caret moves even when the selection stays the same, as on a click on the row already
    // selected.
    l.cur = i;
    EnsureVisible(l, i);
    InvalidateRect(l.h, nullptr, TRUE);
    return SelState(l) != before;
}

// Draws the area below the rows first, then each visible row with its own background. Together
// they cover the client area, which is needed because WM_ERASEBKGND draws nothing.
void Paint(List& l, HDC dc)
{
    RECT client;
    GetClientRect(l.h, &client);
    int saved = SaveDC(dc);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HWND parent = GetParent(l.h);
    // The parent may set its own text and background colours on the DC while it answers. So the
    // defaults are set before this call and the text colour is read back after it.
    HBRUSH br = parent ? static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORLISTBOX, dc, static_cast<LPARAM>(l.h))) : 0;
    // The answer may be 0 or something other than a brush, and then the system window colour is
    // used.
    if (!br || GetObjectType(br) != OBJ_BRUSH) br = GetSysColorBrush(COLOR_WINDOW);
    COLORREF text = GetTextColor(dc);
    SelectObject(dc, ControlFont(l.font));
    // One row more than fits whole, for the row cut off at the bottom edge.
    int last = std::min(l.Count(), l.top + Rows(l) + 1);
    RECT rest = client;
    rest.top = std::max(0, (last - l.top) * l.itemH);
    FillRect(dc, &rest, br);
    bool enabled = IsWindowEnabled(l.h);
    for (int i = l.top; i < last; ++i) {
        const Item& it = l.items[static_cast<size_t>(i)];
        RECT r = ItemRect(l, i);
        bool focus = l.focused && i == l.cur;
        if (l.OwnerDraw()) {
            DRAWITEMSTRUCT di;
            di.CtlType = ODT_LISTBOX;
            di.CtlID = static_cast<UINT>(GetDlgCtrlID(l.h));
            di.itemID = static_cast<UINT>(i);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (it.sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            di.hwndItem = l.h;
            di.hDC = dc;
            di.rcItem = r;
            di.itemData = it.data;
            // Saved around each row, so fonts or colours the parent selects do not leak into the
            // next one.
            int s = SaveDC(dc);
            if (parent) SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
            RestoreDC(dc, s);
            continue;
        }
        FillRect(dc, &r, it.sel ? GetSysColorBrush(COLOR_HIGHLIGHT) : br);
        SetBkMode(dc, TRANSPARENT);
        // Grey for a disabled list goes before the highlight colour, so selected rows are grey as
        // well.
        SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : it.sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT tr = r;
        tr.left += 2;
        // DT_NOPREFIX shows an ampersand as it is; otherwise it would underline the next
        // character.
        DrawText(dc, it.text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // Drawn last, on top of the row's background and text.
        if (focus) DrawFocusRect(dc, &r);
    }
    RestoreDC(dc, saved);
}

// Sets the row height from the font and, for fixed owner-drawn lists, lets the parent replace it.
void Measure(List& l)
{
    l.itemH = FontHeight(l.font);
    if (!(l.Style() & LBS_OWNERDRAWFIXED)) return;
    MEASUREITEMSTRUCT mi;
    mi.CtlType = ODT_LISTBOX;
    mi.CtlID = static_cast<UINT>(GetDlgCtrlID(l.h));
    mi.itemID = 0;
    RECT rc;
    GetClientRect(l.h, &rc);
    mi.itemWidth = static_cast<UINT>(std::max<LONG>(0, rc.right));
    mi.itemHeight = static_cast<UINT>(l.itemH);
    HWND parent = GetParent(l.h);
    if (parent) SendMessage(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    // Proposed as the font height, so a parent that does not answer leaves it unchanged. Values
    // outside 1..255 are ignored.
    if (mi.itemHeight >= 1 && mi.itemHeight <= 255) l.itemH = static_cast<int>(mi.itemHeight);
}

// The steps need no limits of their own because SetTop clamps. SB_BOTTOM passes the count, which
// with 20 items and 6 rows ends at 14.
void Scroll(List& l, WORD code, int thumb)
{
    int rows = Rows(l);
    switch (code) {
    case SB_LINEUP: SetTop(l, l.top - 1); break;
    case SB_LINEDOWN: SetTop(l, l.top + 1); break;
    case SB_PAGEUP: SetTop(l, l.top - rows); break;
    case SB_PAGEDOWN: SetTop(l, l.top + rows); break;
    case SB_TOP: SetTop(l, 0); break;
    case SB_BOTTOM: SetTop(l, l.Count()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetTop(l, thumb); break;
    default: break;
    }
}

void KeyDown(const std::shared_ptr<List>& lp, UINT vk)
{
    List& l = *lp;
    if (l.Count() == 0) return;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Without a caret, item 0 counts as the current one, so the Down key goes to item 1.
    int c = l.Valid(l.cur) ? l.cur : 0;
    int rows = Rows(l);
    int target;
    switch (vk) {
    case VK_UP: target = c - 1; break;
    case VK_DOWN: target = c + 1; break;
    // A page is one row less than is visible, so one row of the old view stays for orientation: 6
    // rows move by 5. It is never less than 1, so the key works in a one-row list too.
    case VK_PRIOR: target = c - (rows - 1 > 0 ? rows - 1 : 1); break;
    case VK_NEXT: target = c + (rows - 1 > 0 ? rows - 1 : 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = l.Count() - 1; break;
    case VK_SPACE:
        // Passing ctrl as true makes an extended list flip just the caret item and keep the rest
        // of the selection.
        if (l.Multi() && UserSelect(l, c, false, true, true)) Notify(l, LBN_SELCHANGE);
        return;
    default: return;
    }
    target = std::clamp(target, 0, l.Count() - 1);
    // Here the keys move the caret alone, so the user can walk to another item and press Space
    // without losing the selection.
    if ((l.Style() & LBS_MULTIPLESEL) || (l.Extended() && ctrl && !shift)) {
        l.cur = target;
        EnsureVisible(l, target);
        InvalidateRect(l.h, nullptr, TRUE);
        return;
    }
    // At either end the target is clamped to the item already there, UserSelect then reports no
    // change, and the parent hears nothing.
    if (UserSelect(l, target, shift, false, false)) Notify(l, LBN_SELCHANGE);
}

// Creation, font, size, focus and painting.
LRESULT ListWindowMessage(const std::shared_ptr<List>& sp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    List& l = *sp;
    switch (msg) {
    case WM_CREATE:
        // Must come before UpdateScroll, whose page size depends on the row height.
        Measure(l);
        UpdateScroll(l);
        return 0;
    case WM_NCDESTROY:
        // The scroll data is kept outside List, so it has to be released separately. sp keeps l
        // valid until the return.
        ForgetScrollInfo(h);
        Lists().Drop(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETFONT:
        l.font = static_cast<HFONT>(wp);
        // Owner-drawn lists keep the height agreed with the parent or set by LB_SETITEMHEIGHT.
        if (!l.OwnerDraw()) l.itemH = FontHeight(l.font);
        Changed(l);
        return 0;
    case WM_GETFONT: return static_cast<LRESULT>(l.font);
    case WM_SIZE: Changed(l); return 0;
    // Asks a dialog to leave the arrow keys and characters to the list and not use them to move
    // between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (wp) {
            Paint(l, static_cast<HDC>(wp));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc) Paint(l, dc);
            EndPaint(h, &ps);
        }
        return 0;
    case WM_SETFOCUS:
        l.focused = true;
        InvalidateRect(h, nullptr, TRUE);
        // Sent directly and not through Notify, because focus changes are reported even without
        // LBS_NOTIFY.
        NotifyCommand(h, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        l.focused = false;
        InvalidateRect(h, nullptr, TRUE);
        NotifyCommand(h, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Adding, removing and reading items.
LRESULT ListItems(const std::shared_ptr<List>& sp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    List& l = *sp;
    switch (msg) {
    // The -1 appends, unless LBS_SORT makes Insert look for the place itself.
    case LB_ADDSTRING: return Insert(l, -1, lp, (l.Style() & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(l, static_cast<int32_t>(static_cast<uint32_t>(wp)), lp, false);
    case LB_DELETESTRING: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!l.Valid(i)) return LB_ERR;
        l.items.erase(l.items.begin() + i);
        // Deleting the caret item leaves no caret; deleting one before it moves it down, so a
        // caret at 4 becomes 3 when item 2 goes. The anchor follows the same rule.
        if (l.cur == i) l.cur = -1;
        else if (l.cur > i) --l.cur;
        if (l.anchor == i) l.anchor = -1;
        else if (l.anchor > i) --l.anchor;
        Changed(l);
        return l.Count();
    }
    case LB_RESETCONTENT:
        l.items.clear();
        l.cur = l.anchor = -1;
        l.top = 0;
        Changed(l);
        return 0;
    case LB_GETCOUNT: return l.Count();
    case LB_GETTEXTLEN: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!l.Valid(i)) return LB_ERR;
        // Data-only items report the size of the value, which is what LB_GETTEXT writes for them.
        return l.HasStrings() ? static_cast<LRESULT>(l.items[static_cast<size_t>(i)].text.size())
                              : static_cast<LRESULT>(sizeof(uintptr_t));
    }
    case LB_GETTEXT: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!l.Valid(i) || !lp) return LB_ERR;
        const Item& it = l.items[static_cast<size_t>(i)];
        if (!l.HasStrings()) {
            // Copied as bytes because the caller's buffer need not be aligned for a uintptr_t.
            std::memcpy(reinterpret_cast<void*>(lp), &it.data, sizeof(it.data));
            return static_cast<LRESULT>(sizeof(it.data));
        }
        // The extra byte is the NUL, which the returned length does not count.
        std::memcpy(reinterpret_cast<char*>(lp), it.text.c_str(), it.text.size() + 1);
        return static_cast<LRESULT>(it.text.size());
    }
    case LB_SETITEMDATA: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!l.Valid(i)) return LB_ERR;
        l.items[static_cast<size_t>(i)].data = static_cast<uintptr_t>(lp);
        return 0;
    }
    case LB_GETITEMDATA: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!l.Valid(i)) return LB_ERR;
        return static_cast<LRESULT>(l.items[static_cast<size_t>(i)].data);
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// The selection, caret and anchor, and searching.
LRESULT ListSelection(const std::shared_ptr<List>& sp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    List& l = *sp;
    switch (msg) {
    case LB_SETCURSEL: {
        if (l.Multi()) return LB_ERR;
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        // Cleared before the index is checked, so -1 removes the selection although the answer is
        // LB_ERR. No notification is sent, since this is not a user action.
        for (auto& it : l.items) it.sel = false;
        InvalidateRect(h, nullptr, TRUE);
        if (!l.Valid(i)) return LB_ERR;
        l.items[static_cast<size_t>(i)].sel = true;
        l.cur = static_cast<int>(i);
        EnsureVisible(l, l.cur);
        return i;
    }
    case LB_GETCURSEL:
        // With several selected items possible there is no single answer, so the caret item is
        // returned.
        if (l.Multi()) return l.Valid(l.cur) ? l.cur : LB_ERR;
        return SingleSel(l);
    case LB_SETSEL: {
        if (!l.Multi()) return LB_ERR;
        // The arguments are the other way round from most messages here: the index is in lParam,
        // and wParam says whether to select or deselect.
        long long i = static_cast<int32_t>(static_cast<uint32_t>(lp));
        if (i == -1) {
            // Applies to all items and leaves the caret and anchor where they are.
            for (auto& it : l.items) it.sel = wp != 0;
        } else {
            if (!l.Valid(i)) return LB_ERR;
            l.items[static_cast<size_t>(i)].sel = wp != 0;
            l.cur = static_cast<int>(i);
            l.anchor = static_cast<int>(i);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case LB_GETSEL: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!l.Valid(i)) return LB_ERR;
        return l.items[static_cast<size_t>(i)].sel ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
        if (!l.Multi()) return LB_ERR;
        return std::count_if(l.items.begin(), l.items.end(), [](const Item& it) { return it.sel; });
    }
    case LB_GETSELITEMS: {
        if (!l.Multi()) return LB_ERR;
        int* out = reinterpret_cast<int*>(lp);
        long long cap = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!out || cap <= 0) return 0;
        int n = 0;
        // Writes indices in rising order and stops when the caller's array is full, so the result
        // may be less than LB_GETSELCOUNT.
        for (int i = 0; i < l.Count() && n < cap; ++i)
            if (l.items[static_cast<size_t>(i)].sel) out[n++] = i;
        return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        std::string_view s = lp ? reinterpret_cast<const char*>(lp) : "";
        int i = Find(l, static_cast<int32_t>(static_cast<uint32_t>(wp)), s, msg == LB_FINDSTRINGEXACT);
        if (msg == LB_SELECTSTRING && i >= 0) {
            if (l.Multi()) {
                // In a multiple-selection list the match gets the caret but its sel flag is not
                // touched.
                l.cur = i;
                EnsureVisible(l, i);
            } else {
                // Sent as a message, so it passes through the window procedure like a caller's own
                // LB_SETCURSEL.
                SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            }
        }
        return i;
    }
    case LB_SETCARETINDEX: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!l.Valid(i)) return LB_ERR;
        l.cur = static_cast<int>(i);
        EnsureVisible(l, l.cur);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    // No caret reads as 0 while there are items, the same start KeyDown assumes.
    case LB_GETCARETINDEX: return l.Valid(l.cur) ? l.cur : (l.Count() ? 0 : LB_ERR);
    case LB_SETANCHORINDEX: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        if (!l.Valid(i)) return LB_ERR;
        l.anchor = static_cast<int>(i);
        return 0;
    }
    case LB_GETANCHORINDEX: return l.anchor;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// The top item, item heights and rectangles, and hit tests.
LRESULT ListGeometry(const std::shared_ptr<List>& sp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    List& l = *sp;
    switch (msg) {
    case LB_SETTOPINDEX: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        // An empty list accepts just 0, so resetting the top does not fail there.
        if (l.Count() ? !l.Valid(i) : i != 0) return LB_ERR;
        // A valid index near the end is still clamped: with 20 items and 6 rows, asking for 17
        // gives 14.
        SetTop(l, i);
        return 0;
    }
    case LB_GETTOPINDEX: return l.top;
    case LB_GETITEMHEIGHT: return l.itemH;
    case LB_SETITEMHEIGHT: {
        // The height is in the low word of lParam. wParam is not looked at, because all rows share
        // one height.
        int v = LOWORD(static_cast<uintptr_t>(lp));
        if (v < 1 || v > 255) return LB_ERR;
        l.itemH = v;
        Changed(l);
        return 0;
    }
    case LB_GETITEMRECT: {
        long long i = static_cast<int32_t>(static_cast<uint32_t>(wp));
        // Index 0 is allowed in an empty list and gives the place the first row would take.
        if (!lp || !(l.Valid(i) || (i == 0 && l.Count() == 0))) return LB_ERR;
        *reinterpret_cast<RECT*>(lp) = ItemRect(l, static_cast<int>(i));
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        bool out = false;
        int i = ItemAt(l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &out);
        // The low word is the item and the high word 1 if the point is outside. An empty list has
        // no nearest item, so it answers 0xFFFF with the outside flag.
        if (i < 0) return static_cast<LRESULT>(MAKELONG(0xFFFF, 1));
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(i), out ? 1 : 0));
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Scrolling, keys and the mouse.
LRESULT ListInput(const std::shared_ptr<List>& sp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    List& l = *sp;
    switch (msg) {
    case WM_VSCROLL: Scroll(l, LOWORD(wp), static_cast<int16_t>(HIWORD(wp))); return 0;
    case WM_MOUSEWHEEL: {
        int delta = static_cast<int16_t>(HIWORD(wp));
        // Multiplied before dividing, so part of a notch still counts: 120 scrolls up 3 rows and
        // 60 scrolls up 1. A negative delta scrolls down.
        SetTop(l, l.top - delta * 3 / WHEEL_DELTA);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(sp, static_cast<UINT>(wp)); return 0;
    case WM_CHAR: {
        unsigned ch = static_cast<unsigned>(wp) & 0xFF;
        // Control characters, such as those from Enter or Backspace, are not searched for.
        if (ch < 32 || !l.HasStrings()) return 0;
        char s[2] = {static_cast<char>(ch), 0};
        // The search begins after the caret, so pressing the same letter again steps through the
        // items that start with it.
        int i = Find(l, l.cur, s, false);
        if (i >= 0 && !l.Multi() && UserSelect(l, i, false, false, false)) Notify(l, LBN_SELCHANGE);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h) SetFocus(h);
        // Taking the focus notifies the parent, which may destroy the list in its handler.
        if (!IsWindow(h)) return 0;
        bool out = false;
        int i = ItemAt(l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &out);
        // A press below the last row gives the list the focus but selects nothing and starts no
        // drag.
        if (out) return 0;
        l.tracking = true;
        // Keeps the moves coming when the pointer leaves the list, which is what scrolls during a
        // drag.
        SetCapture(h);
        if (UserSelect(l, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true)) Notify(l, LBN_SELCHANGE);
        return 0;
    }
    case WM_MOUSEMOVE: {
        // Multiple-selection lists do not follow the mouse, since there each click flips one item.
        if (!l.tracking || !(wp & MK_LBUTTON) || (l.Style() & LBS_MULTIPLESEL)) return 0;
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT rc;
        GetClientRect(h, &rc);
        // Above or below the list the view scrolls with each move message, and ItemAt then picks
        // the nearest item in that direction.
        if (p.y < 0) SetTop(l, l.top - 1);
        if (p.y >= rc.bottom) SetTop(l, l.top + 1);
        int i = ItemAt(l, p, nullptr);
        // An extended list acts as if Shift were held, so the range runs from the anchor set by
        // the press. Comparing with cur avoids repeating the work for moves inside one row.
        if (i != l.cur && UserSelect(l, i, l.Extended(), false, false)) Notify(l, LBN_SELCHANGE);
        return 0;
    }
    case WM_LBUTTONUP:
        if (l.tracking) {
            l.tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    // The capture can be lost without a button release, and later moves must not go on selecting.
    case WM_CAPTURECHANGED: l.tracking = false; return 0;
    // The second press of a double click arrives here and not as WM_LBUTTONDOWN, so it does not
    // flip the item back.
    case WM_LBUTTONDBLCLK: {
        bool out = false;
        ItemAt(l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &out);
        if (!out) Notify(l, LBN_DBLCLK);
        return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace

// Sends each message to the helper for its group. A new message has to be added both to a case
// list here and to that helper, or it ends in DefWindowProc.
LRESULT ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        Lists().Make(h)->h = h;
        return DefWindowProc(h, msg, wp, lp);
    }
    // sp holds the state for the whole message, so the helpers can still use it if the parent
    // destroys the list during a notification. It is null before WM_NCCREATE and after
    // WM_NCDESTROY.
    auto sp = Lists().Get(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
    case WM_NCDESTROY:
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SIZE:
    case WM_GETDLGCODE:
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        return ListWindowMessage(sp, h, msg, wp, lp);
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_GETCOUNT:
    case LB_GETTEXTLEN:
    case LB_GETTEXT:
    case LB_SETITEMDATA:
    case LB_GETITEMDATA:
        return ListItems(sp, h, msg, wp, lp);
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_SETSEL:
    case LB_GETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case LB_SETCARETINDEX:
    case LB_GETCARETINDEX:
    case LB_SETANCHORINDEX:
    case LB_GETANCHORINDEX:
        return ListSelection(sp, h, msg, wp, lp);
    case LB_SETTOPINDEX:
    case LB_GETTOPINDEX:
    case LB_GETITEMHEIGHT:
    case LB_SETITEMHEIGHT:
    case LB_GETITEMRECT:
    case LB_ITEMFROMPOINT:
        return ListGeometry(sp, h, msg, wp, lp);
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_LBUTTONDBLCLK:
        return ListInput(sp, h, msg, wp, lp);
    default: return DefWindowProc(h, msg, wp, lp);

    }
}

} // namespace win::controls
