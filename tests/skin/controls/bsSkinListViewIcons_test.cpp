// The skinned list view's icon and list styles: the large picture centred in
// its cell, the selection picture over the label, captions over two lines
// with WrapText, and the list style's bars (across only, by columns).

#include "skin/controls/bsSkinListView.h"

#include "support/SkinControlKit.h"
#include "platform/components/Bitmap.h"
#include "platform/components/ImageList.h"
#include "platform/win/controls/Controls.h"
#include "skin/controls/bsSkinScrollBar.h"

#include <string>

using namespace skinctl;

namespace {

class TbsSkinListViewIconsTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm(400, 300);
        lv = new TbsSkinListView(f);
        lv->SetParent(f);
        lv->SetBounds(10, 10, 300, 200);
        lv->SetShowColumnHeaders(false);
    }
    win::RECT ItemRect(int i, int code)
    {
        win::RECT r{};
        r.left = code;
        win::SendMessage(lv->Handle(), win::LVM_GETITEMRECT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(&r));
        return r;
    }
    uint32_t At(const win::Image& shot, int x, int y) { return Px(shot, 10 + x, 10 + y); }
    // Pixels unlike the background in r of the list view.
    int Ink(const win::Image& shot, win::RECT r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(shot, x, y) != 0xFFFFFFu;
        return n;
    }
    TForm* f = nullptr;
    TbsSkinListView* lv = nullptr;
};

TEST_F(TbsSkinListViewIconsTest, IconCellsDrawPictureSelectionAndWrappedCaption)
{
    CodedSkin skin;
    skin.AddListViewRows();
    auto& images = *new TImageList(f);
    images.SetSize(30, 30);
    TBitmap red;
    red.SetSize(30, 30);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(win::RECT{0, 0, 30, 30});
    images.AddMasked(&red, clNone);
    lv->SetViewStyle(TViewStyle::vsIcon);
    lv->SetLargeImages(&images);
    lv->SetIconSpacing(70, 80);
    lv->SetDrawSkin(true);
    lv->SetSkinData(&skin);
    for (const char* c : {"ab", "ab", "abcdef ghijkl"}) {
        TListItem* it = lv->AddItem();
        it->SetCaption(c);
        it->SetImageIndex(0);
    }
    f->Show();
    lv->SetFocus();
    lv->Item(1)->SetSelected(true);
    Pump();
    const win::RECT icon = ItemRect(1, win::LVIR_ICON), label = ItemRect(1, win::LVIR_LABEL);
    ASSERT_EQ(icon.right - icon.left, 70);
    win::Image shot = Shot(f);
    // The picture centred across the cell's icon place, 2 pixels down.
    const int px = icon.left + 20;
    EXPECT_EQ(At(shot, px, icon.top + 2), 0xFF0000u);
    EXPECT_EQ(At(shot, px + 29, icon.top + 31), 0xFF0000u);
    EXPECT_EQ(At(shot, px - 1, icon.top + 10), 0xFFFFFFu);
    EXPECT_EQ(At(shot, px, icon.top + 1), 0xFFFFFFu);
    // The selected item's label (2 pixels right) in the focus picture;
    // the label of item 0 on the background.
    EXPECT_EQ(At(shot, label.left + 2, label.top), Frame(2));
    EXPECT_EQ(At(shot, label.left + 1, label.top + 5), 0xFFFFFFu) << "left of the moved label";
    EXPECT_EQ(At(shot, label.left + 2 + kBorder, label.top + kBorder), Client(2));
    EXPECT_EQ(At(shot, 2 + kBorder, label.top + kBorder), 0xFFFFFFu);
    // "abcdef ghijkl" breaks into two lines; without WrapText it stays on one.
    const win::RECT two = ItemRect(2, win::LVIR_LABEL);
    lv->SetWrapText(false);
    Pump();
    const win::Image single = Shot(f);
    const win::RECT one = ItemRect(2, win::LVIR_LABEL);
    const int lineH = one.bottom - one.top - 2;
    EXPECT_EQ(two.bottom - two.top, 2 * lineH + 2);
    const win::RECT second{two.left, one.bottom, two.right, two.bottom};
    EXPECT_GT(Ink(shot, second), 0) << "a second caption line";
    EXPECT_GT(Ink(single, one), 0);
    EXPECT_EQ(Ink(single, second), 0) << "nothing below one line";
}

TEST_F(TbsSkinListViewIconsTest, ListStyleScrollsAcrossByColumns)
{
    auto* vbar = new TbsSkinScrollBar(f);
    vbar->SetParent(f);
    vbar->SetKind(TScrollBarKind::sbVertical);
    vbar->SetBounds(320, 10, 19, 200);
    auto* hbar = new TbsSkinScrollBar(f);
    hbar->SetParent(f);
    hbar->SetBounds(10, 215, 300, 19);
    lv->SetViewStyle(TViewStyle::vsList);
    lv->SetVScrollBar(vbar);
    lv->SetHScrollBar(hbar);
    for (int i = 0; i < 40; ++i) lv->AddItem()->SetCaption("user " + std::to_string(i));
    f->Show();
    Pump();
    lv->SyncScrollBars();
    const win::RECT first = ItemRect(0, win::LVIR_BOUNDS);
    const int colW = first.right - first.left, rows = 200 / (first.bottom - first.top);
    EXPECT_FALSE(vbar->GetVisible());
    ASSERT_TRUE(hbar->GetVisible());
    EXPECT_EQ(hbar->GetPageSize(), 300 / colW);
    EXPECT_EQ(hbar->GetMax(), (40 + rows - 1) / rows - 1);
    EXPECT_EQ(hbar->LargeChange, 1);
    hbar->SetPosition(1);
    EXPECT_EQ(lv->TopIndex(), rows) << "one column on";
    EXPECT_EQ(ItemRect(rows, win::LVIR_BOUNDS).left, 0);
    // Few enough items for one page: no bar.
    while (lv->ItemCount() > rows) lv->DeleteItem(lv->ItemCount() - 1);
    lv->SyncScrollBars();
    EXPECT_FALSE(hbar->GetVisible());
}

} // namespace
