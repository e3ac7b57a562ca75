// The page control with its sheets and the list view with its header, on
// a form: pages switched by clicks and keys (and refused), items with
// sub-items, selection, column clicks and the small images.
#include "platform/components/Bitmap.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/ImageList.h"
#include "platform/components/ListView.h"
#include "platform/components/PageControl.h"
#include "platform/win/Gdi.h"
#include "platform/win/controls/Controls.h"

#include "support/FormTestKit.h"

using namespace win;

namespace {

class TPagesTest : public FormTest {
protected:
    TForm* form = nullptr;
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetBounds(0, 0, 400, 300);
    }
};

std::string ItemText(TListView* v, int item, int sub)
{
    char buf[64] = {};
    LVITEM it;
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessage(v->Handle(), LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return buf;
}

} // namespace

TEST_F(TPagesTest, PagesSwitchByTabsAndKeepOnlyTheActiveOneVisible)
{
    auto* pc = new TPageControl(form);
    pc->SetParent(form);
    pc->SetBounds(10, 10, 300, 200);
    TTabSheet* sheets[3];
    const char* captions[] = {"常规", "Audio", "Video"};
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new TTabSheet(form);
        sheets[i]->SetPageControl(pc);
        sheets[i]->SetCaption(captions[i]);
    }
    auto* inside = new TEdit(form);
    inside->SetParent(sheets[0]);
    std::vector<std::string> events;
    bool allow = true;
    pc->OnChanging = [&](TObject*, bool& a) {
        events.push_back("changing");
        a = allow;
    };
    pc->OnChange = [&](TObject*) { events.push_back("change " + pc->GetActivePage()->GetCaption()); };
    form->Show();
    Pump();
    EXPECT_EQ(pc->GetActivePage(), sheets[0]) << "the first page is active";
    EXPECT_EQ(SendMessage(pc->Handle(), TCM_GETITEMCOUNT, 0, 0), 3);
    RECT display = pc->GetClientRect();
    SendMessage(pc->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_EQ(sheets[0]->BoundsRect(), display) << "the sheet fills the display area";
    EXPECT_TRUE(sheets[0]->GetVisible());
    EXPECT_FALSE(sheets[1]->GetVisible());

    inside->SetFocus();
    RECT tab;
    SendMessage(pc->Handle(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&tab));
    Click(pc, POINT{tab.left + 5, tab.top + 5});
    EXPECT_EQ(pc->GetActivePage(), sheets[2]);
    EXPECT_FALSE(sheets[0]->GetVisible());
    EXPECT_TRUE(sheets[2]->GetVisible());
    EXPECT_NE(form->ActiveControl(), inside) << "the focus left the hidden page";

    allow = false;
    SendMessage(pc->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    Click(pc, POINT{tab.left + 5, tab.top + 5});
    EXPECT_EQ(pc->GetActivePage(), sheets[2]) << "refused";
    allow = true;
    pc->SetFocus();
    Key(VK_LEFT);
    EXPECT_EQ(pc->GetActivePage(), sheets[1]);
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change Video", "changing", "changing", "change Audio"}));

    // Pages without a tab and pages going away.
    sheets[0]->SetTabVisible(false);
    EXPECT_EQ(SendMessage(pc->Handle(), TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(sheets[1]->TabIndex(), 0);
    EXPECT_EQ(SendMessage(pc->Handle(), TCM_GETCURSEL, 0, 0), 0);
    sheets[2]->SetPageIndex(0);
    EXPECT_EQ(pc->Pages(0), sheets[2]);
    delete sheets[1];
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->GetActivePage(), sheets[2]) << "the next page with a tab takes over";
    delete pc; // the sheets go with it
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(TPagesTest, ListViewColumnsItemsSelectionAndImages)
{
    auto* v = new TListView(form);
    v->SetParent(form);
    v->SetBounds(10, 10, 300, 200);
    v->SetRowSelect(true);
    TListColumn* name = v->AddColumn();
    name->SetCaption("Name");
    name->SetWidth(120);
    TListColumn* room = v->AddColumn();
    room->SetCaption("Room");
    room->SetWidth(100);
    TListItem* a = v->AddItem();
    a->SetCaption("张三");
    a->SubItems()->Add("lobby");
    TListItem* b = v->AddItem();
    b->SetCaption("bob");
    b->SetSelected(true);

    TImageList images(nullptr);
    TBitmap red;
    red.SetSize(16, 16);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(RECT{0, 0, 16, 16});
    images.Add(&red, nullptr);
    v->SetSmallImages(&images);
    b->SetImageIndex(0);

    std::vector<std::string> events;
    v->OnSelectItem = [&](TObject*, TListItem* item, bool on) {
        events.push_back((on ? "+" : "-") + item->GetCaption());
    };
    v->OnColumnClick = [&](TObject*, TListColumn* c) { events.push_back("column " + c->GetCaption()); };
    form->Show();
    PaintAllNow();
    EXPECT_EQ(v->Selected(), b) << "kept until the window was made";
    EXPECT_EQ(ItemText(v, 0, 0), "张三");
    EXPECT_EQ(ItemText(v, 0, 1), "lobby");
    b->SubItems()->Add("hall");
    EXPECT_EQ(ItemText(v, 1, 1), "hall");
    a->SubItems()->SetStrings(0, "stage");
    EXPECT_EQ(ItemText(v, 0, 1), "stage");

    const RECT icon = b->DisplayRect(LVIR_ICON);
    EXPECT_EQ(icon.right - icon.left, 16) << "room kept for the small images";
    const Image img = headless::WindowImage(form->Handle());
    const POINT at = v->ClientToScreen(POINT{icon.left + 8, (icon.top + icon.bottom) / 2});
    EXPECT_EQ(img.At(at.x, at.y) & 0xFFFFFF, 0xFF0000u) << "the image drawn in its place";

    const RECT row0 = a->DisplayRect(LVIR_BOUNDS);
    Click(v, POINT{150, row0.top + 3}); // a sub-item: the whole row selects
    EXPECT_EQ(v->Selected(), a);
    RECT section;
    SendMessage(v->HeaderHandle(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&section));
    POINT s{section.left + 10, section.top + 5};
    ClientToScreen(v->HeaderHandle(), &s);
    headless::MoveMouse(s.x, s.y);
    headless::Click(s.x, s.y);
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"-bob", "+张三", "column Room"}));

    // Everything survives a new window; deletions keep the rest in step.
    v->SetMultiSelect(true);
    EXPECT_EQ(v->Selected(), a);
    EXPECT_EQ(ItemText(v, 1, 1), "hall");
    EXPECT_EQ(room->GetWidth(), 100);
    a->Delete();
    EXPECT_EQ(v->ItemCount(), 1);
    EXPECT_EQ(ItemText(v, 0, 0), "bob");
    v->SetSmallImages(nullptr);
    delete v;
}

// A selected icon shows the highlight behind its caption while the view has
// the focus, and no longer once the focus has moved to another control.
TEST_F(TPagesTest, ListViewSelectionShowsOnlyWhileFocused)
{
    auto* v = new TListView(form);
    v->SetParent(form);
    v->SetBounds(10, 10, 200, 120);
    v->SetViewStyle(TViewStyle::vsIcon);
    TListItem* a = v->AddItem();
    a->SetCaption("MMMMMMMM");
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 200, 100, 20);
    form->Show();
    PaintAllNow();
    Click(v, POINT{(a->DisplayRect(LVIR_LABEL).left + a->DisplayRect(LVIR_LABEL).right) / 2,
                   a->DisplayRect(LVIR_ICON).top + 8});
    ASSERT_EQ(v->Selected(), a);
    const DWORD hl = GetSysColor(COLOR_HIGHLIGHT); // the screen holds 0xRRGGBB
    const uint32_t shown = ((hl & 0xFF) << 16) | (hl & 0xFF00) | ((hl >> 16) & 0xFF);
    auto highlighted = [&] {
        PaintAllNow();
        const RECT label = a->DisplayRect(LVIR_LABEL);
        const Image img = headless::WindowImage(form->Handle());
        int n = 0;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x) {
                const POINT s = v->ClientToScreen(POINT{x, y});
                if ((img.At(s.x, s.y) & 0xFFFFFF) == shown) ++n;
            }
        return n;
    };
    EXPECT_GT(highlighted(), 20) << "focused: the caption sits on the highlight";
    other->SetFocus();
    Pump();
    EXPECT_EQ(v->Selected(), a);
    EXPECT_EQ(highlighted(), 0) << "unfocused: the selection is not shown";
}

// Check marks live with the items (set before the window, kept through a new
// window, read back after a press on the box); state images are drawn in
// their place; an owner-draw handler that turns the default drawing off
// paints the row itself with Canvas() and the row's text is not drawn.
TEST_F(TPagesTest, ListViewCheckBoxesStateImagesAndOwnerDraw)
{
    auto* v = new TListView(form);
    v->SetParent(form);
    v->SetBounds(10, 10, 300, 200);
    v->SetShowColumnHeaders(false);
    v->AddColumn()->SetWidth(120);
    v->SetCheckboxes(true);
    TListItem* a = v->AddItem();
    a->SetCaption("first");
    TListItem* b = v->AddItem();
    b->SetCaption("second");
    b->SetChecked(true);
    form->Show();
    PaintAllNow();
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
    const RECT row0 = a->DisplayRect(LVIR_BOUNDS);
    Click(v, POINT{row0.left + 8, (row0.top + row0.bottom) / 2});
    EXPECT_TRUE(a->GetChecked()) << "a press on the box ticks it";
    v->SetMultiSelect(true); // a new window
    EXPECT_TRUE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
    b->SetChecked(false);
    EXPECT_EQ(b->GetStateIndex(), 1);

    // State images replace the drawn boxes: index 2 (checked) is the blue cell.
    TImageList states(nullptr);
    states.SetSize(20, 20);
    TBitmap cells;
    cells.SetSize(40, 20);
    cells.Canvas()->Brush()->SetColor(clLime);
    cells.Canvas()->FillRect(RECT{0, 0, 20, 20});
    cells.Canvas()->Brush()->SetColor(clBlue);
    cells.Canvas()->FillRect(RECT{20, 0, 40, 20});
    states.Add(&cells, nullptr);
    v->SetStateImages(&states);
    PaintAllNow();
    auto pixel = [&](int x, int y) {
        const POINT at = v->ClientToScreen(POINT{x, y});
        return headless::WindowImage(form->Handle()).At(at.x, at.y) & 0xFFFFFF;
    };
    const RECT r0 = a->DisplayRect(LVIR_BOUNDS), r1 = b->DisplayRect(LVIR_BOUNDS);
    EXPECT_EQ(r0.bottom - r0.top, 20) << "rows as high as the state images";
    EXPECT_EQ(a->DisplayRect(LVIR_LABEL).left, 20);
    EXPECT_EQ(pixel(10, r0.top + 10), 0x0000FFu) << "checked: the second cell (blue)";
    EXPECT_EQ(pixel(10, r1.top + 10), 0x00FF00u) << "unchecked: the first cell";

    // Row 1 drawn by its owner alone.
    std::vector<int> drawn;
    v->OnAdvancedCustomDrawItem = [&](TListView* Sender, TListItem* Item, TCustomDrawState, TCustomDrawStage,
                                      bool& DefaultDraw) {
        drawn.push_back(Item->Index());
        if (Item != b) return;
        DefaultDraw = false;
        const RECT r = Item->DisplayRect(LVIR_BOUNDS);
        Sender->Canvas()->Brush()->SetColor(clYellow);
        Sender->Canvas()->FillRect(r);
    };
    v->Invalidate();
    PaintAllNow();
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    EXPECT_EQ(pixel(10, r1.top + 10), 0xFFFF00u) << "the owner's fill, no state image over it";
    EXPECT_EQ(pixel(100, r1.top + 10), 0xFFFF00u) << "no text over it either";
    v->SetStateImages(nullptr);
    delete v;
}

// Items know their place through insertions and deletions above them, and a
// change to one lands on its own row in the window.
TEST_F(TPagesTest, ListViewItemsKnowTheirPlaceThroughInsertionsAndDeletions)
{
    auto* v = new TListView(form);
    v->SetParent(form);
    v->SetBounds(10, 10, 300, 200);
    v->AddColumn()->SetWidth(100);
    v->AddColumn()->SetWidth(100);
    form->Show();
    for (const char* c : {"a", "b", "c", "d"})
        v->AddItem()->SetCaption(c);
    TListItem* c = v->Item(2);
    v->InsertItem(1)->SetCaption("x"); // a x b c d
    v->InsertItem(0)->SetCaption("y"); // y a x b c d
    v->DeleteItem(2);                  // y a b c d
    for (int i = 0; i < v->ItemCount(); ++i)
        EXPECT_EQ(v->Item(i)->Index(), i);
    EXPECT_EQ(c->Index(), 3);
    c->SubItems()->Add("third");
    EXPECT_EQ(ItemText(v, 3, 0), "c");
    EXPECT_EQ(ItemText(v, 3, 1), "third");
    delete v;
}

// An owner-data list keeps only its count and the rows' states: the items it
// hands out are filled by OnData for their row, only the rows shown are asked
// for when it paints, the selection is by row and a shorter list drops the
// states of the rows that went.
TEST_F(TPagesTest, ListViewOwnerDataAsksForTheRowsItShows)
{
    auto* v = new TListView(form);
    v->SetParent(form);
    v->SetBounds(10, 10, 300, 200);
    v->SetRowSelect(true);
    v->AddColumn()->SetWidth(100);
    v->AddColumn()->SetWidth(100);
    v->SetOwnerData(true);
    int asked = 0;
    v->OnData = [&](TObject*, TListItem* item) {
        ++asked;
        item->SetCaption("row " + std::to_string(item->Index()));
        item->SubItems()->Add("sub " + std::to_string(item->Index()));
    };
    std::vector<int> drawn;
    v->OnAdvancedCustomDrawItem = [&](TListView*, TListItem* item, TCustomDrawState, TCustomDrawStage, bool&) {
        drawn.push_back(item->Index());
        EXPECT_EQ(item->GetCaption(), "row " + std::to_string(item->Index()));
    };
    v->SetItemCount(10000);
    form->Show();
    PaintAllNow();
    EXPECT_EQ(v->ItemCount(), 10000);
    EXPECT_EQ(SendMessage(v->Handle(), LVM_GETITEMCOUNT, 0, 0), 10000);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 0);
    EXPECT_LT(asked, 100) << "only the rows in view are asked for";
    EXPECT_EQ(v->Item(5000)->SubItems()->Strings(0), "sub 5000");

    std::vector<std::string> events;
    v->OnSelectItem = [&](TObject*, TListItem* item, bool on) {
        events.push_back((on ? "+" : "-") + item->GetCaption());
    };
    const RECT row2 = v->Item(2)->DisplayRect(LVIR_BOUNDS);
    Click(v, POINT{150, row2.top + 3});
    EXPECT_EQ(events, std::vector<std::string>{"+row 2"});
    EXPECT_EQ(v->Selected()->Index(), 2);
    EXPECT_EQ(v->GetItemAt(150, row2.top + 3)->GetCaption(), "row 2");
    v->Item(9000)->SetSelected(true);
    EXPECT_EQ(v->SelCount(), 1);
    EXPECT_EQ(v->GetItemIndex(), 9000);
    v->SetItemCount(3);
    EXPECT_EQ(v->SelCount(), 0) << "the selected row went";
    EXPECT_EQ(v->Selected(), nullptr);
    v->Item(1)->SetSelected(true);
    v->SetItemCount(5);
    EXPECT_EQ(v->GetItemIndex(), 1) << "rows that stay keep their state";
    EXPECT_THROW(v->Item(5), std::out_of_range);
    delete v;
}
