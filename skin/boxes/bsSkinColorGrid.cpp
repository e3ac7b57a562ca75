/*
 * Draws colour cells on a skinned panel and turns mouse presses on them into selections; a framed
 * swatch and a plain container complete the set. Painting and hit testing both walk the cells
 * through ForEachCell, which takes the geometry from Cells and asks the derived grid for each
 * colour, so what is drawn and what can be clicked agree. The derived grids keep their own colours
 * and selection, and store a clicked colour before they raise OnChange.
 */
#include "skin/boxes/bsSkinColorGrid.h"

#include "platform/components/Canvas.h"
#include "skin/boxes/bsButtonFace.h"
#include "skin/data/bsBitmap.h"

#include <algorithm>

using namespace win;

// The index is the cell number, counted row by row. Selection is matched by value, so two equal
// entries would both be framed.
const std::array<TColor, 48> TbsSkinColorGrid::BasicColors = {
    0x000000, 0x000040, 0x000080, 0x404080, 0x0000FF, 0x8080FF, 0x008080, 0x004080, 0x0080FF, 0x4080FF,
    0x00FFFF, 0x80FFFF, 0x408080, 0x004000, 0x008000, 0x00FF00, 0x00FF80, 0x80FF80, 0x808080, 0x404000,
    0x408000, 0x808000, 0x40FF00, 0x80FF00, 0x808040, 0x800000, 0xFF0000, 0x804000, 0xFFFF00, 0xFFFF80,
    0xC0C0C0, 0x400000, 0xA00000, 0xFF8080, 0xC08000, 0xFF8000, 0x400040, 0x4F4280, 0x800080, 0x400080,
    0xC08080, 0xC080FF, 0xFFFFFF, 0x800040, 0xFF0080, 0x8000FF, 0xFF00FF, 0xFF80FF,
};

// ---------------------------------------------------------------- shared grid

TbsColorGridBase::TbsColorGridBase(TComponent* owner) : TbsSkinPanel(owner)
{
    ControlStyle &= ~csAcceptsControls;
    DrawFrameInParts = false;
    SetCaptionMode(true);
    SetBorderStyle(bvFrame);
    SetBounds(GetLeft(), GetTop(), 280, 115);
}

void TbsColorGridBase::SetColCount(int value)
{
    if (value <= 0) return;
    colCount_ = value;
    Repaint();
}

void TbsColorGridBase::SetRowCount(int value)
{
    rowCount_ = value;
    Repaint();
}

// Integer division leaves a remainder, so the block is centred. With a client area of 150 x 170, 6
// columns and 8 rows, cw is 138 / 6 = 23 and ch is 154 / 8 = 19; the block is 150 x 168 and starts
// 1 pixel below the client top.
TbsColorCells TbsColorGridBase::Cells()
{
    RECT r{0, 0, GetWidth(), GetHeight()};
    AdjustClientRect(r);
    TbsColorCells g;
    g.cols = colCount_;
    g.rows = std::max(0, rowCount_);
    if (g.cols <= 0 || g.rows <= 0) return TbsColorCells{};
    g.cw = (RectWidth(r) - g.cols * 2) / g.cols;
    g.ch = (RectHeight(r) - g.rows * 2) / g.rows;
    const int bw = (g.cw + 2) * g.cols, bh = (g.ch + 2) * g.rows;
    g.left = RectWidth(r) / 2 + r.left - bw / 2;
    g.top = RectHeight(r) / 2 + r.top - bh / 2;
    return g;
}

void TbsColorGridBase::DrawSelection(TCanvas* canvas, const RECT& f)
{
    TbsBitmap b;
    b.SetSize(RectWidth(f), RectHeight(f));
    GetSkinData();
    if (SkinElementIndex == -1) {
        TCanvas* c = b.GetCanvas();
        c->Pen()->SetColor(clNavy);
        c->Brush()->SetColor(0xB59385);
        c->Rectangle(0, 0, b.Width(), b.Height());
    } else {
        const TbsButtonElement e = FindButtonElement(UsableSkin(SkinData()), "resizebutton");
        // A skin without this element leaves the cell unframed; its smaller swatch still marks it.
        if (!e) return;
        BuildButtonFace(b, e, true, true, b.Width(), b.Height());
    }
    b.AlphaBlend = false;
    b.Transparent = false;
    b.DrawToDC(canvas->GetHandle(), f.left, f.top);
}

void TbsColorGridBase::ForEachCell(const std::function<bool(int i, TColor color, const RECT& cell)>& f)
{
    const TbsColorCells g = Cells();
    // A panel too small for its cells gives zero or negative sizes; then nothing is drawn or hit.
    if (g.cw <= 0 || g.ch <= 0) return;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            const int i = r * g.cols + c;
            TColor color = 0;
            // The walk ends at the first cell without a colour: 7 rows of 8 over 48 colours stop
            // at cell 48.
            if (!CellColor(i, color) || f(i, color, g.Cell(c, r))) return;
        }
}

void TbsColorGridBase::DrawColors(TCanvas* canvas)
{
    ForEachCell([&](int i, TColor color, const RECT& cell) {
        const bool selected = CellSelected(i);
        // One pixel more on each side fills the gap that belongs to this cell without touching the
        // next one.
        if (selected) DrawSelection(canvas, RECT{cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1});
        const int in = selected ? 4 : 3;
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(color);
        canvas->FillRect(RECT{cell.left + in, cell.top + in, cell.right - in, cell.bottom - in});
        return false;
    });
}

void TbsColorGridBase::CreateControlDefaultImage(TbsBitmap& b)
{
    // The cells go on top of the panel's own image, so the base call comes first.
    TbsSkinPanel::CreateControlDefaultImage(b);
    DrawColors(b.GetCanvas());
}

void TbsColorGridBase::CreateControlSkinImage(TbsBitmap& b)
{
    TbsSkinPanel::CreateControlSkinImage(b);
    DrawColors(b.GetCanvas());
}

void TbsColorGridBase::PaintTransparentContent(TCanvas* cnvs) { DrawColors(cnvs); }

void TbsColorGridBase::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinPanel::MouseDown(button, shift, x, y);
    ForEachCell([&](int i, TColor, const RECT& cell) {
        if (x < cell.left || x >= cell.right || y < cell.top || y >= cell.bottom) return false;
        CellClicked(i);
        return true;
    });
}

void TbsColorGridBase::Dispatch(TMessage& m)
{
    // An erase request outside WM_PAINT carries a device context in WParam; the whole control is
    // painted into it, and result 1 tells Windows that no erasing is left to do.
    if (m.Msg == WM_ERASEBKGND && !InWMPaint && m.WParam) {
        PaintWindow(static_cast<HDC>(m.WParam));
        m.Result = 1;
        return;
    }
    TbsSkinPanel::Dispatch(m);
}

// ---------------------------------------------------------------- basic colours

TbsSkinColorGrid::TbsSkinColorGrid(TComponent* owner) : TbsColorGridBase(owner)
{
    SetCaption("Basic colors");
    SetColCount(12);
    SetRowCount(4);
}

void TbsSkinColorGrid::SetColorValue(TColor value)
{
    // Stored before the event, because the dialog's handler reads it back through GetColorValue.
    // Setting the same basic colour again raises OnChange again.
    colorValue_ = value;
    if (std::find(BasicColors.begin(), BasicColors.end(), value) == BasicColors.end()) return;
    if (OnChange) OnChange(this);
    Repaint();
}

bool TbsSkinColorGrid::CellColor(int i, TColor& color) const
{
    if (i < 0 || i >= int(BasicColors.size())) return false;
    color = BasicColors[size_t(i)];
    return true;
}

bool TbsSkinColorGrid::CellSelected(int i) const { return BasicColors[size_t(i)] == colorValue_; }

void TbsSkinColorGrid::CellClicked(int i) { SetColorValue(BasicColors[size_t(i)]); }

// ---------------------------------------------------------------- custom colours

TbsSkinCustomColorGrid::TbsSkinCustomColorGrid(TComponent* owner) : TbsColorGridBase(owner)
{
    SetCaption("Custom colors");
    ColorSlots.fill(clWhite);
    SetColCount(6);
    SetRowCount(2);
}

void TbsSkinCustomColorGrid::AddColor(TColor color)
{
    // With NextSlot at 12 it wraps to 0, becomes 1 and slot index 0 is overwritten; with 3 it
    // becomes 4 and index 3 is filled.
    if (NextSlot >= 12) NextSlot = 0;
    ++NextSlot;
    ColorSlots[size_t(NextSlot - 1)] = color;
    Repaint();
}

bool TbsSkinCustomColorGrid::CellColor(int i, TColor& color) const
{
    if (i < 0 || i >= int(ColorSlots.size())) return false;
    color = ColorSlots[size_t(i)];
    return true;
}

bool TbsSkinCustomColorGrid::CellSelected(int i) const { return SelectedCell == i + 1; }

void TbsSkinCustomColorGrid::CellClicked(int i)
{
    colorValue_ = ColorSlots[size_t(i)];
    SelectedCell = i + 1;
    Repaint();
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- viewer and container

TbsColorViewer::TbsColorViewer(TComponent* owner) : TGraphicControl(owner) { ControlStyle |= csOpaque; }

void TbsColorViewer::SetColorValue(TColor value)
{
    if (value == colorValue_) return;
    colorValue_ = value;
    Repaint();
}

void TbsColorViewer::Paint()
{
    if (GetWidth() <= 0 || GetHeight() <= 0) return;
    // Drawn off screen and copied in one step, so no half-painted swatch shows.
    TbsBitmap b;
    b.SetSize(GetWidth(), GetHeight());
    TCanvas* c = b.GetCanvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(colorValue_);
    c->Rectangle(0, 0, GetWidth(), GetHeight());
    b.DrawToDC(Canvas()->GetHandle(), 0, 0);
}

void TbsEmptyControl::Dispatch(TMessage& m)
{
    if (m.Msg == WM_ERASEBKGND) {
        // Reports the background as erased without painting it, which avoids flicker behind a
        // child that covers it.
        m.Result = 1;
        return;
    }
    TCustomControl::Dispatch(m);
}
