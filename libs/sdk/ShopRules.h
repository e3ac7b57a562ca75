#pragma once
// How the shop's catalogue files read: the client shows gifts and seals from
// them and the service sells from the same files, so both read them by these
// rules and a price can never mean one thing on screen and another at the till.

#include <cstdint>
#include <string>
#include <string_view>

namespace sdk {

// Decimal text (blanks around it allowed, an optional sign) within lo..hi;
// ADefault for anything else, a number out of range included.
int64_t CatalogueInt(std::string_view AText, int64_t ALo, int64_t AHi, int64_t ADefault);

// seal.ini: sections "1".."Count"; a seal's key is Type * 1000 + ID.
inline constexpr int kMaxSealCount = 1000;
inline constexpr int kMinSealType = 1, kMaxSealType = 5;
inline constexpr int kMaxSealID = 999;

constexpr bool IsSealIdentity(int64_t AID, int64_t AType)
{
    return AID >= 0 && AID <= kMaxSealID && AType >= kMinSealType && AType <= kMaxSealType;
}

constexpr int32_t SealKey(int64_t AType, int64_t AID) { return static_cast<int32_t>(AType * 1000 + AID); }

// Points to gold ("积分兑换"): at least kMinExchangePoints at a time, paid at
// kExchangeRatePercent and rounded down, so no amount gives more than the
// rate the dialog names (1000 points give 900 gold, 1001 give 900 too).
inline constexpr int32_t kMinExchangePoints = 1000;
inline constexpr int32_t kExchangeRatePercent = 90;

constexpr int64_t ExchangedGold(int64_t APoints) { return APoints * kExchangeRatePercent / 100; }

// The rate as the dialog states it: "兑换率为90%".
std::string ExchangeRateText();
// The refusal of an amount below the minimum: "积分不少于1000才能兑换！" (1000 is enough).
std::string ExchangeMinimumText();

} // namespace sdk
