// The skinned combo box: the committed index across opening and closing,
// notifications, placement of the drop-down, keys, type-ahead,
// auto-completion, the mouse on the button and the open list, and painting.

#include "support/BoxesKit.h"

#include "platform/win/Screen.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

using namespace boxes;
using namespace skinctl;
using win::POINT;
using win::RECT;

namespace {

// Drives a skinned combo box with simulated keys, mouse moves, wheel notches and elapsed time,
// then checks its index, text, notifications, drop-down window and painted pixels. Three values
// are kept apart: the index from GetItemIndex, which follows the highlight while the list is open;
// CommittedIndex, to which a cancelled list returns; and the text, which changes when a choice is
// accepted. A typical case builds a box on the fixture's form, shows it, opens the list, moves in
// it and closes it. Recorded events land in a shared log, so cases clear it where earlier steps
// would add entries. Input is followed by Pump before its result is read.
class ComboTest : public BoxesTest {};

// Both rounds run the same steps and differ in the closing key. The list opens on row 1 and the
// pointer moves to row 2; Escape then takes the index from 2 back to 1, while Enter keeps 2 and
// changes the text to "three".
TEST_F(ComboTest, CancelRestoresTheCommittedIndexAndAcceptKeepsTheHighlight)
{
    for (bool accept : {false, true}) {
        // The log outlives a round, so entries left by the cancelled round would break the
        // comparison in the accepted one.
        log.clear();
        TbsSkinComboBox* c = Combo({"one", "two", "three"});
        c->SetItemIndex(1);
        // Recording starts after the index is set, because SetItemIndex reports a click of its
        // own, which would come before "dropdown" in the log.
        Record(c);
        Show();
        c->SetFocus();
        Pump();
        c->DropDown();
        Pump();
        ASSERT_TRUE(c->PopupListBox->GetVisible());
        // The pointer over row 2 of the open list moves the highlight only.
        Move(c->PopupListBox->ListBox, POINT{5, 2 * c->PopupListBox->ListBox->GetItemHeight() + 3});
        // With 3 pixels added to two row heights the pointer is inside the third row, index 2.
        // GetItemIndex already reports it, although the text and CommittedIndex still belong to
        // row 1.
        EXPECT_EQ(c->GetItemIndex(), 2);
        EXPECT_EQ(c->CommittedIndex, 1);
        EXPECT_EQ(c->GetText(), "two");
        Key(accept ? win::VK_RETURN : win::VK_ESCAPE);
        EXPECT_FALSE(c->PopupListBox->GetVisible());
        if (accept) {
            EXPECT_EQ(c->GetItemIndex(), 2);
            EXPECT_EQ(c->GetText(), "three");
            EXPECT_EQ(c->CommittedIndex, 1) << "only SetItemIndex and DropDown write it";
            // The order is part of the contract: change comes before click, and closeup is last.
            // The change entry already carries the new text.
            EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "change three", "click", "closeup"}));
        } else {
            EXPECT_EQ(c->GetItemIndex(), 1);
            EXPECT_EQ(c->GetText(), "two");
            // The index went from 1 to 2 and back, yet a cancelled list reports neither change nor
            // click.
            EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "closeup"}));
        }
        // The next round starts with a box of its own, with no index or open list carried over.
        delete c;
    }
}

// Index -1 means nothing is selected. Opening must not pick the first row in passing, so a
// cancelled list leaves -1 and an empty text.
TEST_F(ComboTest, OpeningWithoutSelectionAndCancellingKeepsNone)
{
    TbsSkinComboBox* c = Combo({"one", "two"});
    Show();
    c->DropDown();
    Pump();
    c->CloseUp(false);
    EXPECT_EQ(c->GetItemIndex(), -1);
    EXPECT_EQ(c->GetText(), "");
    c->Items()->Clear();
    c->DropDown();
    EXPECT_FALSE(c->PopupListBox->GetVisible()) << "an empty list does not open";
}

// The fade runs inside DropDown itself: the ticks are read right before and after the call, and
// the final alpha is checked with no Pump in between.
TEST_F(ComboTest, AnAlphaBlendedListFadesInToItsAlpha)
{
    TbsSkinComboBox* c = Combo({"one", "two"});
    c->AlphaBlend = true;
    c->AlphaBlendAnimation = true;
    c->AlphaBlendValue = 200;
    Show();
    const uint32_t before = win::GetTickCount();
    c->DropDown();
    // Fifteen steps of 5 ms give a lower bound of 75 ms. No upper bound is set, so a slow machine
    // does not fail the case.
    EXPECT_GE(win::GetTickCount() - before, 15u * 5u) << "about fifteen steps, at least 5 ms apart";
    TbsPopupListBox* p = c->PopupListBox;
    EXPECT_TRUE(p->GetVisible());
    EXPECT_TRUE(p->Layered);
    // The last step has to land on AlphaBlendValue itself, 200, and not on some step below it.
    EXPECT_EQ(p->AppliedAlpha, 200);
    EXPECT_NE(win::GetWindowLong(p->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
    c->CloseUp(false);
    // The same popup window is opened again, so what the first opening left on it must be taken
    // off: the Layered flag as well as the window's extended style.
    c->AlphaBlend = false;
    c->DropDown();
    EXPECT_FALSE(p->Layered);
    EXPECT_EQ(win::GetWindowLong(p->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
}

// An accepted pick or a key reports change and then click; an index set by code reports the click
// alone. The case holds for both styles, with the editor's text following the box's own.
TEST_F(ComboTest, SetItemIndexFiresClickButNotChange)
{
    for (auto style : {TbsSkinCustomComboBoxStyle::bscbFixedStyle, TbsSkinCustomComboBoxStyle::bscbEditStyle}) {
        log.clear();
        TbsSkinComboBox* c = Combo({"alpha", "beta"});
        c->SetStyle(style);
        Record(c);
        Show();
        c->SetItemIndex(1);
        EXPECT_EQ(c->GetText(), "beta");
        // The editor exists in the edit style and is null in the fixed style, so the round with
        // the fixed style skips these checks.
        if (c->Editor) {
            EXPECT_EQ(c->Editor->GetText(), "beta");
        }
        EXPECT_EQ(log, (std::vector<std::string>{"click"}));
        // Dropping the selection leaves "beta" standing, so after this call the text no longer
        // tells which index is selected.
        c->SetItemIndex(-1);
        EXPECT_EQ(c->GetText(), "beta") << "no item: the text stays";
        if (c->Editor) {
            EXPECT_EQ(c->Editor->GetText(), "beta");
        }
        EXPECT_EQ(c->CommittedIndex, -1);
        // The list has indexes 0 and 1. The selection was already -1, and a rejected index must
        // leave it there.
        c->SetItemIndex(7);
        EXPECT_EQ(c->GetItemIndex(), -1) << "an index the list rejects";
        delete c;
    }
}

// Each case places a new box, opens it and compares the popup's window rectangle with the box's
// place on the screen. The third one has its bottom at 720; a list of 64 pixels would reach 784,
// past 770, and so goes above.
TEST_F(ComboTest, DropDownOpensBelowOrAboveWithAtMostDropDownCountRows)
{
    struct Case {
        int items;
        int top;       // the combo box's top on the form at (0, 0)
        bool above;
        int rows;
        bool bar;
    } cases[] = {
        {3, 10, false, 3, false},
        {20, 10, false, 8, true},
        // 770 is the work area's bottom: a list that would pass it opens above.
        {3, 700, true, 3, false},
    };
    for (const auto& c : cases) {
        TbsSkinComboBox* box = Add<TbsSkinComboBox>(10, c.top, 120, 20);
        for (int i = 0; i < c.items; ++i) box->Items()->Add("item " + std::to_string(i));
        // With the form at the screen's origin, the tops in the table can be read as screen
        // coordinates. The form is high enough to hold the box at 700.
        form->SetBounds(0, 0, 400, 740);
        Show();
        box->DropDown();
        Pump();
        TbsPopupListBox* p = box->PopupListBox;
        const int rowH = p->ListBox->GetItemHeight();
        // The popup is 4 pixels higher than its rows. With rows of 20, three rows make 64 and
        // eight rows make 164; the 20 items exceed eight rows and so bring the scroll bar.
        EXPECT_EQ(p->GetHeight(), c.rows * rowH + 4) << c.items;
        EXPECT_EQ(p->VScrollBar != nullptr, c.bar) << c.items;
        const POINT below = box->ClientToScreen(POINT{0, 20});
        RECT wr{};
        win::GetWindowRect(p->Handle(), &wr);
        EXPECT_EQ(wr.left, below.x);
        // A list above the box ends where the box begins: for the top of 700, 720 - 20 - 64 gives
        // 636, and 636 + 64 is 700 again.
        EXPECT_EQ(wr.top, c.above ? below.y - 20 - p->GetHeight() : below.y) << c.top;
        box->CloseUp(false);
        delete box;
    }
    // Exactly touching the work area's bottom still opens below.
    TbsSkinComboBox* box = Combo({"a", "b", "c"});
    // Three rows of 20 and the extra 4 make 64. The box then goes to 770 - 64 - 20 = 686, its
    // bottom is at 706, and the list fills 706 to 770 without passing the edge.
    const int listH = 3 * 20 + 4;
    box->SetTop(770 - listH - 20);
    box->DropDown();
    Pump();
    RECT wr{};
    win::GetWindowRect(box->PopupListBox->Handle(), &wr);
    EXPECT_EQ(wr.bottom, 770);
}

// A box in the work area's bottom-right corner whose list is wider than the
// box opens the list above itself, moved left to end at the work area's edge.
TEST_F(ComboTest, AListOpenedInTheBottomRightCornerStaysInsideTheWorkArea)
{
    const RECT work{0, 0, 1280, 770};
    TbsSkinComboBox* c = Combo({"zero", "one", "two", "three"}, 270, 250);
    c->ListBoxWidth = 250;
    // The form goes to (880, 470), which puts the box at (1150, 720). A list of 250 would end at
    // 1400, so it has to begin at 1280 - 250 = 1030 instead.
    form->SetBounds(work.right - 400, work.bottom - 300, 400, 300);
    Show();
    const POINT at = c->ClientToScreen(POINT{0, 0});
    ASSERT_GT(at.x + 250, work.right) << "the list would pass the right edge";
    // The point lies on the drop-down button at the box's right end. The release comes before the
    // pointer reaches the list, which leaves the list open.
    Down(c, POINT{110, 10});
    Up(c, POINT{110, 10});
    ASSERT_TRUE(c->PopupListBox->GetVisible());
    RECT wr{};
    win::GetWindowRect(c->PopupListBox->Handle(), &wr);
    EXPECT_EQ(wr.right - wr.left, 250);
    EXPECT_EQ(wr.right, work.right);
    EXPECT_EQ(wr.bottom, at.y) << "above the box";
    EXPECT_GE(wr.top, work.top);
    c->CloseUp(false);
}

// Twenty items are walked with the list closed. Page Up goes back nine and Page Down goes on
// seven, as far as the ends allow: 10 becomes 1 or 17, 5 becomes 0 and 15 becomes 19. Left and
// Right move by one, like Up and Down.
TEST_F(ComboTest, FixedStyleKeysMoveAndCommit)
{
    struct Case {
        int from;
        win::UINT key;
        bool alt;
        int to;
    } cases[] = {
        {10, win::VK_PRIOR, false, 1}, {10, win::VK_NEXT, false, 17}, {5, win::VK_PRIOR, false, 0},
        {15, win::VK_NEXT, false, 19}, {0, win::VK_UP, false, 0},     {19, win::VK_DOWN, false, 19},
        {4, win::VK_LEFT, false, 3},   {4, win::VK_RIGHT, false, 5},
    };
    TbsSkinComboBox* c = Add<TbsSkinComboBox>(10, 10, 120, 20);
    for (int i = 0; i < 20; ++i) c->Items()->Add("item " + std::to_string(i));
    Record(c);
    Show();
    c->SetFocus();
    for (const auto& k : cases) {
        c->SetItemIndex(k.from);
        // Setting the starting index has just logged a click, which must go before the key's own
        // entries are compared.
        log.clear();
        Key(k.key);
        EXPECT_EQ(c->GetItemIndex(), k.to) << k.from << " key " << k.key;
        // With the list closed a key commits at once, so CommittedIndex moves along with the
        // index, unlike the highlight in an open list.
        EXPECT_EQ(c->CommittedIndex, k.to);
        EXPECT_EQ(c->GetText(), "item " + std::to_string(k.to));
        // At the ends, 0 with Up and 19 with Down, nothing moves, so the change and click pair is
        // expected just for real moves.
        if (k.from != k.to) {
            EXPECT_EQ(log, (std::vector<std::string>{"change item " + std::to_string(k.to), "click"}));
        }
    }
    // Alt+Down opens, again does nothing, Alt+Up closes without accepting.
    c->SetItemIndex(2);
    AltKey(win::VK_DOWN);
    EXPECT_TRUE(c->PopupListBox->GetVisible());
    AltKey(win::VK_DOWN);
    EXPECT_TRUE(c->PopupListBox->GetVisible());
    // The highlight is moved to 6 so that the result tells the two ways of closing apart:
    // accepting would leave 6, cancelling returns to 2.
    c->PopupListBox->SetItemIndex(6);
    AltKey(win::VK_UP);
    EXPECT_FALSE(c->PopupListBox->GetVisible());
    EXPECT_EQ(c->GetItemIndex(), 2);
    // The wheel: away from the user is the previous item.
    const POINT s = At(c, POINT{5, 5});
    win::headless::Wheel(s.x, s.y, 120);
    Pump();
    EXPECT_EQ(c->GetItemIndex(), 1);
    // Two notches are sent before one Pump and both must count, taking the index from 1 to 3.
    win::headless::Wheel(s.x, s.y, -120);
    win::headless::Wheel(s.x, s.y, -120);
    Pump();
    EXPECT_EQ(c->GetItemIndex(), 3);
    // The editable style (the login's account box): Up on the first item and
    // Down on the last keep the text in the editor and tell nobody.
    const struct {
        int from;
        win::UINT key;
        int to;
    } editCases[] = {{0, win::VK_UP, 0}, {19, win::VK_DOWN, 19}, {1, win::VK_UP, 0}, {18, win::VK_DOWN, 19}};
    // The same box changes its style and keeps its items and recording, so the log can be compared
    // as before.
    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    ASSERT_NE(c->Editor, nullptr);
    // In this style the keys go to the editor, which has to hand the arrows on to the combo box.
    c->Editor->SetFocus();
    for (const auto& k : editCases) {
        c->SetItemIndex(k.from);
        log.clear();
        // Pressing twice checks the step and the stop together: from 1, the first Up goes to 0 and
        // the second stays there. The log must therefore hold one change and click pair, not two.
        Key(k.key);
        Key(k.key); // the end keeps holding
        const std::string text = "item " + std::to_string(k.to);
        EXPECT_EQ(c->GetItemIndex(), k.to) << k.from << " key " << k.key;
        EXPECT_EQ(c->CommittedIndex, k.to);
        EXPECT_EQ(c->Editor->GetText(), text) << k.from << " key " << k.key;
        EXPECT_EQ(c->GetText(), text);
        if (k.from == k.to) {
            EXPECT_TRUE(log.empty()) << k.from << " key " << k.key;
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"change " + text, "click"}));
        }
    }
}

// While the list is open, keys and wheel change what GetItemIndex returns but leave the editor at
// "item 10". Escape then drops the highlight, and the same arrow keys commit at once when the list
// is closed.
TEST_F(ComboTest, EditStyleKeysAndWheelWithTheListOpenOnlyMoveTheHighlight)
{
    TbsSkinComboBox* c = Add<TbsSkinComboBox>(10, 10, 120, 20);
    for (int i = 0; i < 20; ++i) c->Items()->Add("item " + std::to_string(i));
    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    c->SetItemIndex(10);
    Record(c);
    Show();
    c->Editor->SetFocus();
    c->DropDown();
    Pump();
    Key(win::VK_PRIOR);
    // The pages are as long as in a closed box: 10 - 9 gives 1, then 1 + 7 gives 8, and the wheel
    // notch below makes it 9.
    EXPECT_EQ(c->GetItemIndex(), 1);
    Key(win::VK_NEXT);
    EXPECT_EQ(c->GetItemIndex(), 8);
    const POINT s = At(c, POINT{30, 10});
    win::headless::Wheel(s.x, s.y, -120);
    Pump();
    EXPECT_EQ(c->GetItemIndex(), 9);
    EXPECT_EQ(c->Editor->GetText(), "item 10") << "nothing committed while open";
    Key(win::VK_ESCAPE);
    EXPECT_FALSE(c->PopupListBox->GetVisible());
    EXPECT_EQ(c->GetItemIndex(), 10);
    // Closed: Up and Down commit and select the whole text.
    log.clear();
    Key(win::VK_DOWN);
    EXPECT_EQ(c->Editor->GetText(), "item 11");
    // "item 11" has seven characters, so the selection covers the whole text and the next typed
    // character would replace it.
    EXPECT_EQ(c->Editor->GetSelLength(), 7);
    Key(win::VK_UP);
    EXPECT_EQ(c->Editor->GetText(), "item 10");
    EXPECT_EQ(log, (std::vector<std::string>{"change item 11", "click", "change item 10", "click"}));
    // Enter with the list open accepts into the editor.
    c->DropDown();
    Pump();
    // This moves the highlight alone. The focus is still in the editor, so Enter arrives there and
    // must be passed on to accept row 3.
    c->PopupListBox->SetItemIndex(3);
    Key(win::VK_RETURN);
    EXPECT_EQ(c->Editor->GetText(), "item 3");
    EXPECT_EQ(c->GetText(), "item 3");
    // Disabled, the editor's text greys; enabled again, it takes the font's colour.
    c->SetEnabled(false);
    EXPECT_EQ(c->Editor->Font()->GetColor(), clGrayText);
    c->SetEnabled(true);
    EXPECT_EQ(c->Editor->Font()->GetColor(), c->DefaultFont()->GetColor());
}

// Letters typed in quick succession form one search text, and a pause starts a new one. The three
// items starting with b tell the two apart: "bb" can match just "bb king", while a lone "b" goes
// to the next of the three.
TEST_F(ComboTest, TypeAheadCollectsKeysWithinHalfASecond)
{
    TbsSkinComboBox* c = Combo({"apple", "banana", "bb king", "berry", "cherry"});
    Show();
    c->SetFocus();
    Pump();
    win::headless::Type("bb");
    Pump();
    EXPECT_EQ(c->GetText(), "bb king") << "b, b within 500 ms searches bb";
    // 600 ms is past the half-second limit, so the collected "bb" is dropped. The next b searches
    // from the item after "bb king", which is "berry".
    Run(600);
    win::headless::Type("b");
    Pump();
    EXPECT_EQ(c->GetText(), "berry") << "after a pause: the next item starting with b";
    // Without completion the keys are not collected, and the search wraps round: from "berry" past
    // "cherry" and the end of the list to "banana", then on to "bb king".
    c->AutoComplete = false;
    win::headless::Type("bb");
    Pump();
    EXPECT_EQ(c->GetText(), "bb king") << "each key alone, after the current item: berry, banana, bb king";
    // A key that OnKeyPress drops moves nothing.
    c->OnKeyPress = [](TObject*, char& k) { k = 0; };
    // "apple" would match this key. The handler has set the character to 0, so the search must not
    // run.
    win::headless::Type("a");
    Pump();
    EXPECT_EQ(c->GetText(), "bb king");
}

// Completion starts when a key is released: the rest of the first matching item is added and
// selected, so that the next letter types over it. Both rounds expect the same, except that a
// released space completes in the double-byte charset alone.
TEST_F(ComboTest, EditStyleCompletesTypedTextOnKeyUp)
{
    struct Case {
        uint8_t charset;
    } cases[] = {{0}, {134}};
    for (const auto& cs : cases) {
        // The first two items differ only in trail bytes that look like A and a.
        TbsSkinComboBox* c = Combo({"\x81\x61\xd5\xc5", "\x81\x41\xc0\xee", "张三丰", "apple", "apricot"});
        // The charset is set before the switch to the edit style, since that switch creates the
        // editor.
        c->DefaultFont()->SetCharset(cs.charset);
        c->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
        Record(c);
        Show();
        c->Editor->SetFocus();
        Pump();
        // Completion is held back for 200 ms after the previous one. Waiting 300 ms before a key
        // makes sure that its release counts.
        Run(300);
        Key('A');
        Pump();
        Run(300);
        Key('P');
        Pump();
        // The A completes to "apple" with "pple" selected, and the P replaces that selection,
        // giving "ap". This completes again, now with "ple" selected, from 2 with length 3.
        // "apricot" fits as well but comes later in the list.
        EXPECT_EQ(c->Editor->GetText(), "apple") << int(cs.charset);
        EXPECT_EQ(c->Editor->GetSelStart(), 2);
        EXPECT_EQ(c->Editor->GetSelLength(), 3);
        EXPECT_EQ(c->GetItemIndex(), 3);
        EXPECT_EQ(log.back(), "click");
        // A key released within 200 ms of the last completion does not complete.
        c->Editor->SetText("");
        Key('A');
        Pump();
        EXPECT_EQ(c->Editor->GetText(), "a");
        // Double-byte text: its own item, not the one whose trail bytes fold alike.
        Run(300);
        c->Editor->SetText("");
        // The second byte is 0x41 here and 0x61 in the first item. A comparison that folds case
        // byte by byte would take them as equal and stop at the first item. The lone release of X
        // adds no text and just sets off the completion.
        win::headless::Type("\x81\x41");
        win::headless::KeyUp('X');
        Pump();
        EXPECT_EQ(c->Editor->GetText(), "\x81\x41\xc0\xee");
        // Positions count bytes: the typed character takes two, and the two bytes of the character
        // added after it are selected.
        EXPECT_EQ(c->Editor->GetSelStart(), 2);
        EXPECT_EQ(c->Editor->GetSelLength(), 2);
        Run(300);
        c->Editor->SetText("");
        win::headless::Type("张");
        win::headless::KeyUp(win::VK_SPACE);
        Pump();
        if (cs.charset == 134)
            EXPECT_EQ(c->Editor->GetText(), "张三丰") << "an input method commits with space";
        else
            EXPECT_EQ(c->Editor->GetText(), "张") << "space completes nothing outside double-byte charsets";
        // Completion off: what is typed stays as typed, in either branch.
        c->AutoComplete = false;
        // With completion on, "ap" would become "apple". Here the text must stay as typed, with no
        // selection left behind.
        for (const char* typed : {"ap", "张"}) {
            Run(300);
            c->Editor->SetText("");
            win::headless::Type(typed);
            // The release an input method commits with, or a letter's.
            win::headless::KeyUp(cs.charset == 134 ? win::VK_SPACE : 'P');
            Pump();
            EXPECT_EQ(c->Editor->GetText(), typed) << int(cs.charset);
            EXPECT_EQ(c->Editor->GetSelLength(), 0);
            // A selection the user made survives the release of a key that types nothing.
            c->Editor->SelectAll();
            // The whole text is selected at this point, so a release handled as typing could
            // replace it. Enter types nothing and must leave it alone.
            win::headless::KeyUp(win::VK_RETURN);
            Pump();
            EXPECT_EQ(c->Editor->GetText(), typed) << int(cs.charset);
        }
        // The box goes and the log is emptied, so the round with the other charset starts fresh.
        delete c;
        log.clear();
    }
}

TEST_F(ComboTest, EmptyTextCompletesNothingAndTheListsCheckButtonAccepts)
{
    TbsSkinComboBox* c = Combo({"apple", "banana"});
    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    c->SetListBoxCaptionMode(true);
    Show();
    c->Editor->SetFocus();
    Run(300);
    // A key-up with nothing typed: an empty search would match the next item.
    win::headless::KeyUp('Q');
    Pump();
    EXPECT_EQ(c->Editor->GetText(), "");
    c->DropDown();
    Pump();
    // The list is painted before its button rectangles are read. The assertion below stops the
    // case if the rectangle is still empty, as the click would then miss the button.
    win::PaintAllNow();
    TbsPopupListBox* p = c->PopupListBox;
    p->SetItemIndex(1);
    const RECT check = p->Buttons[2].R;
    ASSERT_FALSE(IsNullRect(check));
    Down(p, POINT{check.left + 3, check.top + 3});
    Up(p, POINT{check.left + 3, check.top + 3});
    // The button works like Enter: it accepts the highlighted row 1 and closes the list.
    EXPECT_FALSE(p->GetVisible());
    EXPECT_EQ(c->GetText(), "banana");
}

// "ell" is selected in "hello", then Shift, C and Control are released in turn. None of these
// releases types anything, so the text must come through whole.
TEST_F(ComboTest, DoubleByteKeyUpKeepsASelectionMadeWithShiftOrCopied)
{
    TbsSkinComboBox* c = Combo({"alpha"});
    c->DefaultFont()->SetCharset(134);
    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    Show();
    c->Editor->SetFocus();
    c->Editor->SetText("hello");
    c->Editor->SetSelStart(1);
    c->Editor->SetSelLength(3);
    // The wait goes past the 200 ms in which completion is held back, so that pause cannot be what
    // keeps the text intact.
    Run(300);
    win::headless::KeyDown(win::VK_SHIFT);
    win::headless::Key(win::VK_LEFT);
    win::headless::KeyUp(win::VK_SHIFT);
    win::headless::KeyDown(win::VK_CONTROL);
    win::headless::Key('C');
    win::headless::KeyUp(win::VK_CONTROL);
    Pump();
    EXPECT_EQ(c->Editor->GetText(), "hello");
}

// Three ways to end a press on the button: released on a row it accepts, released on the button it
// leaves the list open for a click, and released outside after visiting the list it cancels.
TEST_F(ComboTest, PressingTheButtonAndDraggingIntoTheListPicksARow)
{
    TbsSkinComboBox* c = Combo({"zero", "one", "two", "three"});
    Record(c);
    Show();
    // The popup and its list exist before the first opening, so the pointer can be taken here and
    // used for the whole case.
    TbsListBox* list = c->PopupListBox->ListBox;
    // Press on the button, drag to row 2, release there: accepted.
    Down(c, POINT{110, 10});
    ASSERT_TRUE(c->PopupListBox->GetVisible());
    EXPECT_TRUE(c->ListTracking);
    // Rows are 20 pixels high, so y = 45 is in row 2, the item "two".
    Move(list, POINT{30, 2 * 20 + 5});
    EXPECT_EQ(c->GetItemIndex(), 2);
    Up(list, POINT{30, 2 * 20 + 5});
    EXPECT_FALSE(c->PopupListBox->GetVisible());
    EXPECT_EQ(c->GetText(), "two");
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "change two", "click", "closeup"}));
    // Released on the button before reaching the list: the list stays open;
    // a click on a row then picks it.
    log.clear();
    Down(c, POINT{110, 10});
    Up(c, POINT{110, 10});
    ASSERT_TRUE(c->PopupListBox->GetVisible());
    Down(list, POINT{30, 3 * 20 + 5});
    Up(list, POINT{30, 3 * 20 + 5});
    EXPECT_FALSE(c->PopupListBox->GetVisible());
    EXPECT_EQ(c->GetText(), "three");
    // Dragged into the list and released outside it: cancelled.
    Down(c, POINT{110, 10});
    // The pointer has to visit the list first, as a release before that would leave the list open.
    // The visit also highlights row 0, which the cancel must undo to return to 3.
    Move(list, POINT{30, 5});
    Move(form, POINT{300, 250});
    Up(form, POINT{300, 250});
    EXPECT_FALSE(c->PopupListBox->GetVisible());
    EXPECT_EQ(c->GetText(), "three");
    EXPECT_EQ(c->GetItemIndex(), 3);
    EXPECT_EQ(win::GetCapture(), 0u) << "the mouse is let go";
}

// The pointer is held outside the list with the button down, and elapsed time alone moves the
// highlight: down to the last item, up to the first, and to a halt once the pointer is back over
// the rows.
TEST_F(ComboTest, HoldingTheDraggedPointerBelowTheListScrollsIt)
{
    TbsSkinComboBox* c = Add<TbsSkinComboBox>(10, 10, 120, 20);
    for (int i = 0; i < 30; ++i) c->Items()->Add("item " + std::to_string(i));
    Show();
    TbsListBox* list = c->PopupListBox->ListBox;
    Down(c, POINT{110, 10});
    // The drag passes over row 0 first. This sets ListEntered and puts the highlight on the row
    // from which the scrolled rows are counted.
    Move(list, POINT{30, 5});
    ASSERT_TRUE(c->ListEntered);
    Move(list, POINT{30, list->GetHeight() + 30});
    EXPECT_EQ(c->ScrollDirection, 2);
    Run(100);
    const int after100 = c->GetItemIndex();
    // 100 ms at one row per 25 ms makes four rows, with one row of tolerance either way.
    EXPECT_GE(after100, 3);
    EXPECT_LE(after100, 5) << "one row every 25 ms";
    // 1000 ms would be enough for forty rows, more than remain, so the highlight has to stop at 29
    // and neither wrap nor run past the end.
    Run(1000);
    EXPECT_EQ(c->GetItemIndex(), 29) << "until the last item";
    EXPECT_EQ(c->CommittedIndex, -1) << "scrolling commits nothing";
    Move(list, POINT{30, -30});
    EXPECT_EQ(c->ScrollDirection, 1);
    Run(2000);
    EXPECT_EQ(c->GetItemIndex(), 0);
    Move(list, POINT{30, 25});
    EXPECT_EQ(c->ScrollDirection, 0) << "back over the rows";
    Up(list, POINT{30, 25});
    // The pointer at y = 25 is in the second visible row, so the accepted item is the one after
    // the top index.
    EXPECT_EQ(c->GetText(), list->Items()->Strings(list->GetTopIndex() + 1));
}

TEST_F(ComboTest, AClickElsewhereClosesTheListAndTheStyleSwitchKeepsOneEditorAndTheTabStop)
{
    TbsSkinComboBox* c = Combo({"one", "two"});
    auto* other = Add<TbsSkinComboBox>(10, 200, 120, 20);
    Show();
    c->SetFocus();
    c->DropDown();
    Pump();
    ASSERT_TRUE(c->PopupListBox->GetVisible());
    // A press on the list's own scroll bar or rows does not count as elsewhere.
    c->Perform(CM_CANCELMODE, 0, reinterpret_cast<win::LPARAM>(c->PopupListBox->ListBox));
    EXPECT_TRUE(c->PopupListBox->GetVisible());
    // The press lands on the other box's text area, clear of its button, so it opens no second
    // list.
    Click(other, POINT{5, 5});
    EXPECT_FALSE(c->PopupListBox->GetVisible());
    // A press outside every window of the program closes it too, and the
    // pointer is let go with the list.
    c->SetFocus();
    c->DropDown();
    Pump();
    // The open list holds the pointer grab, which is how a press outside the program's windows
    // reaches it at all. The grab must end with the list, or later presses would still go there.
    EXPECT_EQ(win::GetPointerGrab(), c->PopupListBox->Handle());
    win::headless::MouseDown(1200, 700);
    win::headless::MouseUp(1200, 700);
    Pump();
    EXPECT_FALSE(c->PopupListBox->GetVisible());
    EXPECT_EQ(win::GetPointerGrab(), 0u);

    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    TCustomEdit* first = c->Editor;
    // Setting the same style again must not build a second editor: the pointer has to stay the
    // same, along with any text and selection in it.
    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    EXPECT_EQ(c->Editor, first);
    // The tab stop belongs to the editor or to the box, never to both here, so Tab halts once at
    // the control.
    EXPECT_TRUE(first->GetTabStop());
    EXPECT_FALSE(c->GetTabStop());
    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbFixedStyle);
    EXPECT_EQ(c->Editor, nullptr);
    EXPECT_TRUE(c->GetTabStop()) << "the tab stop comes back with the fixed style";
}

// A COLORREF or system colour as the 0xRRGGBB of a screenshot pixel.
uint32_t Rgb(TColor c)
{
    // A COLORREF keeps red in its low byte, a screenshot pixel in its high one, so red and blue
    // change places: 0xD2BDB6 becomes 0xB6BDD2. System colours are resolved first.
    const uint32_t v = ::ColorToRGB(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

TEST_F(ComboTest, DefaultLookButtonAndTextAreaByState)
{
    TbsSkinComboBox* c = Combo({"one", "two"});
    // A second box takes the focus, so the first can be looked at without its focus colours.
    auto* elsewhere = Add<TbsSkinComboBox>(10, 100, 120, 20);
    c->SetItemIndex(0);
    Show();
    elsewhere->SetFocus();
    // In a box of 120 by 20 the contents are set in by 2 pixels. The button takes 101 to 118, and
    // the text area ends one pixel before it.
    EXPECT_EQ(c->DropButtonRect, (RECT{101, 2, 118, 18}));
    EXPECT_EQ(c->TextRect, (RECT{2, 2, 100, 18}));
    const int x = 10, y = 10;
    win::Image img = Shot(form);
    EXPECT_EQ(Px(img, x, y + 10), Rgb(clBtnShadow)) << "frame";
    EXPECT_EQ(Px(img, x + 103, y + 4), Rgb(clBtnFace)) << "button";
    EXPECT_EQ(Px(img, x + 95, y + 10), Rgb(clWindow)) << "text area";
    Move(c, POINT{110, 10});
    img = Shot(form);
    EXPECT_EQ(Px(img, x + 103, y + 4), Rgb(0xD2BDB6)) << "hot button";
    EXPECT_EQ(Px(img, x + 101, y + 4), Rgb(clNavy));
    win::headless::MouseDown(At(c, POINT{110, 10}).x, At(c, POINT{110, 10}).y);
    Pump();
    img = Shot(form);
    EXPECT_EQ(Px(img, x + 103, y + 4), Rgb(0xB59385)) << "pressed button";
    // The press alone opens the list and takes the focus; the release has not come yet.
    EXPECT_TRUE(c->PopupListBox->GetVisible());
    EXPECT_TRUE(c->Focused());
    Up(c, POINT{110, 10});
    // Escape closes the list but leaves the focus in the box, as the next picture needs.
    Key(win::VK_ESCAPE);
    img = Shot(form);
    EXPECT_EQ(Px(img, x + 95, y + 10), Rgb(clHighlight)) << "focused: the item on the selection colour";
    std::vector<TOwnerDrawState> states;
    c->OnComboBoxDrawItem = [&](TCanvas*, int index, int w, int h, const RECT& r, TOwnerDrawState st) {
        EXPECT_EQ(index, 0);
        // The handler gets the size of the text area, 100 - 2 = 98 by 18 - 2 = 16, and a rectangle
        // measured from that area's own corner, with 2 pixels left free at each side.
        EXPECT_EQ(w, 98);
        EXPECT_EQ(h, 16);
        EXPECT_EQ(r, (RECT{2, 0, 96, 16}));
        states.push_back(st);
    };
    c->Repaint();
    // One repaint happens with the focus and one without. The number of draws is not fixed, so
    // just the first and the last state are compared.
    elsewhere->SetFocus();
    c->Repaint();
    Shot(form);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), TOwnerDrawState(odFocused));
    EXPECT_EQ(states.back(), 0u);
}

// The look is kept between paints, yet an item edited in place or another
// item chosen shows at the next full redraw, never the kept picture.
TEST_F(ComboTest, AKeptLookFollowsTheShownItem)
{
    TbsSkinComboBox* c = Combo({"", "two"});
    auto* elsewhere = Add<TbsSkinComboBox>(10, 100, 120, 20);
    c->SetItemIndex(0);
    Show();
    elsewhere->SetFocus();
    // Dark text pixels in the text area (2..100 x 2..18 at 10, 10).
    auto ink = [&] {
        // The form and its children are erased and repainted at once, so the picture read next
        // cannot show an earlier state. The count takes pure black pixels, which an empty item
        // does not have.
        win::RedrawWindow(form->Handle(), nullptr, 0,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        const win::Image img = win::headless::WindowImage(form->Handle());
        int n = 0;
        for (int y = 12; y < 28; ++y)
            for (int x = 12; x < 110; ++x) n += Px(img, x, y) == 0;
        return n;
    };
    Shot(form);
    EXPECT_EQ(ink(), 0) << "an empty item";
    c->Items()->SetStrings(0, "WWWW");
    // The index is still 0 and just the item's text is new, so a look remembered by index alone
    // would still be empty here.
    EXPECT_GT(ink(), 0) << "the item edited in place";
    c->SetItemIndex(1);
    // The count for "two" is kept as a reference. After the item is emptied and filled again the
    // same number must come back, which shows that the text is drawn anew in the same way.
    const int two = ink();
    c->Items()->SetStrings(1, "");
    EXPECT_EQ(ink(), 0) << "the chosen item emptied";
    c->Items()->SetStrings(1, "two");
    EXPECT_EQ(ink(), two);
}

// Expected pixels are read from the skin's own picture, so the case checks where each part is cut
// from and not what its colours are.
TEST_F(ComboTest, SkinnedLookIsCutFromTheProgramSkin)
{
    DefaultSkin skin;
    TbsSkinComboBox* c = Combo({"one", "two"});
    auto* elsewhere = Add<TbsSkinComboBox>(10, 100, 120, 20);
    c->SetBounds(10, 10, 170, 20);
    c->SetSkinData(&skin.data);
    c->SetItemIndex(0);
    Show();
    elsewhere->SetFocus();
    ASSERT_TRUE(c->Skinned());
    const TbsSkinPicture* pic = skin.data.GetActivePicture(0);
    ASSERT_NE(pic, nullptr);
    // The picture's own pixels (a picture can be in only one device context at a time).
    auto skinPx = [&](int px, int py) { return pic->ScanLine(py)[px] & 0xFFFFFFu; };
    const RECT skinRect = c->SkinRect;
    const int sw = skinRect.right - skinRect.left;
    // The box is wider than the skin's face by dx. Parts at the right end keep their size and move
    // right by that much, so a point there is mapped back to the face by taking dx off.
    const int dx = 170 - sw;
    EXPECT_EQ(c->DropButtonRect, (RECT{c->ButtonRect.left + dx, c->ButtonRect.top, c->ButtonRect.right + dx,
                                       c->ButtonRect.bottom}));
    const int x = 10, y = 10;
    win::Image img = Shot(form);
    // The left edge and the right end (with the button) keep their pixels.
    EXPECT_EQ(Px(img, x + 1, y + 10), skinPx(skinRect.left + 1, skinRect.top + 10));
    const POINT inButton{c->DropButtonRect.left + 8, 10};
    EXPECT_EQ(Px(img, x + inButton.x, y + inButton.y),
              skinPx(skinRect.left + inButton.x - dx, skinRect.top + inButton.y));
    Move(c, inButton);
    img = Shot(form);
    // The state rectangles are positions in the whole picture. The sample is therefore taken
    // relative to the button's own corner: 8 pixels in, and down by its distance from the button's
    // top.
    const RECT a = c->ActiveButtonRect;
    EXPECT_EQ(Px(img, x + inButton.x, y + inButton.y),
              skinPx(a.left + 8, a.top + inButton.y - c->DropButtonRect.top))
        << "the hot button";
    // The pointer still rests on the button, so the disabled picture has to win over the hot one.
    c->SetEnabled(false);
    img = Shot(form);
    const RECT d = c->UnEnabledButtonRect;
    EXPECT_EQ(Px(img, x + inButton.x, y + inButton.y),
              skinPx(d.left + 8, d.top + inButton.y - c->DropButtonRect.top))
        << "the disabled button";
}

// With the focus (the hot look) a box taller than the skin's face, as the
// login window's, is painted down to its last row like the box at rest.
TEST_F(ComboTest, AFocusedBoxTallerThanItsFaceIsPaintedToItsBottom)
{
    DefaultSkin skin;
    TbsSkinComboBox* c = Combo({"one", "two"});
    auto* elsewhere = Add<TbsSkinComboBox>(10, 100, 120, 20);
    c->SetSkinData(&skin.data);
    c->SetBounds(10, 10, 170, 23);
    c->SetItemIndex(0);
    Show();
    ASSERT_TRUE(c->Skinned());
    // The case means something just for a box taller than the face, so that is asserted before any
    // pixels are counted.
    ASSERT_GT(c->GetHeight(), c->SkinRect.bottom - c->SkinRect.top);
    auto blackInLastRows = [&] {
        const win::Image img = Shot(form);
        // Black pixels in the last three rows, with two columns left out at each side, are taken
        // as places that the face did not cover.
        int n = 0;
        for (int y = 10 + c->GetHeight() - 3; y < 10 + c->GetHeight(); ++y)
            for (int x = 12; x < 10 + c->GetWidth() - 2; ++x)
                n += Px(img, x, y) == 0;
        return n;
    };
    elsewhere->SetFocus();
    Pump();
    EXPECT_EQ(blackInLastRows(), 0) << "at rest";
    c->SetFocus();
    Pump();
    EXPECT_EQ(blackInLastRows(), 0) << "focused";
}

TEST_F(ComboTest, TheEditorShowsTheTextInTheTextArea)
{
    TbsSkinComboBox* c = Combo({"alpha", "beta"});
    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    c->SetText("beta");
    Show();
    ASSERT_NE(c->Editor, nullptr);
    EXPECT_EQ(c->Editor->GetText(), "beta");
    EXPECT_TRUE(c->Editor->GetVisible());
    // Across, the editor fills the text area exactly. Its height is checked loosely: more than 10
    // pixels, and at most one pixel above the area's top.
    const RECT r = c->Editor->BoundsRect();
    EXPECT_EQ(r.left, c->TextRect.left);
    EXPECT_EQ(r.right, c->TextRect.right);
    EXPECT_GT(r.bottom - r.top, 10);
    EXPECT_GE(r.top, c->TextRect.top - 1);
    // A click on the text takes the focus there, also after a pick from another box's list.
    TbsSkinComboBox* fixed = Combo({"x", "y"}, 10, 100);
    Pump();
    Down(fixed, POINT{110, 10});
    Up(fixed, POINT{110, 10});
    // With rows of 20, y = 25 is in row 1, so "y" is picked and the list closes before the click
    // on the first box.
    Click(fixed->PopupListBox->ListBox, POINT{10, 25});
    EXPECT_EQ(fixed->GetText(), "y");
    Click(c, POINT{30, 10});
    EXPECT_TRUE(c->Editor->Focused());
    win::headless::Type("x");
    Pump();
    // The new letter follows "beta", so after the click the caret stood at the end of the text.
    EXPECT_EQ(c->Editor->GetText(), "betax");
    // The same with the program's skin, at the login window's size.
    DefaultSkin skin;
    TbsSkinComboBox* s = Combo({}, 10, 150);
    s->SetBounds(10, 150, 170, 21);
    s->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    s->SetSkinData(&skin.data);
    Pump();
    EXPECT_EQ(s->Editor->BoundsRect(), s->TextRect) << "a text area of the skin's font height";
    Click(s, POINT{30, 10});
    EXPECT_TRUE(s->Editor->Focused());
}

TEST_F(ComboTest, ToolButtonStyleAndAMissingElementPaintTheDefaultLook)
{
    TbsSkinComboBox* c = Combo({"one", "two"});
    c->SetToolButtonStyle(true);
    // The tool button look does without the skin's size, so choosing it switches UseSkinSize off.
    EXPECT_FALSE(c->UseSkinSize);
    c->SetItemIndex(1);
    Show();
    win::Image img = Shot(form);
    // The box is alone on the form and has the focus once shown, which is why the first picture is
    // the focused one.
    ASSERT_TRUE(c->Focused());
    // The sample at x = 60 is in the text area: in this style the button's state colour fills that
    // part too.
    EXPECT_EQ(Px(img, 10 + 60, 10 + 1), Rgb(0xD2BDB6)) << "focused";
    EXPECT_EQ(Px(img, 10, 10 + 10), Rgb(clNavy));
    c->DropDown();
    Pump();
    img = Shot(form);
    EXPECT_EQ(Px(img, 10 + 60, 10 + 1), Rgb(0xB59385)) << "dropped down";
    c->CloseUp(false);
    // A skin without a combo box element: the plain look, and no crash.
    CodedSkin skin;
    TbsSkinComboBox* plain = Combo({"a"}, 10, 100);
    plain->SetSkinData(&skin);
    // The skin is assigned but has no element for the box, so the box must report itself as
    // unskinned and draw its button in the plain colour.
    EXPECT_FALSE(plain->Skinned());
    img = Shot(form);
    EXPECT_EQ(Px(img, 10 + 103, 100 + 4), Rgb(clBtnFace));
}

} // namespace
