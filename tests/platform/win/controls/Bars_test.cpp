// The up-down and scroll bar controls: positions, ranges, the messages to
// the parent and auto-repeat on the virtual clock; buttons and statics.

#include "support/ControlsTestKit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ctest {
namespace {

class BarsTest : public ControlTest {
protected:
    std::vector<std::pair<UINT, int>> Scrolls(HWND from) const
    {
        std::vector<std::pair<UINT, int>> out;
        for (const Note& n : Notes())
            if (n.from == from && (n.msg == WM_VSCROLL || n.msg == WM_HSCROLL)) out.emplace_back(n.code, n.value);
        return out;
    }
    void Down(HWND h, POINT client)
    {
        ClientToScreen(h, &client);
        InjectMouseMove(client);
        InjectMouseButton(MouseButton::Left, true, client);
        Pump();
    }
    void Up(HWND h, POINT client)
    {
        ClientToScreen(h, &client);
        InjectMouseButton(MouseButton::Left, false, client);
        Pump();
    }
    void Move(HWND h, POINT client)
    {
        ClientToScreen(h, &client);
        InjectMouseMove(client);
        Pump();
    }
    // Advances the clock in pump steps (10 ms) for ms milliseconds.
    void Hold(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) Pump();
    }
};

using Scroll = std::vector<std::pair<UINT, int>>;

// The control painted into a bitmap: one text per row, '#' for the button
// text colour (the arrow), '.' for anything else.
std::vector<std::string> Glyphs(HWND h, int w, int hgt)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateCompatibleBitmap(dc, w, hgt);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessage(h, WM_PAINT, static_cast<WPARAM>(dc), 0);
    std::vector<std::string> rows;
    for (int y = 0; y < hgt; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += GetPixel(dc, x, y) == GetSysColor(COLOR_BTNTEXT) ? '#' : '.';
        rows.push_back(row);
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return rows;
}

// Rows from..to (inclusive) of the picture, each cut to columns from..to.
std::vector<std::string> Cut(const std::vector<std::string>& rows, int x0, int x1, int y0, int y1)
{
    std::vector<std::string> out;
    for (int y = y0; y <= y1; ++y) out.push_back(rows[size_t(y)].substr(size_t(x0), size_t(x1 - x0 + 1)));
    return out;
}

TEST_F(BarsTest, ArrowsShowWhichWayTheButtonsMove)
{
    // A vertical scroll bar 17 wide: a triangle pointing up in the top
    // button, one pointing down in the bottom one, widening a pixel a side
    // per row.
    HWND s = Make("SCROLLBAR", SBS_VERT, Rect(0, 0, 17, 100));
    const auto bar = Glyphs(s, 17, 100);
    using Rows = std::vector<std::string>;
    EXPECT_EQ(Cut(bar, 4, 12, 5, 10), (Rows{".........", "....#....", "...###...", "..#####..", ".#######.", "........."}));
    EXPECT_EQ(Cut(bar, 4, 12, 89, 94), (Rows{".........", ".#######.", "..#####..", "...###...", "....#....", "........."}));

    // An up-down 16 x 24: two small buttons, an arrow in each.
    HWND u = Make("msctls_updown32", 0, Rect(40, 0, 56, 24));
    // Inside the buttons' black frames (rows 0, 11, 12, 23 and the side columns).
    const auto ud = Glyphs(u, 16, 24);
    EXPECT_EQ(Cut(ud, 4, 11, 3, 8), (Rows{"........", "...#....", "..###...", ".#####..", "........", "........"}));
    EXPECT_EQ(Cut(ud, 4, 11, 15, 20), (Rows{"........", ".#####..", "..###...", "...#....", "........", "........"}));

    // A horizontal bar points left and right; a disabled one shows none in the text colour.
    HWND hs = Make("SCROLLBAR", SBS_HORZ, Rect(0, 120, 100, 137));
    const auto hb = Glyphs(hs, 100, 17);
    EXPECT_EQ(Cut(hb, 5, 10, 6, 10), (Rows{"...##.", "..###.", ".####.", "..###.", "...##."}));
    EnableWindow(hs, FALSE);
    for (const std::string& row : Glyphs(hs, 100, 17)) EXPECT_EQ(row.find('#'), std::string::npos);
}

TEST_F(BarsTest, UpDownRangeAndPosition)
{
    HWND u = Make("msctls_updown32", 0, Rect(0, 0, 20, 40));
    int lo = -1, hi = -1;
    SendMessage(u, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    SendMessage(u, UDM_SETRANGE32, 5, 50);
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 5); // clamped into the range
    EXPECT_EQ(SendMessage(u, UDM_SETPOS32, 0, 70), 5);
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 50);
    SendMessage(u, UDM_SETRANGE, 0, MAKELONG(10, 0)); // 16-bit: upper in the low word
    EXPECT_EQ(SendMessage(u, UDM_GETRANGE, 0, 0), MAKELONG(10, 0));
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 10);
    HWND buddy = Make("EDIT", 0, Rect(30, 0, 80, 20));
    EXPECT_EQ(SendMessage(u, UDM_SETBUDDY, buddy, 0), 0);
    EXPECT_EQ(static_cast<HWND>(SendMessage(u, UDM_GETBUDDY, 0, 0)), buddy);
}

TEST_F(BarsTest, UpDownStepsNotifyAndRepeat)
{
    HWND u = Make("msctls_updown32", UDS_SETBUDDYINT, Rect(0, 0, 20, 40));
    HWND buddy = Make("EDIT", 0, Rect(30, 0, 80, 20));
    SendMessage(u, UDM_SETBUDDY, buddy, 0);
    SendMessage(u, UDM_SETRANGE32, 0, 3);
    std::vector<std::pair<int, int>> deltas;
    bool veto = false;
    ParentHandler() = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == UDN_DELTAPOS) {
            auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
            deltas.emplace_back(nm->iPos, nm->iDelta);
            return veto ? 1 : 0;
        }
        return std::nullopt;
    };
    // Hold "up" (top half): a step at once, the next at 500 ms, then every 100 ms.
    Down(u, POINT{5, 5});
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 1);
    Hold(490);
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 1);
    Hold(20);
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 2);
    Hold(100);
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 3);
    Hold(100); // at the end: asked, no change, no scroll message
    Up(u, POINT{5, 5});
    EXPECT_EQ(GetWindowText(buddy), "3");
    EXPECT_EQ(Scrolls(u), (Scroll{{SB_THUMBPOSITION, 1}, {SB_THUMBPOSITION, 2}, {SB_THUMBPOSITION, 3},
                                  {SB_ENDSCROLL, 3}}));
    EXPECT_EQ(deltas, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    // The parent may cancel a step.
    Notes().clear();
    veto = true;
    Down(u, POINT{5, 35});
    Up(u, POINT{5, 35});
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 3);
    EXPECT_EQ(Scrolls(u), (Scroll{{SB_ENDSCROLL, 3}}));
    // Leaving the button pauses the repeat.
    veto = false;
    Notes().clear();
    Down(u, POINT{5, 35});
    Move(u, POINT{50, 35});
    Hold(800);
    Up(u, POINT{50, 35});
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 2);
}

TEST_F(BarsTest, UpDownHorizontalWrapAndInvertedRange)
{
    HWND u = Make("msctls_updown32", UDS_HORZ | UDS_WRAP, Rect(0, 0, 50, 25));
    SendMessage(u, UDM_SETRANGE32, 0, 2);
    ClickAt(u, POINT{10, 10}); // left half: down, wraps to the top
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 2);
    ClickAt(u, POINT{30, 10}); // right half: up, wraps to the bottom
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 0);
    EXPECT_EQ(Scrolls(u).front(), (std::pair<UINT, int>{SB_THUMBPOSITION, 2}));
    EXPECT_EQ(Notes().front().msg, WM_NOTIFY);
    // Upside-down range: "up" goes toward the upper value, i.e. down.
    HWND v = Make("msctls_updown32", 0, Rect(100, 0, 120, 40));
    SendMessage(v, UDM_SETRANGE32, 10, 0);
    SendMessage(v, UDM_SETPOS32, 0, 5);
    ClickAt(v, POINT{5, 5});
    EXPECT_EQ(SendMessage(v, UDM_GETPOS32, 0, 0), 4);
}

TEST_F(BarsTest, ScrollBarPositionsAndMessages)
{
    // Vertical 20 x 120: arrows 0..20 and 100..120, track 80 px.
    HWND s = Make("SCROLLBAR", SBS_VERT, Rect(0, 0, 20, 120));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 20;
    si.nPos = 90;
    EXPECT_EQ(SetScrollInfo(s, SB_CTL, &si, TRUE), 80); // last position = 99 - 20 + 1
    EXPECT_EQ(SendMessage(s, SBM_GETPOS, 0, 0), 80);
    EXPECT_EQ(SendMessage(s, SBM_SETPOS, 10, TRUE), 80);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 10);
    int mn = -1, mx = -1;
    SendMessage(s, SBM_GETRANGE, reinterpret_cast<WPARAM>(&mn), reinterpret_cast<LPARAM>(&mx));
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 99);

    // Thumb: 80 * 20 / 100 = 16 px at 20 + 64 * 10 / 80 = 28.
    ClickAt(s, POINT{10, 5});   // up arrow
    ClickAt(s, POINT{10, 110}); // down arrow
    ClickAt(s, POINT{10, 22});  // track above the thumb
    ClickAt(s, POINT{10, 90});  // track below the thumb
    Scroll want{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0},
                {SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Scrolls(s), want);
    // The position is the parent's business: the bar did not move.
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 10);

    // Dragging the thumb (28..44) by 32 px: 32 * 80 / 64 = 40 positions.
    Notes().clear();
    Down(s, POINT{10, 30});
    Move(s, POINT{10, 62});
    Up(s, POINT{10, 62});
    EXPECT_EQ(Scrolls(s), (Scroll{{SB_THUMBTRACK, 50}, {SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0}}));
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(s, SB_CTL, &si);
    EXPECT_EQ(si.nTrackPos, 50);
}

TEST_F(BarsTest, ScrollBarArrowRepeats)
{
    HWND s = Make("SCROLLBAR", SBS_HORZ, Rect(0, 0, 120, 20));
    Down(s, POINT{5, 10}); // left arrow
    Hold(390);
    EXPECT_EQ(Scrolls(s).size(), 1u);
    Hold(20);
    EXPECT_EQ(Scrolls(s).size(), 2u);
    Hold(100);
    EXPECT_EQ(Scrolls(s).size(), 4u);
    Up(s, POINT{5, 10});
    EXPECT_EQ(Scrolls(s).back(), (std::pair<UINT, int>{SB_ENDSCROLL, 0}));
    for (const Note& n : Notes()) {
        if (n.from == s) {
            EXPECT_EQ(n.msg, WM_HSCROLL);
        }
    }
}

TEST_F(BarsTest, WindowScrollBarsAreState)
{
    HWND e = Make("EDIT", WS_VSCROLL, Rect(0, 0, 50, 20));
    EXPECT_TRUE(IsScrollBarShown(e, SB_VERT));
    EXPECT_FALSE(IsScrollBarShown(e, SB_HORZ));
    ShowScrollBar(e, SB_BOTH, FALSE);
    EXPECT_FALSE(IsScrollBarShown(e, SB_VERT));
    SetScrollRange(e, SB_HORZ, 0, 10, FALSE);
    EXPECT_EQ(SetScrollPos(e, SB_HORZ, 50, FALSE), 0);
    EXPECT_EQ(GetScrollPos(e, SB_HORZ), 10);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    EXPECT_FALSE(GetScrollInfo(0, SB_VERT, &si));
    EXPECT_FALSE(GetScrollInfo(e, 7, &si));
    EXPECT_FALSE(GetScrollInfo(e, SB_VERT, nullptr));
}

TEST_F(BarsTest, ButtonsClickCheckAndGroup)
{
    HWND push = Make("BUTTON", BS_PUSHBUTTON, Rect(0, 0, 80, 24), "OK", 1);
    HWND check = Make("BUTTON", BS_AUTOCHECKBOX, Rect(0, 30, 80, 50), "c", 2);
    HWND r1 = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, Rect(0, 60, 80, 80), "r1", 3);
    HWND r2 = Make("BUTTON", BS_AUTORADIOBUTTON, Rect(0, 90, 80, 110), "r2", 4);
    HWND other = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, Rect(100, 60, 180, 80), "o", 5);
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    ClickAt(push, POINT{10, 10});
    EXPECT_EQ(Codes(push, WM_COMMAND), (std::vector<UINT>{BN_CLICKED}));
    // Pressed inside, released outside: no click.
    POINT in{10, 10}, out{300, 200};
    ClientToScreen(push, &in);
    ClientToScreen(push, &out);
    InjectMouseButton(MouseButton::Left, true, in);
    InjectMouseMove(out);
    InjectMouseButton(MouseButton::Left, false, out);
    Pump();
    EXPECT_EQ(Codes(push, WM_COMMAND).size(), 1u);

    ClickAt(check, POINT{5, 5});
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessage(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Codes(check, WM_COMMAND), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));

    SendMessage(r1, BM_CLICK, 0, 0);
    SendMessage(r2, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED); // another group
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(r1, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);

    HWND label = Make("STATIC", SS_NOTIFY, Rect(200, 0, 260, 20), "hi", 6);
    ClickAt(label, POINT{5, 5});
    EXPECT_EQ(Codes(label, WM_COMMAND), (std::vector<UINT>{STN_CLICKED}));
    EXPECT_EQ(GetWindowText(label), "hi");
}

} // namespace
} // namespace ctest
