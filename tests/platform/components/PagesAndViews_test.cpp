// The page control with its sheets and the list view with its header, on
// a form: pages switched by clicks and keys (and refused), items with
// sub-items, selection, column clicks and the small images.
#include "platform/components/Bitmap.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/ImageList.h"
#include "platform/components/ListView.h"
#include "platform/components/PageControl.h"
#include "platform/win/controls/Controls.h"

#include "FormTestKit.h"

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
