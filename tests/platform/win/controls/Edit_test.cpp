// The edit control: its editing model as tables of cases (CP936 carets,
// selections, deletions, limits, undo, case, password, read-only), the
// order of its notifications, the routing of shortcuts through its own
// window procedure, multi-line lines and scrolling, and its colour query.

#include "support/ControlsTestKit.h"

#include "platform/win/Text.h"

namespace ctest {
namespace {

// "中" and "文" are double-byte characters (two bytes each in CP936).
struct Op {
    // Sel uses a and b as the two ends, Key has the virtual key in a plus the modifiers, Limit has
    // the byte count in a, and Chars, Paste, Replace and SetText use s.
    enum Kind { Sel, Key, Chars, Paste, Limit, Undo, Replace, SetText } kind;
    int a = 0;
    int b = 0;
    std::string s;
    bool shift = false;
    bool ctrl = false;
};
// The ends are byte offsets; -1 for b selects to the end of the text.
Op Sel(int a, int b) { return Op{Op::Sel, a, b, {}}; }
// Shift comes before ctrl, so K(VK_RIGHT, true) is Shift+Right and K(VK_RIGHT, false, true) is
// Ctrl+Right.
Op K(UINT vk, bool shift = false, bool ctrl = false) { return Op{Op::Key, static_cast<int>(vk), 0, {}, shift, ctrl}; }
Op Chars(std::string s) { return Op{Op::Chars, 0, 0, std::move(s)}; }
Op Paste(std::string s) { return Op{Op::Paste, 0, 0, std::move(s)}; }
Op Limit(int n) { return Op{Op::Limit, n, 0, {}}; }
Op UndoOp() { return Op{Op::Undo, 0, 0, {}}; }
Op Replace(std::string s) { return Op{Op::Replace, 0, 0, std::move(s)}; }

// One row: a fresh edit with style and text, the operations in order, then the text and selection
// expected. The offsets count CP936 bytes, so in "a中b" the caret after 中 is at 3, and equal ends
// mean a bare caret.
struct Case {
    const char* name;
    DWORD style;
    std::string text;
    std::vector<Op> ops;
    std::string want;
    DWORD selStart;
    DWORD selEnd;
};

class EditTest : public ControlTest {
protected:
    // Focus is set and pumped before returning, since injected keys go to the focused window. This
    // also leaves an EN_SETFOCUS in the log.
    HWND Edit(DWORD style, const std::string& text, RECT r = Rect(10, 10, 210, 30))
    {
        HWND h = Make("EDIT", style, r, text.c_str());
        SetFocus(h);
        Pump();
        return h;
    }
    // Typing, keys, paste and undo take the injected input route, so those cases cover the
    // shortcuts as well. Selection, limit and replace are sent straight to the control.
    void Apply(HWND h, const Op& op)
    {
        switch (op.kind) {
        case Op::Sel: SendMessage(h, EM_SETSEL, static_cast<WPARAM>(op.a), op.b); break;
        case Op::Key: Press(static_cast<UINT>(op.a), op.shift, op.ctrl); break;
        case Op::Chars: Type(op.s); break;
        case Op::Paste:
            // Overwrites the clipboard, so a case cannot rely on what an earlier cut or copy put
            // there.
            SetClipboardText(op.s);
            Press('V', false, true);
            break;
        case Op::Limit: SendMessage(h, EM_LIMITTEXT, static_cast<WPARAM>(op.a), 0); break;
        case Op::Undo: Press('Z', false, true); break;
        case Op::Replace: SendMessage(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(op.s.c_str())); break;
        case Op::SetText: SetWindowText(h, op.s); break;
        }
    }
    static std::pair<DWORD, DWORD> GetSel(HWND h)
    {
        DWORD a = 0, b = 0;
        SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
};

TEST_F(EditTest, EditingModel)
{
    const DWORD S = ES_AUTOHSCROLL;
    // Three rows traced. Paste "x中文" into "ab" with limit 4: two bytes are free, x takes one, 中
    // needs two, so the result is "abx". Paste over 1..3 of "abcd" with the same limit: removing
    // "bc" frees two bytes, 中 fits and 文 does not. Undo after a caret move: "ab", Left to 1, "c"
    // gives "acb", and the undo takes out just the "c", leaving the caret at 1.
    const Case cases[] = {
        // Carets and selections never split a double-byte character.
        {"right steps over a double-byte char", S, "a中b", {Sel(1, 1), K(VK_RIGHT)}, "a中b", 3, 3},
        {"left steps over a double-byte char", S, "a中b", {Sel(3, 3), K(VK_LEFT)}, "a中b", 1, 1},
        {"setsel inside a char snaps down", S, "a中b", {Sel(2, 2)}, "a中b", 1, 1},
        {"setsel end inside a char snaps down", S, "中文", {Sel(0, 3)}, "中文", 0, 2},
        {"setsel -1 end selects to the end", S, "abc", {Sel(1, -1)}, "abc", 1, 3},
        {"shift right selects whole chars", S, "中文", {Sel(0, 0), K(VK_RIGHT, true), K(VK_RIGHT, true)}, "中文", 0, 4},
        {"shift left from the end", S, "ab中", {Sel(4, 4), K(VK_LEFT, true)}, "ab中", 2, 4},
        {"left collapses a selection to its start", S, "abcd", {Sel(1, 3), K(VK_LEFT)}, "abcd", 1, 1},
        {"right collapses a selection to its end", S, "abcd", {Sel(1, 3), K(VK_RIGHT)}, "abcd", 3, 3},
        {"home and end", S, "abcd", {Sel(2, 2), K(VK_HOME)}, "abcd", 0, 0},
        {"shift end", S, "abcd", {Sel(1, 1), K(VK_END, true)}, "abcd", 1, 4},
        {"ctrl right by words", S, "ab cd ef", {Sel(0, 0), K(VK_RIGHT, false, true), K(VK_RIGHT, false, true)},
         "ab cd ef", 6, 6},
        {"ctrl left by words", S, "ab cd ef", {Sel(8, 8), K(VK_LEFT, false, true)}, "ab cd ef", 6, 6},
        {"up and down do nothing in a single line", S, "abcd", {Sel(2, 2), K(VK_UP), K(VK_DOWN)}, "abcd", 2, 2},
        // Deletion.
        {"backspace removes a whole double-byte char", S, "a中b", {Sel(3, 3), Chars("\b")}, "ab", 1, 1},
        {"delete removes a whole double-byte char", S, "a中b", {Sel(1, 1), K(VK_DELETE)}, "ab", 1, 1},
        {"backspace at 0 does nothing", S, "ab", {Sel(0, 0), Chars("\b")}, "ab", 0, 0},
        {"delete at the end does nothing", S, "ab", {Sel(2, 2), K(VK_DELETE)}, "ab", 2, 2},
        {"backspace removes the selection", S, "abcd", {Sel(1, 3), Chars("\b")}, "ad", 1, 1},
        {"typing replaces the selection", S, "abcd", {Sel(1, 3), Chars("x")}, "axd", 2, 2},
        // Double-byte typing: two WM_CHAR make one character.
        {"two chars make one double-byte char", S, "ab", {Sel(1, 1), Chars("中")}, "a中b", 3, 3},
        // Limit (bytes).
        {"typing beyond the limit is refused", S, "abc", {Limit(3), Sel(3, 3), Chars("d")}, "abc", 3, 3},
        {"a double-byte char needs two bytes of room", S, "abc", {Limit(4), Sel(3, 3), Chars("中")}, "abc", 3, 3},
        {"paste is cut to the room left", S, "ab", {Limit(5), Sel(2, 2), Paste("xyzw")}, "abxyz", 5, 5},
        {"paste is cut on a char boundary", S, "ab", {Limit(4), Sel(2, 2), Paste("x中文")}, "abx", 3, 3},
        {"paste over a selection frees its room", S, "abcd", {Limit(4), Sel(1, 3), Paste("中文")}, "a中d", 3, 3},
        {"limit 0 means no limit", S, "", {Limit(0), Chars("abcdef")}, "abcdef", 6, 6},
        {"settext ignores the limit", S, "", {Limit(2), Op{Op::SetText, 0, 0, "abcdef"}}, "abcdef", 0, 0},
        // Undo: one level; a second undo redoes; typing runs are one edit.
        {"undo reverts a typed run", S, "ab", {Sel(2, 2), Chars("xyz"), UndoOp()}, "ab", 2, 2},
        {"second undo redoes", S, "ab", {Sel(2, 2), Chars("xyz"), UndoOp(), UndoOp()}, "abxyz", 5, 5},
        {"undo reverts a paste", S, "ab", {Sel(0, 2), Paste("q"), UndoOp()}, "ab", 0, 2},
        {"undo after a caret move undoes only the last run", S, "", {Chars("ab"), K(VK_LEFT), Chars("c"), UndoOp()},
         "ab", 1, 1},
        // Case and digits.
        {"uppercase maps typed and pasted text", S | ES_UPPERCASE, "", {Chars("ab"), Paste("c中d")}, "ABC中D", 6, 6},
        {"lowercase maps typed text", S | ES_LOWERCASE, "", {Chars("AbC")}, "abc", 3, 3},
        {"number refuses other chars", S | ES_NUMBER, "", {Chars("1a2中3")}, "123", 3, 3},
        // Read-only: nothing changes the text.
        {"read-only ignores typing", S | ES_READONLY, "ab", {Sel(0, 2), Chars("x\b")}, "ab", 0, 2},
        {"read-only ignores delete, cut, paste, undo", S | ES_READONLY, "ab",
         {Sel(0, 1), K(VK_DELETE), K('X', false, true), Paste("z"), K(VK_DELETE, true), UndoOp()}, "ab", 0, 1},
        {"replacesel works on read-only", S | ES_READONLY, "ab", {Sel(1, 1), Replace("x")}, "axb", 2, 2},
        // Misc characters.
        {"ctrl+a selects all", S, "abc", {Sel(1, 1), K('A', false, true)}, "abc", 0, 3},
        {"enter, ctrl+enter, esc and tab insert nothing in a single line", S, "ab",
         {Sel(1, 1), K(VK_RETURN), K(VK_RETURN, false, true), K(VK_ESCAPE), K(VK_TAB)}, "ab", 1, 1},
        {"single-line paste keeps the first line", S, "", {Paste("ab\r\ncd")}, "ab", 2, 2},
        {"enter inserts CR LF in a multi-line edit", ES_MULTILINE, "ab", {Sel(1, 1), K(VK_RETURN)}, "a\r\nb", 3, 3},
        {"ctrl+enter inserts nothing in a multi-line edit", ES_MULTILINE, "ab", {Sel(1, 1), K(VK_RETURN, false, true)},
         "ab", 1, 1},
        {"backspace removes CR LF at once", ES_MULTILINE, "a\r\nb", {Sel(3, 3), Chars("\b")}, "ab", 1, 1},
        {"setsel inside CR LF snaps down", ES_MULTILINE, "a\r\nb", {Sel(2, 2)}, "a\r\nb", 1, 1},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the expectations share the same lines for every
        // row.
        SCOPED_TRACE(c.name);
        HWND h = Edit(c.style, c.text);
        // Ends the whole test when the window could not be made, because the operations below need
        // one.
        ASSERT_NE(h, 0u);
        for (const Op& op : c.ops) Apply(h, op);
        EXPECT_EQ(GetWindowText(h), c.want);
        auto [a, b] = GetSel(h);
        EXPECT_EQ(a, c.selStart);
        EXPECT_EQ(b, c.selEnd);
        // The next row gets a new window, so no limit, undo step or selection carries over.
        DestroyWindow(h);
    }
}

TEST_F(EditTest, ClipboardCopyCutAndPassword)
{
    struct Row {
        const char* name;
        DWORD style;
        UINT key; // with ctrl, or VK_INSERT / VK_DELETE with the noted modifier
        bool shift;
        bool ctrl;
        std::string wantText;
        std::string wantClip;
    };
    const Row rows[] = {
        {"ctrl+c copies", 0, 'C', false, true, "a中b", "中"},
        {"ctrl+insert copies", 0, VK_INSERT, false, true, "a中b", "中"},
        {"ctrl+x cuts", 0, 'X', false, true, "ab", "中"},
        {"shift+delete cuts", 0, VK_DELETE, true, false, "ab", "中"},
        {"password: no copy", ES_PASSWORD, 'C', false, true, "a中b", "old"},
        {"password: no cut", ES_PASSWORD, 'X', false, true, "a中b", "old"},
        {"read-only copies", ES_READONLY, 'C', false, true, "a中b", "中"},
        {"read-only does not cut", ES_READONLY, 'X', false, true, "a中b", "old"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HWND h = Edit(r.style, "a中b");
        // A marker: where a row expects the copy or cut to be refused, the clipboard must still
        // hold "old". It is set before the key press for that reason.
        SetClipboardText("old");
        // Bytes 1 to 3 are exactly 中, which is why a successful cut leaves "ab".
        SendMessage(h, EM_SETSEL, 1, 3);
        Press(r.key, r.shift, r.ctrl);
        EXPECT_EQ(GetWindowText(h), r.wantText);
        EXPECT_EQ(GetClipboardText(), r.wantClip);
        DestroyWindow(h);
    }
}

TEST_F(EditTest, PasswordCharacterAndReadOnlyMessages)
{
    HWND h = Edit(ES_PASSWORD, "ab");
    EXPECT_EQ(SendMessage(h, EM_GETPASSWORDCHAR, 0, 0), '*');
    // Each character, single or double byte, shows as one password char.
    SetWindowText(h, "a中");
    SendMessage(h, EM_SETSEL, 3, 3);
    // Offset 3 is the end of "a中": three bytes but two characters, so two password characters of 8
    // px stand before it.
    LRESULT pos = SendMessage(h, EM_POSFROMCHAR, 3, 0);
    EXPECT_EQ(GET_X_LPARAM(pos), 2 * 8);
    // A password character of 0 turns the masking off, and the style bit has to go with it.
    SendMessage(h, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & ES_PASSWORD, 0);
    // Now the real glyphs count: 8 px for "a" and 16 px for 中.
    EXPECT_EQ(GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 3, 0)), 8 + 16);
    SendMessage(h, EM_SETSEL, 0, 3);
    // With the masking off, copying works again, unlike in the password rows of the clipboard
    // test.
    Press('C', false, true);
    EXPECT_EQ(GetClipboardText(), "a中");

    SendMessage(h, EM_SETREADONLY, TRUE, 0);
    EXPECT_NE(GetWindowLong(h, GWL_STYLE) & ES_READONLY, 0);
    Type("x");
    EXPECT_EQ(GetWindowText(h), "a中");
    // The typing refused above must have beeped; SetUp reset the counter. The bound is a minimum,
    // so further beeps do not fail the test.
    EXPECT_GE(MessageBeepCountForTests(), 1);
}

TEST_F(EditTest, NotificationsComeInOrder)
{
    HWND h = Make("EDIT", ES_AUTOHSCROLL, Rect(10, 10, 210, 30), "");
    SetFocus(h);
    Pump();
    Type("a");
    // The text already holds one byte, so the "b" below has no room.
    SendMessage(h, EM_LIMITTEXT, 1, 0);
    Type("b");
    // Three bytes go in despite the limit of 1, as the limit applies to input by the user and not
    // to text set by the program.
    SetWindowText(h, "xyz");
    SendMessage(h, EM_LIMITTEXT, 0, 0);
    SetFocus(parent);
    Pump();
    // In order: focus; "a" accepted with update and change; "b" refused with EN_MAXTEXT alone; the
    // new text with update and change; focus lost. A refused character must not announce a change.
    EXPECT_EQ(Codes(h, WM_COMMAND), (std::vector<UINT>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_MAXTEXT, EN_UPDATE,
                                                        EN_CHANGE, EN_KILLFOCUS}));
    // WM_SETTEXT resets the modify flag, the caret and the undo buffer.
    EXPECT_EQ(SendMessage(h, EM_GETMODIFY, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(h, EM_CANUNDO, 0, 0), FALSE);
    // The caret went back to 0 with the new text, so "q" lands in front.
    SendMessage(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("q"));
    EXPECT_EQ(GetWindowText(h), "qxyz");
    EXPECT_EQ(SendMessage(h, EM_GETMODIFY, 0, 0), TRUE);
    EXPECT_EQ(SendMessage(h, EM_CANUNDO, 0, 0), TRUE);
    // FALSE makes the replacement one that cannot be undone, and it also discards the undo step
    // left by the "q".
    SendMessage(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("r"));
    EXPECT_EQ(SendMessage(h, EM_CANUNDO, 0, 0), FALSE);
}

// A subclass sees every shortcut as a message to its procedure and may
// swallow it.
WNDPROC gOldProc = nullptr;
// Points at a vector local to the test, so it has to be set before the subclassed edit gets an
// editing command, and is cleared before that vector goes away.
std::vector<UINT>* gSeen = nullptr;
bool gSwallowPaste = false;

// Logs the five editing commands and hands everything on to the old procedure, apart from a paste
// it is told to swallow. That one returns at once, so the control never acts on it.
LRESULT Spy(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CUT || msg == WM_COPY || msg == WM_PASTE || msg == WM_CLEAR || msg == WM_UNDO) {
        gSeen->push_back(msg);
        if (msg == WM_PASTE && gSwallowPaste) return 0;
    }
    return CallWindowProc(gOldProc, h, msg, wp, lp);
}

TEST_F(EditTest, ShortcutsGoThroughTheWindowProcedure)
{
    HWND h = Edit(0, "abc");
    std::vector<UINT> seen;
    gSeen = &seen;
    gSwallowPaste = true;
    // The former procedure must be kept, since Spy forwards to it through CallWindowProc.
    gOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Spy)));
    SetClipboardText("Z");
    SendMessage(h, EM_SETSEL, 0, 1);
    Press('C', false, true);
    Press(VK_INSERT, false, true);
    Press('V', false, true);
    Press(VK_INSERT, true, false);
    Press('X', false, true);
    // Nothing is selected any more. The command is still logged, but it must not replace the undo
    // step of the first cut, or the undo below could not bring the "a" back.
    Press(VK_DELETE, true, false);
    Press('Z', false, true);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_COPY, WM_COPY, WM_PASTE, WM_PASTE, WM_CUT, WM_CUT, WM_UNDO}));
    // The pastes were swallowed; the first cut took "a", the second had no
    // selection; the undo brought "a" back.
    EXPECT_EQ(GetWindowText(h), "abc");
    gSeen = nullptr;
}

TEST_F(EditTest, DialogCodesAndFont)
{
    HWND single = Make("EDIT", 0, Rect(0, 0, 100, 20));
    HWND multi = Make("EDIT", ES_MULTILINE, Rect(0, 30, 100, 90));
    EXPECT_EQ(SendMessage(single, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    // DLGC_WANTALLKEYS is what lets a multi-line edit receive Enter and Tab inside a dialog; a
    // single-line one leaves them to the dialog.
    EXPECT_EQ(SendMessage(multi, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS);
    // Make sent this font with WM_SETFONT.
    EXPECT_EQ(static_cast<HFONT>(SendMessage(single, WM_GETFONT, 0, 0)), font);
}

TEST_F(EditTest, HorizontalScrollKeepsTheCaretVisible)
{
    // 100 px wide with 2 px left margin: 98 px of text room, 8 px per char.
    HWND h = Edit(ES_AUTOHSCROLL, "", Rect(0, 0, 100, 20));
    // The left margin is in the low word and the right one in the high word.
    SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(2, 0));
    EXPECT_EQ(SendMessage(h, EM_GETMARGINS, 0, 0), MAKELONG(2, 0));
    RECT fmt;
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    EXPECT_EQ(fmt, Rect(2, 0, 100, 20));
    Type("abcdefghijklmnopqrst"); // 160 px
    // Twenty characters were typed, so offset 20 is the caret position behind the last one.
    // Unscrolled it would be at 2 + 160 = 162, outside the window.
    LRESULT caret = SendMessage(h, EM_POSFROMCHAR, 20, 0);
    EXPECT_GE(GET_X_LPARAM(caret), 2);
    EXPECT_LE(GET_X_LPARAM(caret), 99);
    EXPECT_GT(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0); // the first visible char
    // Going home has to undo the scroll completely, with the first character back at the margin.
    Press(VK_HOME);
    EXPECT_EQ(GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 0, 0)), 2);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Right alignment applies while the text is narrower than the room.
    HWND r = Edit(ES_RIGHT, "ab", Rect(0, 30, 100, 50));
    EXPECT_EQ(GET_X_LPARAM(SendMessage(r, EM_POSFROMCHAR, 0, 0)), 100 - 16);
    // x is 89, 5 px into the 8 px wide "a" and past its middle, so the nearest position is the one
    // after it.
    EXPECT_EQ(LOWORD(SendMessage(r, EM_CHARFROMPOS, 0, MAKELPARAM(100 - 16 + 5, 5))), 1);
}

TEST_F(EditTest, FormattingRectangleOnlyForMultiLine)
{
    HWND single = Edit(ES_PASSWORD, "ab", Rect(0, 0, 100, 20));
    RECT r = Rect(10, 2, 80, 18);
    SendMessage(single, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    RECT got;
    SendMessage(single, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    // The request was ignored: the rectangle is still the whole client area.
    EXPECT_EQ(got, Rect(0, 0, 100, 20));
    HWND multi = Edit(ES_MULTILINE, "ab", Rect(0, 30, 100, 50));
    SendMessage(multi, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(multi, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got, r);
    // Left edge 10 plus one character of 8 px; the text follows the new rectangle.
    EXPECT_EQ(GET_X_LPARAM(SendMessage(multi, EM_POSFROMCHAR, 1, 0)), 18);
}

TEST_F(EditTest, MultiLineLinesWrapAndScroll)
{
    // 80 px wide: 10 single-byte chars a line; 4 lines of 16 px visible.
    HWND h = Edit(ES_MULTILINE, "", Rect(0, 0, 80, 64));
    SetWindowText(h, "aaaa bbbb cccc\r\n中文中文中文\r\n\r\nx");
    // "aaaa bbbb " | "cccc" | 中文中文中 | 文 | "" | "x"
    EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 6);
    // Line starts as byte offsets: the first line takes 10 bytes including its trailing blank,
    // "cccc" and CR LF take 6 more, five double-byte characters fill the next 10, 文 and CR LF take
    // 4, and the empty line has just its CR LF. That gives 10, 16, 26, 30 and 32.
    EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 1, 0), 10);
    EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 2, 0), 16);
    EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 3, 0), 26);
    EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 4, 0), 30);
    EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 5, 0), 32);
    EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 6, 0), -1);
    // EM_LINELENGTH takes a character offset and not a line number: 12 lies within "cccc", and 30
    // is the empty line.
    EXPECT_EQ(SendMessage(h, EM_LINELENGTH, 12, 0), 4);
    EXPECT_EQ(SendMessage(h, EM_LINELENGTH, 30, 0), 0);
    EXPECT_EQ(SendMessage(h, EM_LINEFROMCHAR, 27, 0), 3);
    char buf[16] = {};
    // EM_GETLINE reads the buffer size from the first 16-bit word of the buffer. The rest is zero,
    // so on a little-endian machine setting the low byte is enough.
    buf[0] = sizeof(buf);
    EXPECT_EQ(SendMessage(h, EM_GETLINE, 2, reinterpret_cast<LPARAM>(buf)), 10);
    // Built with an explicit length because EM_GETLINE does not promise a terminating zero.
    EXPECT_EQ(std::string(buf, 10), "中文中文中");

    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    // Counted in lines: the last of six has index 5. With a page of 4 the highest position is 5 -
    // 4 + 1 = 2.
    EXPECT_EQ(si.nMax, 5);
    EXPECT_EQ(si.nPage, 4u);
    EXPECT_EQ(si.nPos, 0);

    Notes().clear();
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 2); // clamped: 6 lines - 4 visible
    SendMessage(h, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(Codes(h, WM_COMMAND), (std::vector<UINT>{EN_VSCROLL, EN_VSCROLL}));
    si.fMask = SIF_POS;
    GetScrollInfo(h, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 1);
    // The low word is the number of lines scrolled, here from 1 to 2.
    EXPECT_EQ(SendMessage(h, EM_SCROLL, SB_LINEDOWN, 0), MAKELONG(1, TRUE));
    SendMessage(h, EM_LINESCROLL, 0, -5);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    InjectMouseWheel(-WHEEL_DELTA, POINT{110, 110});
    Pump();
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 2);

    // The caret follows lines; moving to the last line scrolls it into view.
    SendMessage(h, EM_SETSEL, 0, 0);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    Press(VK_END, false, true);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    Press(VK_UP);
    Press(VK_UP);
    DWORD a = 0;
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), 0);
    EXPECT_EQ(a, 26u); // x 8 on line 5 -> the start of "文" (0..16: nearest is 0)
}

TEST_F(EditTest, HorizontalScrollInfoWithoutWrap)
{
    HWND h = Edit(ES_MULTILINE | ES_AUTOHSCROLL, "", Rect(0, 0, 80, 64));
    SetWindowText(h, "aaaaaaaaaaaaaaaaaaaa\r\nb"); // 160 px
    // With ES_AUTOHSCROLL the long line is not wrapped; at 80 px it would otherwise take two lines
    // and the count would be 3.
    EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 2);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, SB_HORZ, &si);
    // Unlike the vertical bar this one counts pixels: 20 characters of 8 px, with the window width
    // as the page.
    EXPECT_EQ(si.nMax, 160);
    EXPECT_EQ(si.nPage, 80u);
    SendMessage(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    si.fMask = SIF_POS;
    GetScrollInfo(h, SB_HORZ, &si);
    EXPECT_EQ(si.nPos, 40);
    // Character 10 starts at 80 px, less the 40 px scrolled.
    EXPECT_EQ(GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 10, 0)), 40);
}

TEST_F(EditTest, MouseSelection)
{
    // Made without the Edit helper so that it has no focus yet; the first click must bring it.
    HWND h = Make("EDIT", ES_AUTOHSCROLL, Rect(10, 10, 210, 30), "ab 中文 cd");
    // Offsets: a0 b8 ' '16 中24 文40 ' '56 c64 d72.
    ClickAt(h, POINT{29, 5});
    EXPECT_EQ(GetFocus(), h);
    DWORD a = 0, b = 0;
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 3u); // left half of 中 -> before it
    EXPECT_EQ(b, 3u);
    ClickAt(h, POINT{33, 5});
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 5u); // right half -> after it, never inside
    // Drag to extend.
    POINT p{1, 5};
    ClientToScreen(h, &p);
    InjectMouseButton(MouseButton::Left, true, p);
    // The drag ends at x 41, 1 px into 文, so the selection stops before that character, at byte 5.
    p.x += 40;
    InjectMouseMove(p);
    InjectMouseButton(MouseButton::Left, false, p);
    Pump();
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 5u);
    // Double-click selects the word and its trailing blank.
    clock->Advance(1000);
    ClickAt(h, POINT{45, 5}, true);
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // The press is on 文. The word 中文 covers bytes 3 to 7, and the blank after it extends the
    // selection to 8.
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(b, 8u);
}

TEST_F(EditTest, ColourQueryPaintsBackgroundAndText)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    // The parent answers the query with the background brush and sets the text colour on the DC
    // passed in wp, so a single reply settles both colours.
    ParentHandler() = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC) {
            SetTextColor(static_cast<HDC>(wp), RGB(255, 0, 0));
            return static_cast<LRESULT>(green);
        }
        return std::nullopt;
    };
    HWND h = Make("EDIT", 0, Rect(0, 0, 40, 16), "W");
    HDC mem = CreateCompatibleDC(0);
    HBITMAP bmp = CreateCompatibleBitmap(mem, 40, 16);
    SelectObject(mem, bmp);
    // Drops whatever making the window logged, so the count below is the queries of one paint.
    Notes().clear();
    SendMessage(h, WM_PAINT, mem, 0);
    EXPECT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].msg, WM_CTLCOLOREDIT);
    // x 30 is well right of the single 8 px glyph, so it shows the brush alone.
    EXPECT_EQ(GetPixel(mem, 30, 8), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(mem, 4, 8), RGB(255, 0, 0)); // inside the test font's glyph box
    // A read-only edit asks with the static control's message, so a parent can colour it
    // differently.
    SendMessage(h, EM_SETREADONLY, TRUE, 0);
    Notes().clear();
    SendMessage(h, WM_PAINT, mem, 0);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].msg, WM_CTLCOLORSTATIC);
    // A null brush leaves the background alone (transparent edits).
    ParentHandler() = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_CTLCOLORSTATIC) {
            SetBkMode(static_cast<HDC>(wp), TRANSPARENT);
            return static_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        }
        return std::nullopt;
    };
    RECT all = Rect(0, 0, 40, 16);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // Laid down before the paint: if the control filled its background with anything, this blue
    // would be gone at x 30.
    FillRect(mem, &all, blue);
    SendMessage(h, WM_PAINT, mem, 0);
    EXPECT_EQ(GetPixel(mem, 30, 8), RGB(0, 0, 255));
    // The bitmap is still selected into mem, and GDI does not delete a bitmap that a DC holds, so
    // the DC goes first.
    DeleteDC(mem);
    DeleteObject(bmp);
    DeleteObject(green);
    DeleteObject(blue);
}

TEST_F(EditTest, CaretBlinksOnlyWhileFocused)
{
    HWND h = Edit(0, "");
    HDC mem = CreateCompatibleDC(0);
    HBITMAP bmp = CreateCompatibleBitmap(mem, 200, 20);
    SelectObject(mem, bmp);
    // Wipes the bitmap to the window colour before each paint, so a caret drawn by an earlier call
    // cannot linger. With empty text the caret stands at the left edge, where column 0 is sampled.
    auto caretPixel = [&] {
        RECT all = Rect(0, 0, 200, 20);
        FillRect(mem, &all, GetSysColorBrush(COLOR_WINDOW));
        SendMessage(h, WM_PAINT, mem, 0);
        return GetPixel(mem, 0, 5);
    };
    COLORREF on = caretPixel();
    EXPECT_NE(on, GetSysColor(COLOR_WINDOW));
    // One blink period hides the caret and the next shows it again. The clock is virtual, so the
    // pump is what lets the timer act.
    clock->Advance(GetCaretBlinkTime());
    Pump();
    EXPECT_EQ(caretPixel(), GetSysColor(COLOR_WINDOW));
    clock->Advance(GetCaretBlinkTime());
    Pump();
    EXPECT_EQ(caretPixel(), on);
    SetFocus(parent);
    // No time passes here, so the caret disappears because of the lost focus and not through a
    // blink.
    EXPECT_EQ(caretPixel(), GetSysColor(COLOR_WINDOW));
    DeleteDC(mem);
    DeleteObject(bmp);
}

TEST_F(EditTest, BadInputIsHarmless)
{
    HWND h = Edit(ES_MULTILINE, "ab");
    // Both ends lie beyond the two bytes of text and are pulled back to 2.
    SendMessage(h, EM_SETSEL, 100, 200);
    // Without pointers the selection comes back packed in the result, start in the low word and
    // end in the high one.
    EXPECT_EQ(SendMessage(h, EM_GETSEL, 0, 0), MAKELONG(2, 2));
    EXPECT_EQ(SendMessage(h, EM_POSFROMCHAR, 99, 0), -1);
    EXPECT_EQ(SendMessage(h, EM_GETLINE, 5, 0), 0);
    // The size word reads as 1, so one of the two characters of "ab" is copied.
    char small[2] = {1, 0};
    EXPECT_EQ(SendMessage(h, EM_GETLINE, 0, reinterpret_cast<LPARAM>(small)), 1);
    EXPECT_EQ(SendMessage(h, WM_GETTEXT, 0, 0), 0);
    SendMessage(h, EM_REPLACESEL, TRUE, 0);
    RECT inverted = Rect(50, 50, 10, 10);
    SendMessage(h, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&inverted));
    // Typing still has to work after the null replacement text and the inverted rectangle, with
    // the caret where it was, at the end.
    Type("x");
    EXPECT_EQ(GetWindowText(h), "abx");
    // A lone lead byte followed by a non-trail byte is dropped.
    SendMessage(h, WM_CHAR, 0xD6, 0);
    // 0xD6 opens a double-byte character, but '1' is 0x31 and CP936 trail bytes start at 0x40, so
    // no pair forms. The '1' itself must survive.
    SendMessage(h, WM_CHAR, '1', 0);
    EXPECT_EQ(GetWindowText(h), "abx1");
}

} // namespace
} // namespace ctest
