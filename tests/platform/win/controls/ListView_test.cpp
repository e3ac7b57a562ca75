// The list view in report view and its header: columns mirrored into the
// header window, items and sub-items, rectangles, hit tests, selection and
// its notifications, scrolling, custom draw, and a subclassed header.

#include "support/ControlsTestKit.h"

#include "platform/win/controls/ImageList.h"

#include <map>

#include <sys/wait.h>
#include <unistd.h>

namespace ctest {
namespace {

// The test font is 16 px: rows are 18 high, the header 22.
class ListViewTest : public ControlTest {
protected:
    // The default window leaves room for a 22 px header and five 18 px rows. Its columns are 50,
    // 60 and 70 px wide, so they start at 0, 50 and 110 and end at 180, which leaves 20 px of the
    // 200 free on the right. The expected rectangles in the tests are built from these edges.
    HWND View(DWORD style = LVS_REPORT, RECT r = Rect(0, 0, 200, 22 + 5 * 18))
    {
        HWND h = Make("SysListView32", style, r);
        Column(h, 0, "名字", 50);
        Column(h, 1, "b", 60);
        Column(h, 2, "c", 70);
        return h;
    }
    // The text comes in by value because pszText needs a writable char pointer. That copy lives
    // until the message has returned.
    static void Column(HWND h, int i, std::string text, int cx)
    {
        LVCOLUMN c;
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = text.data();
        c.cx = cx;
        SendMessage(h, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
    // The result is the index the control gives back, which can differ from i: asking for 5 in a
    // list of one item yields 1. The param value is what a sort callback later receives.
    static int Item(HWND h, int i, std::string text, LPARAM param = 0)
    {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.pszText = text.data();
        it.lParam = param;
        return static_cast<int>(SendMessage(h, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
    }
    // LVM_SETITEMTEXT takes the item index from wParam and only the sub-item and text from the
    // structure, so no mask is set.
    static void SubText(HWND h, int i, int sub, std::string text)
    {
        LVITEM it;
        it.iSubItem = sub;
        it.pszText = text.data();
        SendMessage(h, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    // The buffer starts zeroed, so a cell without text reads as an empty string. Text longer than
    // 63 bytes would not fit.
    static std::string TextOf(HWND h, int i, int sub)
    {
        char buf[64] = {};
        LVITEM it;
        it.iSubItem = sub;
        it.pszText = buf;
        it.cchTextMax = sizeof(buf);
        SendMessage(h, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    // LVM_GETITEMRECT reads the wanted part (bounds, icon or label) from the left field and then
    // overwrites it with the left edge, so the code has to be stored before the call.
    static RECT ItemRect(HWND h, int i, int code)
    {
        RECT r;
        r.left = code;
        SendMessage(h, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // WM_NOTIFY codes from h, without the painting conversation.
    std::vector<UINT> Events(HWND h) const
    {
        // Custom draw codes arrive whenever the view happens to paint. Leaving them out gives a
        // sequence that can be compared exactly, whether or not a pump painted in between.
        std::vector<UINT> out;
        for (UINT c : Codes(h, WM_NOTIFY))
            if (c != NM_CUSTOMDRAW) out.push_back(c);
        return out;
    }
    static std::vector<int> SelectedItems(HWND h)
    {
        std::vector<int> out;
        // The search begins after the given index, so -1 includes item 0 and each hit becomes the
        // next start. With items 1 and 3 selected, i runs -1, 1, 3 and then -1, which ends the
        // loop.
        for (int i = -1; (i = static_cast<int>(SendMessage(h, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
            out.push_back(i);
        return out;
    }
};

// A picture list held by an object made before the layer's own tables (a
// program's global catalogue) is freed by its destructor at exit, after those
// tables, while a list view still shows it: the program still ends cleanly.
struct HeldToTheEnd {
    HIMAGELIST list = 0;
    ~HeldToTheEnd()
    {
        // Only the forked child fills the handle. In the test process itself it stays 0, and the
        // destructor has nothing to free.
        if (list) ImageList_Destroy(list);
    }
} gHeldToTheEnd;

// The subject is the end of a process, so the scene is built in a forked child. Calling std::exit
// in the test process would end the whole run.
TEST_F(ListViewTest, APictureListAGlobalFreesAtExitEndsTheProgramCleanly)
{
    const pid_t child = fork();
    if (child == 0) {
        gHeldToTheEnd.list = ImageList_Create(16, 16, ILC_COLOR32, 0, 1);
        uint32_t* bits = nullptr;
        HBITMAP strip = CreateDIBSection32(32, 16, &bits);
        ImageList_Add(gHeldToTheEnd.list, strip, 0);
        // The strip goes away before the list is shown, so the view depends on the list's own copy
        // of the picture.
        DeleteObject(strip);
        HWND h = View(LVS_REPORT);
        // The window is not destroyed before the exit, so the view still refers to the list when
        // the static destructors run.
        SendMessage(h, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(gHeldToTheEnd.list));
        Item(h, 0, "a");
        std::exit(0); // the static destructors run in the reverse order of making
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash in a destructor ends the child by a signal, and then WIFEXITED is false. An orderly
    // exit with another status fails the second half, so both conditions are needed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

TEST_F(ListViewTest, ColumnsLiveInTheHeaderWindow)
{
    HWND h = View();
    HWND hd = static_cast<HWND>(SendMessage(h, LVM_GETHEADER, 0, 0));
    ASSERT_NE(hd, 0u);
    EXPECT_EQ(GetClassName(hd), "SysHeader32");
    EXPECT_EQ(GetParent(hd), h);
    EXPECT_EQ(SendMessage(hd, HDM_GETITEMCOUNT, 0, 0), 3);
    RECT r;
    SendMessage(hd, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // The second section starts where the 50 px column ends and is 60 px wide, so it spans 50 to
    // 110 over the full 22 px header height.
    EXPECT_EQ(r, Rect(50, 0, 110, 22));
    char buf[8];
    LVCOLUMN c;
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = buf;
    c.cchTextMax = 4; // "名字" needs 5: cut on a character boundary
    SendMessage(h, LVM_GETCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
    EXPECT_STREQ(buf, "名");
    EXPECT_EQ(c.cx, 50);
    SendMessage(h, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(80, 0));
    EXPECT_EQ(SendMessage(h, LVM_GETCOLUMNWIDTH, 1, 0), 80);
    // Widening column 1 from 60 to 80 moves column 2 from 110 to 50 + 80 = 130. Its own width
    // stays 70, so it ends at 200. Reading this from the header shows that a width set through the
    // view arrives there.
    SendMessage(hd, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r, Rect(130, 0, 200, 22));
    Item(h, 0, "abcdef");
    // LVSCW_AUTOSIZE is -1, and MAKELPARAM keeps just its low 16 bits. The control has to read
    // that word as a signed value, or it would see a width of 65535.
    SendMessage(h, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    EXPECT_EQ(SendMessage(h, LVM_GETCOLUMNWIDTH, 0, 0), 6 * 8 + 12);
    EXPECT_EQ(SendMessage(h, LVM_DELETECOLUMN, 1, 0), TRUE);
    EXPECT_EQ(SendMessage(hd, HDM_GETITEMCOUNT, 0, 0), 2);
    // Two columns are left after the deletion, so index 7 names none and the width comes back as
    // 0.
    EXPECT_EQ(SendMessage(h, LVM_GETCOLUMNWIDTH, 7, 0), 0);
    // Without a header row the header window is hidden and rows start at 0.
    HWND bare = View(LVS_REPORT | LVS_NOCOLUMNHEADER);
    Item(bare, 0, "x");
    EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(SendMessage(bare, LVM_GETHEADER, 0, 0))));
    // The three columns still add up to 180 px, but without the 22 px header offset row 0 spans 0
    // to 18.
    EXPECT_EQ(ItemRect(bare, 0, LVIR_BOUNDS), Rect(0, 0, 180, 18));
}

TEST_F(ListViewTest, ItemsRectsAndHitTests)
{
    HWND h = View();
    EXPECT_EQ(Item(h, 0, "a", 10), 0);
    EXPECT_EQ(Item(h, 5, "b", 20), 1); // beyond the end: appended
    // Inserting at 0 pushes the others down, so the order is now c, a, b. From here on, item 1 is
    // "a" with lParam 10.
    EXPECT_EQ(Item(h, 0, "c", 30), 0);
    SubText(h, 1, 2, "a2");
    EXPECT_EQ(TextOf(h, 1, 0), "a");
    EXPECT_EQ(TextOf(h, 1, 2), "a2");
    EXPECT_EQ(TextOf(h, 1, 1), "");
    EXPECT_EQ(SendMessage(h, LVM_GETITEMCOUNT, 0, 0), 3);
    // Row 1 begins below the header and one row: 22 + 18 = 40. Without an image list the icon
    // rectangle has no width, and the label takes the whole 50 px of column 0.
    EXPECT_EQ(ItemRect(h, 1, LVIR_BOUNDS), Rect(0, 40, 180, 58));
    EXPECT_EQ(ItemRect(h, 1, LVIR_ICON), Rect(0, 40, 0, 58));
    EXPECT_EQ(ItemRect(h, 1, LVIR_LABEL), Rect(0, 40, 50, 58));
    RECT sub;
    // LVM_GETSUBITEMRECT takes its input from the rectangle too: the sub-item index in top and the
    // wanted part in left. Both are overwritten by the answer.
    sub.top = 2;
    sub.left = LVIR_BOUNDS;
    SendMessage(h, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&sub));
    EXPECT_EQ(sub, Rect(110, 40, 180, 58));

    // Image lists: the icon takes the small images' width, rows the tallest height.
    HIMAGELIST smallIl = ImageList_Create(16, 20, ILC_COLOR32, 0, 1);
    HIMAGELIST stateIl = ImageList_Create(22, 22, ILC_COLOR32, 0, 1);
    SendMessage(h, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(smallIl));
    // The 20 px image is taller than the 18 px row, so rows grow to 20 and row 1 moves to 22 + 20
    // = 42.
    EXPECT_EQ(ItemRect(h, 1, LVIR_ICON), Rect(0, 42, 16, 62));
    SendMessage(h, LVM_SETIMAGELIST, LVSIL_STATE, static_cast<LPARAM>(stateIl));
    // The 22 px state image sets the row height now, which puts row 1 at 44 to 66. Its width comes
    // first in the row, so the icon spans 22 to 38 and the label keeps 38 to 50.
    EXPECT_EQ(ItemRect(h, 1, LVIR_ICON), Rect(22, 44, 38, 66));
    EXPECT_EQ(ItemRect(h, 1, LVIR_LABEL), Rect(38, 44, 50, 66));
    EXPECT_EQ(static_cast<HIMAGELIST>(SendMessage(h, LVM_GETIMAGELIST, LVSIL_STATE, 0)), stateIl);

    struct Row {
        POINT pt;
        int item;
        int sub;
        UINT flags;
    };
    // The points follow from the layout just checked. In row 1 (y 44 to 66), x 5 is the state
    // image, 30 the icon and 60 the second column. A y of 5 is in the header, x 190 is past the
    // columns' end at 180, and y 105 is below the last row, which ends at 22 + 3 * 22 = 88.
    const Row rows[] = {
        {POINT{60, 50}, 1, 1, LVHT_ONITEMLABEL}, {POINT{30, 50}, 1, 0, LVHT_ONITEMICON},
        {POINT{5, 50}, 1, 0, LVHT_ONITEMSTATEICON}, {POINT{10, 5}, -1, 0, LVHT_ABOVE},
        {POINT{190, 30}, -1, 0, LVHT_NOWHERE | LVHT_TORIGHT}, {POINT{10, 105}, -1, 0, LVHT_NOWHERE},
    };
    for (const Row& r : rows) {
        LVHITTESTINFO hi;
        hi.pt = r.pt;
        EXPECT_EQ(SendMessage(h, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hi)), r.item);
        EXPECT_EQ(hi.iSubItem, r.sub);
        EXPECT_EQ(hi.flags, r.flags);
    }
    ImageList_Destroy(smallIl);
    ImageList_Destroy(stateIl);

    // Sorting by the items' lParam.
    SendMessage(h, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) -> int {
                    // The difference b - a sorts in descending order. The lParams 30, 10, 20 of c,
                    // a, b become 30, 20, 10, which gives the order c, b, a.
                    return static_cast<int>(b - a);
                }));
    EXPECT_EQ(TextOf(h, 0, 0), "c");
    EXPECT_EQ(TextOf(h, 2, 0), "a");
    EXPECT_EQ(SendMessage(h, LVM_DELETEITEM, 0, 0), TRUE);
    EXPECT_EQ(SendMessage(h, LVM_DELETEITEM, 9, 0), FALSE);
    // The notes have been collected since the window was made. Three insertions and one deletion
    // are all they hold, so setting a cell text, sorting and the refused deletion of item 9 notify
    // nobody.
    EXPECT_EQ(Codes(h, WM_NOTIFY),
              (std::vector<UINT>{LVN_INSERTITEM, LVN_INSERTITEM, LVN_INSERTITEM, LVN_DELETEITEM}));
}

TEST_F(ListViewTest, SelectionByMouseAndMessages)
{
    HWND h = View(LVS_REPORT);
    for (int i = 0; i < 4; ++i) Item(h, i, std::string(1, static_cast<char>('a' + i)));
    Notes().clear();
    ClickAt(h, POINT{10, 22 + 18 + 5}); // item 1
    EXPECT_EQ(SelectedItems(h), (std::vector<int>{1}));
    EXPECT_EQ(SendMessage(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    // The order matters to a parent: focus arrives first, then the single state change of item 1,
    // and the click is reported last, when the selection is already up to date.
    EXPECT_EQ(Events(h), (std::vector<UINT>{NM_SETFOCUS, LVN_ITEMCHANGED, NM_CLICK}));
    // Ctrl+click adds, Shift+click extends from the anchor.
    POINT p{10, 22 + 3 * 18 + 5};
    // The injected mouse events take screen positions, so the client point is converted first.
    ClientToScreen(h, &p);
    InjectKey(VK_CONTROL, true);
    // Moving the test clock on by a second keeps this press from pairing with the click before it
    // as a double click.
    clock->Advance(1000);
    InjectMouseButton(MouseButton::Left, true, p);
    InjectMouseButton(MouseButton::Left, false, p);
    InjectKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(SelectedItems(h), (std::vector<int>{1, 3}));
    EXPECT_EQ(SendMessage(h, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    // Messages: LVM_SETITEMSTATE with -1 touches every item.
    LVITEM st;
    st.state = 0;
    st.stateMask = LVIS_SELECTED;
    Notes().clear();
    // State 0 under the selection mask clears that bit alone. Items 1 and 3 were selected, so
    // exactly two changes are reported and the untouched rows stay silent.
    SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&st));
    EXPECT_TRUE(SelectedItems(h).empty());
    EXPECT_EQ(Events(h), (std::vector<UINT>{LVN_ITEMCHANGED, LVN_ITEMCHANGED}));
    st.state = LVIS_SELECTED;
    SendMessage(h, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&st));
    // The query asks for two bits but gets one back: selecting an item by message does not move
    // the focus to it.
    EXPECT_EQ(SendMessage(h, LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
    // A click on no item clears the selection and reports item -1.
    LPARAM clicked = 0;
    // The recorded value starts at 0, a valid item index, so finding -1 afterwards proves that the
    // handler ran and what it was given. Returning nullopt leaves the message to its usual
    // handling.
    ParentHandler() = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == NM_CLICK)
            clicked = reinterpret_cast<NMITEMACTIVATE*>(lp)->iItem;
        return std::nullopt;
    };
    clock->Advance(1000);
    // Four rows end at 22 + 4 * 18 = 94. The click at y 99 therefore lands inside the 112 px
    // window but on no row.
    ClickAt(h, POINT{10, 22 + 4 * 18 + 5});
    EXPECT_EQ(clicked, -1);
    EXPECT_TRUE(SelectedItems(h).empty());
    // Keys move the focus and the selection.
    Press(VK_HOME);
    // Home puts the focus on item 0 and Down takes it to item 1. The selection moves along instead
    // of growing, so item 1 alone remains.
    Press(VK_DOWN);
    EXPECT_EQ(SelectedItems(h), (std::vector<int>{1}));

    HWND single = View(LVS_REPORT | LVS_SINGLESEL, Rect(0, 200, 200, 300));
    Item(single, 0, "x");
    Item(single, 1, "y");
    st.state = LVIS_SELECTED;
    // The mask in st still holds the selection bit from the earlier calls. With LVS_SINGLESEL,
    // selecting item 1 has to drop item 0, although no message asks for that.
    SendMessage(single, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));
    SendMessage(single, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(SelectedItems(single), (std::vector<int>{1}));
}

TEST_F(ListViewTest, ScrollingAndPage)
{
    HWND h = View(); // 5 rows per page
    for (int i = 0; i < 20; ++i) Item(h, i, "r" + std::to_string(i));
    EXPECT_EQ(SendMessage(h, LVM_GETCOUNTPERPAGE, 0, 0), 5);
    EXPECT_EQ(SendMessage(h, LVM_ENSUREVISIBLE, 10, FALSE), TRUE);
    // Item 10 lies below the page, so the list scrolls just far enough to make it the last of five
    // rows: 10 - 5 + 1 = 6 on top.
    EXPECT_EQ(SendMessage(h, LVM_GETTOPINDEX, 0, 0), 6);
    EXPECT_EQ(ItemRect(h, 6, LVIR_BOUNDS).top, 22);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, SB_VERT, &si);
    // The vertical bar counts rows, and its maximum is the last index, 19 for 20 items.
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPage, 5u);
    EXPECT_EQ(si.nPos, 6);
    // LVM_SCROLL takes pixels, unlike the bar: 36 px are two rows of 18, from 6 to 8.
    SendMessage(h, LVM_SCROLL, 0, 36);
    EXPECT_EQ(SendMessage(h, LVM_GETTOPINDEX, 0, 0), 8);
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0);
    // Position 30 is past the end and is held at 20 - 5 = 15, where the last page is full.
    EXPECT_EQ(SendMessage(h, LVM_GETTOPINDEX, 0, 0), 15); // last page
    SendMessage(h, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessage(h, LVM_GETTOPINDEX, 0, 0), 0);
    // Horizontal: 180 px of columns in 200: nothing to scroll; widen one.
    SendMessage(h, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(170, 0));
    SendMessage(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), 0);
    si.fMask = SIF_ALL;
    GetScrollInfo(h, SB_HORZ, &si);
    // Horizontal values are pixels: 50 + 60 + 170 = 280 of content over a 200 px page. The
    // furthest offset is thus 80, and the requested 50 is taken as it is.
    EXPECT_EQ(si.nMax, 280);
    EXPECT_EQ(si.nPage, 200u);
    EXPECT_EQ(si.nPos, 50);
    EXPECT_EQ(ItemRect(h, 0, LVIR_BOUNDS).left, -50);
    HWND hd = static_cast<HWND>(SendMessage(h, LVM_GETHEADER, 0, 0));
    RECT hr;
    GetWindowRect(hd, &hr);
    // Mapping from the screen to the view's client area shows that the header window itself moved
    // 50 px left, in step with the rows.
    MapWindowPoints(0, h, &hr);
    EXPECT_EQ(hr.left, -50);
}

TEST_F(ListViewTest, CustomDrawStages)
{
    HWND h = View();
    Item(h, 0, "a");
    Item(h, 1, "b");
    std::vector<std::pair<DWORD, int>> stages;
    ParentHandler() = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lp)->code != NM_CUSTOMDRAW) return std::nullopt;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
        // Item and sub-item are packed into one number, item * 10 + sub-item, so 12 stands for
        // item 1, column 2.
        stages.emplace_back(cd->nmcd.dwDrawStage, static_cast<int>(cd->nmcd.dwItemSpec) * 10 + cd->iSubItem);
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        // The two items get different answers: item 0 is skipped altogether, while item 1 asks to
        // be told about each of its cells.
        case CDDS_ITEMPREPAINT: return cd->nmcd.dwItemSpec == 0 ? CDRF_SKIPDEFAULT : CDRF_NOTIFYSUBITEMDRAW;
        default: return CDRF_DODEFAULT;
        }
    };
    HDC mem = CreateCompatibleDC(0);
    HBITMAP bmp = CreateCompatibleBitmap(mem, 200, 112);
    SelectObject(mem, bmp);
    // Painting into a memory DC handed over in wParam runs one complete paint at once, so the
    // stages come from a single pass.
    SendMessage(h, WM_PAINT, mem, 0);
    using S = std::vector<std::pair<DWORD, int>>;
    // Skipped item 0 has no cell stages. Item 1 has one per column, column 0 included. The final
    // post-paint entry is there because the first answer asked for it; no item asked for its own.
    EXPECT_EQ(stages, (S{{CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT, 10},
                         {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 10}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 11},
                         {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 12}, {CDDS_POSTPAINT, 0}}));
    // The DC goes first because the bitmap is still selected into it, and a selected bitmap cannot
    // be deleted.
    DeleteDC(mem);
    DeleteObject(bmp);
}

TEST_F(ListViewTest, DeleteAllNotifiesEachItemUnlessRefused)
{
    HWND h = View();
    Item(h, 0, "a");
    Item(h, 1, "b");
    Notes().clear();
    SendMessage(h, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Codes(h, WM_NOTIFY), (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}));
    Item(h, 0, "a");
    ParentHandler() = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == LVN_DELETEALLITEMS) return TRUE;
        return std::nullopt;
    };
    Notes().clear();
    SendMessage(h, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Codes(h, WM_NOTIFY), (std::vector<UINT>{LVN_DELETEALLITEMS}));
    // Answering TRUE suppresses only the notification for each item. The items themselves are
    // still removed.
    EXPECT_EQ(SendMessage(h, LVM_GETITEMCOUNT, 0, 0), 0);
}

// A subclassed header, as the skinned list view does it: it widens itself
// by 25 px on every placement and sees the mouse first.
WNDPROC gHeaderOld = nullptr;
// SetWindowPos uses the structure as it stands after WM_WINDOWPOSCHANGING, so the added width
// takes effect without another call. Other messages go on to the procedure that was in place
// before.
LRESULT WideHeader(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_WINDOWPOSCHANGING) {
        reinterpret_cast<WINDOWPOS*>(lp)->cx += 25;
        return 0;
    }
    return CallWindowProc(gHeaderOld, h, msg, wp, lp);
}

TEST_F(ListViewTest, SubclassedHeaderTracksAndClicks)
{
    HWND h = View();
    HWND hd = static_cast<HWND>(SendMessage(h, LVM_GETHEADER, 0, 0));
    gHeaderOld = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WideHeader)));
    // Resizing the view makes it place its header again, and that placement passes through
    // WideHeader: 210 + 25 = 235.
    SetWindowPos(h, 0, 0, 0, 210, 112, SWP_NOMOVE | SWP_NOZORDER);
    RECT hr;
    GetClientRect(hd, &hr);
    EXPECT_EQ(hr.right, 210 + 25);

    HDHITTESTINFO hi;
    // The divider reaches beyond its own pixel. Position 51 is already inside column 1, yet it
    // counts as the divider of column 0, which ends at 50.
    hi.pt = POINT{51, 5};
    EXPECT_EQ(SendMessage(hd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 0);
    EXPECT_EQ(hi.flags, HHT_ONDIVIDER);
    hi.pt = POINT{20, 5};
    EXPECT_EQ(SendMessage(hd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 0);
    EXPECT_EQ(hi.flags, HHT_ONHEADER);

    // Drag the first divider 20 px right.
    Notes().clear();
    POINT a{50, 5}, b{70, 5};
    ClientToScreen(hd, &a);
    ClientToScreen(hd, &b);
    InjectMouseMove(a);
    InjectMouseButton(MouseButton::Left, true, a);
    InjectMouseMove(b);
    InjectMouseButton(MouseButton::Left, false, b);
    Pump();
    EXPECT_EQ(SendMessage(h, LVM_GETCOLUMNWIDTH, 0, 0), 70);
    std::vector<UINT> codes;
    // The header notifies its parent, the list view, so its notes are picked out by sender from
    // everything recorded.
    for (const Note& n : Notes())
        if (n.msg == WM_NOTIFY && n.from == hd) codes.push_back(n.code);
    // One mouse move gives one HDN_TRACK. The new width is applied, and reported as
    // HDN_ITEMCHANGED, before HDN_ENDTRACK closes the drag.
    EXPECT_EQ(codes, (std::vector<UINT>{HDN_BEGINTRACK, HDN_TRACK, HDN_ITEMCHANGED, HDN_ENDTRACK}));
    // A click on a section is a column click for the list view's parent.
    Notes().clear();
    clock->Advance(1000);
    // After the drag column 1 spans 70 to 130, so x 100 is well away from any divider.
    ClickAt(hd, POINT{100, 5});
    EXPECT_EQ(Events(h), (std::vector<UINT>{LVN_COLUMNCLICK}));
    EXPECT_EQ(Codes(hd, WM_NOTIFY), (std::vector<UINT>{HDN_ITEMCLICK}));
}

} // namespace
} // namespace ctest

namespace ctest {
namespace {

// Check boxes: every row gets the unchecked state image, the box is drawn in
// a 16-pixel place before the label, a press on it or Space on the focused
// row ticks it (one LVN_ITEMCHANGED with the state image bits), and a press
// on the label leaves it alone.
TEST_F(ListViewTest, CheckBoxesToggleByPressAndSpace)
{
    // One row is added before the check box style and one after it, because both must end up with
    // the unchecked image.
    HWND h = View();
    Item(h, 0, "a");
    SendMessage(h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    Item(h, 1, "b");
    for (int i : {0, 1})
        EXPECT_EQ(SendMessage(h, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK),
                  LRESULT(INDEXTOSTATEIMAGEMASK(1)));
    EXPECT_EQ(ItemRect(h, 0, LVIR_LABEL).left, 16);
    // Painting comes first, so the pixel read shows the current state and not the one before the
    // last change.
    auto pixel = [&](int x, int y) {
        PaintAllNow();
        HDC dc = GetDC(h);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(h, dc);
        return c;
    };
    // The tick's middle column runs through (8, 22 + 18 + 9) when checked.
    const int tickX = 1 + 3 + 3, tickY = 22 + 18 + 2 + 3 + 4 + 1;
    EXPECT_EQ(pixel(tickX, tickY), GetSysColor(COLOR_WINDOW));
    Notes().clear();
    std::vector<std::pair<UINT, UINT>> changes;
    ParentHandler() = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == LVN_ITEMCHANGED) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(lp);
            // The exclusive or leaves just the bits that differ. Focus and selection changes
            // caused by the same press are thus kept out of the list.
            if ((nm->uOldState ^ nm->uNewState) & LVIS_STATEIMAGEMASK)
                changes.emplace_back(static_cast<UINT>(nm->iItem), nm->uNewState & LVIS_STATEIMAGEMASK);
        }
        return std::nullopt;
    };
    ClickAt(h, POINT{6, 22 + 18 + 8});
    EXPECT_EQ(changes, (std::vector<std::pair<UINT, UINT>>{{1, INDEXTOSTATEIMAGEMASK(2)}}));
    EXPECT_EQ(pixel(tickX, tickY), GetSysColor(COLOR_WINDOWTEXT));
    // Space on the focused row (row 1, focused by the press) unticks it.
    Press(VK_SPACE);
    EXPECT_EQ(SendMessage(h, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), LRESULT(INDEXTOSTATEIMAGEMASK(1)));
    EXPECT_EQ(pixel(tickX, tickY), GetSysColor(COLOR_WINDOW));
    clock->Advance(1000);
    // The point (30, 30) is in row 0 but right of the 16 px box, so the press falls on the label.
    // The count of two below is the tick and the untick of row 1.
    ClickAt(h, POINT{30, 8 + 22});
    EXPECT_EQ(SendMessage(h, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), LRESULT(INDEXTOSTATEIMAGEMASK(1)));
    EXPECT_EQ(changes.size(), 2u);
}

// Sub-item images keep the small image's width free before the cell text.
TEST_F(ListViewTest, SubItemImageShiftsTheCellText)
{
    HWND h = View();
    HIMAGELIST il = ImageList_Create(12, 12, ILC_COLOR32, 0, 1);
    SendMessage(h, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(il));
    SendMessage(h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_SUBITEMIMAGES, LVS_EX_SUBITEMIMAGES);
    Item(h, 0, "a");
    SubText(h, 0, 1, "W");
    LVITEM it;
    it.mask = LVIF_IMAGE;
    it.iSubItem = 1;
    // No picture was ever added to the list, so index 3 draws nothing. The room for it must still
    // be kept, and that is why the pixels before the text can be expected to be blank.
    it.iImage = 3;
    SendMessage(h, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    // The field is overwritten before the read, so a 3 afterwards can only have come from the
    // control.
    it.iImage = -1;
    SendMessage(h, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_EQ(it.iImage, 3);
    PaintAllNow();
    HDC dc = GetDC(h);
    // Column 1 starts at 50: its text at 50 + 12 + 3 instead of 53.
    bool inkBefore = false, inkAfter = false;
    for (int y = 22; y < 40; ++y) {
        for (int x = 50; x < 62; ++x) inkBefore |= GetPixel(dc, x, y) != GetSysColor(COLOR_WINDOW);
        for (int x = 65; x < 75; ++x) inkAfter |= GetPixel(dc, x, y) != GetSysColor(COLOR_WINDOW);
    }
    ReleaseDC(h, dc);
    EXPECT_FALSE(inkBefore);
    EXPECT_TRUE(inkAfter);
    // The window goes before the image list it shows, so the view never refers to a freed list.
    DestroyWindow(h);
    ImageList_Destroy(il);
}

// A scroll by rows moves what is drawn and leaves only the rows that come
// into view to paint; the result is what a full repaint draws.
TEST_F(ListViewTest, RowScrollRepaintsOnlyTheNewRows)
{
    HWND h = View(LVS_REPORT, Rect(0, 0, 200, 22 + 5 * 18 + 9)); // five rows and half of one
    for (int i = 0; i < 20; ++i) {
        Item(h, i, "r" + std::to_string(i));
        SubText(h, i, 1, std::to_string(i * 7));
    }
    LVITEM st;
    // A selected row makes the moved pixels include a highlight, not just plain text on the window
    // colour.
    st.state = LVIS_SELECTED;
    st.stateMask = LVIS_SELECTED;
    SendMessage(h, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&st));
    PaintAllNow();
    auto snapshot = [&] {
        std::vector<COLORREF> px;
        HDC dc = GetDC(h);
        for (int y = 22; y < 22 + 5 * 18 + 9; ++y)
            for (int x = 0; x < 200; ++x) px.push_back(GetPixel(dc, x, y));
        ReleaseDC(h, dc);
        return px;
    };
    RECT pending;
    // A step down shifts the rows up by 18 px and uncovers the bottom 18 px, y 103 to 121. That
    // strip holds the lower half of the row that was cut off and the upper half of the next. A
    // step up uncovers the row right under the header.
    for (auto [code, invalid] : {std::pair{SB_LINEDOWN, RECT{0, 22 + 5 * 18 + 9 - 18, 200, 22 + 5 * 18 + 9}},
                                 std::pair{SB_LINEUP, RECT{0, 22, 200, 22 + 18}}}) {
        SendMessage(h, WM_VSCROLL, code, 0);
        // The update region has to be read before the next paint, which empties it.
        ASSERT_TRUE(GetUpdateRect(h, &pending, FALSE));
        EXPECT_EQ(pending, invalid) << "only the rows that came into view";
        PaintAllNow();
        const auto moved = snapshot();
        InvalidateRect(h, nullptr, TRUE);
        PaintAllNow();
        EXPECT_EQ(moved, snapshot()) << "as a full repaint draws it";
    }
    EXPECT_EQ(SendMessage(h, LVM_GETTOPINDEX, 0, 0), 0);
    // A move past the whole area repaints everything.
    SendMessage(h, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(GetUpdateRect(h, &pending, FALSE));
    // From row 0 to the last top row, 15, is a move of 270 px over a row area of 99 px, so nothing
    // drawn can be kept. The region starts at 0 here and takes in the header strip, while the
    // single steps began at 22 or below.
    EXPECT_EQ(pending.top, 0);
}

} // namespace
} // namespace ctest
