// The skinned list view: the external bars kept in step both ways, the
// selected row's picture with and without the focus, skin grid lines, and
// the header sections painted from the skin.

#include "skin/controls/bsSkinListView.h"

#include "support/SkinControlKit.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Button.h"
#include "platform/components/ImageList.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/controls/bsSkinScrollBar.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace skinctl;

namespace {

class TbsSkinListViewTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm(400, 300);
        lv = new TbsSkinListView(f);
        lv->SetParent(f);
        lv->SetBounds(10, 10, 300, 200);
        lv->AddColumn()->SetWidth(100);
        lv->AddColumn()->SetWidth(80);
        lv->AddColumn()->SetWidth(60);
        bar = new TbsSkinScrollBar(f);
        bar->SetParent(f);
        bar->SetKind(TScrollBarKind::sbVertical);
        bar->SetBounds(320, 10, 19, 200);
        lv->SetVScrollBar(bar);
    }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            TListItem* it = lv->AddItem();
            it->SetCaption("user " + std::to_string(i));
            it->SubItems()->Add("a");
            it->SubItems()->Add("b");
        }
    }
    int Row()
    {
        win::RECT r{};
        r.left = win::LVIR_BOUNDS;
        win::SendMessage(lv->Handle(), win::LVM_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&r));
        return r.bottom - r.top;
    }
    // Room for exactly `rows` rows below the header.
    void FitRows(int rows)
    {
        f->Show();
        win::RECT hr{};
        win::GetWindowRect(lv->HeaderHandle(), &hr);
        const int header = lv->GetShowColumnHeaders() ? hr.bottom - hr.top : 0;
        lv->SetHeight(header + rows * Row() + Row() / 2);
        Pump();
    }
    int Top() { return int(win::SendMessage(lv->Handle(), win::LVM_GETTOPINDEX, 0, 0)); }
    // Pixel of the list view's client area.
    uint32_t At(int x, int y) { return Px(Shot(f), 10 + x, 10 + y); }
    TForm* f = nullptr;
    TbsSkinListView* lv = nullptr;
    TbsSkinScrollBar* bar = nullptr;
};

TEST_F(TbsSkinListViewTest, BarsFollowTheListAndMoveIt)
{
    struct Case {
        int items;
        bool visible;
    };
    for (const Case& c : {Case{10, true}, Case{6, false}}) {
        lv->ClearItems();
        Fill(c.items);
        FitRows(6);
        lv->SyncScrollBars();
        EXPECT_EQ(bar->GetVisible(), c.visible) << c.items;
        if (c.visible) {
            EXPECT_EQ(bar->GetPageSize(), 6);
            EXPECT_EQ(bar->LargeChange, 6);
            EXPECT_EQ(bar->SmallChange, 1);
        }
    }

    // Both ways: the bar scrolls the list, the wheel moves the bar, and the
    // next bar step starts from where the wheel left the list.
    lv->ClearItems();
    Fill(30);
    FitRows(6);
    bar->SetPosition(3);
    EXPECT_EQ(Top(), 3);
    const win::POINT p = lv->ClientToScreen({50, 40});
    win::headless::MoveMouse(p.x, p.y);
    win::headless::Wheel(p.x, p.y, -120);
    Pump();
    EXPECT_EQ(Top(), 6);
    EXPECT_EQ(bar->GetPosition(), 6);
    bar->SetPosition(bar->GetPosition() + 1);
    EXPECT_EQ(Top(), 7) << "one row down from the wheel's place";
    win::SendMessage(lv->Handle(), win::WM_KEYDOWN, win::VK_END, 0);
    Pump();
    EXPECT_EQ(bar->GetPosition(), Top());
}

TEST_F(TbsSkinListViewTest, SelectedRowAndLinesComeFromTheSkin)
{
    CodedSkin skin;
    skin.AddListViewRows();
    lv->SetRowSelect(true);
    lv->SetDrawSkin(true);
    lv->SetDrawSkinLines(true);
    lv->SetSkinData(&skin);
    Fill(5);
    f->Show();
    lv->Item(1)->SetSelected(true);
    const int row = Row();
    win::RECT b{};
    b.left = win::LVIR_BOUNDS;
    win::SendMessage(lv->Handle(), win::LVM_GETITEMRECT, 1, reinterpret_cast<win::LPARAM>(&b));
    const int y = b.top + row / 2;
    // A spot clear of the text in the second column.
    lv->SetFocus();
    EXPECT_EQ(At(150, y), Client(2)) << "focused list: the focus picture";
    auto* other = new TButton(f);
    other->SetParent(f);
    other->SetBounds(10, 250, 60, 25);
    other->SetFocus();
    Pump();
    EXPECT_EQ(At(150, y), Client(1)) << "unfocused: the active picture";
    EXPECT_EQ(At(150, y + row), 0xFFFFFFu) << "an unselected row shows the background";
    // Grid lines: at the right edge of every column and under every row.
    const uint32_t grid = At(99, y + row);
    EXPECT_NE(grid, 0xFFFFFFu);
    EXPECT_EQ(At(179, y + row), grid);
    EXPECT_EQ(At(239, y + row), grid);
    EXPECT_EQ(At(150, b.bottom - 1 + row), grid);
    EXPECT_EQ(lv->Perform(BSM_SKINPAINTQUERY, 7, 0), kbsSkinPaintAnswer);
}

TEST_F(TbsSkinListViewTest, HeaderSectionsFromTheSkinAndPressedOnlyOffTheDivider)
{
    CodedSkin skin;
    skin.AddButton("resizetoolbutton");
    lv->SetSkinData(&skin);
    Fill(3);
    f->Show();
    const win::HWND h = lv->HeaderHandle();
    win::RECT hr{};
    win::GetClientRect(h, &hr);
    const int mid = hr.bottom / 2;
    EXPECT_EQ(At(50, mid), Client(0)) << "a section's normal face";
    EXPECT_EQ(At(280, mid), Client(0)) << "the header beyond the sections is painted too";
    std::vector<TListColumn*> clicked;
    lv->OnColumnClick = [&](TObject*, TListColumn* c) { clicked.push_back(c); };
    const win::POINT p = lv->ClientToScreen({50, mid});
    win::headless::MoveMouse(p.x, p.y);
    win::headless::MouseDown(p.x, p.y);
    Pump();
    EXPECT_EQ(lv->PressedSection(), 0);
    EXPECT_EQ(At(50, mid), Client(2)) << "pressed";
    win::headless::MouseUp(p.x, p.y);
    Pump();
    EXPECT_EQ(At(50, mid), Client(0));
    EXPECT_EQ(clicked, std::vector<TListColumn*>{lv->Column(0)}) << "a section click reaches the owner (to sort)";
    // On the divider between the first two sections: a width drag.
    const win::POINT d = lv->ClientToScreen({99, mid});
    win::headless::MoveMouse(d.x, d.y);
    win::headless::MouseDown(d.x, d.y);
    Pump();
    EXPECT_EQ(lv->PressedSection(), -1);
    const win::POINT d2 = lv->ClientToScreen({129, mid});
    win::headless::MoveMouse(d2.x, d2.y);
    win::headless::MouseUp(d2.x, d2.y);
    Pump();
    EXPECT_EQ(lv->Column(0)->GetWidth(), 130);
    EXPECT_EQ(clicked.size(), 1u) << "a divider drag is no click";
    EXPECT_EQ(At(115, mid), Client(0)) << "the widened section repainted";
}

// The header sections' looks, kept between paints by width and state,
// follow each change: the header shows what a list view given the same
// state before its first paint shows.
TEST_F(TbsSkinListViewTest, KeptHeaderLooksFollowWidthsTextAndSkin)
{
    CodedSkin skin, other;
    skin.AddButton("resizetoolbutton");
    other.AddButton("resizetoolbutton");
    other.ActivePictures[0].Assign(CodedFaces(0x0000AAu));
    lv->SetSkinData(&skin);
    lv->Column(0)->SetCaption("Name");
    f->SetBounds(0, 0, 700, 300);
    f->Show();
    Pump();
    auto header = [&](TbsSkinListView* v) {
        const win::Image img = Shot(f);
        win::RECT r{};
        win::GetWindowRect(v->HeaderHandle(), &r);
        const win::POINT o = f->ClientToScreen({0, 0});
        std::vector<uint32_t> px;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) px.push_back(Px(img, x - o.x, y - o.y));
        return px;
    };
    const std::vector<std::pair<const char*, std::function<void(TbsSkinListView*)>>> changes = {
        {"widths", [](TbsSkinListView* v) { v->Column(0)->SetWidth(130); v->Column(2)->SetWidth(40); }},
        {"text", [](TbsSkinListView* v) { v->Column(0)->SetCaption("Another"); }},
        {"another skin", [&](TbsSkinListView* v) { v->SetSkinData(&other); }},
        {"the skin's picture edited", [&](TbsSkinListView*) {
             skin.ActivePictures[0].Assign(CodedFaces(0x00AA00u));
             skin.Touch();
         }},
    };
    for (const auto& [what, change] : changes) {
        lv->SetSkinData(&skin);
        Pump();
        header(lv);
        change(lv);
        Pump();
        // An edit in place of the skin's pictures shows at the next repaint.
        win::RedrawWindow(f->Handle(), nullptr, 0,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        const std::vector<uint32_t> kept = header(lv);
        auto* fresh = new TbsSkinListView(f);
        fresh->SetParent(f);
        fresh->SetBounds(360, 10, 300, 200);
        for (int i = 0; i < lv->ColumnCount(); ++i) {
            TListColumn* c = fresh->AddColumn();
            c->SetWidth(lv->Column(i)->GetWidth());
            c->SetCaption(lv->Column(i)->GetCaption());
        }
        fresh->SetSkinData(lv->SkinData());
        Pump();
        EXPECT_TRUE(kept == header(fresh)) << what;
        delete fresh;
    }
}

// Check boxes of skinned rows come from the "checkbox" element's check and
// uncheck pictures (keyed by their bottom-left pixel) left of the icon place;
// a press on the box and Space on the focused row toggle them; the small
// image of a row and of a sub-item is drawn too.
TEST_F(TbsSkinListViewTest, CheckBoxesAndImagesOfSkinnedRows)
{
    CodedSkin skin;
    auto item = std::make_unique<TbsDataSkinListBox>("listbox");
    item->PictureIndex = 0;
    skin.Add(std::move(item));
    auto check = std::make_unique<TbsDataSkinCheckRadioControl>("checkbox");
    check->PictureIndex = 0;
    // The first four columns are frame (the key), the other ten the face.
    check->CheckImageRect = {3 * kFaceW, kBorder, 3 * kFaceW + kBorder + 10, kBorder + 10};
    check->UncheckImageRect = {4 * kFaceW, kBorder, 4 * kFaceW + kBorder + 10, kBorder + 10};
    skin.Add(std::move(check));
    auto& images = *new TImageList(f);
    images.SetSize(12, 12);
    TBitmap red;
    red.SetSize(12, 12);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(win::RECT{0, 0, 12, 12});
    images.AddMasked(&red, clNone);
    lv->SetSmallImages(&images);
    lv->SetCheckboxes(true);
    lv->SetDrawSkin(true);
    lv->SetSkinData(&skin);
    Fill(3);
    lv->Item(0)->SetChecked(true);
    lv->Item(1)->SetSubItemImage(0, 0);
    lv->Item(2)->SetImageIndex(0);
    f->Show();
    auto bounds = [&](int i) {
        win::RECT r{};
        r.left = win::LVIR_BOUNDS;
        win::SendMessage(lv->Handle(), win::LVM_GETITEMRECT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(&r));
        return r;
    };
    auto boxAt = [&](int i) { return At(1 + kBorder + 4, bounds(i).top + (bounds(i).bottom - bounds(i).top) / 2 - 1); };
    EXPECT_EQ(boxAt(0), Client(3)) << "checked";
    EXPECT_EQ(boxAt(1), Client(4)) << "unchecked";
    EXPECT_EQ(At(1, bounds(1).top + 6), 0xFFFFFFu) << "the key colour stays out";
    const win::POINT p = lv->ClientToScreen({8, bounds(1).top + 6});
    win::headless::MoveMouse(p.x, p.y);
    win::headless::MouseDown(p.x, p.y);
    win::headless::MouseUp(p.x, p.y);
    Pump();
    EXPECT_TRUE(lv->Item(1)->GetChecked());
    EXPECT_EQ(boxAt(1), Client(3)) << "ticked by a press";
    win::headless::Key(win::VK_SPACE);
    Pump();
    EXPECT_FALSE(lv->Item(1)->GetChecked());
    EXPECT_EQ(boxAt(1), Client(4)) << "unticked by Space";
    // Row 2's image in the icon place, row 1's sub-item image at its cell's left.
    win::RECT icon{};
    icon.left = win::LVIR_ICON;
    win::SendMessage(lv->Handle(), win::LVM_GETITEMRECT, 2, reinterpret_cast<win::LPARAM>(&icon));
    EXPECT_EQ(At(icon.left + 5, icon.top + 5), 0xFF0000u);
    EXPECT_EQ(At(100 + 3 + 5, bounds(1).top + (bounds(1).bottom - bounds(1).top) / 2), 0xFF0000u);
}

} // namespace
