#pragma once
// TPopupMenu: a menu shown at a point by Popup, which runs a nested message
// loop until the menu closes and then runs the chosen item's Click (after
// the menu windows are gone, so the handler may open dialogs or free the
// menu's owner).
//
// While open, the menu sees every key and mouse message first (through an
// application message hook, removed when the loop ends):
//  - Up / Down move the hot item over enabled and disabled items (not
//    separators), wrapping; Right or Enter opens a submenu; Left or Esc
//    closes the innermost submenu (Esc on the first level closes the menu);
//    Enter or Space chooses the hot item; Alt or F10 closes everything; a
//    character that is an item's accelerator chooses it (or opens it);
//  - moving over an item makes it hot and opens its submenu; releasing the
//    button over an enabled item chooses it; a press outside every menu
//    window closes the menu and is swallowed.
// Choosing a disabled item does nothing and the menu stays open.
//
// OnPopup runs before the menu is measured, so it may change the items.

#include "platform/components/Menu.h"
#include "platform/win/Window.h"

#include <vector>

class TMenuWindow;

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    const char* ClassName() const override { return "TPopupMenu"; }

    virtual void Popup(int x, int y);
    // Runs the items of `parent` (any menu's) as this menu, without OnPopup.
    void PopupItems(TMenuItem* parent, int x, int y);
    // Closes an open menu (its Popup returns without choosing).
    void CloseMenu();
    bool IsOpen() const { return open_; }
    // The open menu's windows, outermost first (for tests and skins).
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    TMenuWindow* Level(int index) const { return levels_.at(static_cast<size_t>(index)); }
    // The component the menu was opened for (set by its caller).
    TComponent* PopupComponent = nullptr;
    bool AutoPopup = true;

    TNotifyEvent OnPopup;

private:
    bool Filter(win::MSG& msg);
    bool Key(win::WORD key);
    bool Char(char c);
    bool Mouse(win::MSG& msg);
    void OpenLevel(TMenuItem* parent, int x, int y);
    void CloseLevelsAfter(int level);
    void OpenSubmenu(int level, bool selectFirst);
    void MoveHot(int level, int step);
    void Choose(TMenuItem* item);

    std::vector<TMenuWindow*> levels_;
    bool open_ = false;
    TMenuItem* chosen_ = nullptr;
    int hook_ = 0;           // the message hook while the loop runs
    bool* alive_ = nullptr; // cleared when the menu is freed inside its own loop
};
