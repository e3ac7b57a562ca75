/*
 * Keeps the tree of menu items and converts a key with its shift state to a shortcut code and to
 * text. A child's place in the list and its parent pointer change together in Insert and Remove,
 * which the other edits go through, so an item has at most one parent. Shortcut searches walk down
 * this tree, and the search for the owning menu walks up it.
 */
#include "platform/components/MenuItem.h"

#include "platform/components/Control.h"
#include "platform/win/Messages.h"

#include <algorithm>

using namespace win;

namespace {
std::string KeyName(WORD key)
{
    // Letters and digits have virtual key codes equal to their character codes.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F1 + 11) return "F" + std::to_string(key - VK_F1 + 1);
    switch (key) {
    case VK_BACK: return "BkSp";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "PgUp";
    case VK_NEXT: return "PgDn";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Ins";
    case VK_DELETE: return "Del";
    default: return "";
    }
}
} // namespace

std::string ShortCutToText(TShortCut sc)
{
    const std::string name = KeyName(static_cast<WORD>(sc & 0xFF));
    // A key without a name gives no text at all, rather than a bare "Ctrl+".
    if (name.empty()) return "";
    std::string text;
    if (sc & scShift) text += "Shift+";
    if (sc & scCtrl) text += "Ctrl+";
    if (sc & scAlt) text += "Alt+";
    return text + name;
}

TShortCut ShortCut(WORD key, uint8_t shift)
{
    // Ctrl with S gives 0x53 | 0x4000 = 0x4053, which ShortCutToText shows as "Ctrl+S".
    TShortCut sc = static_cast<TShortCut>(key & 0xFF);
    if (shift & ssShift) sc |= scShift;
    if (shift & ssCtrl) sc |= scCtrl;
    if (shift & ssAlt) sc |= scAlt;
    return sc;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem()
{
    Clear();
    // An item freed directly must leave its parent's list, or the parent would later free it
    // again.
    if (parent_) parent_->Remove(this);
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    return root->menu_;
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item) return;
    if (item->parent_) throw EInvalidOperation("Menu inserted twice");
    // The walk up starts at this item itself. Taking in an ancestor would close a loop, and
    // GetParentMenu would never end.
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EInvalidOperation("Menu inserted into itself");
    // An index out of range goes to the nearer end: -1 inserts first, a large one appends.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index)
{
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
    TMenuItem* item = items_[static_cast<size_t>(index)];
    // Taken out first, so the item's destructor finds no parent to leave.
    Remove(item);
    item->Free();
}

void TMenuItem::Clear()
{
    while (!items_.empty()) Delete(Count() - 1);
}

void TMenuItem::SetChecked(bool on)
{
    if (on == checked_) return;
    checked_ = on;
    // Unchecking touches no other item, so a group can end up with none checked.
    if (on && RadioItem && parent_)
        for (TMenuItem* other : parent_->items_)
            if (other != this && other->RadioItem && other->GroupIndex == GroupIndex) other->checked_ = false;
}

TMenuItem* TMenuItem::FindByShortCut(TShortCut sc)
{
    // Items without a shortcut hold scNone, so searching for it would hit the first of them.
    if (sc == scNone) return nullptr;
    for (TMenuItem* item : items_) {
        // Skipping the item here also skips everything below it.
        if (!item->Visible || !item->Enabled) continue;
        if (item->ShortCut == sc && item->Count() == 0) return item;
        if (TMenuItem* found = item->FindByShortCut(sc)) return found;
    }
    return nullptr;
}

void TMenuItem::Click()
{
    if (!Enabled || !Visible) return;
    if (RadioItem) SetChecked(true);
    // The handler may free this item (and the menu with it): run a copy.
    const TNotifyEvent handler = OnClick;
    if (handler) handler(this);
}
