/*
 * Each record has its own heap allocation, so a pointer from GetItem stays valid while other
 * members come and go, until its own member is removed.
 */
#include "Client/ClientUI/av/PersonMicManage.h"

#include <algorithm>

void TPersonMicManage::Add(const TPersonMicRec& ARec)
{
    for (const auto& r : items_)
        if (r->UserID == ARec.UserID)
            return;
    items_.push_back(std::make_unique<TPersonMicRec>(ARec));
}

void TPersonMicManage::Remove(int32_t AUserID)
{
    std::erase_if(items_, [&](const std::unique_ptr<TPersonMicRec>& r) { return r->UserID == AUserID; });
}

PPersonMicRec TPersonMicManage::GetItem(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? items_[static_cast<size_t>(AIndex)].get() : nullptr;
}
