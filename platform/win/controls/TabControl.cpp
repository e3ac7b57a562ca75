// The "SysTabControl32" class: a row (or rows) of tabs and the page area
// they label. The skinned page control corrects the geometry below by fixed
// amounts, so these numbers are the model's contract:
//
//  - a tab is itemH high: the height of TCM_SETITEMSIZE when above 0, else
//    the font height + 2 * padY. Its width is the TCM_SETITEMSIZE width when
//    above 0, else the caption width + 2 * padX plus the image list's width
//    when the control has an image list (room kept on every tab). Padding
//    starts at padX 6, padY 3 (TCM_SETPADDING);
//  - tabs follow each other without gaps from x 2 (top / bottom) or y 2
//    (TCS_VERTICAL: left, or right with TCS_RIGHT), and the rows keep 2 px
//    from their edge: on top the row is at y 2, on the bottom at
//    clientH - 2 - itemH; vertical rows are itemH wide from x 2 (or up to
//    clientW - 2);
//  - TCS_MULTILINE wraps tabs into rows that do not move when the selection
//    changes; row r lies r * itemH in from the edge. A single line never
//    wraps: when the tabs are wider than the control, the first visible tab
//    moves with WM_HSCROLL (SB_THUMBPOSITION, index), item rectangles shift
//    left by the width of the tabs before it (negative for tabs scrolled
//    off), and an "msctls_updown32" child (UDS_HORZ, 2 * itemH by itemH) sits
//    at the right end of the row; it is made whenever the tabs overflow and
//    none exists (a parent may destroy it) and destroyed when they no longer
//    overflow. TCM_SETCURSEL scrolls its tab into view;
//  - TCM_ADJUSTRECT(FALSE, r): the page area is r less the rows and their
//    margin (2 + rows * itemH, one row when there are no tabs) on the tab
//    side and 2 px on every side; TCM_ADJUSTRECT(TRUE, r) is the inverse. TCS_BUTTONS and
//    TCS_FLATBUTTONS change only the painting;
//  - the first tab inserted into an empty control becomes the selected one;
//    deleting the selected tab leaves none (-1); indexes are the tabs' own;
//  - a left press on a tab other than the selected one asks TCN_SELCHANGING
//    (a non-zero answer keeps the selection), selects it, then sends
//    TCN_SELCHANGE; TCM_SETCURSEL notifies nothing. Left/Right do the same
//    when the control has the focus. The wheel is passed on.

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/controls/ImageList.h"
#include "platform/win/controls/NativeControls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <vector>

namespace win::controls {
namespace {

struct Tab {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
    RECT rc; // unscrolled
};

struct Tabs {
    HWND h = 0;
    std::vector<Tab> tabs;
    int cur = -1;
    int first = 0; // first visible tab (single line)
    int fixedW = 0;
    int fixedH = 0;
    int padX = 6;
    int padY = 3;
    int rows = 1;
    HFONT font = 0;
    HIMAGELIST images = 0;
    HWND updown = 0;
    bool focused = false;

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
    bool Vertical() const { return Style() & TCS_VERTICAL; }
    bool Far() const { return Style() & TCS_BOTTOM; } // bottom, or right when vertical
    bool Multi() const { return Style() & TCS_MULTILINE; }
    int Count() const { return static_cast<int>(tabs.size()); }
    bool Valid(long long i) const { return i >= 0 && i < Count(); }
};

StateMap<Tabs>& AllTabs()
{
    static auto& m = *new StateMap<Tabs>; // outlives static destructors
    return m;
}

// Room between the control's edges and the first tab and row.
constexpr int kMargin = 2;

int ItemH(const Tabs& t) { return t.fixedH > 0 ? t.fixedH : FontHeight(t.font) + 2 * t.padY; }

int ItemW(const Tabs& t, const Tab& tab)
{
    if (t.fixedW > 0) return t.fixedW;
    int room = 0;
    if (t.images) {
        int cx = 0, cy = 0;
        if (ImageList_GetIconSize(t.images, &cx, &cy)) room = t.Vertical() ? cy : cx;
    }
    return TextWidth(t.font, tab.text) + 2 * t.padX + room;
}

// Offset of the scrolled row (single line): the width of the tabs before first.
int ScrollOffset(const Tabs& t)
{
    if (t.Multi() || !t.Valid(t.first)) return 0;
    const RECT& r = t.tabs[static_cast<size_t>(t.first)].rc;
    return (t.Vertical() ? r.top : r.left) - kMargin;
}

void Layout(Tabs& t)
{
    RECT client;
    GetClientRect(t.h, &client);
    int ih = ItemH(t);
    int along = t.Vertical() ? RectH(client) : RectW(client);
    int across = t.Vertical() ? RectW(client) : RectH(client);
    int pos = kMargin, row = 0;
    for (Tab& tab : t.tabs) {
        int w = ItemW(t, tab);
        if (t.Multi() && pos > kMargin && pos + w > along) {
            ++row;
            pos = kMargin;
        }
        int a = kMargin + row * ih;
        int b = a + ih;
        if (t.Far()) {
            a = across - kMargin - (row + 1) * ih;
            b = a + ih;
        }
        tab.rc = t.Vertical() ? RECT{a, pos, b, pos + w} : RECT{pos, a, pos + w, b};
        pos += w;
    }
    t.rows = row + 1;
    bool overflow = !t.Multi() && pos > along;
    if (!overflow) t.first = 0;
    t.first = std::clamp(t.first, 0, std::max(0, t.Count() - 1));
    if (overflow && !t.Vertical()) {
        int y = t.Far() ? across - kMargin - ih : kMargin;
        if (!IsWindow(t.updown) || GetParent(t.updown) != t.h) {
            t.updown = CreateWindowEx(0, "msctls_updown32", "", WS_CHILD | WS_VISIBLE | UDS_HORZ, along - 2 * ih, y,
                                      2 * ih, ih, t.h, 0, 0, nullptr);
        } else {
            MoveWindow(t.updown, along - 2 * ih, y, 2 * ih, ih, TRUE);
        }
        if (t.updown) {
            SendMessage(t.updown, UDM_SETRANGE32, 0, std::max(0, t.Count() - 1));
            SendMessage(t.updown, UDM_SETPOS32, 0, t.first);
        }
    } else if (IsWindow(t.updown)) {
        HWND u = t.updown;
        t.updown = 0;
        DestroyWindow(u);
    }
    InvalidateRect(t.h, nullptr, TRUE);
}

RECT ItemRect(const Tabs& t, int i)
{
    RECT r = t.tabs[static_cast<size_t>(i)].rc;
    int off = ScrollOffset(t);
    if (t.Vertical())
        OffsetRect(&r, 0, -off);
    else
        OffsetRect(&r, -off, 0);
    return r;
}

int HitTest(const Tabs& t, POINT p)
{
    for (int i = 0; i < t.Count(); ++i) {
        RECT r = ItemRect(t, i);
        if (PtInRect(&r, p)) return i;
    }
    return -1;
}

void EnsureVisible(Tabs& t, int i)
{
    if (t.Multi() || !t.Valid(i)) return;
    RECT client;
    GetClientRect(t.h, &client);
    int along = t.Vertical() ? RectH(client) : RectW(client);
    if (i < t.first) t.first = i;
    // Move right until the tab's far edge is inside.
    while (t.first < i) {
        RECT r = ItemRect(t, i);
        if ((t.Vertical() ? r.bottom : r.right) <= along) break;
        ++t.first;
    }
    if (IsWindow(t.updown)) SendMessage(t.updown, UDM_SETPOS32, 0, t.first);
}

void Select(const std::shared_ptr<Tabs>& tp, int i)
{
    Tabs& t = *tp;
    if (!t.Valid(i) || i == t.cur) return;
    NMHDR nm;
    if (NotifyParent(t.h, TCN_SELCHANGING, nm)) return;
    if (!IsWindow(t.h)) return;
    t.cur = i;
    EnsureVisible(t, i);
    InvalidateRect(t.h, nullptr, TRUE);
    NMHDR nm2;
    NotifyParent(t.h, TCN_SELCHANGE, nm2);
}

RECT Adjust(const Tabs& t, RECT r, bool larger)
{
    int band = kMargin + t.rows * ItemH(t);
    int s = larger ? -1 : 1;
    r.left += s * 2;
    r.top += s * 2;
    r.right -= s * 2;
    r.bottom -= s * 2;
    if (t.Vertical()) {
        if (t.Far()) r.right -= s * band;
        else r.left += s * band;
    } else {
        if (t.Far()) r.bottom -= s * band;
        else r.top += s * band;
    }
    return r;
}

void Paint(Tabs& t, HDC dc)
{
    RECT client;
    GetClientRect(t.h, &client);
    int saved = SaveDC(dc);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, ControlFont(t.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    HBRUSH frame = GetSysColorBrush(COLOR_BTNSHADOW);
    bool buttons = t.Style() & (TCS_BUTTONS | TCS_FLATBUTTONS);
    if (!buttons) {
        RECT page = Adjust(t, client, false);
        InflateRect(&page, 2, 2);
        FrameRect(dc, &page, frame);
    }
    HWND parent = GetParent(t.h);
    for (int i = 0; i < t.Count(); ++i) {
        RECT r = ItemRect(t, i);
        const Tab& tab = t.tabs[static_cast<size_t>(i)];
        if (t.Style() & TCS_OWNERDRAWFIXED) {
            DRAWITEMSTRUCT di;
            di.CtlType = ODT_TAB;
            di.CtlID = static_cast<UINT>(GetDlgCtrlID(t.h));
            di.itemID = static_cast<UINT>(i);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = i == t.cur ? ODS_SELECTED : 0;
            di.hwndItem = t.h;
            di.hDC = dc;
            di.rcItem = r;
            di.itemData = static_cast<uintptr_t>(tab.param);
            int s = SaveDC(dc);
            if (parent) SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
            RestoreDC(dc, s);
            continue;
        }
        if (i == t.cur) FillRect(dc, &r, GetSysColorBrush(buttons ? COLOR_BTNSHADOW : COLOR_WINDOW));
        FrameRect(dc, &r, frame);
        RECT tr = r;
        if (t.images && tab.image >= 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(t.images, &cx, &cy);
            ImageList_Draw(t.images, tab.image, dc, r.left + t.padX, r.top + (RectH(r) - cy) / 2, 0);
            tr.left += cx;
        }
        DrawText(dc, tab.text, -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (i == t.cur && t.focused) {
            RECT f = r;
            InflateRect(&f, -2, -2);
            DrawFocusRect(dc, &f);
        }
    }
    RestoreDC(dc, saved);
}

void ReadItem(Tab& tab, const TCITEM& it)
{
    if (it.mask & TCIF_TEXT) tab.text = it.pszText ? it.pszText : "";
    if (it.mask & TCIF_IMAGE) tab.image = it.iImage;
    if (it.mask & TCIF_PARAM) tab.param = it.lParam;
    if (it.mask & TCIF_STATE) tab.state = (tab.state & ~it.dwStateMask) | (it.dwState & it.dwStateMask);
}

} // namespace

LRESULT TabControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        AllTabs().Make(h)->h = h;
        return DefWindowProc(h, msg, wp, lp);
    }
    auto tp = AllTabs().Get(h);
    if (!tp) return DefWindowProc(h, msg, wp, lp);
    Tabs& t = *tp;
    auto index = [](WPARAM w) { return static_cast<long long>(static_cast<int32_t>(static_cast<uint32_t>(w))); };
    switch (msg) {
    case WM_CREATE: Layout(t); return 0;
    case WM_NCDESTROY: AllTabs().Drop(h); return DefWindowProc(h, msg, wp, lp);
    case WM_SIZE:
    case WM_STYLECHANGED: Layout(t); return 0;
    case WM_SETFONT:
        t.font = static_cast<HFONT>(wp);
        Layout(t);
        return 0;
    case WM_GETFONT: return static_cast<LRESULT>(t.font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS: t.focused = true; InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_KILLFOCUS: t.focused = false; InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (wp) {
            Paint(t, static_cast<HDC>(wp));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc) Paint(t, dc);
            EndPaint(h, &ps);
        }
        return 0;
    case TCM_GETITEMCOUNT: return t.Count();
    case TCM_INSERTITEM: {
        const auto* it = reinterpret_cast<const TCITEM*>(lp);
        long long i = index(wp);
        if (!it || i < 0) return -1;
        i = std::min<long long>(i, t.Count());
        Tab tab;
        ReadItem(tab, *it);
        t.tabs.insert(t.tabs.begin() + i, std::move(tab));
        if (t.cur < 0 && t.Count() == 1) t.cur = 0;
        else if (t.cur >= i) ++t.cur;
        Layout(t);
        return static_cast<LRESULT>(i);
    }
    case TCM_SETITEM: {
        const auto* it = reinterpret_cast<const TCITEM*>(lp);
        long long i = index(wp);
        if (!it || !t.Valid(i)) return FALSE;
        ReadItem(t.tabs[static_cast<size_t>(i)], *it);
        Layout(t);
        return TRUE;
    }
    case TCM_GETITEM: {
        auto* it = reinterpret_cast<TCITEM*>(lp);
        long long i = index(wp);
        if (!it || !t.Valid(i)) return FALSE;
        const Tab& tab = t.tabs[static_cast<size_t>(i)];
        if (it->mask & TCIF_TEXT) CopyOut(tab.text, it->pszText, it->cchTextMax);
        if (it->mask & TCIF_IMAGE) it->iImage = tab.image;
        if (it->mask & TCIF_PARAM) it->lParam = tab.param;
        if (it->mask & TCIF_STATE) it->dwState = tab.state & it->dwStateMask;
        return TRUE;
    }
    case TCM_DELETEITEM: {
        long long i = index(wp);
        if (!t.Valid(i)) return FALSE;
        t.tabs.erase(t.tabs.begin() + i);
        if (t.cur == i) t.cur = -1;
        else if (t.cur > i) --t.cur;
        Layout(t);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        t.tabs.clear();
        t.cur = -1;
        t.first = 0;
        Layout(t);
        return TRUE;
    case TCM_GETCURSEL: return t.cur;
    case TCM_SETCURSEL: {
        long long i = index(wp);
        if (!t.Valid(i)) return -1;
        int old = t.cur;
        t.cur = static_cast<int>(i);
        EnsureVisible(t, t.cur);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT: {
        long long i = index(wp);
        if (!lp || !t.Valid(i)) return FALSE;
        *reinterpret_cast<RECT*>(lp) = ItemRect(t, static_cast<int>(i));
        return TRUE;
    }
    case TCM_SETITEMSIZE: {
        LRESULT old = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(t.fixedW), static_cast<WORD>(ItemH(t))));
        t.fixedW = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)));
        t.fixedH = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp)));
        Layout(t);
        return old;
    }
    case TCM_SETPADDING:
        t.padX = std::max(0, static_cast<int>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)))));
        t.padY = std::max(0, static_cast<int>(static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp)))));
        Layout(t);
        return 0;
    case TCM_GETROWCOUNT: return t.rows;
    case TCM_ADJUSTRECT:
        if (!lp) return 0;
        *reinterpret_cast<RECT*>(lp) = Adjust(t, *reinterpret_cast<RECT*>(lp), wp != 0);
        return 0;
    case TCM_HITTEST: {
        auto* hi = reinterpret_cast<TCHITTESTINFO*>(lp);
        if (!hi) return -1;
        int i = HitTest(t, hi->pt);
        hi->flags = i >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
        return i;
    }
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = t.images;
        t.images = static_cast<HIMAGELIST>(lp);
        Layout(t);
        return static_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return static_cast<LRESULT>(t.images);
    case WM_HSCROLL:
        if (LOWORD(wp) == SB_THUMBPOSITION && !t.Multi()) {
            t.first = std::clamp<int>(static_cast<int16_t>(HIWORD(wp)), 0, std::max(0, t.Count() - 1));
            if (IsWindow(t.updown) && static_cast<HWND>(lp) != t.updown) SendMessage(t.updown, UDM_SETPOS32, 0, t.first);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int i = HitTest(t, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (i >= 0) Select(tp, i);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_LEFT || wp == VK_UP) Select(tp, std::max(0, t.cur - 1));
        else if (wp == VK_RIGHT || wp == VK_DOWN) Select(tp, std::min(t.Count() - 1, t.cur + 1));
        return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace win::controls
