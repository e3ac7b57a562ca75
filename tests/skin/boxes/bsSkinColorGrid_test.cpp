// The colour grids and viewer: cell layout and hit testing, selection by the
// mouse with OnChange, colours outside the table, the custom slots' ring,
// and the selected cell's frame and swatch at chosen pixels.

#include "skin/boxes/bsSkinColorGrid.h"

#include "support/SkinControlKit.h"
#include "support/PixelColor.h"

#include <string>

using namespace skinctl;
using namespace win;

namespace {

class ColorGridTest : public SkinControlTest {
protected:
    template <class G>
    G* NewGrid(TForm* f, int w, int h, int cols, int rows)
    {
        auto* g = new G(f);
        g->SetParent(f);
        g->SetBounds(5, 5, w, h);
        g->SetColCount(cols);
        g->SetRowCount(rows);
        g->OnChange = [this](TObject*) { ++changes; };
        return g;
    }
    POINT Centre(TbsColorGridBase* g, int c, int r)
    {
        const RECT cell = g->Cells().Cell(c, r);
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
    int changes = 0;
};

TEST_F(ColorGridTest, BasicGridSelectsTheClickedCellsColour)
{
    TForm* f = NewForm(300, 260);
    auto* g = NewGrid<TbsSkinColorGrid>(f, 167, 195, 6, 8); // the dialog's grid: six to a row
    f->Show();
    const TbsColorCells cells = g->Cells();
    EXPECT_GT(cells.cw, 10);
    EXPECT_GT(cells.ch, 10);
    struct Row {
        int c, r;
    };
    for (const Row& k : {Row{0, 0}, Row{5, 0}, Row{4, 0}, Row{2, 3}, Row{5, 7}}) {
        SCOPED_TRACE(std::to_string(k.c) + "," + std::to_string(k.r));
        Click(g, Centre(g, k.c, k.r));
        EXPECT_EQ(g->GetColorValue(), TbsSkinColorGrid::BasicColors[size_t(k.r * 6 + k.c)]);
    }
    EXPECT_EQ(changes, 5);
    // Between two cells: nothing.
    const RECT a = cells.Cell(1, 1);
    Click(g, POINT{a.right, (a.top + a.bottom) / 2});
    Click(g, POINT{(a.left + a.right) / 2, a.bottom});
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(g->GetColorValue(), TbsSkinColorGrid::BasicColors[47]);

    // The selected cell: a navy frame one pixel outside the cell, filled
    // 0xB59385, the swatch 4 pixels in; other swatches 3 pixels in.
    g->SetColorValue(0x0000FF); // entry 4
    EXPECT_EQ(changes, 6);
    const RECT s = cells.Cell(4, 0);
    const Image shot = Shot(f);
    auto px = [&](int x, int y) { return Px(shot, g->GetLeft() + x, g->GetTop() + y); };
    EXPECT_EQ(px(s.left - 1, s.top + 5), Rgb(clNavy));
    EXPECT_EQ(px(s.left + 3, s.top + 5), Rgb(0xB59385));
    EXPECT_EQ(px(s.left + 4, s.top + 5), Rgb(0x0000FF));
    EXPECT_EQ(px(s.right - 5, s.bottom - 5), Rgb(0x0000FF));
    EXPECT_EQ(px(s.right - 4, s.bottom - 5), Rgb(0xB59385));
    const RECT o = cells.Cell(5, 0);
    EXPECT_EQ(px(o.left + 3, o.top + 5), Rgb(0x8080FF));
    EXPECT_NE(px(o.left - 1, o.top + 5), Rgb(clNavy));

    // A colour outside the table is kept silently and frames nothing.
    g->SetColorValue(0x123456);
    EXPECT_EQ(g->GetColorValue(), 0x123456);
    EXPECT_EQ(changes, 6);
    g->Invalidate(); // nor does it repaint
    EXPECT_NE(Px(Shot(f), g->GetLeft() + s.left - 1, g->GetTop() + s.top + 5), Rgb(clNavy));
}

TEST_F(ColorGridTest, CustomSlotsFillInTurnAndSelectByClick)
{
    TForm* f = NewForm(300, 200);
    auto* g = NewGrid<TbsSkinCustomColorGrid>(f, 167, 68, 6, 2);
    f->Show();
    for (TColor c : g->ColorSlots) EXPECT_EQ(c, clWhite);
    Click(g, Centre(g, 1, 1)); // slot 8
    EXPECT_EQ(g->SelectedCell, 8);
    EXPECT_EQ(g->GetColorValue(), clWhite);
    EXPECT_EQ(changes, 1);
    for (int i = 1; i <= 14; ++i) g->AddColor(TColor(i));
    EXPECT_EQ(g->ColorSlots[0], 13) << "the 13th replaces the first";
    EXPECT_EQ(g->ColorSlots[1], 14);
    EXPECT_EQ(g->ColorSlots[2], 3);
    EXPECT_EQ(g->NextSlot, 2);
    EXPECT_EQ(g->SelectedCell, 8) << "adding does not move the selection";
    EXPECT_EQ(g->GetColorValue(), clWhite);
    Click(g, Centre(g, 1, 0));
    EXPECT_EQ(g->GetColorValue(), 14);
    EXPECT_EQ(g->SelectedCell, 2);
    const RECT s = g->Cells().Cell(1, 0);
    EXPECT_EQ(Px(Shot(f), g->GetLeft() + s.left - 1, g->GetTop() + s.top + 4), Rgb(clNavy));
}

TEST_F(ColorGridTest, SkinnedSelectionAndTheViewer)
{
    CodedSkin skin;
    skin.AddButton("resizebutton");
    skin.AddButton("panel");
    TForm* f = NewForm(300, 300);
    auto* g = NewGrid<TbsSkinColorGrid>(f, 280, 115, 12, 4);
    g->SetSkinData(&skin);
    g->SetColorValue(0xFFFFFF); // entry 42: row 3, column 6
    auto* v = new TbsColorViewer(f);
    v->SetParent(f);
    v->SetBounds(10, 200, 40, 30);
    v->SetColorValue(0x00FF00);
    f->Show();
    const RECT s = g->Cells().Cell(6, 3);
    const Image shot = Shot(f);
    EXPECT_EQ(Px(shot, g->GetLeft() + s.left - 1, g->GetTop() + s.top + 2), Frame(2)) << "the down face's frame";
    EXPECT_EQ(Px(shot, g->GetLeft() + s.left + 5, g->GetTop() + s.top + 5), 0xFFFFFFu);
    EXPECT_EQ(Px(shot, 10, 200), 0u) << "the viewer's black frame";
    EXPECT_EQ(Px(shot, 30, 215), 0x00FF00u);
    // Degenerate counts draw nothing and hit nothing.
    g->SetRowCount(0);
    Click(g, POINT{100, 60});
    EXPECT_EQ(g->GetColorValue(), 0xFFFFFF);
}

} // namespace
