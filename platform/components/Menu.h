#pragma once
// TMenu: what popup and main menus share: the root item whose items are
// the menu, the images drawn beside the items, and shortcut dispatch.

#include "platform/components/MenuItem.h"
#include "platform/components/Messages.h"

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    const char* ClassName() const override { return "TMenu"; }

    TMenuItem* Items() const { return items_; }
    TImageList* GetImages() const { return images_; }
    void SetImages(TImageList* images);
    // Clicks the item with this key and shift state; true when there was one.
    bool IsShortCut(win::WORD key, uint8_t shift);
    // The same for a key message, with the keyboard's shift state now.
    bool IsShortCut(TWMKey& message);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMenuItem* items_;
    TImageList* images_ = nullptr;
};
