// The tab control: item rectangles, the page rectangle in the four
// positions, rows, scrolling with its up-down child, selection and its
// notifications, items and images.

#include "support/ControlsTestKit.h"

#include "platform/win/controls/ImageList.h"

namespace ctest {
namespace {

// The expected rectangles share one layout: tabs begin 2 px in from the window's edges and touch
// each other, and the page starts 2 px after the last row of tabs and keeps 2 px to the other
// edges.
class TabTest : public ControlTest {
protected:
    HWND Tabs(DWORD style, std::vector<std::string> captions, RECT r = Rect(0, 0, 300, 200))
    {
        HWND h = Make("SysTabControl32", style, r);
        // Index 1000 is past the end in these short lists, so each tab is appended and the
        // captions keep their order.
        for (auto& c : captions) Insert(h, 1000, c);
        return h;
    }
    static LRESULT Insert(HWND h, int at, std::string caption, LPARAM param = 0)
    {
        TCITEM it;
        it.mask = TCIF_TEXT | TCIF_PARAM;
        it.pszText = caption.data();
        it.lParam = param;
        return SendMessage(h, TCM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&it));
    }
    static RECT ItemRect(HWND h, int i)
    {
        // The rectangle starts out as all -1, so a call that writes nothing cannot pass for a real
        // position.
        RECT r = Rect(-1, -1, -1, -1);
        SendMessage(h, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static HWND UpDownChild(HWND h)
    {
        // The walk covers direct children only and yields 0 when none has the up-down class.
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetClassName(c) == "msctls_updown32") return c;
        return 0;
    }
};

TEST_F(TabTest, ItemRectsFromCaptionsAndFixedSize)
{
    // "ab" is 16 px in the test font: 16 + 2 * 6 = 28 wide, 16 + 2 * 3 = 22 high.
    HWND h = Tabs(0, {"ab", "abcd", "中"});
    EXPECT_EQ(ItemRect(h, 0), Rect(2, 2, 30, 24)); // 2 px in from both edges
    // Four letters of 8 px plus 12 px of padding make 44, so this tab runs from 30 to 74.
    EXPECT_EQ(ItemRect(h, 1), Rect(30, 2, 74, 24));
    EXPECT_EQ(ItemRect(h, 2), Rect(74, 2, 102, 24));
    // Index 3 is one past the last tab. It has to be refused before the rectangle is written, as
    // the pointer is null.
    EXPECT_EQ(SendMessage(h, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(nullptr)), FALSE);
    // An image list keeps its width free on every tab.
    HIMAGELIST il = ImageList_Create(10, 12, ILC_COLOR32, 0, 1);
    SendMessage(h, TCM_SETIMAGELIST, 0, static_cast<LPARAM>(il));
    // The 10 px image widens the tab from 28 to 38. At 12 px it is lower than the 16 px text, so
    // the height stays 22.
    EXPECT_EQ(ItemRect(h, 0), Rect(2, 2, 40, 24));
    // A fixed size wins over both.
    SendMessage(h, TCM_SETITEMSIZE, 0, MAKELPARAM(70, 20));
    EXPECT_EQ(ItemRect(h, 1), Rect(72, 2, 142, 22));
    SendMessage(h, TCM_SETPADDING, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(ItemRect(h, 1), Rect(72, 2, 142, 22));
    ImageList_Destroy(il);

    HWND bottom = Tabs(TCS_BOTTOM, {"ab"});
    EXPECT_EQ(ItemRect(bottom, 0), Rect(2, 176, 30, 198));
    HWND left = Tabs(TCS_VERTICAL | TCS_MULTILINE, {"ab", "ab"});
    SendMessage(left, TCM_SETITEMSIZE, 0, MAKELPARAM(50, 20));
    // On a vertical control the item size turns with the tabs: 50 is the length down the side and
    // 20 the thickness. The second tab therefore starts at y 2 + 50 = 52.
    EXPECT_EQ(ItemRect(left, 1), Rect(2, 52, 22, 102));
    // TCS_RIGHT has the same value as TCS_BOTTOM, and only the vertical style makes it mean the
    // right side. The tab then ends at 300 - 2 = 298.
    HWND right = Tabs(TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE, {"ab"});
    SendMessage(right, TCM_SETITEMSIZE, 0, MAKELPARAM(50, 20));
    EXPECT_EQ(ItemRect(right, 0), Rect(278, 2, 298, 52));
}

TEST_F(TabTest, AdjustRectInFourPositions)
{
    struct Row {
        const char* name;
        DWORD style;
        RECT page;
    };
    const Row rows[] = {
        {"top", 0, Rect(2, 24, 298, 198)},
        {"bottom", TCS_BOTTOM, Rect(2, 2, 298, 176)},
        {"left", TCS_VERTICAL | TCS_MULTILINE, Rect(24, 2, 298, 198)},
        {"right", TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE, Rect(2, 2, 276, 198)},
        {"buttons top", TCS_BUTTONS, Rect(2, 24, 298, 198)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HWND h = Tabs(r.style, {"a"});
        SendMessage(h, TCM_SETITEMSIZE, 0, MAKELPARAM(60, 20));
        RECT rc = Rect(0, 0, 300, 200);
        SendMessage(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
        EXPECT_EQ(rc, r.page);
        // TRUE runs the calculation backwards, from page to window, and must give back exactly the
        // rectangle it started from. The page edge at 24 is 2 + 20 + 2.
        SendMessage(h, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&rc));
        EXPECT_EQ(rc, Rect(0, 0, 300, 200));
        DestroyWindow(h);
    }
    // Without tabs one row is still kept.
    HWND empty = Tabs(0, {});
    SendMessage(empty, TCM_SETITEMSIZE, 0, MAKELPARAM(60, 20));
    RECT rc = Rect(0, 0, 300, 200);
    SendMessage(empty, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
    EXPECT_EQ(rc.top, 24);
}

TEST_F(TabTest, MultiLineRows)
{
    HWND h = Tabs(TCS_MULTILINE, {"a", "b", "c", "d", "e"}, Rect(0, 0, 150, 200));
    SendMessage(h, TCM_SETITEMSIZE, 0, MAKELPARAM(70, 20));
    // Two tabs of 70 px end at 142, and a third would not fit into 150. Five tabs thus fill rows
    // of two, two and one.
    EXPECT_EQ(SendMessage(h, TCM_GETROWCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemRect(h, 2), Rect(2, 22, 72, 42));
    EXPECT_EQ(ItemRect(h, 4), Rect(2, 42, 72, 62));
    RECT rc = Rect(0, 0, 150, 200);
    SendMessage(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
    // Three rows of 20 px plus 2 px on either side: 2 + 60 + 2 = 64.
    EXPECT_EQ(rc.top, 64);
    EXPECT_EQ(UpDownChild(h), 0u);
}

TEST_F(TabTest, SingleLineOverflowScrollsWithAnUpDown)
{
    HWND h = Tabs(0, {"a", "b", "c", "d", "e"}, Rect(0, 0, 200, 100));
    SendMessage(h, TCM_SETITEMSIZE, 0, MAKELPARAM(70, 20));
    EXPECT_EQ(SendMessage(h, TCM_GETROWCOUNT, 0, 0), 1);
    HWND ud = UpDownChild(h);
    ASSERT_NE(ud, 0u);
    RECT ur;
    GetWindowRect(ud, &ur);
    MapWindowPoints(0, h, &ur);
    EXPECT_EQ(ur, Rect(160, 2, 200, 22));
    // The parent scrolls the row by the index of the first visible tab.
    SendMessage(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
    // With tab 2 first, the two before it lie off to the left: 2 - 2 * 70 = -138.
    EXPECT_EQ(ItemRect(h, 0), Rect(-138, 2, -68, 22));
    EXPECT_EQ(ItemRect(h, 2), Rect(2, 2, 72, 22));
    // The up-down must follow a scroll that came from outside, or its next click would count from
    // an old position.
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 2);
    // So does its own up-down.
    ClickAt(ud, POINT{5, 5}); // left half: back one
    EXPECT_EQ(ItemRect(h, 1), Rect(2, 2, 72, 22));
    // Selecting a tab off to the right brings it into view.
    SendMessage(h, TCM_SETCURSEL, 4, 0);
    RECT r4 = ItemRect(h, 4);
    // The checks ask for a fully visible tab, not for an exact place.
    EXPECT_LE(r4.right, 200);
    EXPECT_GE(r4.left, 0);
    // A destroyed up-down comes back at the next layout; no overflow frees it.
    DestroyWindow(ud);
    EXPECT_EQ(UpDownChild(h), 0u);
    // The new width forces a layout. Five tabs need 2 + 5 * 70 = 352 px and still overflow 214,
    // while the three left after the deletions end at 212 and fit.
    SetWindowPos(h, 0, 0, 0, 214, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_NE(UpDownChild(h), 0u);
    SendMessage(h, TCM_DELETEITEM, 4, 0);
    SendMessage(h, TCM_DELETEITEM, 3, 0);
    EXPECT_EQ(UpDownChild(h), 0u);
    // Once everything fits, the scroll position is back at the first tab, although tab 4 had been
    // scrolled into view before.
    EXPECT_EQ(ItemRect(h, 0), Rect(2, 2, 72, 22));
}

TEST_F(TabTest, SelectionAndNotifications)
{
    HWND h = Tabs(0, {});
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), -1);
    Insert(h, 0, "one", 11);
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), 0); // the first tab is selected
    Insert(h, 1, "two", 22);
    Insert(h, 0, "zero", 0); // before the selected one: it moves along
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), 1);
    // TCM_SETCURSEL returns the selection it replaces, here 1. The index 9 that follows is refused
    // with -1 and leaves tab 2 selected.
    EXPECT_EQ(SendMessage(h, TCM_SETCURSEL, 2, 0), 1);
    EXPECT_EQ(SendMessage(h, TCM_SETCURSEL, 9, 0), -1);
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), 2);
    // Selecting by message or by inserting sends no notification; the ones checked below come from
    // clicks.
    EXPECT_TRUE(Codes(h, WM_NOTIFY).empty());

    bool veto = false;
    ParentHandler() = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        // TRUE forbids the change. The flag is captured by reference, so one handler serves both
        // the allowed and the refused click.
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == TCN_SELCHANGING) return veto ? TRUE : FALSE;
        return std::nullopt;
    };
    RECT r0 = ItemRect(h, 0);
    ClickAt(h, POINT{r0.left + 3, r0.top + 3});
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Codes(h, WM_NOTIFY), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    Notes().clear();
    veto = true;
    RECT r1 = ItemRect(h, 1);
    clock->Advance(1000);
    ClickAt(h, POINT{r1.left + 3, r1.top + 3});
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), 0);
    // A refused change stops after TCN_SELCHANGING, and tab 0 stays selected.
    EXPECT_EQ(Codes(h, WM_NOTIFY), (std::vector<UINT>{TCN_SELCHANGING}));

    TCHITTESTINFO hi;
    hi.pt = POINT{r1.left + 1, r1.top + 1};
    EXPECT_EQ(SendMessage(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 1);
    EXPECT_EQ(hi.flags, TCHT_ONITEM);
    hi.pt = POINT{299, 150};
    EXPECT_EQ(SendMessage(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), -1);
    EXPECT_EQ(hi.flags, TCHT_NOWHERE);

    // Items: text into a small buffer is cut; deleting the selected tab leaves none.
    char buf[3];
    TCITEM it;
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = buf;
    it.cchTextMax = sizeof(buf);
    EXPECT_EQ(SendMessage(h, TCM_GETITEM, 2, reinterpret_cast<LPARAM>(&it)), TRUE);
    // Three bytes hold two letters and the terminator, so "two" is cut to "tw". The lParam arrives
    // whole.
    EXPECT_STREQ(buf, "tw");
    EXPECT_EQ(it.lParam, 22);
    EXPECT_EQ(SendMessage(h, TCM_GETITEM, 3, reinterpret_cast<LPARAM>(&it)), FALSE);
    EXPECT_EQ(SendMessage(h, TCM_DELETEITEM, 0, 0), TRUE);
    // Tab 0 was the selected one. Deleting it selects no neighbour, although two tabs remain.
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessage(h, TCM_GETITEMCOUNT, 0, 0), 2);
    SendMessage(h, TCM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessage(h, TCM_GETITEMCOUNT, 0, 0), 0);
}

} // namespace
} // namespace ctest
