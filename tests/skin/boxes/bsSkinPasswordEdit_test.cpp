// The password box: cell geometry and scrolling, the keyboard selection
// model, words, the length limit, focus and clicks, double-byte characters
// and the glyphs on screen.

#include "skin/boxes/bsSkinPasswordEdit.h"

#include "support/EditKit.h"
#include "platform/components/Button.h"
#include "platform/win/Screen.h"

using namespace skinctl;
using editkit::Rgb;
using win::POINT;

namespace {

// Exercises the password box through real key and mouse input on a shown form. The box draws its
// text in cells of equal width, so most checks turn positions into x coordinates and back, or
// compare caret and selection after a key. OnChange is counted and the characters passed to
// OnKeyPress are collected, to tell what the box reported from what it stored. A test has to call
// Focus before it types, since SetUp shows the form without choosing a focused control.
class PasswordEditTest : public SkinControlTest {
protected:
    TForm* f = nullptr;
    TbsSkinPasswordEdit* e = nullptr;
    int changes = 0;
    std::string pressed;
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm();
        e = new TbsSkinPasswordEdit(f);
        e->SetParent(f);
        e->SetBounds(10, 10, 121, 21);
        e->OnChange = [this](TObject*) { ++changes; };
        e->OnKeyPress = [this](TObject*, char& k) { pressed += k; };
        f->Show();
        Pump();
    }
    void TearDown() override
    {
        delete f;
        SkinControlTest::TearDown();
    }
    void Focus()
    {
        e->SetFocus();
        Pump();
    }
    void Chord(win::UINT mod, win::UINT vk)
    {
        win::headless::KeyDown(mod);
        win::headless::Key(vk);
        win::headless::KeyUp(mod);
        Pump();
    }
    void Type(std::string_view s)
    {
        win::headless::Type(s);
        Pump();
    }
};

TEST_F(PasswordEditTest, CellsFitTheAreaAndTheEleventhScrolls)
{
    win::RECT r;
    e->GetTextRect(r);
    EXPECT_EQ(r, (win::RECT{2, 2, 119, 19}));
    EXPECT_EQ(e->GlyphCellWidth(), 11);
    Focus();
    Type("0123456789");
    // The text area is 119 - 2 = 117 px wide, so ten cells of 11 px (110) fit and an eleventh
    // (121) doesn't. FirstVisible counts from 1: it stays there for ten characters and moves to 2
    // with the next.
    EXPECT_EQ(e->FirstVisible(), 1);
    EXPECT_EQ(e->PosToX(10), 112);
    Type("x");
    EXPECT_EQ(e->GetText(), "0123456789x");
    EXPECT_EQ(e->FirstVisible(), 2);
    Key(win::VK_HOME);
    EXPECT_EQ(e->FirstVisible(), 1);
}

TEST_F(PasswordEditTest, CentredCellsAndClicks)
{
    e->SetTextAlignment(taCenter);
    e->SetText("ab");
    // Two cells take 22 of the 117 px, and half of the remaining 95 is 47, rounded down. The first
    // cell thus starts at 49: x = 52 lies 3 px into it, and x = 62 lies 13 px in, which is the
    // second cell.
    EXPECT_EQ(e->PosToX(0), 2 + 47);
    EXPECT_EQ(e->XToPos(2 + 50), 0);
    EXPECT_EQ(e->XToPos(2 + 60), 1);
}

TEST_F(PasswordEditTest, KeyboardSelectionModel)
{
    Focus();
    Type("abcdef");
    // SelectionLength has a sign: positive when Shift+Left put the caret at the left end, negative
    // when the caret is at the right end. SelStart and SelLength give the same range in plain
    // form: reference 6 with length -4 is start 2, length 4. A plain arrow drops the selection and
    // moves one place from the caret, so Right after selecting 3 to 5 leads to 4. The steps build
    // on each other.
    struct Step {
        win::UINT mod, vk;
        int cursor, ref, len, selStart, selLength;
    } steps[] = {
        {0, win::VK_LEFT, 5, 5, 0, 5, 0},
        {win::VK_SHIFT, win::VK_LEFT, 4, 4, 1, 4, 1},
        {win::VK_SHIFT, win::VK_LEFT, 3, 3, 2, 3, 2},
        {0, win::VK_RIGHT, 4, 4, 0, 4, 0},
        {0, win::VK_RIGHT, 5, 5, 0, 5, 0},
        {win::VK_SHIFT, win::VK_RIGHT, 6, 6, -1, 5, 1},
        {0, win::VK_HOME, 0, 0, 0, 0, 0},
        {0, win::VK_RIGHT, 1, 1, 0, 1, 0},
        {0, win::VK_RIGHT, 2, 2, 0, 2, 0},
        {win::VK_SHIFT, win::VK_END, 6, 6, -4, 2, 4},
        {0, win::VK_HOME, 0, 0, 0, 0, 0},
    };
    int i = 0;
    for (const Step& s : steps) {
        if (s.mod)
            Chord(s.mod, s.vk);
        else
            Key(s.vk);
        EXPECT_EQ(e->CursorPos(), s.cursor) << i;
        EXPECT_EQ(e->SelectionReference(), s.ref) << i;
        EXPECT_EQ(e->SelectionLength(), s.len) << i;
        EXPECT_EQ(e->SelStart(), s.selStart) << i;
        EXPECT_EQ(e->SelLength(), s.selLength) << i;
        ++i;
    }
    EXPECT_EQ(e->GetText(), "abcdef");
}

TEST_F(PasswordEditTest, WordsMoveAndDoubleClickSelectsTheWordWithItsSpace)
{
    Focus();
    Type("ab cd");
    Key(win::VK_HOME);
    // Ctrl+Right stops at the start of the next word, 3 in "ab cd", and then at the end of the
    // text.
    const int expected[] = {3, 5};
    for (int want : expected) {
        Chord(win::VK_CONTROL, win::VK_RIGHT);
        EXPECT_EQ(e->CursorPos(), want);
    }
    const int back[] = {3, 0};
    for (int want : back) {
        Chord(win::VK_CONTROL, win::VK_LEFT);
        EXPECT_EQ(e->CursorPos(), want);
    }
    const POINT s = At(e, {2 + 11 + 3, 10}); // in the second cell
    win::headless::MoveMouse(s.x, s.y);
    // Two clicks at the same point with no Pump between them make the double click. It selects
    // "ab" and the space after it, three characters, and leaves the caret at their end.
    win::headless::Click(s.x, s.y);
    win::headless::Click(s.x, s.y);
    Pump();
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), 3);
    EXPECT_EQ(e->CursorPos(), 3);
}

TEST_F(PasswordEditTest, LengthLimitRefusesWholeInsertions)
{
    Focus();
    e->SetMaxLength(20);
    Type("abcdefghijklmnopqrst");
    Type("u");
    EXPECT_EQ(e->GetText(), "abcdefghijklmnopqrst");
    // Selects "rst" in the full box. The typed character replaces the selection, so the limit
    // applies to the resulting 18 characters and the input is accepted.
    Chord(win::VK_SHIFT, win::VK_LEFT);
    Chord(win::VK_SHIFT, win::VK_LEFT);
    Chord(win::VK_SHIFT, win::VK_LEFT);
    Type("X");
    EXPECT_EQ(e->GetText(), "abcdefghijklmnopqX");

    e->SetText("");
    e->SetMaxLength(2);
    win::SetClipboardText("abc");
    Chord(win::VK_CONTROL, 'V');
    // Three characters don't fit a limit of 2, and the paste is dropped as a whole and not cut to
    // "ab". A limit of 0 means no limit, so the same clipboard text goes in below.
    EXPECT_EQ(e->GetText(), "");
    e->SetMaxLength(0);
    Chord(win::VK_SHIFT, win::VK_INSERT);
    EXPECT_EQ(e->GetText(), "abc");
}

TEST_F(PasswordEditTest, NothingLeavesForTheClipboard)
{
    Focus();
    Type("secret");
    win::SetClipboardText("before");
    Chord(win::VK_CONTROL, 'A');
    // Selects by call as well, so that copy and cut have something to take whatever Ctrl+A did.
    e->SelectAll();
    Chord(win::VK_CONTROL, 'C');
    Chord(win::VK_CONTROL, 'X');
    Chord(win::VK_CONTROL, win::VK_INSERT);
    Chord(win::VK_SHIFT, win::VK_DELETE);
    EXPECT_EQ(win::GetClipboardText(), "before");
}

TEST_F(PasswordEditTest, BackspaceAndDeleteAtTheEndsChangeNothing)
{
    Focus();
    Type("ab");
    // Typing has already raised the counter, so it starts again here. Delete at the end and
    // Backspace at the start must then leave it at 0.
    changes = 0;
    Key(win::VK_DELETE);
    Key(win::VK_HOME);
    Key(win::VK_BACK);
    EXPECT_EQ(e->GetText(), "ab");
    EXPECT_EQ(changes, 0);
    Key(win::VK_DELETE);
    EXPECT_EQ(e->GetText(), "b");
    EXPECT_EQ(changes, 1);
}

TEST_F(PasswordEditTest, FocusSelectsAllAndAClickPlacesTheCaret)
{
    auto* other = new TButton(f);
    other->SetParent(f);
    other->SetBounds(10, 60, 60, 24);
    e->SetText("abcd");
    // The focus starts on the button so that Tab carries it into the box. Arriving by Tab selects
    // everything with the caret at 0, and the next character replaces it all.
    other->SetFocus();
    Pump();
    Key(win::VK_TAB);
    ASSERT_TRUE(e->Focused());
    EXPECT_EQ(e->SelLength(), 4);
    EXPECT_EQ(e->CursorPos(), 0);
    Type("z");
    EXPECT_EQ(e->GetText(), "z");

    // The focus is moved away again so that the click itself brings it back. Unlike Tab, a click
    // leaves nothing selected.
    other->SetFocus();
    Pump();
    Click(e, {2 + 2 * 11 + 4, 10});
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(e->SelLength(), 0);
    EXPECT_EQ(e->CursorPos(), 1); // "z" is one cell: the click lands at its end
}

TEST_F(PasswordEditTest, EnterGoesToTheHandlerNeverIntoTheText)
{
    Focus();
    Type("ab");
    Key(win::VK_RETURN);
    EXPECT_EQ(e->GetText(), "ab");
    EXPECT_NE(pressed.find('\r'), std::string::npos);
}

TEST_F(PasswordEditTest, DoubleByteCharactersAreNeverSplit)
{
    Focus();
    const std::string zhong = "中"; // two bytes in CP936
    // The positions below count bytes, so the test stops here if the compiler stored the character
    // in another encoding, such as three bytes in UTF-8.
    ASSERT_EQ(zhong.size(), 2u);
    Type("a" + zhong + "b");
    EXPECT_EQ(e->GetText(), "a" + zhong + "b");
    // "a" is byte 0, the double-byte character bytes 1 and 2, "b" byte 3. The caret may stand at 1
    // or 3 but not at 2, which would be inside the character.
    struct Step {
        win::UINT mod, vk;
        int cursor, selStart, selLength;
    } steps[] = {
        {0, win::VK_LEFT, 3, 3, 0},
        {0, win::VK_LEFT, 1, 1, 0},             // over the whole character
        {win::VK_SHIFT, win::VK_RIGHT, 3, 1, 2}, // selects both bytes
        {0, win::VK_HOME, 0, 0, 0},
        {0, win::VK_RIGHT, 1, 1, 0},
        {0, win::VK_RIGHT, 3, 3, 0},
    };
    for (const Step& s : steps) {
        if (s.mod)
            Chord(s.mod, s.vk);
        else
            Key(s.vk);
        EXPECT_EQ(e->CursorPos(), s.cursor);
        EXPECT_EQ(e->SelStart(), s.selStart);
        EXPECT_EQ(e->SelLength(), s.selLength);
    }
    EXPECT_EQ(e->XToPos(2 + 11 * 2 + 3), 1); // a click on the trail byte's cell
    // The caret is still at 3 from the last step, as XToPos doesn't move it. One Backspace removes
    // both bytes and leaves it at 1.
    Key(win::VK_BACK);
    EXPECT_EQ(e->GetText(), "ab");
    EXPECT_EQ(e->CursorPos(), 1);
    e->SetText("a" + zhong);
    Key(win::VK_HOME);
    Key(win::VK_RIGHT);
    Key(win::VK_DELETE);
    EXPECT_EQ(e->GetText(), "a");

    // A character that does not fit the limit is refused whole.
    e->SetMaxLength(2);
    Key(win::VK_END);
    // One byte of the two is taken, so the two-byte character would need three and is refused,
    // while the single-byte "b" still fits.
    Type(zhong);
    EXPECT_EQ(e->GetText(), "a");
    Type("b");
    EXPECT_EQ(e->GetText(), "ab");
}

TEST_F(PasswordEditTest, CaseIsAppliedAndResettingFiresChange)
{
    e->SetCharCase(TEditCharCase::ecUpperCase);
    e->SetText("abc");
    EXPECT_EQ(e->GetText(), "ABC");
    changes = 0;
    // The stored text is the same "ABC" before and after, yet OnChange has to fire once.
    e->SetText("abc");
    EXPECT_EQ(e->GetText(), "ABC");
    EXPECT_EQ(changes, 1);
}

TEST_F(PasswordEditTest, GlyphsSitInTheirCells)
{
    e->DefaultFont()->SetColor(clBlack);
    e->SetText("ab");
    win::Image img = Shot(f);
    const int y = 10 + 10; // the middle of the text area
    // The middle of a cell is 5 px from its left edge, at x = 17 and 28 on the form. The same
    // point in a third cell, 39, must be blank.
    for (int cell = 0; cell < 2; ++cell) EXPECT_EQ(Px(img, 10 + 2 + cell * 11 + 5, y), 0x000000u) << cell;
    EXPECT_EQ(Px(img, 10 + 2 + 2 * 11 + 5, y), 0xFFFFFFu); // no third glyph
    EXPECT_EQ(Px(img, 10 + 2 + 1, y), 0xFFFFFFu);          // the cell's margin
    EXPECT_EQ(Px(img, 10, 10), Rgb(clBtnShadow));
}

} // namespace
