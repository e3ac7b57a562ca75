#include "Client/ClientUI/av/PersonMicManage.h"

#include <algorithm>

void TPersonMicManage::Add(const TPersonMicRec& ARec)
{
    for (const auto& r : FItems)
        if (r->UserID == ARec.UserID)
            return;
    FItems.push_back(std::make_unique<TPersonMicRec>(ARec));
}

void TPersonMicManage::Remove(int32_t AUserID)
{
    std::erase_if(FItems, [&](const std::unique_ptr<TPersonMicRec>& r) { return r->UserID == AUserID; });
}

PPersonMicRec TPersonMicManage::GetItem(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FItems[static_cast<size_t>(AIndex)].get() : nullptr;
}
