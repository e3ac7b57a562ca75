// The list view's icon, small icon and list views: cells arranged to the
// client, item rectangles, hit tests, two-dimensional key movement,
// scrolling (the list across only) and the pixels of an icon cell.

#include "support/ControlsTestKit.h"

#include "platform/win/controls/ImageList.h"

namespace ctest {
namespace {

// The test font is 16 px (8 a single byte): list rows are 18 high.
class ListViewGridTest : public ControlTest {
protected:
    HWND View(DWORD style, RECT r, int items)
    {
        HWND h = Make("SysListView32", style, r);
        for (int i = 0; i < items; ++i) Item(h, i, i == 1 ? "abcdefghij" : "ab");
        return h;
    }
    static void Item(HWND h, int i, std::string text)
    {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = i;
        it.iImage = 0;
        it.pszText = text.data();
        SendMessage(h, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    static RECT ItemRect(HWND h, int i, int code)
    {
        RECT r;
        r.left = code;
        SendMessage(h, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static int Focused(HWND h)
    {
        return static_cast<int>(SendMessage(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    }
    static void Focus(HWND h, int i)
    {
        LVITEM st;
        st.state = LVIS_FOCUSED | LVIS_SELECTED;
        st.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
        SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&st));
    }
    static SCROLLINFO Bar(HWND h, int which)
    {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(h, which, &si);
        return si;
    }
    // A list of one solid w x h picture.
    static HIMAGELIST Pictures(int w, int hgt, COLORREF colour)
    {
        HIMAGELIST il = ImageList_Create(w, hgt, ILC_COLOR32, 0, 1);
        HDC mem = CreateCompatibleDC(0);
        HBITMAP bmp = CreateCompatibleBitmap(mem, w, hgt);
        HGDIOBJ old = SelectObject(mem, bmp);
        HBRUSH br = CreateSolidBrush(colour);
        RECT all{0, 0, w, hgt};
        FillRect(mem, &all, br);
        DeleteObject(br);
        SelectObject(mem, old);
        ImageList_Add(il, bmp, 0);
        DeleteObject(bmp);
        DeleteDC(mem);
        return il;
    }
};

// Icon cells of 60 x 70 (LVM_SETICONSPACING) with 32 x 32 pictures: three
// a row in 200 pixels, two after a resize to 130.
TEST_F(ListViewGridTest, IconCellsFollowTheSpacingAndTheWidth)
{
    HWND h = View(LVS_ICON, Rect(0, 0, 200, 200), 7);
    HIMAGELIST il = Pictures(32, 32, RGB(255, 0, 0));
    SendMessage(h, LVM_SETIMAGELIST, LVSIL_NORMAL, static_cast<LPARAM>(il));
    SendMessage(h, LVM_SETICONSPACING, 0, MAKELPARAM(60, 70));
    // Item 4: second row, second cell. Icon 32 + 4 high, one label line.
    EXPECT_EQ(ItemRect(h, 4, LVIR_ICON), Rect(60, 70, 120, 106));
    EXPECT_EQ(ItemRect(h, 4, LVIR_LABEL), Rect(60, 106, 120, 124));
    EXPECT_EQ(ItemRect(h, 4, LVIR_BOUNDS), Rect(60, 70, 120, 124));
    EXPECT_EQ(ItemRect(h, 4, LVIR_SELECTBOUNDS), Rect(60, 70, 120, 124));
    // A caption wider than the cell takes two lines, within the cell.
    EXPECT_EQ(ItemRect(h, 1, LVIR_LABEL), Rect(60, 36, 120, 70));
    MoveWindow(h, 0, 0, 130, 200, TRUE);
    EXPECT_EQ(ItemRect(h, 4, LVIR_ICON), Rect(0, 140, 60, 176)) << "arranged again, two a row";
    EXPECT_EQ(SendMessage(h, LVM_GETCOUNTPERPAGE, 0, 0), 4); // two whole rows of two
    DestroyWindow(h);
    ImageList_Destroy(il);
}

TEST_F(ListViewGridTest, HitTestsFindTheCellPart)
{
    HWND icon = View(LVS_ICON, Rect(0, 0, 200, 200), 7);
    HIMAGELIST il = Pictures(32, 32, RGB(255, 0, 0));
    SendMessage(icon, LVM_SETIMAGELIST, LVSIL_NORMAL, static_cast<LPARAM>(il));
    SendMessage(icon, LVM_SETICONSPACING, 0, MAKELPARAM(60, 70));
    HWND list = View(LVS_LIST, Rect(0, 0, 200, 90), 12); // five rows a column
    SendMessage(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(80, 0));
    struct Case {
        HWND h;
        POINT p;
        int item;
        UINT flags;
    } cases[] = {
        {icon, {90, 80}, 4, LVHT_ONITEMICON},
        {icon, {65, 110}, 4, LVHT_ONITEMLABEL},
        {icon, {90, 130}, -1, LVHT_NOWHERE},  // under a one-line label
        {icon, {70, 150}, -1, LVHT_NOWHERE},  // the cell after the last item
        {icon, {190, 10}, -1, LVHT_NOWHERE},  // right of the last cell of a row
        {icon, {10, 250}, -1, LVHT_NOWHERE | LVHT_BELOW},
        {list, {90, 40}, 7, LVHT_ONITEMLABEL},  // second column, third row
        {list, {170, 20}, 11, LVHT_ONITEMLABEL},
        {list, {170, 40}, -1, LVHT_NOWHERE},    // the third column has two items
        {list, {10, 95}, -1, LVHT_NOWHERE | LVHT_BELOW},
    };
    for (const Case& c : cases) {
        LVHITTESTINFO hi;
        hi.pt = c.p;
        EXPECT_EQ(SendMessage(c.h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), c.item) << c.p.x << "," << c.p.y;
        EXPECT_EQ(hi.flags, c.flags) << c.p.x << "," << c.p.y;
    }
    DestroyWindow(icon);
    DestroyWindow(list);
    ImageList_Destroy(il);
}

// Icon view: 0 1 2 / 3 4 5 / 6; with eight: 0 1 2 / 3 4 5 / 6 7.
// List view (columns): 0-4 / 5-9 / 10 11.
TEST_F(ListViewGridTest, KeysMoveInTwoDimensions)
{
    HWND icon = View(LVS_ICON, Rect(0, 0, 200, 240), 7);
    SendMessage(icon, LVM_SETICONSPACING, 0, MAKELPARAM(60, 70));
    HWND eight = View(LVS_ICON, Rect(0, 0, 200, 240), 8);
    SendMessage(eight, LVM_SETICONSPACING, 0, MAKELPARAM(60, 70));
    // Small icon cells of 3 + 16 average characters (131): two a row.
    HWND small = View(LVS_SMALLICON, Rect(0, 0, 300, 90), 7);
    SendMessage(small, LVM_SETICONSPACING, 0, MAKELPARAM(60, 70)); // for the icon view only
    HWND list = View(LVS_LIST, Rect(0, 0, 200, 90), 12);
    SendMessage(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(80, 0));
    struct Case {
        HWND h;
        int from;
        UINT vk;
        int to;
    } cases[] = {
        {icon, 4, VK_LEFT, 3},   {icon, 3, VK_LEFT, 3},  {icon, 4, VK_RIGHT, 5}, {icon, 5, VK_RIGHT, 5},
        {icon, 1, VK_DOWN, 4},   {icon, 4, VK_DOWN, 6},  {icon, 6, VK_DOWN, 6},  {icon, 4, VK_UP, 1},
        {icon, 1, VK_UP, 1},     {icon, 6, VK_RIGHT, 6}, {icon, 5, VK_HOME, 0},  {icon, 0, VK_END, 6},
        // Down on a last row of several items stays; above it, a column
        // without an item below goes to the last one.
        {eight, 6, VK_DOWN, 6},  {eight, 7, VK_DOWN, 7}, {eight, 4, VK_DOWN, 7}, {eight, 5, VK_DOWN, 7},
        {eight, 7, VK_UP, 4},    {eight, 6, VK_RIGHT, 7},
        {small, 0, VK_DOWN, 2},  {small, 0, VK_RIGHT, 1}, {small, 1, VK_RIGHT, 1}, {small, 5, VK_DOWN, 6},
        {list, 7, VK_LEFT, 2},   {list, 2, VK_LEFT, 2},  {list, 7, VK_RIGHT, 11}, {list, 3, VK_RIGHT, 8},
        {list, 4, VK_DOWN, 5},   {list, 5, VK_UP, 4},    {list, 11, VK_RIGHT, 11}, {list, 0, VK_UP, 0},
    };
    for (const Case& c : cases) {
        Focus(c.h, c.from);
        SendMessage(c.h, WM_KEYDOWN, c.vk, 0);
        EXPECT_EQ(Focused(c.h), c.to) << "from " << c.from << " key " << c.vk;
    }
    DestroyWindow(icon);
    DestroyWindow(eight);
    DestroyWindow(small);
    DestroyWindow(list);
}

TEST_F(ListViewGridTest, ListScrollsAcrossByColumnsOnly)
{
    HWND h = View(LVS_LIST, Rect(0, 0, 200, 90), 12);
    SendMessage(h, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(80, 0)); // two whole columns in view
    EXPECT_EQ(ItemRect(h, 7, LVIR_BOUNDS), Rect(80, 36, 160, 54));
    EXPECT_EQ(SendMessage(h, LVM_GETCOUNTPERPAGE, 0, 0), 10);
    SCROLLINFO si = Bar(h, SB_HORZ);
    EXPECT_EQ(si.nMax, 2);
    EXPECT_EQ(si.nPage, 2u);
    EXPECT_EQ(si.nPos, 0);
    EXPECT_EQ(Bar(h, SB_VERT).nMax, 0);
    SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(ItemRect(h, 7, LVIR_BOUNDS), Rect(80, 36, 160, 54)) << "no vertical scroll";
    SendMessage(h, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(Bar(h, SB_HORZ).nPos, 1);
    EXPECT_EQ(SendMessage(h, LVM_GETTOPINDEX, 0, 0), 5);
    EXPECT_EQ(ItemRect(h, 7, LVIR_BOUNDS), Rect(0, 36, 80, 54));
    SendMessage(h, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(Bar(h, SB_HORZ).nPos, 1) << "the last column is in view";
    SendMessage(h, LVM_SCROLL, static_cast<WPARAM>(-10), 0); // part of a column: one column
    EXPECT_EQ(Bar(h, SB_HORZ).nPos, 0);
    SendMessage(h, LVM_ENSUREVISIBLE, 11, FALSE);
    EXPECT_EQ(Bar(h, SB_HORZ).nPos, 1);
    DestroyWindow(h);
}

TEST_F(ListViewGridTest, IconViewScrollsByPixels)
{
    HWND h = View(LVS_ICON, Rect(0, 0, 200, 100), 7); // three rows of 70 in 100
    SendMessage(h, LVM_SETICONSPACING, 0, MAKELPARAM(60, 70));
    SCROLLINFO si = Bar(h, SB_VERT);
    EXPECT_EQ(si.nMax, 210);
    EXPECT_EQ(si.nPage, 100u);
    SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0); // half a cell
    EXPECT_EQ(Bar(h, SB_VERT).nPos, 35);
    EXPECT_EQ(ItemRect(h, 3, LVIR_BOUNDS).top, 35);
    SendMessage(h, LVM_SCROLL, 0, 500);
    EXPECT_EQ(Bar(h, SB_VERT).nPos, 110) << "to the end and no further";
    EXPECT_EQ(SendMessage(h, LVM_GETTOPINDEX, 0, 0), 3);
    SendMessage(h, LVM_ENSUREVISIBLE, 0, FALSE);
    EXPECT_EQ(Bar(h, SB_VERT).nPos, 0);
    DestroyWindow(h);
}

// The large picture centred in the icon rectangle, 2 pixels below its top;
// a selected item's label in the highlight colour, a blit-scrolled view as
// a full repaint draws it.
TEST_F(ListViewGridTest, IconCellPixels)
{
    HWND h = View(LVS_ICON | LVS_SHOWSELALWAYS, Rect(0, 0, 180, 120), 9);
    HIMAGELIST il = Pictures(32, 32, RGB(255, 0, 0));
    SendMessage(h, LVM_SETIMAGELIST, LVSIL_NORMAL, static_cast<LPARAM>(il));
    SendMessage(h, LVM_SETICONSPACING, 0, MAKELPARAM(60, 60));
    Focus(h, 0);
    PaintAllNow();
    HDC dc = GetDC(h);
    const COLORREF red = RGB(255, 0, 0), bk = GetSysColor(COLOR_WINDOW);
    // Cell 1 at x 60: the picture from 60 + 14 to 60 + 46, y 2 to 34.
    EXPECT_EQ(GetPixel(dc, 74, 2), red);
    EXPECT_EQ(GetPixel(dc, 105, 33), red);
    EXPECT_EQ(GetPixel(dc, 73, 2), bk);
    EXPECT_EQ(GetPixel(dc, 106, 2), bk);
    EXPECT_EQ(GetPixel(dc, 74, 1), bk);
    // Item 0 selected: its label (y 36 on) filled; item 1's not.
    EXPECT_EQ(GetPixel(dc, 1, 37), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, 61, 37), bk);
    ReleaseDC(h, dc);
    auto snapshot = [&] {
        std::vector<COLORREF> px;
        HDC d = GetDC(h);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 180; ++x) px.push_back(GetPixel(d, x, y));
        ReleaseDC(h, d);
        return px;
    };
    SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0);
    RECT pending;
    ASSERT_TRUE(GetUpdateRect(h, &pending, FALSE));
    EXPECT_EQ(pending, Rect(0, 90, 180, 120)) << "only what came into view";
    PaintAllNow();
    const auto moved = snapshot();
    InvalidateRect(h, nullptr, TRUE);
    PaintAllNow();
    EXPECT_EQ(moved, snapshot());
    DestroyWindow(h);
    ImageList_Destroy(il);
}

} // namespace
} // namespace ctest
