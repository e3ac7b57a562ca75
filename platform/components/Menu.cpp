/*
 * Ties a menu to its root item, which it creates without an owner and frees itself, and to an
 * image list it merely refers to. A free notification clears the image pointer when the list goes.
 */
#include "platform/components/Menu.h"

#include "platform/components/Control.h"
#include "platform/components/ImageList.h"

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr))
{
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    // Cleared first, so that code run while the items are freed cannot reach the dying menu
    // through GetParentMenu.
    items_->menu_ = nullptr;
    items_->Free();
}

void TMenu::SetImages(TImageList* images)
{
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images) images->FreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

bool TMenu::IsShortCut(win::WORD key, uint8_t shift)
{
    TMenuItem* item = items_->FindByShortCut(ShortCut(key, shift));
    if (!item) return false;
    item->Click();
    return true;
}

bool TMenu::IsShortCut(TWMKey& message)
{
    return IsShortCut(message.CharCode, KeyboardShiftState());
}
