#include "platform/components/Collection.h"

#include "platform/components/SysUtils.h"

#include <algorithm>

int TCollectionItem::Index() const
{
    return collection_ ? collection_->IndexOf(this) : -1;
}

TCollection::TCollection(TCollectionItemClass ItemClass) : itemClass_(std::move(ItemClass)) {}

TCollection::~TCollection()
{
    // Items go without Update: a derived collection is already gone.
    items_.clear();
}

TCollectionItem* TCollection::Add()
{
    auto item = itemClass_ ? itemClass_(this) : std::make_unique<TCollectionItem>(this);
    items_.push_back(std::move(item));
    TCollectionItem* added = items_.back().get();
    Changed(added);
    return added;
}

void TCollection::Clear()
{
    if (items_.empty())
        return;
    // Moved out first, so an item's destructor sees a consistent (empty) collection.
    auto old = std::move(items_);
    items_.clear();
    old.clear();
    Changed(nullptr);
}

void TCollection::Delete(int Index)
{
    Items(Index); // range check
    // Moved out first, so the item's destructor sees the collection without it.
    auto item = std::move(items_[size_t(Index)]);
    items_.erase(items_.begin() + Index);
    item.reset();
    Changed(nullptr);
}

TCollectionItem* TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return items_[size_t(Index)].get();
}

int TCollection::IndexOf(const TCollectionItem* Item) const
{
    auto it = std::find_if(items_.begin(), items_.end(), [Item](const auto& p) { return p.get() == Item; });
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TCollection::EndUpdate()
{
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        Update(nullptr);
    }
}

void TCollection::Changed(TCollectionItem* Item)
{
    if (updateCount_ > 0)
        changedInUpdate_ = true;
    else
        Update(Item);
}
