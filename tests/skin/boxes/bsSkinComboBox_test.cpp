// The skinned combo box: the committed index across opening and closing,
// notifications, placement of the drop-down, keys, type-ahead,
// auto-completion, the mouse on the button and the open list, and painting.

#include "BoxesKit.h"

#include "platform/win/Screen.h"
#include "skin/data/bsUtils.h"

using namespace boxes;
using win::POINT;
using win::RECT;

namespace {

class ComboTest : public BoxesTest {};

TEST_F(ComboTest, CancelRestoresTheCommittedIndexAndAcceptKeepsTheHighlight)
{
    for (bool accept : {false, true}) {
        log.clear();
        TbsSkinComboBox* c = Combo({"one", "two", "three"});
        c->SetItemIndex(1);
        Record(c);
        Show();
        c->SetFocus();
        Pump();
        c->DropDown();
        Pump();
        ASSERT_TRUE(c->PopupListBox->GetVisible());
        // The pointer over row 2 of the open list moves the highlight only.
        Move(c->PopupListBox->ListBox, POINT{5, 2 * c->PopupListBox->ListBox->GetItemHeight() + 3});
        EXPECT_EQ(c->GetItemIndex(), 2);
        EXPECT_EQ(c->CommittedIndex, 1);
        EXPECT_EQ(c->GetText(), "two");
        Key(accept ? win::VK_RETURN : win::VK_ESCAPE);
        EXPECT_FALSE(c->PopupListBox->GetVisible());
        if (accept) {
            EXPECT_EQ(c->GetItemIndex(), 2);
            EXPECT_EQ(c->GetText(), "three");
            EXPECT_EQ(c->CommittedIndex, 1) << "only SetItemIndex and DropDown write it";
            EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "change three", "click", "closeup"}));
        } else {
            EXPECT_EQ(c->GetItemIndex(), 1);
            EXPECT_EQ(c->GetText(), "two");
            EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "closeup"}));
        }
        delete c;
    }
}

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
        if (c->Editor) {
            EXPECT_EQ(c->Editor->GetText(), "beta");
        }
        EXPECT_EQ(log, (std::vector<std::string>{"click"}));
        c->SetItemIndex(-1);
        EXPECT_EQ(c->GetText(), "beta") << "no item: the text stays";
        if (c->Editor) {
            EXPECT_EQ(c->Editor->GetText(), "beta");
        }
        EXPECT_EQ(c->CommittedIndex, -1);
        c->SetItemIndex(7);
        EXPECT_EQ(c->GetItemIndex(), -1) << "an index the list rejects";
        delete c;
    }
}

} // namespace
