/*
 * Keeps untyped pointers in order. A position out of range raises EListError before anything
 * changes, while a search that finds nothing answers -1. Null and duplicates can be stored;
 * IndexOf and Remove take the first match.
 */
#include "platform/components/List.h"

#include "platform/components/SysUtils.h"

#include <algorithm>

void TList::Check(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
}

int TList::Add(void* item)
{
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item)
{
    // Not Check, because Count itself is allowed here and appends: with 3 items, 3 is accepted and
    // 4 raises.
    if (index < 0 || index > Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index)
{
    Check(index);
    items_.erase(items_.begin() + index);
}

int TList::IndexOf(const void* item) const
{
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

int TList::Remove(const void* item)
{
    const int i = IndexOf(item);
    if (i >= 0)
        items_.erase(items_.begin() + i);
    return i;
}

void TList::Exchange(int index1, int index2)
{
    // Both are checked before the swap, so a bad second index leaves the list unchanged.
    Check(index1);
    Check(index2);
    std::swap(items_[size_t(index1)], items_[size_t(index2)]);
}

void* TList::Items(int index) const
{
    Check(index);
    return items_[size_t(index)];
}

void TList::SetItems(int index, void* item)
{
    Check(index);
    items_[size_t(index)] = item;
}
