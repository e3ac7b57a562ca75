// Lists and choosers on a form: the list box, the combo box with its own
// drop-down list, radio buttons, the scroll bar and the up-down, by keys
// and clicks, and the tab order across them.
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/ListBox.h"
#include "platform/components/RadioButton.h"
#include "platform/components/ScrollBar.h"
#include "platform/components/UpDown.h"
#include "platform/win/controls/Controls.h"

#include "support/FormTestKit.h"

#include <map>

using namespace win;

namespace {

// Each test starts with an empty 400 by 300 form that is not shown yet. Controls are added and
// filled first, then ShowForm makes the windows, so state set early has to survive that step.
class TListsTest : public FormTest {
protected:
    TForm* form = nullptr;
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(0, 0, 400, 300);
    }
    // The form is both owner and parent of the new control. The order of the Add calls matters to
    // the tests that walk the controls with Tab.
    template <class T>
    T* Add(int x, int y, int w, int h)
    {
        auto* c = new T(form);
        c->SetParent(form);
        c->SetBounds(x, y, w, h);
        return c;
    }
    void ShowForm()
    {
        form->Show();
        Pump();
    }
};

} // namespace

TEST_F(TListsTest, ListBoxItemsKeepObjectsAndSelectionByKeysAndClicks)
{
    auto* list = Add<TListBox>(10, 10, 120, 100);
    // The list stores the bare addresses of these locals, so they must live as long as the rows
    // are looked at.
    int a = 1;
    int b = 2;
    list->Items()->AddObject("one", &a);
    list->Items()->AddObject("two", &b);
    list->Items()->Add("three");
    list->SetItemIndex(1);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    ShowForm();
    EXPECT_EQ(list->GetItemIndex(), 1) << "kept until the window was made";
    EXPECT_EQ(list->Items()->Objects(1), &b);
    // The object pointer is also found in the native item data, so code that talks to the window
    // by messages sees the same object as Items does.
    EXPECT_EQ(SendMessage(list->Handle(), LB_GETITEMDATA, 0, 0), reinterpret_cast<LRESULT>(&a));
    EXPECT_EQ(clicks, 0) << "setting ItemIndex is no user change";

    list->SetFocus();
    Key(VK_DOWN);
    EXPECT_EQ(list->GetItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    // The click point is taken from the row's own rectangle, so it does not depend on the row
    // height.
    const RECT r0 = list->ItemRect(0);
    Click(list, POINT{r0.left + 5, r0.top + 2});
    EXPECT_EQ(list->GetItemIndex(), 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(list->ItemAtPos(POINT{5, 90}, true), -1) << "below the rows";

    // 23 rows are more than fit into a height of 100, so the list can scroll and row 5 can be the
    // top one.
    for (int i = 0; i < 20; ++i) list->Items()->Add("more " + std::to_string(i));
    list->SetTopIndex(5);
    EXPECT_EQ(list->GetTopIndex(), 5);
    list->SetExtendedSelect(false);
    list->SetMultiSelect(false);
    list->SetStyle(TListBoxStyle::lbOwnerDrawFixed); // a new window keeps the top row
    EXPECT_EQ(list->GetTopIndex(), 5);
    list->SetStyle(TListBoxStyle::lbStandard);
    // Scrolls back first; the loop then deletes at index 3 over and over, as the later rows move
    // up, until the first three are left.
    list->SetTopIndex(0);
    while (list->Items()->Count() > 3) list->Items()->Delete(3);

    // Row 0 is the one picked by the click. Deleting the selected row leaves nothing selected; the
    // selection does not pass to the row that takes its place.
    list->Items()->Delete(0);
    EXPECT_EQ(list->GetItemIndex(), -1);
    // The rows are now "two" and "three", so index 1 is "three", and the insert in front pushes it
    // to 2.
    list->SetItemIndex(1);
    list->Items()->Insert(0, "zero");
    EXPECT_EQ(list->GetItemIndex(), 2) << "the selected row moves with an insert";
    EXPECT_EQ(list->Items()->Strings(2), "three");
}

TEST_F(TListsTest, ListBoxSortedMultiSelectAndOwnerDraw)
{
    auto* list = Add<TListBox>(10, 10, 120, 100);
    // Sorting is on before the rows are added, so each Add has to find its place. "Apple" stays
    // ahead of "apple" because it came first.
    list->SetSorted(true);
    for (const char* s : {"pear", "Apple", "fig", "apple"}) list->Items()->Add(s);
    EXPECT_EQ(list->Items()->GetCommaText(), "Apple,apple,fig,pear") << "case-insensitive, equal ones after";
    // Must come before the SetSelected calls, as two rows can only be selected together in a
    // multi-select list.
    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    std::vector<int> drawn;
    // A row may be painted more than once, so only its latest state is kept, and the number of
    // draws is checked as a minimum.
    std::map<int, TOwnerDrawState> last;
    list->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    list->SetItemHeight(20);
    list->OnDrawItem = [&](TWinControl*, int index, const RECT& rect, TOwnerDrawState state) {
        drawn.push_back(index);
        EXPECT_EQ(rect.bottom - rect.top, 20);
        last[index] = state;
        list->Canvas()->FillRect(rect);
    };
    ShowForm();
    PaintAllNow();
    EXPECT_EQ(list->SelCount(), 2) << "the selection kept until the window was made";
    EXPECT_TRUE(list->GetSelected(2));
    EXPECT_GE(drawn.size(), 4u);
    EXPECT_TRUE(last[2] & odSelected);
    EXPECT_FALSE(last[1] & odSelected);
    EXPECT_EQ(list->GetItemHeight(), 20);

    list->SetFocus();
    // Starts from nothing selected, so the count below comes from the two clicks alone.
    list->ClearSelection();
    Click(list, POINT{5, 5});
    headless::KeyDown(VK_SHIFT);
    // At 20 pixels a row, y = 5 is row 0 and y = 45 is row 2. The range takes in row 1 as well,
    // which makes three.
    Click(list, POINT{5, 45});
    headless::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(list->SelCount(), 3) << "Shift extends the selection";
    // The style change goes back from owner-drawn rows, and the selection of all three rows has to
    // be carried into the new window.
    list->SetStyle(TListBoxStyle::lbStandard); // window made again
    EXPECT_EQ(list->SelCount(), 3);
    EXPECT_THROW(list->GetSelected(9), EListError);
}

TEST_F(TListsTest, ComboBoxListPicksByKeysAndClicks)
{
    auto* combo = Add<TComboBox>(10, 10, 150, 21);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    for (const char* s : {"red", "green", "blue", "black"}) combo->Items()->Add(s);
    std::vector<std::string> events;
    // The text is read inside the handler, so the log also shows that the new text is in place by
    // the time OnSelect runs.
    combo->OnSelect = [&](TObject*) { events.push_back("select " + combo->GetText()); };
    combo->OnChange = [&](TObject*) { events.push_back("change"); };
    ShowForm();
    combo->SetFocus();
    Pump();
    // Nothing is selected yet, so Down goes from -1 to the first row.
    Key(VK_DOWN);
    EXPECT_EQ(combo->GetItemIndex(), 0);
    // The search starts after the current row: from "red" at 0 the next "b" is "blue" at 2, and
    // from there the next is "black" at 3.
    headless::Type("b");
    Pump();
    EXPECT_EQ(combo->GetText(), "blue") << "a typed letter picks the next item starting with it";
    headless::Type("b");
    Pump();
    EXPECT_EQ(combo->GetText(), "black");

    // Dropped down: the arrows move in the list, Enter picks, Esc leaves it unchanged.
    Key(VK_F4);
    ASSERT_TRUE(combo->GetDroppedDown());
    EXPECT_TRUE(IsWindowVisible(combo->ListHandle()));
    // Moves the mark in the open list from "black" to "blue"; ItemIndex stays at 3 until Enter
    // takes it over.
    Key(VK_UP);
    EXPECT_EQ(combo->GetItemIndex(), 3) << "not picked before Enter";
    Key(VK_RETURN);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetText(), "blue");
    Key(VK_F4);
    Key(VK_UP);
    Key(VK_ESCAPE);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetText(), "blue");
    EXPECT_TRUE(form->Showing()) << "Esc closed the list, not the form";

    // The mouse: a click opens, a click on a row picks it.
    Click(combo, POINT{20, 10});
    ASSERT_TRUE(combo->GetDroppedDown());
    RECT row;
    // The list is a window of its own. Its row rectangle is in its own client coordinates and has
    // to be turned into screen coordinates for the simulated mouse.
    SendMessage(combo->ListHandle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    POINT on{row.left + 5, row.top + 3};
    ClientToScreen(combo->ListHandle(), &on);
    headless::MoveMouse(on.x, on.y);
    headless::Click(on.x, on.y);
    Pump();
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetText(), "green");

    // A press outside closes it unchanged.
    Click(combo, POINT{20, 10});
    ASSERT_TRUE(combo->GetDroppedDown());
    Click(form, POINT{300, 250});
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetText(), "green");
    // Five picks give a select and a change each, in that order. The list closed by Esc and the
    // one closed by the press outside add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"select red", "change", "select blue", "change", "select black",
                                                "change", "select blue", "change", "select green", "change"}));
}

TEST_F(TListsTest, ComboBoxEditPartAndTabOrder)
{
    auto* first = Add<TEdit>(10, 10, 100, 21);
    auto* combo = Add<TComboBox>(10, 40, 150, 21);
    auto* list = Add<TListBox>(10, 70, 100, 80);
    combo->Items()->Add("alpha");
    combo->Items()->Add("beta");
    combo->SetMaxLength(6);
    std::vector<std::string> changes;
    combo->OnChange = [&](TObject*) { changes.push_back(combo->GetText()); };
    ShowForm();
    EXPECT_EQ(form->ActiveControl(), first);
    Key(VK_TAB);
    EXPECT_EQ(form->ActiveControl(), combo->EditControl()) << "the edit part takes the focus";
    // The seventh letter is over the limit, so it is dropped and raises no change event.
    headless::Type("betaxyz");
    Pump();
    EXPECT_EQ(combo->GetText(), "betaxy") << "MaxLength";
    EXPECT_EQ(combo->GetItemIndex(), -1);
    combo->SetText("BETA");
    EXPECT_EQ(combo->GetItemIndex(), 1) << "text matching an item (ignoring case) selects it";
    // Two double-byte characters whose trail bytes differ only as ASCII letters would.
    combo->Items()->Add("\x81\x41");
    combo->Items()->Add("\x81\x61");
    // The two new items have indexes 2 and 3. If each byte were compared without case, 0x41 and
    // 0x61 would be equal and the search would stop at 2.
    combo->SetText("\x81\x61");
    EXPECT_EQ(combo->GetItemIndex(), 3) << "trail bytes are not case-folded";
    combo->SetText("BETA");
    // The edit part still has the focus, and with "beta" selected Up steps to the row above it.
    Key(VK_UP);
    EXPECT_EQ(combo->GetText(), "alpha");
    Key(VK_TAB);
    EXPECT_EQ(form->ActiveControl(), list);
    ShiftTab();
    EXPECT_EQ(form->ActiveControl(), combo->EditControl());
    ShiftTab();
    EXPECT_EQ(form->ActiveControl(), first) << "Shift+Tab leaves the combo box in one step";
    EXPECT_EQ(changes.back(), "alpha");
    // 6 + 1 = 7. The three SetText calls in between raise no event, or the count would be higher.
    EXPECT_EQ(changes.size(), 7u) << "six typed characters that fit, one pick";
}

TEST_F(TListsTest, RadioButtonsScrollBarAndUpDown)
{
    auto* r1 = Add<TRadioButton>(10, 10, 100, 17);
    auto* r2 = Add<TRadioButton>(10, 30, 100, 17);
    r1->SetCaption("&One");
    r2->SetCaption("&Two");
    // Set before the window exists, so r1 starts out checked and the click on r2 has something to
    // clear.
    r1->SetChecked(true);
    auto* bar = Add<TScrollBar>(10, 60, 200, 17);
    // The arguments are position, minimum and maximum. With a page size of 10 the highest position
    // that can be reached is 50 - 10 + 1 = 41.
    bar->SetParams(5, 0, 50);
    bar->SmallChange = 2;
    bar->LargeChange = 10;
    bar->SetPageSize(10);
    auto* buddy = Add<TEdit>(10, 90, 60, 21);
    auto* ud = Add<TUpDown>(0, 0, 17, 21);
    ud->SetMax(2000);
    ud->Increment = 500;
    // Tying the up-down to the edit also moves it: the edit spans 10 to 70, so the left edge
    // becomes 70 and the 0 given above is dropped.
    ud->SetAssociate(buddy);
    ShowForm();

    Click(r2, POINT{5, 8});
    EXPECT_TRUE(r2->GetChecked());
    EXPECT_FALSE(r1->GetChecked()) << "one checked per parent";
    headless::KeyDown(VK_MENU);
    // Alt+O matches the letter after the ampersand in "&One".
    headless::Key('O');
    headless::KeyUp(VK_MENU);
    Pump();
    EXPECT_TRUE(r1->GetChecked()) << "the accelerator checks it";

    std::vector<int> positions;
    bar->OnChange = [&](TObject*) { positions.push_back(bar->GetPosition()); };
    Click(bar, POINT{3, 8});    // the left arrow
    Click(bar, POINT{150, 8});  // the track right of the thumb
    bar->SetPosition(99);       // clamped to Max - PageSize + 1
    // The arrow takes SmallChange off, 5 - 2 = 3, and the track adds LargeChange, 3 + 10 = 13.
    // Setting the position from code raises OnChange too, unlike ItemIndex on the list box.
    EXPECT_EQ(positions, (std::vector<int>{3, 13, 41}));
    EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);

    EXPECT_EQ(ud->GetLeft(), 70) << "placed at the buddy's right edge";
    // The control is 21 high, so y = 3 is in the upper button and y = 18 in the lower. Three steps
    // of 500 from 0 give 1500, shown in the edit with a thousands separator.
    Click(ud, POINT{8, 3}); // up
    Click(ud, POINT{8, 3});
    Click(ud, POINT{8, 3});
    EXPECT_EQ(ud->GetPosition(), 1500);
    EXPECT_EQ(buddy->GetText(), "1,500");
    bool allow = false;
    // The handler reads allow by reference, so setting it to true later lets changes through
    // without a new handler.
    ud->OnChanging = [&](TObject*, bool& a) { a = allow; };
    Click(ud, POINT{8, 18}); // down, refused
    EXPECT_EQ(ud->GetPosition(), 1500);
    allow = true;
    ud->SetWrap(true);
    // The position is put at the maximum, so the next step up has to wrap to the minimum.
    ud->SetPosition(2000);
    Click(ud, POINT{8, 3});
    EXPECT_EQ(ud->GetPosition(), 0) << "wraps round";
    // The up-down must drop its pointer when the edit goes, or it would be left pointing at freed
    // memory.
    delete buddy;
    EXPECT_EQ(ud->GetAssociate(), nullptr);
}
