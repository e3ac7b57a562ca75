#pragma once
// How the shop's catalogue files read: the client shows gifts and seals from
// them and the service sells from the same files, so both read them by these
// rules and a price can never mean one thing on screen and another at the till.

#include <cstdint>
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

} // namespace sdk
