// The edit controls on a form: typing (CP936 included), the clipboard
// shortcuts through the control's own WindowProc, the edit rules as tables,
// the memo's lines and the colours it asks for.
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/Memo.h"
#include "platform/win/controls/Controls.h"

#include "support/FormTestKit.h"

using namespace win;

namespace {

// Each test gets its own form owned by Application, with one edit 200 by 22 at (10, 10). SetUp
// leaves the form unshown, so a test can set properties first and see whether they reach the
// window when it is made.
class TEditTest : public FormTest {
protected:
    TForm* form = nullptr;
    TEdit* edit = nullptr;
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(0, 0, 300, 200);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 200, 22);
    }
    // Messages are pumped after Show and again after SetFocus, so that showing is dealt with
    // before the focus is asked for, and the focus change before a test sends its first key.
    void ShowFocused()
    {
        form->Show();
        Pump();
        edit->SetFocus();
        Pump();
    }
    // Goes through the simulated keyboard instead of sending WM_COPY or the like, so the step from
    // shortcut to message is tested too.
    void Ctrl(UINT vk)
    {
        headless::KeyDown(VK_CONTROL);
        headless::Key(vk);
        headless::KeyUp(VK_CONTROL);
        Pump();
    }
};

} // namespace

TEST_F(TEditTest, TypedTextIncludingChineseCountsBytesAndRunsOnChange)
{
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    ShowFocused();
    // In CP936 this is 1 + 1 + 2 + 2 = 6 bytes. The literals must be compiled to CP936; in UTF-8
    // each Chinese character would take three bytes and the sizes and offsets below would be
    // wrong.
    headless::Type("ab中文");
    Pump();
    EXPECT_EQ(edit->GetText(), "ab中文");
    EXPECT_EQ(edit->GetText().size(), 6u) << "two CP936 double-byte characters";
    EXPECT_EQ(edit->GetSelStart(), 6);
    EXPECT_EQ(changes, 4) << "one change per character, not per byte";
    Key(VK_LEFT);
    EXPECT_EQ(edit->GetSelStart(), 4) << "the caret steps over a whole character";
    // The last character fills bytes 4 and 5, so offset 5 lies between its lead and trail byte.
    edit->SetSelStart(5); // inside a character: moved down to its start
    EXPECT_EQ(edit->GetSelStart(), 4);
    // With the caret at 4, Backspace takes bytes 2 and 3 together, which is the whole of the first
    // Chinese character.
    Key(VK_BACK);
    EXPECT_EQ(edit->GetText(), "ab文");
}

TEST_F(TEditTest, RulesTable)
{
    // One row is one run on the shared edit: start from initial, apply the rules, enter input,
    // compare the whole text. maxLength counts bytes, and 0 means no limit.
    struct Case {
        const char* name;
        std::string initial;
        int maxLength;
        TEditCharCase charCase;
        bool readOnly;
        bool paste; // else typed
        std::string input;
        std::string expected;
    };
    // Worked example for the cut pastes: "ab" under a limit of 5 leaves 3 bytes. "xyzw" gives up
    // its last letter, while of two double-byte characters only the first fits, so the text ends
    // at 4 bytes with one unused.
    const Case cases[] = {
        {"typing stops at the limit", "", 4, TEditCharCase::ecNormal, false, false, "abcdef", "abcd"},
        {"a double-byte character that does not fit whole is refused", "abc", 4, TEditCharCase::ecNormal, false,
         false, "中", "abc"},
        {"a paste is cut to the room left", "ab", 5, TEditCharCase::ecNormal, false, true, "xyzw", "abxyz"},
        {"a paste never splits a character at the limit", "ab", 5, TEditCharCase::ecNormal, false, true, "中文",
         "ab中"},
        {"a paste keeps the first line only", "", 0, TEditCharCase::ecNormal, false, true, "one\r\ntwo", "one"},
        {"upper case maps typed ASCII letters only", "", 0, TEditCharCase::ecUpperCase, false, false, "ab中c",
         "AB中C"},
        {"lower case maps pasted letters", "", 0, TEditCharCase::ecLowerCase, false, true, "HeLLo", "hello"},
        {"read-only refuses typing", "keep", 0, TEditCharCase::ecNormal, true, false, "x", "keep"},
        {"read-only refuses a paste", "keep", 0, TEditCharCase::ecNormal, true, true, "x", "keep"},
    };
    ShowFocused();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules of the row before are lifted before the text is set, so an old limit, letter
        // case or read-only state cannot affect the new initial text. The row's own rules follow
        // only after that.
        edit->SetMaxLength(0);
        edit->SetReadOnly(false);
        edit->SetCharCase(TEditCharCase::ecNormal);
        edit->SetText(c.initial);
        edit->SetMaxLength(c.maxLength);
        edit->SetCharCase(c.charCase);
        edit->SetReadOnly(c.readOnly);
        edit->SetFocus();
        // The caret goes to the end explicitly, so the input is appended wherever SetText left the
        // caret.
        edit->SetSelStart(static_cast<int>(c.initial.size()));
        if (c.paste) {
            SetClipboardText(c.input);
            Ctrl('V');
        } else {
            headless::Type(c.input);
            Pump();
        }
        EXPECT_EQ(edit->GetText(), c.expected);
    }
}

TEST_F(TEditTest, ClipboardShortcutsReachTheControlsWindowProcAndUndoIsOneLevel)
{
    std::vector<UINT> seen;
    TWndMethod saved = edit->WindowProc;
    // The hook notes the four clipboard and undo messages and passes every message on to the saved
    // procedure; without that call the edit would stop working.
    edit->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_CUT || m.Msg == WM_COPY || m.Msg == WM_PASTE || m.Msg == WM_UNDO) seen.push_back(m.Msg);
        saved(m);
    };
    ShowFocused();
    headless::Type("hello 世界");
    Pump();
    // "hello " is 6 bytes and the two Chinese characters are 4, so this selects exactly those two.
    edit->SetSelStart(6);
    edit->SetSelLength(4);
    EXPECT_EQ(edit->GetSelText(), "世界");
    Ctrl('C');
    EXPECT_EQ(GetClipboardText(), "世界");
    Ctrl('X');
    EXPECT_EQ(edit->GetText(), "hello ");
    Ctrl('Z');
    EXPECT_EQ(edit->GetText(), "hello 世界");
    EXPECT_TRUE(edit->CanUndo());
    // Undo swaps the text with the one kept state, so the second Ctrl+Z brings back the result of
    // the cut and not the text before the typing.
    Ctrl('Z');
    EXPECT_EQ(edit->GetText(), "hello ") << "a second undo redoes";
    edit->SetSelStart(0);
    // The clipboard still holds the two characters from the cut; undo does not touch it.
    Ctrl('V');
    EXPECT_EQ(edit->GetText(), "世界hello ");
    EXPECT_EQ(seen, (std::vector<UINT>{WM_COPY, WM_CUT, WM_UNDO, WM_UNDO, WM_PASTE}));

    // A password edit never gives its text away.
    edit->SetPasswordChar('*');
    edit->SelectAll();
    // A known marker is put on the clipboard first, so a refused copy can be told from one that
    // went through.
    SetClipboardText("before");
    Ctrl('C');
    EXPECT_EQ(GetClipboardText(), "before");
    // The hook captures locals of this test by reference, so it must be gone before they are.
    edit->WindowProc = saved;
}

TEST_F(TEditTest, SettingsSurviveTheWindowBeingMadeAgain)
{
    // Limit, text and margins are set before the form is shown, so they have to be carried into
    // the first window as well as the second.
    edit->SetMaxLength(3);
    edit->SetText("xy");
    edit->SetMargins(4, 2);
    ShowFocused();
    edit->SetSelStart(1);
    edit->SetSelLength(1);
    edit->SetBorderStyle(TBorderStyle::bsNone); // makes the window again
    EXPECT_EQ(edit->GetText(), "xy");
    EXPECT_EQ(edit->GetSelStart(), 1);
    EXPECT_EQ(edit->GetSelLength(), 1);
    EXPECT_EQ(SendMessage(edit->Handle(), EM_GETLIMITTEXT, 0, 0), 3);
    // EM_GETMARGINS packs the left margin into the low word and the right one into the high word.
    EXPECT_EQ(SendMessage(edit->Handle(), EM_GETMARGINS, 0, 0), MAKELPARAM(4, 2));
    edit->SetFocus();
    edit->SetSelStart(2);
    // The limit of 3 leaves room for one byte after "xy", so one of the three letters gets in.
    // This shows that the limit works in the new window and is not just reported.
    headless::Type("zzz");
    Pump();
    EXPECT_EQ(edit->GetText(), "xyz");
}

TEST_F(TEditTest, ColourQueriesAnswerWithTheControlsColours)
{
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    edit->SetColor(clLime);
    edit->SetBorderStyle(TBorderStyle::bsNone);
    form->Show();
    PaintAllNow();
    Image img = headless::WindowImage(form->Handle());
    // The point is 150 across and 11 down inside the empty edit, so it hits plain background. With
    // no border on form or edit, the edit's place in the form is also its place in the image. The
    // mask drops the top byte.
    EXPECT_EQ(img.At(10 + 150, 10 + 11) & 0xFFFFFF, 0x00FF00u);
    edit->SetReadOnly(true); // asked by WM_CTLCOLORSTATIC now
    // The colour changes along with the message, so a leftover lime background would fail the
    // check. Image pixels are in RGB order: yellow is 0xFFFF00 here, while a COLORREF would hold
    // 0x00FFFF.
    edit->SetColor(clYellow);
    PaintAllNow();
    img = headless::WindowImage(form->Handle());
    EXPECT_EQ(img.At(10 + 150, 10 + 11) & 0xFFFFFF, 0xFFFF00u);
}

TEST_F(TEditTest, MemoLinesWordWrapAndKeys)
{
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 40, 200, 100);
    memo->Lines()->Add("first");
    memo->Lines()->Add("第二");
    // Line breaks stand between the lines only; no break follows the last one.
    EXPECT_EQ(memo->GetText(), "first\r\n第二");
    memo->Lines()->Insert(1, "middle");
    // Insert made it first, middle and the Chinese line; dropping row 0 leaves two, so index 2 is
    // the first one out of range.
    memo->Lines()->Delete(0);
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Strings(1), "第二");
    EXPECT_THROW(memo->Lines()->Strings(2), EStringListError);

    form->Show();
    Pump();
    memo->SetFocus();
    memo->SetSelStart(static_cast<int>(memo->GetText().size()));
    Key(VK_RETURN);
    headless::Type("x");
    Pump();
    EXPECT_EQ(memo->Lines()->Count(), 3) << "Enter makes a new line in a memo";
    EXPECT_EQ(memo->Lines()->Strings(2), "x");
    Key(VK_TAB);
    // The memo comes after the edit in the tab order, so moving on from it wraps round to the
    // edit.
    EXPECT_EQ(form->ActiveControl(), edit) << "without WantTabs Tab moves on";

    EXPECT_FALSE(GetWindowLong(memo->Handle(), GWL_STYLE) & ES_AUTOHSCROLL) << "word wrap";
    memo->SetWordWrap(false);
    memo->SetScrollBars(TScrollStyle::ssBoth);
    // The handle is asked for again after both setters, so the check does not depend on the window
    // being the same one as before.
    const LONG style = GetWindowLong(memo->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_EQ(memo->Lines()->Strings(2), "x") << "the text stays";
}
