/*
 * Merges gift records into a received and a given tally by a linear search on gift and user id,
 * adding a new record when no pair matches.
 */
#include "Client/ClientUI/room/GiftStatistic.h"

#include "libs/sdk/ShortString.h"

#include <cstdint>
#include <limits>

namespace {

// Records come from the server: a tally held at the int32 limit rather than
// wrapped to the other sign.
int32_t AddClamped(int32_t ASum, int32_t AValue)
{
    // Summed in 64 bits so the overflow can be seen: 2000000000 + 500000000 gives 2500000000,
    // which is stored as 2147483647.
    const int64_t sum = int64_t(ASum) + AValue;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

std::string Cut31(const std::string& AText) { return AText.substr(0, sdk::AnsiCutLength(AText, 31)); }

} // namespace

TGiftStatistic::TGiftStatistic(const TGiftStatistic& AOther)
{
    for (const auto& r : AOther.Received) Received.push_back(std::make_unique<TGiftStatRec>(*r));
    for (const auto& r : AOther.Given) Given.push_back(std::make_unique<TGiftStatRec>(*r));
}

void TGiftStatistic::Add(const TGiftStatRec& ARec, bool AReceived)
{
    auto& list = List(AReceived);
    for (auto& r : list) {
        if (r->GiftID == ARec.GiftID && r->UserID == ARec.UserID) {
            r->Count = AddClamped(r->Count, ARec.Count);
            r->Cost = AddClamped(r->Cost, ARec.Cost);
            r->Gain = AddClamped(r->Gain, ARec.Gain);
            return;
        }
    }
    // Cutting the names on the copy leaves the caller's record as it was. Merged records skip
    // this, since they keep their first names.
    auto copy = std::make_unique<TGiftStatRec>(ARec);
    copy->NickName = Cut31(copy->NickName);
    copy->GiftName = Cut31(copy->GiftName);
    list.push_back(std::move(copy));
}

int TGiftStatistic::GetCount(bool AReceived) const { return static_cast<int>(List(AReceived).size()); }

// The pointer stays valid while the list grows, because each record has its own allocation and the
// vector only moves the owning pointers.
PGiftStatRec TGiftStatistic::GetItem(int AIndex, bool AReceived) const
{
    const auto& list = List(AReceived);
    if (AIndex < 0 || AIndex >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(AIndex)].get();
}
