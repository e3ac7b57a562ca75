#pragma once
// The small colour controls of the skinned colour dialog.
//
// TbsSkinColorGrid shows the 48 basic colours as cells on a captioned
// skinned panel; a click selects a cell's colour. TbsSkinCustomColorGrid
// shows 12 user colours, filled in turn (the 13th replaces the first).
// Both lay their cells out alike: equal cells with a 1-pixel gap round each,
// the block centred in the panel's client area; a selected cell is framed
// by the skin's "resizebutton" down face (navy and 0xB59385 without a skin)
// and its swatch inset one pixel more. TbsColorViewer is a framed swatch,
// TbsEmptyControl a windowed container that paints nothing.
//
// A ColCount or RowCount below 1, or more cells than colours, shows only
// the cells that have a colour (nothing divides by zero).

#include "platform/components/CustomControl.h"
#include "platform/components/GraphicControl.h"
#include "skin/controls/bsSkinPanel.h"

#include <array>
#include <functional>

// Cell geometry shared by painting and hit testing.
struct TbsColorCells {
    int left = 0, top = 0, cw = 0, ch = 0, cols = 0, rows = 0;
    // The swatch rectangle of cell (c, r); right and bottom excluded.
    win::RECT Cell(int c, int r) const
    {
        const int x = left + 1 + c * (cw + 2), y = top + 1 + r * (ch + 2);
        return win::RECT{x, y, x + cw, y + ch};
    }
};

class TbsColorGridBase : public TbsSkinPanel {
public:
    explicit TbsColorGridBase(TComponent* owner);
    const char* ClassName() const override { return "TbsColorGridBase"; }

    int GetColCount() const { return colCount_; }
    void SetColCount(int value);
    int GetRowCount() const { return rowCount_; }
    void SetRowCount(int value);
    TNotifyEvent OnChange;

    TbsColorCells Cells();
    void DrawColors(TCanvas* canvas);

    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void PaintTransparentContent(TCanvas* cnvs) override;
    void Dispatch(TMessage& m) override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // The colour of cell number i (from 0, row by row); false past the colours.
    virtual bool CellColor(int i, TColor& color) const = 0;
    virtual bool CellSelected(int i) const = 0;
    virtual void CellClicked(int i) = 0;

private:
    // Every cell that has a colour, row by row, until f answers true.
    void ForEachCell(const std::function<bool(int i, TColor color, const win::RECT& cell)>& f);
    void DrawSelection(TCanvas* canvas, const win::RECT& f);
    int colCount_ = 12;
    int rowCount_ = 4;
};

class TbsSkinColorGrid : public TbsColorGridBase {
public:
    explicit TbsSkinColorGrid(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinColorGrid"; }

    static const std::array<TColor, 48> BasicColors;

    TColor GetColorValue() const { return colorValue_; }
    // Stores; only for one of the 48 basic colours OnChange and a repaint.
    void SetColorValue(TColor value);

protected:
    bool CellColor(int i, TColor& color) const override;
    bool CellSelected(int i) const override;
    void CellClicked(int i) override;

private:
    TColor colorValue_ = 0;
};

class TbsSkinCustomColorGrid : public TbsColorGridBase {
public:
    explicit TbsSkinCustomColorGrid(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinCustomColorGrid"; }

    TColor GetColorValue() const { return colorValue_; }
    // Fills the slot after the last filled one, the first after the 12th.
    void AddColor(TColor color);

    int SelectedCell = 0; // 1..12, 0 none
    std::array<TColor, 12> ColorSlots;
    int NextSlot = 0;      // the last filled slot, 0..12

protected:
    bool CellColor(int i, TColor& color) const override;
    bool CellSelected(int i) const override;
    void CellClicked(int i) override;

private:
    TColor colorValue_ = 0;
};

class TbsColorViewer : public TGraphicControl {
public:
    explicit TbsColorViewer(TComponent* owner);
    const char* ClassName() const override { return "TbsColorViewer"; }
    TColor GetColorValue() const { return colorValue_; }
    void SetColorValue(TColor value);

protected:
    void Paint() override;

private:
    TColor colorValue_ = 0;
};

class TbsEmptyControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    const char* ClassName() const override { return "TbsEmptyControl"; }
    void Dispatch(TMessage& m) override;
};
