// The "SysListView32" class: report rows under a real "SysHeader32" child,
// and icon, small-icon and list layouts; selection and focus states, hit
// testing, keys, scrolling and custom draw in all four.
//
// Decisions:
//  - the icon, small icon and list views are grids of equal cells, placed
//    from the item's index alone (auto-arranged): icon and small icon fill
//    rows left to right, as many cells a row as the client width holds (at
//    least one), so a resize arranges them again; the list fills columns
//    top to bottom, as many rows a column as the client height holds;
//  - icon cells: LVM_SETICONSPACING (cx, cy) when set, else the large
//    image's width + 30 (at least 74) by its height + 6 + two text lines;
//    LVIR_ICON is the cell's width by the large image's height + 4 (the
//    picture centred, 2 pixels below its top), LVIR_LABEL lies under it,
//    as wide as the cell, one text line high or two when the caption needs
//    them (never past the cell; always one with LVS_NOLABELWRAP);
//    LVIR_BOUNDS and LVIR_SELECTBOUNDS join the two; the selection fills
//    the label;
//  - small icon and list cells: one row high, as wide as the list column
//    (LVM_SETCOLUMNWIDTH in list view, else 16 average characters after
//    the images); inside, the state place, the small image and the label to
//    the cell's right edge, as in a report row's first column;
//  - scrolling: icon and small icon views scroll vertically by pixels
//    (SB_VERT: nMax = the rows' total height, nPage = client height, nPos =
//    pixel offset; a line is half a cell), horizontally only when a cell is
//    wider than the client; the list view scrolls horizontally only, by
//    whole columns (SB_HORZ: nMax = columns - 1, nPage = whole columns in
//    view, nPos = the first column; LVM_SCROLL's dx in pixels, rounded
//    away from zero to columns);
//  - keys move in two dimensions: in the icon views Up and Down go one row
//    (Down onto the last item when the row below is short), Left and Right
//    one cell within the row; in the list view Left and Right go one column
//    (Right onto the last item when the next column is short), Up and Down
//    one item;
//  - report view: the header is created with the list view (hidden with
//    LVS_NOCOLUMNHEADER or outside report view) and placed by HDM_LAYOUT and
//    SetWindowPos whenever the list view lays out, shifted left by the
//    horizontal scroll offset and widened by it; the columns live in the
//    list view and are mirrored into the header; a width the user drags in
//    the header comes back by HDN_ITEMCHANGED; header notifications are
//    passed on to the list view's parent, HDN_ITEMCLICK as LVN_COLUMNCLICK;
//  - row height: the largest of the font height + 2 and the heights of the
//    small and state image lists; rows start below the header;
//  - item geometry in column 0: the state image (when a state list is set),
//    then the icon (LVIR_ICON, as wide as the small images, 0 without), then
//    the label (LVIR_LABEL) to the column's right edge; LVIR_BOUNDS is the
//    whole row (all columns); LVIR_SELECTBOUNDS runs from the icon to the
//    label's end, or over the row with LVS_EX_FULLROWSELECT;
//  - scroll readout: SB_VERT nMin 0, nMax = count - 1, nPage = whole rows per
//    page, nPos = top index; SB_HORZ nMin 0, nMax = the columns' total width,
//    nPage = client width, nPos = pixel offset; the wheel scrolls three rows;
//  - images: the list view draws the item's image from its image list
//    (ImageList_Draw: the large one in icon view, the small one otherwise);
//    anything richer is the parent's through NM_CUSTOMDRAW (prepaint, item
//    prepaint, sub-item prepaint in report view, post-paint;
//    CDRF_SKIPDEFAULT suppresses the default drawing of an item or cell);
//  - check boxes (LVS_EX_CHECKBOXES): state image 1 unchecked, 2 checked in
//    LVIS_STATEIMAGEMASK; without a state image list the list view draws
//    the box itself in a 16-pixel state place; a press on the box or Space
//    on the focused row toggles it (LVN_ITEMCHANGED with the state bits);
//  - sub-item images (LVS_EX_SUBITEMIMAGES, LVM_SETITEM with iSubItem and
//    LVIF_IMAGE): the cell's text starts after the small image's width,
//    the picture being the parent's to draw like column 0's;
//  - painting covers only the rows (cells) the update region touches, and
//    a scroll by less than the view moves the pixels already drawn and
//    invalidates only what comes into view;
//  - owner data (LVS_OWNERDATA): the control keeps a row's state and
//    nothing else; LVM_SETITEMCOUNT sets how many rows there are (states of
//    the rows that stay are kept), and the owner draws them by
//    NM_CUSTOMDRAW; without it LVM_SETITEMCOUNT only makes room;
//  - state changes made by messages or by the user send LVN_ITEMCHANGED
//    (one per item whose state changed); clicks send NM_CLICK / NM_DBLCLK /
//    NM_RCLICK with the item and sub-item under the pointer (-1 over
//    nothing, which also clears the selection).

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/controls/ImageList.h"
#include "platform/win/controls/NativeControls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <vector>

namespace win::controls {
namespace {

struct Column {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    int subItem = 0;
};

struct Row {
    std::vector<std::string> texts; // by sub-item index
    std::vector<int> subImages;     // by sub-item index - 1, -1 none
    int image = -1;
    LPARAM param = 0;
    UINT state = 0;
};

struct View {
    HWND h = 0;
    HWND header = 0;
    std::vector<Column> cols;
    std::vector<Row> rows;
    int top = 0;     // report: the first row shown
    int scrollX = 0; // pixels; in the list view a whole number of columns
    int scrollY = 0; // icon and small icon views: pixels
    int listColW = 0; // the list view's column width, 0 = the default
    HFONT font = 0;
    HIMAGELIST normal = 0;
    HIMAGELIST small = 0;
    HIMAGELIST stateImages = 0;
    DWORD exStyle = 0;
    COLORREF bk = 0x00FFFFFF;
    COLORREF text = 0;
    COLORREF textBk = 0x00FFFFFF;
    LRESULT iconSpacing = 0;
    int anchor = -1;
    // Kept by Layout (every change of font, images, styles, size or header
    // runs it): asked for on every row of every paint.
    int rowH = 1;
    int headerH = 0;
    int fontH = 1;             // the font's height
    int cellW = 1, cellH = 1; // the icon, small icon and list views' cells
    bool focused = false;
    bool syncingHeader = false;

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
    int Count() const { return static_cast<int>(rows.size()); }
    bool Valid(long long i) const { return i >= 0 && i < Count(); }
    bool ValidCol(long long i) const { return i >= 0 && i < static_cast<int>(cols.size()); }
};

StateMap<View>& Views()
{
    static auto& m = *new StateMap<View>; // outlives static destructors
    return m;
}

int ImageH(HIMAGELIST il)
{
    int cx = 0, cy = 0;
    return il && ImageList_GetIconSize(il, &cx, &cy) ? cy : 0;
}

int ImageW(HIMAGELIST il)
{
    int cx = 0, cy = 0;
    return il && ImageList_GetIconSize(il, &cx, &cy) ? cx : 0;
}

constexpr int kCheckPlace = 16; // a drawn check box's place without a state image list
constexpr int kCheckBox = 13;

bool Checkboxes(const View& v) { return (v.exStyle & LVS_EX_CHECKBOXES) != 0; }

int StateW(const View& v) { return v.stateImages ? ImageW(v.stateImages) : Checkboxes(v) ? kCheckPlace : 0; }

int MeasureRowH(const View& v)
{
    return std::max({FontHeight(v.font) + 2, ImageH(v.small), ImageH(v.stateImages), Checkboxes(v) ? kCheckPlace : 0, 1});
}

int RowH(const View& v) { return v.rowH; }

int SubImage(const Row& r, int sub)
{
    return sub > 0 && static_cast<size_t>(sub) <= r.subImages.size() ? r.subImages[static_cast<size_t>(sub - 1)] : -1;
}

int MeasureHeaderH(const View& v)
{
    // Its own visibility: the list view itself may not show yet.
    if (!IsWindow(v.header) || !(GetWindowLong(v.header, GWL_STYLE) & WS_VISIBLE)) return 0;
    RECT r;
    GetClientRect(v.header, &r);
    return RectH(r);
}

int HeaderH(const View& v) { return v.headerH; }

int TotalWidth(const View& v)
{
    int w = 0;
    for (const Column& c : v.cols) w += c.cx;
    return w;
}

int PerPage(const View& v)
{
    RECT rc;
    GetClientRect(v.h, &rc);
    return std::max(0, (RectH(rc) - HeaderH(v)) / RowH(v));
}

int ColumnLeft(const View& v, int col)
{
    int x = -v.scrollX;
    for (int k = 0; k < col; ++k) x += v.cols[static_cast<size_t>(k)].cx;
    return x;
}

RECT RowRect(const View& v, int i)
{
    int y = HeaderH(v) + (i - v.top) * RowH(v);
    return RECT{-v.scrollX, y, -v.scrollX + TotalWidth(v), y + RowH(v)};
}

RECT IconRect(const View& v, int i)
{
    RECT r = RowRect(v, i);
    r.left += StateW(v);
    r.right = r.left + ImageW(v.small);
    return r;
}

RECT LabelRect(const View& v, int i)
{
    RECT r = RowRect(v, i);
    r.left = IconRect(v, i).right;
    int colRight = v.cols.empty() ? r.left : ColumnLeft(v, 0) + v.cols[0].cx;
    r.right = std::max(r.left, colRight);
    return r;
}

RECT CellRect(const View& v, int i, int col)
{
    RECT r = RowRect(v, i);
    if (col == 0) return LabelRect(v, i);
    r.left = ColumnLeft(v, col);
    r.right = r.left + v.cols[static_cast<size_t>(col)].cx;
    return r;
}

const std::string kNoText;

// ---- Icon, small icon and list views ----

enum class Mode { Icon, SmallIcon, List, Report };

Mode ModeOf(const View& v)
{
    switch (v.Style() & LVS_TYPEMASK) {
    case LVS_ICON: return Mode::Icon;
    case LVS_SMALLICON: return Mode::SmallIcon;
    case LVS_LIST: return Mode::List;
    default: return Mode::Report;
    }
}

// The cells of the icon views and the list view.
struct Grid {
    Mode mode = Mode::Icon;
    int cellW = 1, cellH = 1;
    int across = 1; // cells a row (icon views) or rows a column (list)
    int lines = 0;  // rows (icon views) or columns (list) of the items
    RECT client{};
    bool ColumnMajor() const { return mode == Mode::List; }
};

int IconCellW(const View& v)
{
    const int cx = static_cast<int>(LOWORD(static_cast<uintptr_t>(v.iconSpacing)));
    return cx > 0 ? cx : std::max(ImageW(v.normal) + 30, 74);
}

int IconCellH(const View& v)
{
    const int cy = static_cast<int>(HIWORD(static_cast<uintptr_t>(v.iconSpacing)));
    return cy > 0 ? cy : ImageH(v.normal) + 6 + 2 * FontHeight(ControlFont(v.font)) + 4;
}

int ListCellW(const View& v)
{
    if (v.listColW > 0) return v.listColW;
    return StateW(v) + ImageW(v.small) + 3 + 16 * AveCharWidth(ControlFont(v.font));
}

Grid GridOf(const View& v)
{
    Grid g;
    g.mode = ModeOf(v);
    GetClientRect(v.h, &g.client);
    g.cellW = v.cellW;
    g.cellH = v.cellH;
    g.across = g.ColumnMajor() ? std::max(1, static_cast<int>(g.client.bottom) / g.cellH)
                               : std::max(1, static_cast<int>(g.client.right) / g.cellW);
    g.lines = (v.Count() + g.across - 1) / g.across;
    return g;
}

// The cell's top-left in client coordinates.
POINT CellOrigin(const View& v, const Grid& g, int i)
{
    const int line = i / g.across, at = i % g.across;
    if (g.ColumnMajor()) return POINT{line * g.cellW - v.scrollX, at * g.cellH};
    return POINT{at * g.cellW - v.scrollX, line * g.cellH - v.scrollY};
}

// Text lines an icon label needs: one, or two when the caption is wider.
int IconLabelLines(const View& v, const Grid& g, int i)
{
    if (v.Style() & LVS_NOLABELWRAP) return 1;
    const std::string& text = v.rows[static_cast<size_t>(i)].texts.empty() ? kNoText : v.rows[static_cast<size_t>(i)].texts[0];
    return TextWidth(ControlFont(v.font), text) > g.cellW - 4 ? 2 : 1;
}

// The cell of item i in a grid view.
RECT GridCell(const View& v, const Grid& g, int i)
{
    const POINT o = CellOrigin(v, g, i);
    return RECT{o.x, o.y, o.x + g.cellW, o.y + g.cellH};
}

struct CellRects {
    RECT icon, label, bounds, select;
};

// The LVIR_* rectangles of item i in a grid view (one text measure).
CellRects GridRects(const View& v, const Grid& g, int i)
{
    const RECT cell = GridCell(v, g, i);
    CellRects r;
    if (g.mode == Mode::Icon) {
        r.icon = RECT{cell.left, cell.top, cell.right, cell.top + ImageH(v.normal) + 4};
        const int fh = v.fontH;
        const int bottom = std::max<int>(r.icon.bottom + fh + 2,
                                         std::min<int>(cell.bottom, r.icon.bottom + IconLabelLines(v, g, i) * fh + 2));
        r.label = RECT{cell.left, r.icon.bottom, cell.right, bottom};
        r.bounds = r.select = RECT{cell.left, cell.top, cell.right, bottom};
        return r;
    }
    r.icon = RECT{cell.left + StateW(v), cell.top, cell.left + StateW(v) + ImageW(v.small), cell.bottom};
    r.label = RECT{r.icon.right, cell.top, std::max(r.icon.right, cell.right), cell.bottom};
    r.select = RECT{r.icon.left, cell.top, r.label.right, cell.bottom};
    r.bounds = cell;
    return r;
}

RECT GridRect(const View& v, const Grid& g, int i, int code)
{
    if (code == LVIR_ICON && g.mode == Mode::Icon) {
        // Asked for at every picture drawn: no caption to measure.
        const RECT cell = GridCell(v, g, i);
        return RECT{cell.left, cell.top, cell.right, cell.top + ImageH(v.normal) + 4};
    }
    const CellRects r = GridRects(v, g, i);
    return code == LVIR_ICON ? r.icon : code == LVIR_LABEL ? r.label : code == LVIR_SELECTBOUNDS ? r.select : r.bounds;
}

// The pixels (icon views) or columns (list) there is to scroll over.
int GridExtent(const Grid& g) { return g.lines * (g.ColumnMajor() ? 1 : g.cellH); }

// Whole columns the list view shows.
int ListColumnsShown(const Grid& g) { return std::max(1, static_cast<int>(g.client.right) / g.cellW); }

void ClampGridScroll(View& v, const Grid& g)
{
    if (g.ColumnMajor()) {
        const int leftCol = std::clamp(v.scrollX / g.cellW, 0, std::max(0, g.lines - ListColumnsShown(g)));
        v.scrollX = leftCol * g.cellW;
        v.scrollY = 0;
        return;
    }
    v.scrollY = std::clamp(v.scrollY, 0, std::max(0, g.lines * g.cellH - static_cast<int>(g.client.bottom)));
    v.scrollX = std::clamp(v.scrollX, 0, std::max(0, g.across * g.cellW - static_cast<int>(g.client.right)));
}

// The item whose cell holds the client point p, -1 none.
int GridItemAt(const View& v, const Grid& g, POINT p)
{
    const int x = p.x + v.scrollX, y = p.y + (g.ColumnMajor() ? 0 : v.scrollY);
    if (x < 0 || y < 0) return -1;
    const int col = x / g.cellW, row = y / g.cellH;
    int i;
    if (g.ColumnMajor()) {
        if (row >= g.across) return -1;
        i = col * g.across + row;
    } else {
        if (col >= g.across) return -1;
        i = row * g.across + col;
    }
    return i < v.Count() ? i : -1;
}

int GridHitTest(const View& v, POINT p, UINT* flags)
{
    const Grid g = GridOf(v);
    UINT f = LVHT_NOWHERE;
    if (p.y < 0) f |= LVHT_ABOVE;
    if (p.y >= g.client.bottom) f |= LVHT_BELOW;
    if (p.x >= g.client.right) f |= LVHT_TORIGHT;
    int hit = -1;
    const int i = f == LVHT_NOWHERE ? GridItemAt(v, g, p) : -1;
    if (i >= 0) {
        auto in = [&](const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
        const CellRects r = GridRects(v, g, i);
        if (in(r.icon)) f = LVHT_ONITEMICON;
        else if (in(r.label)) f = LVHT_ONITEMLABEL;
        else if (g.mode != Mode::Icon && in(r.bounds) && p.x < r.icon.left) f = LVHT_ONITEMSTATEICON;
        if (f != LVHT_NOWHERE) hit = i;
    }
    if (flags) *flags = f;
    return hit;
}

// Items a page holds: whole rows (icon views) or whole columns (list).
int GridPerPage(const Grid& g)
{
    if (g.ColumnMajor()) return g.across * ListColumnsShown(g);
    return g.across * std::max(1, static_cast<int>(g.client.bottom) / g.cellH);
}

// The first item shown: in the top row (icon views) or the left column.
int GridTopIndex(const View& v, const Grid& g)
{
    if (g.ColumnMajor()) return std::min(v.Count(), (v.scrollX / g.cellW) * g.across);
    return std::min(v.Count(), (v.scrollY / g.cellH) * g.across);
}

// Where an arrow key, page key, Home or End moves the focus from cur.
int GridKeyTarget(const View& v, const Grid& g, int cur, UINT vk)
{
    const int n = v.Count(), last = n - 1;
    const int a = g.across;
    // "Across" moves within a line (a row of the icon views, a column of the
    // list); "along" moves from line to line.
    int along = 0, across = 0;
    switch (vk) {
    case VK_LEFT: (g.ColumnMajor() ? along : across) = -1; break;
    case VK_RIGHT: (g.ColumnMajor() ? along : across) = 1; break;
    case VK_UP: (g.ColumnMajor() ? across : along) = -1; break;
    case VK_DOWN: (g.ColumnMajor() ? across : along) = 1; break;
    case VK_PRIOR: return std::max(0, cur - GridPerPage(g));
    case VK_NEXT: return std::min(last, cur + GridPerPage(g));
    case VK_HOME: return 0;
    case VK_END: return last;
    default: return -1;
    }
    if (g.ColumnMajor() && across != 0) return std::clamp(cur + across, 0, last); // the list runs on
    if (across != 0) {
        const int at = cur % a + across;
        return at >= 0 && at < a && cur + across <= last ? cur + across : cur;
    }
    const int to = cur + along * a;
    if (to < 0) return cur;
    if (to > last) return last / a > cur / a ? last : cur; // a short last line
    return to;
}

void UpdateScroll(View& v)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    RECT rc;
    GetClientRect(v.h, &rc);
    if (ModeOf(v) != Mode::Report) {
        const Grid g = GridOf(v);
        if (g.ColumnMajor()) {
            si.nMax = std::max(0, g.lines - 1);
            si.nPage = static_cast<UINT>(ListColumnsShown(g));
            si.nPos = v.scrollX / g.cellW;
            SetScrollInfo(v.h, SB_HORZ, &si, TRUE);
            si.nMax = 0;
            si.nPage = 0;
            si.nPos = 0;
            SetScrollInfo(v.h, SB_VERT, &si, TRUE);
            return;
        }
        si.nMax = GridExtent(g);
        si.nPage = static_cast<UINT>(std::max<LONG>(0, rc.bottom));
        si.nPos = v.scrollY;
        SetScrollInfo(v.h, SB_VERT, &si, TRUE);
        si.nMax = g.across * g.cellW;
        si.nPage = static_cast<UINT>(std::max<LONG>(0, rc.right));
        si.nPos = v.scrollX;
        SetScrollInfo(v.h, SB_HORZ, &si, TRUE);
        return;
    }
    si.nMax = std::max(0, v.Count() - 1);
    si.nPage = static_cast<UINT>(PerPage(v));
    si.nPos = v.top;
    SetScrollInfo(v.h, SB_VERT, &si, TRUE);
    si.nMax = TotalWidth(v);
    si.nPage = static_cast<UINT>(std::max<LONG>(0, rc.right));
    si.nPos = v.scrollX;
    SetScrollInfo(v.h, SB_HORZ, &si, TRUE);
}

void Layout(View& v)
{
    v.rowH = MeasureRowH(v);
    v.fontH = FontHeight(ControlFont(v.font));
    const bool icons = ModeOf(v) == Mode::Icon;
    v.cellW = std::max(1, icons ? IconCellW(v) : ListCellW(v));
    v.cellH = std::max(1, icons ? IconCellH(v) : v.rowH);
    RECT rc;
    GetClientRect(v.h, &rc);
    if (ModeOf(v) == Mode::Report) {
        int maxTop = std::max(0, v.Count() - std::max(1, PerPage(v)));
        v.top = std::clamp(v.top, 0, maxTop);
        v.scrollX = std::clamp(v.scrollX, 0, std::max(0, TotalWidth(v) - static_cast<int>(rc.right)));
    }
    if (IsWindow(v.header)) {
        bool show = (v.Style() & LVS_TYPEMASK) == LVS_REPORT && !(v.Style() & LVS_NOCOLUMNHEADER);
        DWORD hs = static_cast<DWORD>(GetWindowLong(v.header, GWL_STYLE));
        DWORD want = show ? (hs & ~HDS_HIDDEN) : (hs | HDS_HIDDEN);
        if (want != hs) SetWindowLong(v.header, GWL_STYLE, static_cast<LONG>(want));
        RECT area{-v.scrollX, 0, rc.right, rc.bottom};
        WINDOWPOS wpos;
        HDLAYOUT lay;
        lay.prc = &area;
        lay.pwpos = &wpos;
        if (SendMessage(v.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay))) {
            SetWindowPos(v.header, 0, wpos.x, wpos.y, wpos.cx, wpos.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ShowWindow(v.header, show ? SW_SHOWNA : SW_HIDE);
    }
    v.headerH = MeasureHeaderH(v);
    if (ModeOf(v) != Mode::Report) ClampGridScroll(v, GridOf(v)); // arranged again to the new size
    UpdateScroll(v);
    InvalidateRect(v.h, nullptr, TRUE);
}

// Rows came or went: the header and the row height stay as they are.
void CountChanged(View& v)
{
    if (ModeOf(v) != Mode::Report) ClampGridScroll(v, GridOf(v));
    const int maxTop = std::max(0, v.Count() - std::max(1, PerPage(v)));
    v.top = std::clamp(v.top, 0, maxTop);
    UpdateScroll(v);
    InvalidateRect(v.h, nullptr, TRUE);
}

// Row i's place, when it shows.
void InvalidateRow(View& v, int i)
{
    const RECT row = ModeOf(v) == Mode::Report ? RowRect(v, i) : GridCell(v, GridOf(v), i);
    RECT client;
    GetClientRect(v.h, &client);
    RECT shown;
    if (IntersectRect(&shown, &row, &client)) InvalidateRect(v.h, &shown, TRUE);
}

void SyncHeaderItem(View& v, int col, bool insert)
{
    if (!IsWindow(v.header)) return;
    const Column& c = v.cols[static_cast<size_t>(col)];
    HDITEM it;
    it.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    it.cxy = c.cx;
    std::string text = c.text;
    it.pszText = text.data();
    it.fmt = (c.fmt & 3) | HDF_STRING;
    v.syncingHeader = true;
    SendMessage(v.header, insert ? HDM_INSERTITEM : HDM_SETITEM, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&it));
    v.syncingHeader = false;
}

std::string& TextOf(Row& r, int sub)
{
    if (r.texts.size() <= static_cast<size_t>(sub)) r.texts.resize(static_cast<size_t>(sub) + 1);
    return r.texts[static_cast<size_t>(sub)];
}

std::string TextAt(const Row& r, int sub)
{
    return static_cast<size_t>(sub) < r.texts.size() ? r.texts[static_cast<size_t>(sub)] : std::string();
}

void ItemChanged(View& v, int i, UINT oldState, UINT newState)
{
    if (oldState == newState) return;
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    nm.lParam = v.rows[static_cast<size_t>(i)].param;
    NotifyParent(v.h, LVN_ITEMCHANGED, nm);
}

// Sets the state bits in mask of item i (-1: all items), notifying each change.
void SetState(const std::shared_ptr<View>& vp, long long i, UINT state, UINT mask)
{
    View& v = *vp;
    // One selected item only with LVS_SINGLESEL; one focused item always.
    std::vector<std::pair<int, UINT>> changes;
    for (int k = 0; k < v.Count(); ++k) {
        UINT old = v.rows[static_cast<size_t>(k)].state;
        UINT now = old;
        if (i < 0 || k == i) {
            now = (old & ~mask) | (state & mask);
        } else {
            if ((mask & state & LVIS_FOCUSED)) now &= ~LVIS_FOCUSED;
            if ((mask & state & LVIS_SELECTED) && (v.Style() & LVS_SINGLESEL)) now &= ~LVIS_SELECTED;
        }
        if (now != old) changes.emplace_back(k, old);
        v.rows[static_cast<size_t>(k)].state = now;
    }
    InvalidateRect(v.h, nullptr, TRUE);
    for (auto [k, old] : changes) {
        if (!v.Valid(k)) break;
        ItemChanged(v, k, old, v.rows[static_cast<size_t>(k)].state);
    }
}

void EnsureVisible(View& v, int i, bool partialOk)
{
    if (!v.Valid(i)) return;
    if (ModeOf(v) != Mode::Report) {
        const Grid g = GridOf(v);
        const RECT b = GridRect(v, g, i, LVIR_BOUNDS);
        if (g.ColumnMajor()) {
            const int col = i / g.across, left = v.scrollX / g.cellW, shown = ListColumnsShown(g);
            if (col < left) v.scrollX = col * g.cellW;
            else if (col >= left + shown) v.scrollX = (col - shown + 1) * g.cellW;
        } else if (b.top < 0 || (!partialOk && b.bottom > g.client.bottom) || b.top >= g.client.bottom) {
            v.scrollY += b.top < 0 ? b.top : std::min<int>(b.top, b.bottom - g.client.bottom);
        }
        Layout(v);
        return;
    }
    int page = std::max(1, PerPage(v));
    if (i < v.top) v.top = i;
    else if (i >= v.top + page + (partialOk ? 1 : 0)) v.top = i - page + 1;
    Layout(v);
}

int HitTest(const View& v, POINT p, UINT* flags, int* sub)
{
    if (ModeOf(v) != Mode::Report) {
        if (sub) *sub = 0;
        return GridHitTest(v, p, flags);
    }
    RECT rc;
    GetClientRect(v.h, &rc);
    UINT f = LVHT_NOWHERE;
    int hit = -1, s = 0;
    int hh = HeaderH(v);
    if (p.y < hh) {
        f = LVHT_ABOVE;
    } else {
        int i = v.top + (p.y - hh) / RowH(v);
        if (i >= v.Count()) {
            f = LVHT_NOWHERE | (p.y >= rc.bottom ? LVHT_BELOW : 0);
        } else if (p.x >= -v.scrollX + TotalWidth(v)) {
            f = LVHT_NOWHERE | LVHT_TORIGHT;
        } else {
            RECT icon = IconRect(v, i);
            RECT row = RowRect(v, i);
            if (p.x < icon.left && p.x >= row.left) f = LVHT_ONITEMSTATEICON;
            else if (p.x < icon.right && p.x >= icon.left) f = LVHT_ONITEMICON;
            else if (p.x >= row.left) f = LVHT_ONITEMLABEL;
            if (f != LVHT_NOWHERE) hit = i;
            for (int c = 0; c < static_cast<int>(v.cols.size()); ++c) {
                int l = ColumnLeft(v, c);
                if (p.x >= l && p.x < l + v.cols[static_cast<size_t>(c)].cx) s = c;
            }
        }
    }
    if (flags) *flags = f;
    if (sub) *sub = s;
    return hit;
}

LRESULT CustomDraw(View& v, DWORD stage, HDC dc, RECT rc, int item, int sub)
{
    NMLVCUSTOMDRAW cd;
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    cd.nmcd.dwItemSpec = static_cast<uintptr_t>(std::max(0, item));
    if (v.Valid(item)) {
        const Row& r = v.rows[static_cast<size_t>(item)];
        cd.nmcd.uItemState = ((r.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((r.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = r.param;
    }
    cd.clrText = v.text;
    cd.clrTextBk = v.textBk;
    cd.iSubItem = sub;
    return NotifyParent(v.h, NM_CUSTOMDRAW, cd);
}

// The list view's own check box, in the state place of row i.
void DrawCheckBox(View& v, HDC dc, int i, bool checked)
{
    const RECT row = RowRect(v, i);
    const int x = row.left + (kCheckPlace - kCheckBox) / 2, y = row.top + (RectH(row) - kCheckBox) / 2;
    RECT box{x, y, x + kCheckBox, y + kCheckBox};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&box, -1, -1);
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    if (!checked) return;
    // A tick of seven columns, three pixels high each.
    static const int drop[7] = {2, 3, 4, 3, 2, 1, 0};
    HBRUSH ink = GetSysColorBrush(COLOR_WINDOWTEXT);
    for (int k = 0; k < 7; ++k) {
        RECT stroke{x + 3 + k, y + 3 + drop[k], x + 4 + k, y + 6 + drop[k]};
        FillRect(dc, &stroke, ink);
    }
}

void DrawCell(View& v, HDC dc, int i, int col, bool selected)
{
    const Row& r = v.rows[static_cast<size_t>(i)];
    const Column& c = v.cols[static_cast<size_t>(col)];
    RECT cell = CellRect(v, i, col);
    if (col == 0) {
        const UINT stateImage = STATEIMAGEINDEX(r.state);
        if (stateImage > 0 && v.stateImages) {
            const RECT row = RowRect(v, i);
            ImageList_Draw(v.stateImages, static_cast<int>(stateImage) - 1, dc, row.left,
                           row.top + (RectH(row) - ImageH(v.stateImages)) / 2, ILD_TRANSPARENT);
        } else if (stateImage > 0 && Checkboxes(v)) {
            DrawCheckBox(v, dc, i, stateImage == 2);
        }
    }
    if (col == 0 && v.small && r.image >= 0) {
        RECT icon = IconRect(v, i);
        ImageList_Draw(v.small, r.image, dc, icon.left, icon.top + (RectH(icon) - ImageH(v.small)) / 2, ILD_TRANSPARENT);
    }
    if (col > 0 && (v.exStyle & LVS_EX_SUBITEMIMAGES) && SubImage(r, c.subItem) >= 0) {
        // The picture is the parent's to draw; its place is kept.
        cell.left += ImageW(v.small);
    }
    const std::string& text = static_cast<size_t>(c.subItem) < r.texts.size() ? r.texts[static_cast<size_t>(c.subItem)] : kNoText;
    if (text.empty()) return;
    RECT tr = cell;
    InflateRect(&tr, -3, 0);
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : v.text);
    UINT align = (c.fmt & 3) == LVCFMT_RIGHT ? DT_RIGHT : (c.fmt & 3) == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    DrawText(dc, text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
}

// One cell of a grid view, drawn the list view's way.
void DrawGridItem(View& v, HDC dc, const Grid& g, const CellRects& rects, int i, bool selected)
{
    const Row& r = v.rows[static_cast<size_t>(i)];
    const RECT& icon = rects.icon;
    const RECT& label = rects.label;
    const std::string& text = r.texts.empty() ? kNoText : r.texts[0];
    if (selected) FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : v.text);
    if (g.mode == Mode::Icon) {
        if (v.normal && r.image >= 0)
            ImageList_Draw(v.normal, r.image, dc, icon.left + (RectW(icon) - ImageW(v.normal)) / 2, icon.top + 2,
                           ILD_TRANSPARENT);
        RECT tr = label;
        InflateRect(&tr, -2, -1);
        const UINT wrap = (v.Style() & LVS_NOLABELWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
        if (!text.empty()) DrawText(dc, text, -1, &tr, DT_CENTER | wrap | DT_NOPREFIX | DT_END_ELLIPSIS);
        return;
    }
    const UINT stateImage = STATEIMAGEINDEX(r.state);
    const RECT& cell = rects.bounds;
    if (stateImage > 0 && v.stateImages)
        ImageList_Draw(v.stateImages, static_cast<int>(stateImage) - 1, dc, cell.left,
                       cell.top + (RectH(cell) - ImageH(v.stateImages)) / 2, ILD_TRANSPARENT);
    if (v.small && r.image >= 0)
        ImageList_Draw(v.small, r.image, dc, icon.left, icon.top + (RectH(icon) - ImageH(v.small)) / 2, ILD_TRANSPARENT);
    RECT tr = label;
    InflateRect(&tr, -2, 0);
    if (!text.empty()) DrawText(dc, text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// The icon, small icon and list views: only the cells the update region
// touches are drawn.
void PaintGrid(View& v, HDC dc, const RECT& want, LRESULT pre)
{
    const Grid g = GridOf(v);
    const bool showSel = v.focused || (v.Style() & LVS_SHOWSELALWAYS);
    // The lines (rows or columns) and the places across them in view.
    int line0, line1, at0 = 0, at1 = g.across - 1;
    if (g.ColumnMajor()) {
        line0 = (want.left + v.scrollX) / g.cellW;
        line1 = (want.right - 1 + v.scrollX) / g.cellW;
        at0 = std::max(0, static_cast<int>(want.top) / g.cellH);
        at1 = std::min(g.across - 1, static_cast<int>(want.bottom - 1) / g.cellH);
    } else {
        line0 = (want.top + v.scrollY) / g.cellH;
        line1 = (want.bottom - 1 + v.scrollY) / g.cellH;
        at0 = std::max(0, static_cast<int>(want.left + v.scrollX) / g.cellW);
        at1 = std::min(g.across - 1, static_cast<int>(want.right - 1 + v.scrollX) / g.cellW);
    }
    line0 = std::max(0, line0);
    line1 = std::min(g.lines - 1, line1);
    for (int line = line0; line <= line1; ++line) {
        for (int at = at0; at <= at1; ++at) {
            const int i = line * g.across + at;
            if (!v.Valid(i)) break;
            const CellRects rects = GridRects(v, g, i);
            const RECT& bounds = rects.bounds;
            LRESULT itemRes = CDRF_DODEFAULT;
            if (pre & CDRF_NOTIFYITEMDRAW) itemRes = CustomDraw(v, CDDS_ITEMPREPAINT, dc, bounds, i, 0);
            if (!v.Valid(i)) return;
            if (!(itemRes & CDRF_SKIPDEFAULT)) {
                const UINT state = v.rows[static_cast<size_t>(i)].state;
                DrawGridItem(v, dc, g, rects, i, showSel && (state & LVIS_SELECTED));
                if (v.focused && (state & LVIS_FOCUSED)) {
                    RECT f = rects.label;
                    DrawFocusRect(dc, &f);
                }
            }
            if (itemRes & CDRF_NOTIFYPOSTPAINT) CustomDraw(v, CDDS_ITEMPOSTPAINT, dc, bounds, i, 0);
            if (!v.Valid(i)) return;
        }
    }
}

void Paint(View& v, HDC dc)
{
    RECT client;
    GetClientRect(v.h, &client);
    // Only what the update region (or the caller's clip) asks for.
    RECT want = client;
    RECT clip;
    if (GetClipBox(dc, &clip) != NULLREGION && clip.right > clip.left) IntersectRect(&want, &want, &clip);
    int saved = SaveDC(dc);
    HBRUSH bk = CreateSolidBrush(v.bk);
    FillRect(dc, &want, bk);
    DeleteObject(bk);
    SelectObject(dc, ControlFont(v.font));
    SetBkMode(dc, TRANSPARENT);
    LRESULT pre = CustomDraw(v, CDDS_PREPAINT, dc, client, -1, 0);
    if (ModeOf(v) != Mode::Report) {
        PaintGrid(v, dc, want, pre);
        if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(v, CDDS_POSTPAINT, dc, client, -1, 0);
        RestoreDC(dc, saved);
        return;
    }
    int hh = HeaderH(v);
    IntersectClipRect(dc, 0, hh, client.right, client.bottom);
    bool full = v.exStyle & LVS_EX_FULLROWSELECT;
    bool showSel = v.focused || (v.Style() & LVS_SHOWSELALWAYS);
    const int rh = RowH(v);
    const int first = v.top + std::max(0, static_cast<int>(want.top) - hh) / rh;
    const int last = std::min({v.Count(), v.top + PerPage(v) + 1, v.top + std::max(0, static_cast<int>(want.bottom) - hh + rh - 1) / rh});
    for (int i = first; i < last; ++i) {
        RECT row = RowRect(v, i);
        LRESULT itemRes = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW) itemRes = CustomDraw(v, CDDS_ITEMPREPAINT, dc, row, i, 0);
        if (!v.Valid(i)) break;
        if (!(itemRes & CDRF_SKIPDEFAULT)) {
            bool selected = showSel && (v.rows[static_cast<size_t>(i)].state & LVIS_SELECTED);
            if (selected) {
                RECT sel = full ? row : LabelRect(v, i);
                FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
            for (int c = 0; c < static_cast<int>(v.cols.size()); ++c) {
                if (itemRes & CDRF_NOTIFYSUBITEMDRAW) {
                    LRESULT sr = CustomDraw(v, CDDS_ITEMPREPAINT | CDDS_SUBITEM, dc, CellRect(v, i, c), i, c);
                    if (!v.Valid(i)) break;
                    if (sr & CDRF_SKIPDEFAULT) continue;
                }
                DrawCell(v, dc, i, c, selected && (full || c == 0));
            }
            if (v.Valid(i) && v.focused && (v.rows[static_cast<size_t>(i)].state & LVIS_FOCUSED)) {
                RECT f = full ? row : LabelRect(v, i);
                DrawFocusRect(dc, &f);
            }
            if (v.exStyle & LVS_EX_GRIDLINES) {
                HBRUSH grid = GetSysColorBrush(COLOR_BTNFACE);
                RECT line{row.left, row.bottom - 1, row.right, row.bottom};
                FillRect(dc, &line, grid);
                for (int c = 1; c <= static_cast<int>(v.cols.size()); ++c) {
                    int x = ColumnLeft(v, c) - 1;
                    RECT vl{x, row.top, x + 1, row.bottom};
                    FillRect(dc, &vl, grid);
                }
            }
        }
        if (itemRes & CDRF_NOTIFYPOSTPAINT) CustomDraw(v, CDDS_ITEMPOSTPAINT, dc, row, i, 0);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(v, CDDS_POSTPAINT, dc, client, -1, 0);
    RestoreDC(dc, saved);
}

// Unchecked <-> checked; other state images are left alone.
void ToggleCheck(const std::shared_ptr<View>& vp, int i)
{
    const UINT now = STATEIMAGEINDEX(vp->rows[static_cast<size_t>(i)].state);
    if (now != 1 && now != 2) return;
    SetState(vp, i, INDEXTOSTATEIMAGEMASK(now == 1 ? 2 : 1), LVIS_STATEIMAGEMASK);
}

void Click(const std::shared_ptr<View>& vp, UINT code, LPARAM lp, WPARAM keys)
{
    View& v = *vp;
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    UINT flags = 0;
    int sub = 0;
    int i = HitTest(v, p, &flags, &sub);
    if (code == NM_CLICK && i >= 0 && (flags & LVHT_ONITEMSTATEICON) && Checkboxes(v)) ToggleCheck(vp, i);
    if (!v.Valid(i)) i = -1;
    if (code == NM_CLICK || code == NM_RCLICK) {
        if (i < 0) {
            if (!(keys & (MK_CONTROL | MK_SHIFT))) SetState(vp, -1, 0, LVIS_SELECTED);
        } else if (code == NM_RCLICK && (v.rows[static_cast<size_t>(i)].state & LVIS_SELECTED)) {
            SetState(vp, i, LVIS_FOCUSED, LVIS_FOCUSED);
        } else if ((keys & MK_SHIFT) && v.Valid(v.anchor) && !(v.Style() & LVS_SINGLESEL)) {
            int a = std::min(v.anchor, i), b = std::max(v.anchor, i);
            for (int k = 0; k < v.Count() && v.Valid(k); ++k)
                SetState(vp, k, (k >= a && k <= b) ? LVIS_SELECTED : 0, LVIS_SELECTED);
            SetState(vp, i, LVIS_FOCUSED, LVIS_FOCUSED);
        } else if ((keys & MK_CONTROL) && !(v.Style() & LVS_SINGLESEL)) {
            UINT sel = v.rows[static_cast<size_t>(i)].state & LVIS_SELECTED;
            SetState(vp, i, (sel ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            v.anchor = i;
        } else {
            for (int k = 0; k < v.Count() && v.Valid(k); ++k)
                if (k != i) SetState(vp, k, 0, LVIS_SELECTED);
            if (v.Valid(i)) SetState(vp, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            v.anchor = i;
        }
    }
    if (!IsWindow(v.h)) return;
    NMITEMACTIVATE nm;
    nm.iItem = i;
    nm.iSubItem = sub;
    nm.ptAction = p;
    nm.uKeyFlags = static_cast<UINT>(keys);
    if (v.Valid(i)) nm.lParam = v.rows[static_cast<size_t>(i)].param;
    NotifyParent(v.h, code, nm);
}

// Moves what is drawn in area by (dx, dy) with one blit and invalidates only
// what comes into view. False when that cannot be done (the area not wholly
// shown, a paint pending, a move of the area's size or more), and the
// caller lays out and repaints everything.
bool BlitScroll(View& v, const RECT& area, int dx, int dy)
{
    const int w = RectW(area), hgt = RectH(area);
    if ((dx == 0 && dy == 0) || std::abs(dx) >= w || std::abs(dy) >= hgt || !IsWindowVisible(v.h)) return false;
    RECT pending;
    if (GetUpdateRect(v.h, &pending, FALSE)) return false;
    HDC dc = GetDC(v.h);
    if (!dc) return false;
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    RECT shown;
    if (GetClipBox(dc, &shown) != SIMPLEREGION || !EqualRect(&shown, &area)) {
        ReleaseDC(v.h, dc);
        return false;
    }
    BitBlt(dc, area.left + std::max(dx, 0), area.top + std::max(dy, 0), w - std::abs(dx), hgt - std::abs(dy), dc,
           area.left + std::max(-dx, 0), area.top + std::max(-dy, 0), SRCCOPY);
    ReleaseDC(v.h, dc);
    if (dy != 0) {
        const RECT strip = dy > 0 ? RECT{area.left, area.top, area.right, area.top + dy}
                                  : RECT{area.left, area.bottom + dy, area.right, area.bottom};
        InvalidateRect(v.h, &strip, TRUE);
    }
    if (dx != 0) {
        const RECT strip = dx > 0 ? RECT{area.left, area.top, area.left + dx, area.bottom}
                                  : RECT{area.right + dx, area.top, area.right, area.bottom};
        InvalidateRect(v.h, &strip, TRUE);
    }
    return true;
}

// A report scroll by whole rows.
bool MoveRows(View& v, int rows)
{
    RECT rc;
    GetClientRect(v.h, &rc);
    const int maxTop = std::max(0, v.Count() - std::max(1, PerPage(v)));
    const int top = std::clamp(v.top + rows, 0, maxTop);
    const int hh = HeaderH(v);
    const int shift = (v.top - top) * RowH(v); // how far the drawn rows move down
    if (!BlitScroll(v, RECT{0, hh, rc.right, rc.bottom}, 0, shift)) return false;
    v.top = top;
    UpdateScroll(v);
    return true;
}

// A grid view's scroll: dx, dy in pixels (the list's dx in whole columns).
void ScrollGrid(View& v, int dx, int dy)
{
    const Grid g = GridOf(v);
    const int oldX = v.scrollX, oldY = v.scrollY;
    v.scrollX += g.ColumnMajor() ? dx * g.cellW : dx;
    v.scrollY += dy;
    ClampGridScroll(v, g);
    if (v.scrollX == oldX && v.scrollY == oldY) return;
    if (BlitScroll(v, g.client, oldX - v.scrollX, oldY - v.scrollY)) {
        UpdateScroll(v);
        return;
    }
    Layout(v);
}

void Scroll(View& v, int rows, int dx)
{
    if (dx == 0 && MoveRows(v, rows)) return;
    v.top += rows;
    v.scrollX += dx;
    Layout(v);
}

// Where a key moves the focus from cur in report rows; -1 for other keys.
int ReportKeyTarget(const View& v, int cur, UINT vk)
{
    const int page = std::max(1, PerPage(v) - 1);
    switch (vk) {
    case VK_UP: return std::max(0, cur - 1);
    case VK_DOWN: return cur + 1;
    case VK_PRIOR: return std::max(0, cur - page);
    case VK_NEXT: return cur + page;
    case VK_HOME: return 0;
    case VK_END: return v.Count() - 1;
    default: return -1;
    }
}

void KeyDown(const std::shared_ptr<View>& vp, UINT vk)
{
    View& v = *vp;
    if (v.Count() == 0) return;
    int cur = static_cast<int>(SendMessage(v.h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (vk == VK_SPACE) {
        if (Checkboxes(v) && v.Valid(cur)) ToggleCheck(vp, cur);
        return;
    }
    if (cur < 0) cur = 0;
    int target = ModeOf(v) == Mode::Report ? ReportKeyTarget(v, cur, vk) : GridKeyTarget(v, GridOf(v), cur, vk);
    if (target < 0) return;
    target = std::clamp(target, 0, v.Count() - 1);
    for (int k = 0; k < v.Count() && v.Valid(k); ++k)
        if (k != target) SetState(vp, k, 0, LVIS_SELECTED);
    if (v.Valid(target)) SetState(vp, target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    v.anchor = target;
    EnsureVisible(v, target, false);
}

// An index argument: wParam read as a signed 32-bit value.
long long ArgIndex(WPARAM w) { return static_cast<long long>(static_cast<int32_t>(static_cast<uint32_t>(w))); }

// Creation, size, style, font, focus, painting and the header's notices.
LRESULT ViewWindowMessage(const std::shared_ptr<View>& vp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    View& v = *vp;
    switch (msg) {
    case WM_CREATE:
        v.bk = GetSysColor(COLOR_WINDOW);
        v.text = GetSysColor(COLOR_WINDOWTEXT);
        v.textBk = GetSysColor(COLOR_WINDOW);
        v.header = CreateWindowEx(0, "SysHeader32", "", WS_CHILD | HDS_BUTTONS, 0, 0, 0, 0, h, 0, 0, nullptr);
        Layout(v);
        return 0;
    case WM_NCDESTROY:
        ForgetScrollInfo(h);
        Views().Drop(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SIZE:
    case WM_STYLECHANGED: Layout(v); return 0;
    case WM_SETFONT:
        v.font = static_cast<HFONT>(wp);
        if (IsWindow(v.header)) SendMessage(v.header, WM_SETFONT, wp, lp);
        Layout(v);
        return 0;
    case WM_GETFONT: return static_cast<LRESULT>(v.font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
        v.focused = true;
        InvalidateRect(h, nullptr, TRUE);
        NMHDR nm;
        NotifyParent(h, NM_SETFOCUS, nm);
        return 0;
    }
    case WM_KILLFOCUS: {
        v.focused = false;
        InvalidateRect(h, nullptr, TRUE);
        NMHDR nm;
        NotifyParent(h, NM_KILLFOCUS, nm);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (wp) {
            Paint(v, static_cast<HDC>(wp));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc) Paint(v, dc);
            EndPaint(h, &ps);
        }
        return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (!hdr || hdr->hwndFrom != v.header || !IsWindow(v.header)) return DefWindowProc(h, msg, wp, lp);
        auto* nmh = reinterpret_cast<NMHEADER*>(lp);
        if (hdr->code == HDN_ITEMCHANGED && !v.syncingHeader && v.ValidCol(nmh->iItem) && nmh->pitem &&
            (nmh->pitem->mask & HDI_WIDTH)) {
            v.cols[static_cast<size_t>(nmh->iItem)].cx = std::max(0, nmh->pitem->cxy);
            UpdateScroll(v);
            InvalidateRect(h, nullptr, TRUE);
        }
        HWND parent = GetParent(h);
        LRESULT r = parent ? SendMessage(parent, WM_NOTIFY, wp, lp) : 0;
        if (hdr->code == HDN_ITEMCLICK && IsWindow(h) && !(v.Style() & LVS_NOSORTHEADER)) {
            NMLISTVIEW nm;
            nm.iItem = -1;
            nm.iSubItem = nmh->iItem;
            NotifyParent(h, LVN_COLUMNCLICK, nm);
        }
        return r;
    }

    // ---- Columns ----
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Columns.
LRESULT ViewColumns(const std::shared_ptr<View>& vp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    View& v = *vp;
    switch (msg) {
    case LVM_INSERTCOLUMN: {
        const auto* c = reinterpret_cast<const LVCOLUMN*>(lp);
        long long i = ArgIndex(wp);
        if (!c || i < 0) return -1;
        i = std::min<long long>(i, static_cast<long long>(v.cols.size()));
        Column col;
        if (c->mask & LVCF_TEXT) col.text = c->pszText ? c->pszText : "";
        if (c->mask & LVCF_FMT) col.fmt = c->fmt;
        if (c->mask & LVCF_WIDTH) col.cx = std::max(0, c->cx);
        col.subItem = (c->mask & LVCF_SUBITEM) ? std::max(0, c->iSubItem) : static_cast<int>(i);
        v.cols.insert(v.cols.begin() + i, col);
        SyncHeaderItem(v, static_cast<int>(i), true);
        Layout(v);
        return static_cast<LRESULT>(i);
    }
    case LVM_SETCOLUMN: {
        const auto* c = reinterpret_cast<const LVCOLUMN*>(lp);
        long long i = ArgIndex(wp);
        if (!c || !v.ValidCol(i)) return FALSE;
        Column& col = v.cols[static_cast<size_t>(i)];
        if (c->mask & LVCF_TEXT) col.text = c->pszText ? c->pszText : "";
        if (c->mask & LVCF_FMT) col.fmt = c->fmt;
        if (c->mask & LVCF_WIDTH) col.cx = std::max(0, c->cx);
        if (c->mask & LVCF_SUBITEM) col.subItem = std::max(0, c->iSubItem);
        SyncHeaderItem(v, static_cast<int>(i), false);
        Layout(v);
        return TRUE;
    }
    case LVM_GETCOLUMN: {
        auto* c = reinterpret_cast<LVCOLUMN*>(lp);
        long long i = ArgIndex(wp);
        if (!c || !v.ValidCol(i)) return FALSE;
        const Column& col = v.cols[static_cast<size_t>(i)];
        if (c->mask & LVCF_TEXT) CopyOut(col.text, c->pszText, c->cchTextMax);
        if (c->mask & LVCF_FMT) c->fmt = col.fmt;
        if (c->mask & LVCF_WIDTH) c->cx = col.cx;
        if (c->mask & LVCF_SUBITEM) c->iSubItem = col.subItem;
        return TRUE;
    }
    case LVM_DELETECOLUMN: {
        long long i = ArgIndex(wp);
        if (!v.ValidCol(i)) return FALSE;
        v.cols.erase(v.cols.begin() + i);
        if (IsWindow(v.header)) SendMessage(v.header, HDM_DELETEITEM, static_cast<WPARAM>(i), 0);
        Layout(v);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        long long i = ArgIndex(wp);
        return v.ValidCol(i) ? v.cols[static_cast<size_t>(i)].cx : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        if (ModeOf(v) == Mode::List) {
            // The one width of all the list's columns.
            v.listColW = std::max(0, static_cast<int>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)))));
            Layout(v);
            return TRUE;
        }
        long long i = ArgIndex(wp);
        if (!v.ValidCol(i)) return FALSE;
        Column& col = v.cols[static_cast<size_t>(i)];
        int cx = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)));
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
            int w = 0;
            for (const Row& r : v.rows) w = std::max(w, TextWidth(v.font, TextAt(r, col.subItem)));
            if (i == 0) w += ImageW(v.small) + ImageW(v.stateImages);
            if (cx == LVSCW_AUTOSIZE_USEHEADER) w = std::max(w, TextWidth(v.font, col.text));
            cx = w + 12;
        }
        col.cx = std::max(0, cx);
        SyncHeaderItem(v, static_cast<int>(i), false);
        Layout(v);
        return TRUE;
    }
    case LVM_GETHEADER: return static_cast<LRESULT>(v.header);

    // ---- Items ----
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Items, their texts and states, and sorting.
LRESULT ViewItems(const std::shared_ptr<View>& vp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    View& v = *vp;
    switch (msg) {
    case LVM_GETITEMCOUNT: return v.Count();
    case LVM_INSERTITEM: {
        const auto* it = reinterpret_cast<const LVITEM*>(lp);
        if (!it || it->iSubItem != 0 || it->iItem < 0) return -1;
        int i = std::min(it->iItem, v.Count());
        Row r;
        if (it->mask & LVIF_TEXT) TextOf(r, 0) = it->pszText ? it->pszText : "";
        if (it->mask & LVIF_IMAGE) r.image = it->iImage;
        if (it->mask & LVIF_PARAM) r.param = it->lParam;
        if (it->mask & LVIF_STATE) r.state = it->state & it->stateMask;
        if (Checkboxes(v) && !STATEIMAGEINDEX(r.state)) r.state |= INDEXTOSTATEIMAGEMASK(1);
        v.rows.insert(v.rows.begin() + i, std::move(r));
        if (v.anchor >= i) ++v.anchor;
        CountChanged(v);
        NMLISTVIEW nm;
        nm.iItem = i;
        NotifyParent(h, LVN_INSERTITEM, nm);
        return i;
    }
    case LVM_SETITEM: {
        const auto* it = reinterpret_cast<const LVITEM*>(lp);
        if (!it || !v.Valid(it->iItem) || it->iSubItem < 0) return FALSE;
        Row& r = v.rows[static_cast<size_t>(it->iItem)];
        if (it->mask & LVIF_TEXT) TextOf(r, it->iSubItem) = it->pszText ? it->pszText : "";
        if (it->iSubItem == 0) {
            if (it->mask & LVIF_IMAGE) r.image = it->iImage;
            if (it->mask & LVIF_PARAM) r.param = it->lParam;
        } else if (it->mask & LVIF_IMAGE) {
            const size_t at = static_cast<size_t>(it->iSubItem - 1);
            if (r.subImages.size() <= at) r.subImages.resize(at + 1, -1);
            r.subImages[at] = it->iImage;
        }
        InvalidateRow(v, it->iItem);
        if (it->iSubItem == 0 && (it->mask & LVIF_STATE)) SetState(vp, it->iItem, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_GETITEM: {
        auto* it = reinterpret_cast<LVITEM*>(lp);
        if (!it || !v.Valid(it->iItem) || it->iSubItem < 0) return FALSE;
        const Row& r = v.rows[static_cast<size_t>(it->iItem)];
        if (it->mask & LVIF_TEXT) CopyOut(TextAt(r, it->iSubItem), it->pszText, it->cchTextMax);
        if (it->mask & LVIF_IMAGE) it->iImage = it->iSubItem == 0 ? r.image : SubImage(r, it->iSubItem);
        if (it->mask & LVIF_PARAM) it->lParam = r.param;
        if (it->mask & LVIF_STATE) it->state = r.state & it->stateMask;
        return TRUE;
    }
    case LVM_SETITEMTEXT: {
        const auto* it = reinterpret_cast<const LVITEM*>(lp);
        long long i = ArgIndex(wp);
        if (!it || !v.Valid(i) || it->iSubItem < 0) return FALSE;
        TextOf(v.rows[static_cast<size_t>(i)], it->iSubItem) = it->pszText ? it->pszText : "";
        InvalidateRow(v, static_cast<int>(i));
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        auto* it = reinterpret_cast<LVITEM*>(lp);
        long long i = ArgIndex(wp);
        if (!it || !v.Valid(i) || it->iSubItem < 0) return 0;
        return CopyOut(TextAt(v.rows[static_cast<size_t>(i)], it->iSubItem), it->pszText, it->cchTextMax);
    }
    case LVM_DELETEITEM: {
        long long i = ArgIndex(wp);
        if (!v.Valid(i)) return FALSE;
        NMLISTVIEW nm;
        nm.iItem = static_cast<int>(i);
        nm.lParam = v.rows[static_cast<size_t>(i)].param;
        NotifyParent(h, LVN_DELETEITEM, nm);
        if (!IsWindow(h) || !v.Valid(i)) return FALSE;
        v.rows.erase(v.rows.begin() + i);
        if (v.anchor == i) v.anchor = -1;
        else if (v.anchor > i) --v.anchor;
        CountChanged(v);
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm;
        nm.iItem = -1;
        bool quiet = NotifyParent(h, LVN_DELETEALLITEMS, nm) != 0;
        if (!IsWindow(h)) return FALSE;
        if (!quiet) {
            for (int i = 0; i < v.Count(); ++i) {
                NMLISTVIEW one;
                one.iItem = i;
                one.lParam = v.rows[static_cast<size_t>(i)].param;
                NotifyParent(h, LVN_DELETEITEM, one);
                if (!IsWindow(h)) return FALSE;
            }
        }
        v.rows.clear();
        v.top = 0;
        v.anchor = -1;
        Layout(v);
        return TRUE;
    }
    case LVM_SETITEMCOUNT: {
        const size_t n = static_cast<size_t>(std::max<long long>(0, ArgIndex(wp)));
        if (!(v.Style() & LVS_OWNERDATA)) {
            v.rows.reserve(n);
            return TRUE;
        }
        v.rows.resize(n);
        // A list that shrank far gives its memory back.
        if (v.rows.capacity() > 4 * std::max<size_t>(n, 256)) v.rows.shrink_to_fit();
        if (!v.Valid(v.anchor)) v.anchor = -1;
        CountChanged(v);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        const auto* it = reinterpret_cast<const LVITEM*>(lp);
        long long i = ArgIndex(wp);
        if (!it || (i != -1 && !v.Valid(i))) return FALSE;
        SetState(vp, i, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE: {
        long long i = ArgIndex(wp);
        if (!v.Valid(i)) return 0;
        return static_cast<LRESULT>(v.rows[static_cast<size_t>(i)].state & static_cast<UINT>(lp));
    }
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(v.rows.begin(), v.rows.end(), [](const Row& r) { return r.state & LVIS_SELECTED; });
    case LVM_GETNEXTITEM: {
        long long start = ArgIndex(wp);
        UINT flags = static_cast<UINT>(lp);
        UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
        int step = (flags & LVNI_ABOVE) ? -1 : 1;
        long long i = start < 0 ? (step > 0 ? 0 : v.Count() - 1) : start + step;
        for (; i >= 0 && i < v.Count(); i += step)
            if ((v.rows[static_cast<size_t>(i)].state & want) == want) return static_cast<LRESULT>(i);
        return -1;
    }
    case LVM_SORTITEMS: {
        auto cmp = reinterpret_cast<PFNLVCOMPARE>(lp);
        if (!cmp) return FALSE;
        LPARAM data = static_cast<LPARAM>(wp);
        std::stable_sort(v.rows.begin(), v.rows.end(),
                         [&](const Row& a, const Row& b) { return cmp(a.param, b.param, data) < 0; });
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Item rectangles, hit tests and the visible range.
LRESULT ViewGeometry(const std::shared_ptr<View>& vp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    View& v = *vp;
    switch (msg) {
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        long long i = ArgIndex(wp);
        if (!r || !v.Valid(i)) return FALSE;
        int code = r->left;
        int item = static_cast<int>(i);
        if (ModeOf(v) != Mode::Report) {
            if (code < LVIR_BOUNDS || code > LVIR_SELECTBOUNDS) return FALSE;
            *r = GridRect(v, GridOf(v), item, code);
            return TRUE;
        }
        switch (code) {
        case LVIR_BOUNDS: *r = RowRect(v, item); break;
        case LVIR_ICON: *r = IconRect(v, item); break;
        case LVIR_LABEL: *r = LabelRect(v, item); break;
        case LVIR_SELECTBOUNDS: {
            RECT sel = LabelRect(v, item);
            sel.left = IconRect(v, item).left;
            if (v.exStyle & LVS_EX_FULLROWSELECT) sel = RowRect(v, item);
            *r = sel;
            break;
        }
        default: return FALSE;
        }
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        long long i = ArgIndex(wp);
        if (!r || !v.Valid(i) || !v.ValidCol(r->top)) return FALSE;
        int col = r->top, code = r->left;
        if (ModeOf(v) != Mode::Report && col == 0) {
            *r = GridRect(v, GridOf(v), static_cast<int>(i), code == LVIR_ICON || code == LVIR_LABEL ? code : LVIR_BOUNDS);
            return TRUE;
        }
        if (col == 0) {
            if (code == LVIR_ICON) *r = IconRect(v, static_cast<int>(i));
            else if (code == LVIR_LABEL) *r = LabelRect(v, static_cast<int>(i));
            else *r = RowRect(v, static_cast<int>(i));
            return TRUE;
        }
        *r = CellRect(v, static_cast<int>(i), col);
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* hi = reinterpret_cast<LVHITTESTINFO*>(lp);
        if (!hi) return -1;
        int sub = 0;
        hi->iItem = HitTest(v, hi->pt, &hi->flags, &sub);
        hi->iSubItem = msg == LVM_SUBITEMHITTEST ? sub : 0;
        return hi->iItem;
    }
    case LVM_ENSUREVISIBLE:
        if (!v.Valid(ArgIndex(wp))) return FALSE;
        EnsureVisible(v, static_cast<int>(ArgIndex(wp)), lp != 0);
        return TRUE;
    case LVM_GETTOPINDEX: return ModeOf(v) == Mode::Report ? v.top : GridTopIndex(v, GridOf(v));
    case LVM_GETCOUNTPERPAGE: return ModeOf(v) == Mode::Report ? PerPage(v) : GridPerPage(GridOf(v));
    case LVM_SCROLL:
        if (ModeOf(v) == Mode::List) {
            // Pixels to whole columns, any part of one counting as one.
            const int dx = static_cast<int>(ArgIndex(wp)), w = GridOf(v).cellW;
            ScrollGrid(v, dx / w + (dx % w > 0 ? 1 : dx % w < 0 ? -1 : 0), 0);
            return TRUE;
        }
        if (ModeOf(v) != Mode::Report) {
            ScrollGrid(v, static_cast<int>(ArgIndex(wp)), static_cast<int>(ArgIndex(static_cast<WPARAM>(lp))));
            return TRUE;
        }
        Scroll(v, static_cast<int>(ArgIndex(static_cast<WPARAM>(lp)) / RowH(v)), static_cast<int>(ArgIndex(wp)));
        return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: InvalidateRect(h, nullptr, TRUE); return TRUE;

    // ---- Input ----
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// Image lists, extended styles and colours.
LRESULT ViewLook(const std::shared_ptr<View>& vp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    View& v = *vp;
    switch (msg) {
    case LVM_SETIMAGELIST: {
        HIMAGELIST* slot = wp == static_cast<WPARAM>(LVSIL_NORMAL) ? &v.normal
                           : wp == static_cast<WPARAM>(LVSIL_SMALL) ? &v.small
                           : wp == static_cast<WPARAM>(LVSIL_STATE) ? &v.stateImages
                                                                    : nullptr;
        if (!slot) return 0;
        HIMAGELIST old = *slot;
        *slot = static_cast<HIMAGELIST>(lp);
        Layout(v);
        return static_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return static_cast<LRESULT>(wp == static_cast<WPARAM>(LVSIL_NORMAL) ? v.normal
                                    : wp == static_cast<WPARAM>(LVSIL_SMALL) ? v.small
                                    : wp == static_cast<WPARAM>(LVSIL_STATE) ? v.stateImages
                                                                             : 0);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = v.exStyle;
        DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
        v.exStyle = (v.exStyle & ~mask) | (static_cast<DWORD>(lp) & mask);
        if (Checkboxes(v) && !(old & LVS_EX_CHECKBOXES))
            for (Row& r : v.rows)
                if (!STATEIMAGEINDEX(r.state)) r.state |= INDEXTOSTATEIMAGEMASK(1);
        if ((old ^ v.exStyle) & LVS_EX_CHECKBOXES) Layout(v); // the row height and the state place change
        InvalidateRect(h, nullptr, TRUE);
        return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(v.exStyle);
    case LVM_SETBKCOLOR: v.bk = static_cast<COLORREF>(lp); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(v.bk);
    case LVM_SETTEXTCOLOR: v.text = static_cast<COLORREF>(lp); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(v.text);
    case LVM_SETTEXTBKCOLOR: v.textBk = static_cast<COLORREF>(lp); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(v.textBk);
    case LVM_SETICONSPACING: {
        // Returns the spacing in use before; -1 in a part means its default.
        const LRESULT old = MAKELONG(IconCellW(v), IconCellH(v));
        const auto cx = LOWORD(static_cast<uintptr_t>(lp)), cy = HIWORD(static_cast<uintptr_t>(lp));
        v.iconSpacing = MAKELONG(cx == 0xFFFF ? 0 : cx, cy == 0xFFFF ? 0 : cy);
        Layout(v);
        return old;
    }
    case LVM_SETTOOLTIPS: return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// WM_VSCROLL, WM_HSCROLL and the wheel in a grid view: the icon views by
// pixels (a line half a cell, a page the client), the list by columns.
void GridScrollMessage(View& v, UINT msg, WPARAM wp)
{
    const Grid g = GridOf(v);
    const bool list = g.ColumnMajor();
    if (msg == WM_MOUSEWHEEL) {
        const int notches = -static_cast<int16_t>(HIWORD(wp)) / WHEEL_DELTA;
        if (list) ScrollGrid(v, notches, 0);
        else ScrollGrid(v, 0, notches * g.cellH);
        return;
    }
    const bool vert = msg == WM_VSCROLL;
    if (list && vert) return; // the list scrolls across only
    const int pos = list ? v.scrollX / g.cellW : vert ? v.scrollY : v.scrollX;
    const int line = list ? 1 : std::max(1, (vert ? g.cellH : g.cellW) / 2);
    const int page = list ? ListColumnsShown(g) : std::max(1, static_cast<int>(vert ? g.client.bottom : g.client.right));
    const int end = list ? g.lines : vert ? GridExtent(g) : g.across * g.cellW;
    int d = 0;
    switch (LOWORD(wp)) {
    case SB_LINEUP: d = -line; break;
    case SB_LINEDOWN: d = line; break;
    case SB_PAGEUP: d = -page; break;
    case SB_PAGEDOWN: d = page; break;
    case SB_TOP: d = -pos; break;
    case SB_BOTTOM: d = end; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: d = static_cast<int16_t>(HIWORD(wp)) - pos; break;
    default: return;
    }
    if (vert) ScrollGrid(v, 0, d);
    else ScrollGrid(v, d, 0);
}

// Scrolling, keys and the mouse.
LRESULT ViewInput(const std::shared_ptr<View>& vp, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    View& v = *vp;
    switch (msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
        if (ModeOf(v) != Mode::Report) {
            GridScrollMessage(v, msg, wp);
            return 0;
        }
        break;
    default: break;
    }
    switch (msg) {
    case WM_VSCROLL: {
        int page = std::max(1, PerPage(v));
        switch (LOWORD(wp)) {
        case SB_LINEUP: Scroll(v, -1, 0); break;
        case SB_LINEDOWN: Scroll(v, 1, 0); break;
        case SB_PAGEUP: Scroll(v, -page, 0); break;
        case SB_PAGEDOWN: Scroll(v, page, 0); break;
        case SB_TOP: Scroll(v, -v.top, 0); break;
        case SB_BOTTOM: Scroll(v, v.Count(), 0); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: Scroll(v, static_cast<int16_t>(HIWORD(wp)) - v.top, 0); break;
        default: break;
        }
        return 0;
    }
    case WM_HSCROLL: {
        RECT rc;
        GetClientRect(h, &rc);
        int step = AveCharWidth(v.font);
        switch (LOWORD(wp)) {
        case SB_LINELEFT: Scroll(v, 0, -step); break;
        case SB_LINERIGHT: Scroll(v, 0, step); break;
        case SB_PAGELEFT: Scroll(v, 0, -static_cast<int>(rc.right)); break;
        case SB_PAGERIGHT: Scroll(v, 0, static_cast<int>(rc.right)); break;
        case SB_LEFT: Scroll(v, 0, -v.scrollX); break;
        case SB_RIGHT: Scroll(v, 0, TotalWidth(v)); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: Scroll(v, 0, static_cast<int16_t>(HIWORD(wp)) - v.scrollX); break;
        default: break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL: Scroll(v, -static_cast<int16_t>(HIWORD(wp)) * 3 / WHEEL_DELTA, 0); return 0;
    case WM_KEYDOWN: KeyDown(vp, static_cast<UINT>(wp)); return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != h) SetFocus(h);
        if (IsWindow(h)) Click(vp, NM_CLICK, lp, wp);
        return 0;
    case WM_LBUTTONDBLCLK: Click(vp, NM_DBLCLK, lp, wp); return 0;
    case WM_RBUTTONDOWN:
        if (GetFocus() != h) SetFocus(h);
        if (IsWindow(h)) Click(vp, NM_RCLICK, lp, wp);
        return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace

LRESULT ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        Views().Make(h)->h = h;
        return DefWindowProc(h, msg, wp, lp);
    }
    auto vp = Views().Get(h);
    if (!vp) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
    case WM_NCDESTROY:
    case WM_SIZE:
    case WM_STYLECHANGED:
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_GETDLGCODE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_NOTIFY:
        return ViewWindowMessage(vp, h, msg, wp, lp);
    case LVM_INSERTCOLUMN:
    case LVM_SETCOLUMN:
    case LVM_GETCOLUMN:
    case LVM_DELETECOLUMN:
    case LVM_GETCOLUMNWIDTH:
    case LVM_SETCOLUMNWIDTH:
    case LVM_GETHEADER:
        return ViewColumns(vp, h, msg, wp, lp);
    case LVM_GETITEMCOUNT:
    case LVM_INSERTITEM:
    case LVM_SETITEM:
    case LVM_GETITEM:
    case LVM_SETITEMTEXT:
    case LVM_GETITEMTEXT:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_SETITEMSTATE:
    case LVM_GETITEMSTATE:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETNEXTITEM:
    case LVM_SORTITEMS:
    case LVM_SETITEMCOUNT:
        return ViewItems(vp, h, msg, wp, lp);
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT:
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
    case LVM_ENSUREVISIBLE:
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
    case LVM_SCROLL:
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        return ViewGeometry(vp, h, msg, wp, lp);
    case LVM_SETIMAGELIST:
    case LVM_GETIMAGELIST:
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_SETBKCOLOR:
    case LVM_GETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_GETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR:
    case LVM_GETTEXTBKCOLOR:
    case LVM_SETICONSPACING:
    case LVM_SETTOOLTIPS:
        return ViewLook(vp, h, msg, wp, lp);
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        return ViewInput(vp, h, msg, wp, lp);
    default: return DefWindowProc(h, msg, wp, lp);

    }
}

} // namespace win::controls
