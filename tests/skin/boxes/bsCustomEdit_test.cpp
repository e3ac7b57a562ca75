// The edit base: the read-only guard, Enter and Esc, the edit menu, pasting
// into one line, and the numeric editor's key filter and steps.

#include "skin/boxes/bsCustomEdit.h"

#include "support/EditKit.h"
#include "platform/components/Button.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/win/Encoding.h"
#include "platform/win/Screen.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/data/bsResourceStrData.h"

using namespace skinctl;

namespace {

// Overrides the virtual PopupEditMenu without calling the base, so a menu request is counted and
// its point stored while no popup appears. A right click or the menu key then returns straight to
// the test.
class MenuSpyEdit : public TbsCustomEdit {
public:
    using TbsCustomEdit::TbsCustomEdit;
    int shown = 0;
    // In screen coordinates: the tests compare it with At() and ClientToScreen() results.
    win::POINT at{};

protected:
    void PopupEditMenu(int x, int y) override
    {
        ++shown;
        at = {x, y};
    }
};

// Gives the tests a shown form whose edit already has the focus, since the simulated keys go to
// the focused control. The form owns the edit, so deleting f in TearDown frees e as well; a test
// must not delete e itself.
class CustomEditTest : public SkinControlTest {
protected:
    TForm* f = nullptr;
    MenuSpyEdit* e = nullptr;
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm();
        e = new MenuSpyEdit(f);
        e->SetParent(f);
        e->SetBounds(10, 10, 120, 22);
        f->Show();
        Pump();
        e->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        delete f;
        SkinControlTest::TearDown();
    }
    // Presses and releases vk while mod is held: the modifier goes down first and comes up last.
    // The closing Pump lets the edit handle the keys before the caller checks anything.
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
    // Item captions and enabled states, separators left out.
    std::string Menu()
    {
        // Builds the menu afresh, so the states belong to the present text, selection and
        // clipboard and not to an earlier call.
        e->CreateEditMenu();
        std::string out;
        TMenuItem* items = e->EditMenu()->Items();
        for (int i = 0; i < items->Count(); ++i) {
            // Skipping separators makes positions in the string differ from those in Items().
            // Paste is character 3, and Select All is character 5 but Items(7), as two separators
            // come before it.
            if (items->Items(i)->IsLine()) continue;
            out += items->Items(i)->Enabled ? '+' : '-';
        }
        return out;
    }
};

TEST_F(CustomEditTest, ReadOnlyGuardKeepsTextButLetsCopyThrough)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        // What the action does to a writable edit. The read-only expectations are worked out from
        // these flags in the loop below.
        bool textChanges, clipboardChanges;
    } cases[] = {
        {"typing", [&] { Type("x"); }, true, false},
        {"backspace", [&] { Key(win::VK_BACK); }, true, false},
        {"delete", [&] { Key(win::VK_DELETE); }, true, false},
        {"ctrl+v", [&] { Chord(win::VK_CONTROL, 'V'); }, true, false},
        {"shift+insert", [&] { Chord(win::VK_SHIFT, win::VK_INSERT); }, true, false},
        {"ctrl+x", [&] { Chord(win::VK_CONTROL, 'X'); }, true, true},
        {"ctrl+c", [&] { Chord(win::VK_CONTROL, 'C'); }, false, true},
        {"ctrl+insert", [&] { Chord(win::VK_CONTROL, win::VK_INSERT); }, false, true},
        {"menu copy", [&] { e->CopyToClipboard(); }, false, true},
    };
    for (bool readOnly : {false, true}) {
        for (const Case& c : cases) {
            // Start again from a writable "hello" with "el" selected, because the previous case
            // may have changed the text or the guard. Typing x now gives "hxlo", Backspace gives
            // "hlo" and pasting gives "hclipo", so an edit that gets through shows up as a text
            // change.
            e->SetReadOnly(false);
            e->SetText("hello");
            e->SetSelStart(1);
            e->SetSelLength(2);
            e->SetReadOnly(readOnly);
            // A known clipboard text that differs from the selection: a successful copy replaces
            // "clip" with "el". It has to be restored here because cut and copy cases overwrite
            // it.
            win::SetClipboardText("clip");
            c.act();
            const bool textChanged = e->GetText() != "hello";
            const bool clipChanged = win::GetClipboardText() != "clip";
            // Read-only: nothing changes the text and Ctrl+C is swallowed with the other characters.
            EXPECT_EQ(textChanged, readOnly ? false : c.textChanges) << c.name << " read-only " << readOnly;
            // With read-only set, Ctrl+X and Ctrl+C both leave the clipboard at "clip".
            // Ctrl+Insert and CopyToClipboard() still copy "el", so these two remain the ways to
            // copy from a read-only edit.
            const bool clip = readOnly ? c.clipboardChanges && std::string(c.name) != "ctrl+c" &&
                                             std::string(c.name) != "ctrl+x"
                                       : c.clipboardChanges;
            EXPECT_EQ(clipChanged, clip) << c.name << " read-only " << readOnly;
        }
    }
}

TEST_F(CustomEditTest, EnterAndEscGoToTheFormNeverIntoTheText)
{
    auto* ok = new TButton(f);
    ok->SetParent(f);
    ok->SetBounds(10, 60, 60, 24);
    // Makes this the button that Enter presses, so a click proves that the key reached the form.
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    std::string seen;
    e->OnKeyPress = [&](TObject*, char& k) {
        seen += k;
        // The handler gets the character by reference. If the edit used the changed value, a z
        // would appear after "ab", and the text check below would catch it.
        k = 'z'; // ignored for Enter and Esc
    };
    e->SetFocus();
    Pump();
    e->SetText("ab");
    e->SetSelStart(2);
    Key(win::VK_RETURN);
    Key(win::VK_ESCAPE);
    // On Windows Ctrl+Enter produces a line feed where Enter produces a carriage return, so the
    // other line break character is tried against the text too.
    win::headless::KeyDown(win::VK_CONTROL);
    win::headless::Key(win::VK_RETURN);
    win::headless::KeyUp(win::VK_CONTROL);
    Pump();
    EXPECT_EQ(e->GetText(), "ab");
    // A lower bound, because plain Enter has to click the button while Ctrl+Enter is free to click
    // it again.
    EXPECT_GE(clicks, 1);
    EXPECT_NE(seen.find('\r'), std::string::npos);
    EXPECT_NE(seen.find('\x1b'), std::string::npos);
}

TEST_F(CustomEditTest, PasteKeepsTheFirstLine)
{
    e->SetText("");
    win::SetClipboardText("one\r\ntwo");
    Chord(win::VK_CONTROL, 'V');
    EXPECT_EQ(e->GetText(), "one");
}

// Another program's text leaves out what the code page cannot hold, with one
// beep for the paste; the edit menu asks whether there is text without a beep.
TEST_F(CustomEditTest, PastingAnotherProgramsTextLeavesOutWhatTheCodePageCannotHold)
{
    e->SetText("");
    // The expected result keeps é but drops the emoji and ß, and the line break ends the paste
    // before "next". Two characters are lost in one paste, which is why the beep count below is 1
    // and not 2.
    win::headless::SetOthersClipboard(win::Utf8Bytes(u8"Tom\U0001F600\u00df\u00e9\r\nnext"));
    win::ResetMessageBeepsForTests();
    EXPECT_EQ(Menu().substr(3, 1), "+");
    EXPECT_EQ(win::MessageBeepCountForTests(), 0);
    Chord(win::VK_CONTROL, 'V');
    EXPECT_EQ(e->GetText(), win::Utf8ToAnsi(win::Utf8Bytes(u8"Tom\u00e9")));
    EXPECT_EQ(win::MessageBeepCountForTests(), 1);
    // Nothing in this text survives the conversion, so Paste is disabled although the clipboard is
    // not empty.
    win::headless::SetOthersClipboard(win::Utf8Bytes(u8"\U0001F600"));
    EXPECT_EQ(Menu().substr(3, 1), "-");
}

TEST_F(CustomEditTest, InputMethodTextArrivesWhole)
{
    e->SetText("");
    Type("中文a");
    EXPECT_EQ(e->GetText(), "中文a");
    // The first Backspace removes "a", the second the whole of "文". Removing a single byte of a
    // multibyte character would leave a broken half behind "中".
    Key(win::VK_BACK);
    Key(win::VK_BACK);
    EXPECT_EQ(e->GetText(), "中");
}

TEST_F(CustomEditTest, MenuItemsFollowTheState)
{
    // Undo, Cut, Copy, Paste, Delete, Select All.
    struct Case {
        const char* text;
        int selStart, selLength;
        bool readOnly, clipboard, typed;
        // One sign for each item in the order above. For "abc" with everything selected and text
        // on the clipboard, "-++++-" means no Undo, the four editing commands enabled, and Select
        // All disabled because there is nothing more to select.
        const char* states;
    } cases[] = {
        {"", 0, 0, false, false, false, "------"},
        {"", 0, 0, false, true, false, "---+-" "-"},
        {"abc", 0, 3, false, true, false, "-++++-"},
        {"abc", 1, 1, false, false, false, "-++-++"},
        {"abc", 1, 1, true, true, false, "--+--+"},
        {"abc", 1, 0, false, false, true, "+----+"},
    };
    for (const Case& c : cases) {
        e->SetReadOnly(false);
        e->SetText(c.text);
        // SetText alone leaves Undo disabled, as the untyped rows show, so a real keystroke is
        // needed. Typing d at position 3 makes the text "abcd" and enables Undo.
        if (c.typed) {
            e->SetSelStart(3);
            Type("d");
        }
        e->SetSelStart(c.selStart);
        e->SetSelLength(c.selLength);
        // Set after the text and the typing, since the guard would refuse the typed character.
        e->SetReadOnly(c.readOnly);
        win::SetClipboardText(c.clipboard ? "x" : "");
        EXPECT_EQ(Menu(), c.states) << c.text << " " << c.selStart << "+" << c.selLength;
    }
    // The menu built by the last Menu() call is still there. This form has no skin host, so the
    // captions are the built-in ones.
    TMenuItem* items = e->EditMenu()->Items();
    EXPECT_EQ(items->Items(0)->Caption, "撤销");
    EXPECT_EQ(items->Items(7)->Caption, "全选");
}

TEST_F(CustomEditTest, MenuOpensAtThePointerOrTheCentreAndIsFreedAfterACommand)
{
    const win::POINT s = At(e, {30, 5});
    win::headless::MoveMouse(s.x, s.y);
    win::headless::Click(s.x, s.y, win::MouseButton::Right);
    Pump();
    EXPECT_EQ(e->shown, 1);
    EXPECT_EQ(e->at, s);
    ASSERT_NE(e->EditMenu(), nullptr);
    // The menu key carries no pointer position, so the menu opens at the middle of the edit: half
    // of 120 by 22 is (60, 11).
    Key(win::VK_APPS);
    EXPECT_EQ(e->shown, 2);
    EXPECT_EQ(e->at, e->ClientToScreen({60, 11}));
    e->SetText("abc");
    e->SetSelStart(0);
    e->CreateEditMenu();
    // Running a command ends with the menu freed and EditMenu() null, so neither the menu nor its
    // items may be used after this; call CreateEditMenu() again first.
    e->EditMenu()->Items()->Items(7)->Click(); // Select All
    Pump();
    EXPECT_EQ(e->GetSelLength(), 3);
    EXPECT_EQ(e->EditMenu(), nullptr);
}

class NumEditTest : public SkinControlTest {
protected:
    TForm* f = nullptr;
    TbsSkinNumEdit* e = nullptr;
    int ups = 0, downs = 0;
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm();
        e = new TbsSkinNumEdit(f);
        e->SetParent(f);
        e->SetBounds(10, 10, 80, 22);
        // Steps are reported through these two events, shared by the arrow keys and the wheel, so
        // the counters are what the tests read.
        e->OnUpKey = [this](TObject*) { ++ups; };
        e->OnDownKey = [this](TObject*) { ++downs; };
        f->Show();
        Pump();
        e->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        delete f;
        SkinControlTest::TearDown();
    }
};

TEST_F(NumEditTest, KeyFilter)
{
    struct Case {
        bool isFloat, editorEnabled;
        const char* text;
        char key;
        bool valid;
    } cases[] = {
        {false, true, "", '5', true},     {false, true, "", 'a', false},   {false, true, "", '.', false},
        {true, true, "", '.', true},      {true, true, "1.5", '.', false}, {false, true, "-1", '-', false},
        {false, true, "-", '3', true},    {false, true, "", '\r', false},  {false, true, "", '\b', true},
        {false, false, "", '5', false},   {false, false, "", '\b', false}, {false, false, "", '\x03', true},
    };
    for (const Case& c : cases) {
        e->Float = c.isFloat;
        e->EditorEnabled = c.editorEnabled;
        e->SetText(c.text);
        // Asks the filter directly, without typing. The answer depends on the text already there:
        // with Float set, a point is accepted in "" but refused in "1.5". With the editor
        // disabled, digits and Backspace are refused while Ctrl+C, character 3, passes.
        EXPECT_EQ(e->IsValidChar(c.key), c.valid) << c.text << " + " << int(c.key);
    }
    e->Float = false;
    e->EditorEnabled = true;
    e->SetText("");
    win::ResetMessageBeepsForTests();
    // The second minus and the x are refused with a beep apiece; "-", "1" and "2" remain, giving
    // "-12".
    win::headless::Type("-1-x2");
    Pump();
    EXPECT_EQ(e->GetText(), "-12");
    EXPECT_EQ(win::MessageBeepCountForTests(), 2);
    e->SetSelStart(0);
    win::headless::Type("7");
    Pump();
    EXPECT_EQ(e->GetText(), "7-12"); // the minus may stand inside the number
}

TEST_F(NumEditTest, ArrowsAndWheelStep)
{
    e->SetText("12");
    // In a plain Windows edit, Up and Down move the caret. One Up and two Downs would carry it
    // from 1 to 0, 1 and 2, so finding it still at 1 shows that the keys were used up as steps.
    e->SetSelStart(1);
    Key(win::VK_UP);
    Key(win::VK_DOWN);
    Key(win::VK_DOWN);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(e->GetSelStart(), 1);
    const win::POINT s = At(e, {5, 5});
    win::headless::Wheel(s.x, s.y, 120); // away from the user
    Pump();
    EXPECT_EQ(downs, 3);
    // A negative delta counts as a step up and a positive one as a step down, so one notch each
    // way takes downs from 2 to 3 and ups from 1 to 2.
    win::headless::Wheel(s.x, s.y, -120);
    Pump();
    EXPECT_EQ(ups, 2);
}

} // namespace

namespace {

// A form's menu host as the skinned frame is, with a skin whose strings
// lack "EDIT_CUT".
class FakeHost : public TComponent, public IbsSkinMenuHost {
public:
    explicit FakeHost(TComponent* owner) : TComponent(owner)
    {
        // Leaves just the two names added below, so a lookup of "EDIT_CUT" must fail.
        strings.ResStrings().Clear();
        strings.ResStrings().Add("EDIT_UNDO=Undo it");
        strings.ResStrings().Add("EDIT_SELECTALL=All");
        skin.SetResourceStrData(&strings);
    }
    TbsSkinMenu* GetSkinMenu() override { return nullptr; }
    TbsSkinData* GetMenuSkinData() override { return &skin; }
    void SkinMenuOpen() override {}
    void SkinMenuClose() override {}
    // Declared before skin, which is given its address: members are destroyed in reverse order, so
    // the table outlives the skin.
    TbsResourceStrData strings;
    TbsSkinData skin;
};

TEST_F(CustomEditTest, CaptionsComeFromTheFormsSkinStrings)
{
    // Ownership by the form is the sole link between host and edit, and it is enough for
    // CreateEditMenu() to find the strings. The form frees the host in TearDown.
    new FakeHost(f);
    e->CreateEditMenu();
    TMenuItem* items = e->EditMenu()->Items();
    EXPECT_EQ(items->Items(0)->Caption, "Undo it");
    // A skin table replaces the built-in captions as a whole: a missing name gives an empty
    // caption, not the default text.
    EXPECT_EQ(items->Items(2)->Caption, ""); // missing from the table
    EXPECT_EQ(items->Items(7)->Caption, "All");
    EXPECT_EQ(e->EditMenu()->HostForm, f);
}

} // namespace
