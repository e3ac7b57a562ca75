#pragma once
// The gifts received and given during one room visit. Records of the same
// gift with the same other party are merged (count, cost and gain summed;
// names and type stay as first recorded; sums stop at the int32 limits).
// The tally only grows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TGiftStatRec {
    int32_t UserID = 0;   // the giver in the received list, the receiver in the given list
    std::string NickName; // at most 31 bytes
    int32_t GiftID = 0;
    int32_t GiftType = 0; // 3 and 5 pay out gold, the others points
    std::string GiftName; // at most 31 bytes
    int32_t Count = 0;
    int32_t Cost = 0; // gold paid by the giver; may come negative
    int32_t Gain = 0;
};
using PGiftStatRec = TGiftStatRec*;

// Whether a gift of this type pays its gain out in gold (else in points).
constexpr bool GiftPaysGold(int32_t AGiftType) { return AGiftType == 3 || AGiftType == 5; }

class TGiftStatistic {
public:
    TGiftStatistic() = default;
    // A copy of every record (a closed room's tally outlives its room).
    TGiftStatistic(const TGiftStatistic& AOther);
    TGiftStatistic& operator=(const TGiftStatistic&) = delete;

    // Names longer than 31 bytes are cut on a character boundary.
    void Add(const TGiftStatRec& ARec, bool AReceived);
    int GetCount(bool AReceived) const;
    // nullptr when AIndex is out of range.
    PGiftStatRec GetItem(int AIndex, bool AReceived) const;

private:
    std::vector<std::unique_ptr<TGiftStatRec>>& List(bool AReceived) { return AReceived ? Received : Given; }
    const std::vector<std::unique_ptr<TGiftStatRec>>& List(bool AReceived) const
    {
        return AReceived ? Received : Given;
    }
    std::vector<std::unique_ptr<TGiftStatRec>> Received, Given;
};
