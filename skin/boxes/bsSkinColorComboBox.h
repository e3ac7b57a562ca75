#pragma once
// TbsSkinColorComboBox: a skinned combo box of the framework's named colours
// (standard, extended, system, none, default), each with a swatch and,
// with ShowNames, its name; optionally a first "Custom..." entry holding a
// colour of the user's own. Selected finds a colour by value; a colour not
// listed goes into the custom entry when there is one (never clScrollBar,
// whose value also means "nothing selected").

#include "skin/boxes/bsSkinComboBox.h"

enum TbsColorBoxStyleBit : unsigned {
    bscbStandardColors = 1,
    bscbExtendedColors = 2,
    bscbSystemColors = 4,
    bscbIncludeNone = 8,
    bscbIncludeDefault = 16,
    bscbCustomColor = 32,
    bscbPrettyNames = 64,
};
using TbsColorBoxStyle = unsigned;

class TbsSkinColorComboBox : public TbsSkinCustomComboBox {
public:
    explicit TbsSkinColorComboBox(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinColorComboBox"; }

    TbsColorBoxStyle GetExStyle() const { return exStyle_; }
    void SetExStyle(TbsColorBoxStyle value);
    TColor GetSelected();
    void SetSelected(TColor value);
    TColor GetDefaultColorColor() const { return defaultColorColor_; }
    void SetDefaultColorColor(TColor value);
    TColor GetNoneColorColor() const { return noneColorColor_; }
    void SetNoneColorColor(TColor value);
    bool GetShowNames() const { return showNames_; }
    void SetShowNames(bool value);

    TColor SelectedColor = 0;

    void RebuildColorList();
    void AddColor(const std::string& name);
    TColor GetColor(int index);
    // Runs the colour dialog on the custom entry.
    virtual void SelectCustomColor();
    void Loaded() override;

protected:
    void CreateWnd() override;
    void KeyDown(win::WORD& key, TShiftState shift) override;

private:
    void DrawColorItem(TCanvas* c, int index, const win::RECT& r);
    std::string CustomCaption(bool emptyFallsBack);
    TbsColorBoxStyle exStyle_ = bscbStandardColors | bscbExtendedColors | bscbSystemColors;
    TColor defaultColorColor_ = 0;
    TColor noneColorColor_ = 0;
    bool showNames_ = true;
};
