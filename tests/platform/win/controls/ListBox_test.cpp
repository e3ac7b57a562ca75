// The list box: items and sorting, selection by messages, keys and mouse in
// the three selection modes, notifications, search, rows and scrolling, and
// the owner-draw conversation with the parent.

#include "support/ControlsTestKit.h"

namespace ctest {
namespace {

// Drives a real list box through window messages and injected input, then compares its answers
// with hand-worked values. List builds a control with its items, and Text and Selected turn
// message replies into values that can be compared. The tests change one control step by step, so
// an expected index depends on the inserts, deletes, clicks and scrolls before it. The owner-draw
// case builds its control itself, because the parent's handler has to be in place before the
// window is created.
class ListBoxTest : public ControlTest {
protected:
    // 100 x 64 with 16 px rows: 4 rows visible.
    HWND List(DWORD style, std::vector<std::string> items)
    {
        HWND h = Make("LISTBOX", style, Rect(10, 10, 110, 74));
        for (const auto& s : items) SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        return h;
    }
    // The length reply leaves out the terminator, so the buffer gets one character more, which is
    // cut off again after the copy. A negative length marks a bad index and comes back as "<err>".
    static std::string Text(HWND h, int i)
    {
        LRESULT n = SendMessage(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n < 0) return "<err>";
        std::string s(static_cast<size_t>(n) + 1, '\0');
        SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(n));
        return s;
    }
    // Room for 64 indices; a larger selection would be cut short. An error reply is raised to 0,
    // so a refused message and an empty selection both give an empty vector.
    static std::vector<int> Selected(HWND h)
    {
        std::vector<int> out(64);
        LRESULT n = SendMessage(h, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
        out.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
        return out;
    }
};

TEST_F(ListBoxTest, ItemsSortingAndSearch)
{
    HWND h = List(LBS_SORT, {"pear", "Apple", "banana", "apricot", "apple"});
    ASSERT_EQ(SendMessage(h, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Text(h, 0), "Apple");
    EXPECT_EQ(Text(h, 1), "apple"); // equal strings keep their order of arrival
    EXPECT_EQ(Text(h, 2), "apricot");
    EXPECT_EQ(Text(h, 4), "pear");
    // LB_INSERTSTRING never sorts; -1 appends; beyond the end fails.
    EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zz")), 0);
    // Seven items after this: "zz" at 0, the five sorted ones at 1 to 5, and "aa" at 6.
    EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("aa")), 6);
    EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("x")), LB_ERR);
    // The reply is the count left, 6, so the valid indices become 0 to 5 and the next delete at 6
    // fails.
    EXPECT_EQ(SendMessage(h, LB_DELETESTRING, 0, 0), 6);
    EXPECT_EQ(SendMessage(h, LB_DELETESTRING, 6, 0), LB_ERR);
    EXPECT_EQ(Text(h, 9), "<err>");

    // The search begins at the item after start, so -1 begins at item 0. From 0, "ap" skips
    // "Apple" and finds item 1.
    struct Row {
        UINT msg;
        int start;
        const char* s;
        LRESULT want;
    };
    // Apple apple apricot banana pear aa
    const Row rows[] = {
        {LB_FINDSTRING, -1, "AP", 0},          {LB_FINDSTRING, 0, "ap", 1},
        {LB_FINDSTRING, 2, "ap", 0},           // wraps round
        {LB_FINDSTRING, -1, "apr", 2},         {LB_FINDSTRING, -1, "x", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, "APPLE", 0},  {LB_FINDSTRINGEXACT, -1, "appl", LB_ERR},
        {LB_FINDSTRING, 99, "pe", 4},          {LB_FINDSTRING, -1, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(SendMessage(h, r.msg, static_cast<WPARAM>(r.start), reinterpret_cast<LPARAM>(r.s)), r.want);
    }
    // Finds by prefix and selects in one message, which is why the current selection is 3 straight
    // after.
    EXPECT_EQ(SendMessage(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ban")), 3);
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(h, LB_SETITEMDATA, 3, 42), 0);
    EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 3, 0), 42);
    EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 30, 0), LB_ERR);
    SendMessage(h, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(h, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, SingleSelectionByMessagesKeysAndMouse)
{
    HWND h = List(LBS_NOTIFY, {"a", "b", "c", "d", "e", "f", "g", "h"});
    EXPECT_EQ(SendMessage(h, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(h, LB_GETSEL, 2, 0), 1);
    EXPECT_EQ(SendMessage(h, LB_SETCURSEL, 20, 0), LB_ERR); // an invalid index clears
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(h, LB_SETSEL, 1, 0), LB_ERR);      // multi-select only
    EXPECT_EQ(SendMessage(h, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_TRUE(Codes(h, WM_COMMAND).empty());                // programmatic: no LBN_SELCHANGE

    // y 19 with 16 px rows is row 19 / 16 = 1.
    ClickAt(h, POINT{5, 16 + 3}); // row 1
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 1);
    Press(VK_DOWN);
    Press(VK_END);
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 7);
    // Eight items in four rows: item 7 is on the bottom row when the top is 7 - 3 = 4.
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 4); // scrolled to show it
    Press(VK_END);                                       // no change, no notification
    // One change each for the click, Down and the first End; the focus code comes first because
    // the click gives the list the focus.
    EXPECT_EQ(Codes(h, WM_COMMAND),
              (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
    Notes().clear();
    // Moves time on so that the next press cannot pair with the earlier click as a double click.
    clock->Advance(1000);
    // y 3 is the first visible row, and with the top at 4 that is item 4.
    ClickAt(h, POINT{5, 3}, true);
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(Codes(h, WM_COMMAND), (std::vector<UINT>{LBN_SELCHANGE, LBN_DBLCLK}));
    // Below the last row: nothing.
    HWND few = List(LBS_NOTIFY, {"x"});
    ClickAt(few, POINT{5, 40});
    EXPECT_EQ(SendMessage(few, LB_GETCURSEL, 0, 0), LB_ERR);
    Press('B', false, false); // type-to-find does not touch another list
    EXPECT_EQ(SendMessage(few, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, MultipleAndExtendedSelection)
{
    HWND multi = List(LBS_MULTIPLESEL, {"a", "b", "c", "d", "e"});
    ClickAt(multi, POINT{5, 3});
    clock->Advance(1000);
    // y 35 is row 2, so items 0 and 2 are on until the third click takes 0 off again.
    ClickAt(multi, POINT{5, 35});
    clock->Advance(1000);
    ClickAt(multi, POINT{5, 3}); // toggles off
    EXPECT_EQ(Selected(multi), (std::vector<int>{2}));
    // LB_SETSEL takes the state in wParam and the index in lParam; index -1 means the whole list.
    EXPECT_EQ(SendMessage(multi, LB_SETSEL, TRUE, -1), 0);
    EXPECT_EQ(SendMessage(multi, LB_GETSELCOUNT, 0, 0), 5);
    SendMessage(multi, LB_SETSEL, FALSE, 3);
    EXPECT_EQ(Selected(multi), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(SendMessage(multi, LB_SETCURSEL, 0, 0), LB_ERR);

    DestroyWindow(multi);
    HWND ext = List(LBS_EXTENDEDSEL, {"a", "b", "c", "d", "e"});
    SetFocus(ext);
    ClickAt(ext, POINT{5, 19}); // 1
    Press(VK_DOWN, true);       // shift: 1..2
    Press(VK_DOWN, true);       // 1..3
    EXPECT_EQ(Selected(ext), (std::vector<int>{1, 2, 3}));
    // The moving end stood at 3, so Up lands on 2. Without shift the range collapses and the
    // anchor moves to 2, which the shift-click below relies on.
    Press(VK_UP);               // plain: only 2
    EXPECT_EQ(Selected(ext), (std::vector<int>{2}));
    // y 51 is row 3. Injected mouse input takes screen coordinates, hence the conversion.
    POINT p{5, 3 + 3 * 16};
    ClientToScreen(ext, &p);
    // Shift has to be down before the button goes down and stay down until it is released, or the
    // click would select row 3 alone.
    InjectKey(VK_SHIFT, true);
    InjectMouseButton(MouseButton::Left, true, p);
    InjectMouseButton(MouseButton::Left, false, p);
    InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(Selected(ext), (std::vector<int>{2, 3}));
    EXPECT_EQ(SendMessage(ext, LB_GETANCHORINDEX, 0, 0), 2);
}

TEST_F(ListBoxTest, RowsRectsAndScrollReadout)
{
    HWND h = List(0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    EXPECT_EQ(SendMessage(h, LB_GETITEMHEIGHT, 0, 0), 16);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, SB_VERT, &si);
    // The range runs to the last index, 9, with a page of 4 rows, so the highest position is 9 - 4
    // + 1 = 6.
    EXPECT_EQ(si.nMax, 9);
    EXPECT_EQ(si.nPage, 4u);
    EXPECT_EQ(si.nPos, 0);
    EXPECT_EQ(SendMessage(h, LB_SETTOPINDEX, 3, 0), 0);
    RECT r;
    EXPECT_EQ(SendMessage(h, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r)), 1);
    // With the top at 3, item 4 is the second row, y 16 to 32.
    EXPECT_EQ(r, Rect(0, 16, 100, 32));
    EXPECT_EQ(SendMessage(h, LB_GETITEMRECT, 10, reinterpret_cast<LPARAM>(&r)), LB_ERR);
    // y 20 is row 1, plus the top 3 gives item 4; a high word of 0 means the point is inside the
    // client area.
    EXPECT_EQ(SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 20)), MAKELONG(4, 0));
    // y 200 is row 12, plus 3 gives 15, held to the last item, 9. The high word 1 reports a point
    // outside.
    EXPECT_EQ(SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 200)), MAKELONG(9, 1));
    // The top index stays within 0 .. count - rows.
    SendMessage(h, LB_SETTOPINDEX, 9, 0);
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 6);
    // 9 is a real item and gets clamped to 6; 10 is no item, so it is refused.
    EXPECT_EQ(SendMessage(h, LB_SETTOPINDEX, 10, 0), LB_ERR);
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 2);
    si.fMask = SIF_POS;
    GetScrollInfo(h, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 2);
    // A negative delta scrolls down, from 2 to 5, still under the limit of 6.
    SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 5); // three rows a notch
    EXPECT_EQ(SendMessage(h, LB_SETITEMHEIGHT, 0, MAKELPARAM(0, 0)), LB_ERR);
    EXPECT_EQ(SendMessage(h, LB_SETITEMHEIGHT, 0, MAKELPARAM(32, 0)), 0);
    // Rows of 32 leave two visible, which raises the limit to 10 - 2 = 8, so the top stays at 5.
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 5);
    SendMessage(h, LB_SETCARETINDEX, 0, 0);
    EXPECT_EQ(SendMessage(h, LB_GETCARETINDEX, 0, 0), 0);
}

TEST_F(ListBoxTest, OwnerDrawAsksTheParent)
{
    std::vector<DRAWITEMSTRUCT> drawn;
    MEASUREITEMSTRUCT measured;
    ParentHandler() = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // Copied before the height is filled in, so the checks below see what the control
            // sent.
            measured = *mi;
            mi->itemHeight = 20;
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        return std::nullopt;
    };
    HWND h = Make("LISTBOX", LBS_OWNERDRAWFIXED, Rect(0, 0, 100, 50), "", 9);
    EXPECT_EQ(measured.CtlType, ODT_LISTBOX);
    EXPECT_EQ(measured.CtlID, 9u);
    EXPECT_EQ(measured.itemWidth, 100u);
    EXPECT_EQ(SendMessage(h, LB_GETITEMHEIGHT, 0, 0), 20);
    // Without LBS_HASSTRINGS the "string" is the item data.
    SendMessage(h, LB_ADDSTRING, 0, 111);
    SendMessage(h, LB_ADDSTRING, 0, 222);
    SendMessage(h, LB_ADDSTRING, 0, 333);
    EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 1, 0), 222);
    SendMessage(h, LB_SETCURSEL, 1, 0);
    // The focus is needed for ODS_FOCUS in the state of item 1 below.
    SetFocus(h);
    HDC mem = CreateCompatibleDC(0);
    HBITMAP bmp = CreateCompatibleBitmap(mem, 100, 50);
    SelectObject(mem, bmp);
    // A device context in wParam makes the control paint into it, so the items' hDC can be
    // compared with mem.
    SendMessage(h, WM_PAINT, mem, 0);
    // 50 pixels at 20 a row show two and a half rows.
    ASSERT_EQ(drawn.size(), 3u); // two whole rows and the partly visible third
    EXPECT_EQ(drawn[1].itemID, 1u);
    EXPECT_EQ(drawn[1].itemData, 222u);
    EXPECT_EQ(drawn[1].itemState, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(drawn[0].itemState, 0u);
    EXPECT_EQ(drawn[1].rcItem, Rect(0, 20, 100, 40));
    EXPECT_EQ(drawn[1].hDC, mem);
    EXPECT_EQ(drawn[1].hwndItem, h);
    EXPECT_EQ(drawn[1].CtlType, ODT_LISTBOX);
    // The context goes first, since a bitmap should not be deleted while it is still selected into
    // one.
    DeleteDC(mem);
    DeleteObject(bmp);
}

} // namespace
} // namespace ctest
