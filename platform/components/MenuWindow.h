#pragma once
// TMenuWindow: the plain popup window that shows one level of a menu (the
// layer's own look until a skinned one replaces it). It only draws and
// answers where its rows are; TPopupMenu's loop drives it.
//
// Look: rows of RowHeight; a column for the check mark, radio dot or image
// on the left, the caption (accelerator underlined), the shortcut text
// right-aligned, an arrow for submenus; separators are a line; disabled
// items are grey; the hot row is drawn in the selection colours.

#include "platform/components/CustomControl.h"

#include <vector>

class TMenuItem;
class TMenu;

class TMenuWindow : public TCustomControl {
public:
    TMenuWindow(TMenu* menu, TMenuItem* parent);
    const char* ClassName() const override { return "TMenuWindow"; }

    TMenuItem* ParentItem() const { return parent_; }
    // The visible items, in order, as shown.
    const std::vector<TMenuItem*>& Rows() const { return rows_; }
    int RowAt(win::POINT client) const; // -1 between rows or outside
    win::RECT RowRect(int row) const;
    int GetHot() const { return hot_; }
    void SetHot(int row);
    // Sizes the window for its rows and shows it at (x, y) screen
    // coordinates, kept on the screen.
    void ShowAt(int x, int y);
    static bool Selectable(const TMenuItem* item);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

private:
    int RowHeight(const TMenuItem* item) const;
    TMenu* menu_;
    TMenuItem* parent_;
    std::vector<TMenuItem*> rows_;
    std::vector<int> tops_;
    int hot_ = -1;
    int rowH_ = 20;
    int clientW_ = 0;
};
