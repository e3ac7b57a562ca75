/*
 * Runs one top item's submenu in a local popup that borrows this menu's images; a hidden or
 * disabled top item does nothing.
 */
#include "platform/components/MainMenu.h"

#include "platform/components/PopupMenu.h"

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

void TMainMenu::DropDown(int index, int x, int y)
{
    TMenuItem* top = Items()->Items(index);
    if (!top->Visible || !top->Enabled) return;
    if (top->Count() == 0) {
        top->Click();
        return;
    }
    TPopupMenu runner(nullptr);
    runner.SetImages(GetImages());
    runner.PopupItems(top, x, y);
}
