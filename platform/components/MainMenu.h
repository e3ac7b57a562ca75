#pragma once
// TMainMenu: a form's menu of top-level items. The layer draws no menu bar:
// DropDown shows a top item's submenu as a popup below a point, run as
// TPopupMenu runs it, and IsShortCut (from TMenu) gives forms the items'
// shortcuts.

#include "platform/components/Menu.h"

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    const char* ClassName() const override { return "TMainMenu"; }

    // Runs the submenu of top item `index` at (x, y) screen coordinates;
    // a top item without items is clicked at once.
    void DropDown(int index, int x, int y);
};
