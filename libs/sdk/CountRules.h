#pragma once
// What a count or an amount typed into a box means, shared by the client
// (which refuses before anything is sent) and the service (which refuses what
// a client sent anyway). A count is charged as typed or not at all: a text
// that is not a whole number within the box's bounds is refused with its
// reason, never read as some other count (1, 0, or a number cut short).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

struct TCountBounds {
    int64_t Lo;
    int64_t Hi;
};

// Gifts: the shelf offers up to 999999 in its list.
inline constexpr TCountBounds kGiftCounts{1, 999999};
// Cheques: an amount in ten thousands of gold.
inline constexpr TCountBounds kChequeCounts{50, 5000};
// Points to exchange: any amount the 32-bit balance can hold; the minimum
// and the balance are the dialog's own checks.
inline constexpr TCountBounds kPointCounts{0, INT32_MAX};

enum class TCountFault { None, Empty, NotANumber, TooSmall, TooLarge };

struct TCount {
    int64_t Value = 0;
    TCountFault Fault = TCountFault::None;
    bool Ok() const { return Fault == TCountFault::None; }
};

// Decimal digits, blanks around them allowed; "-" before digits is a count
// too small. Anything else (a sign, a letter, a blank inside) is not a number.
TCount ParseCount(std::string_view AText, TCountBounds ABounds);
constexpr bool InBounds(int64_t AValue, TCountBounds ABounds)
{
    return AValue >= ABounds.Lo && AValue <= ABounds.Hi;
}
// The refusal shown for a count that is not Ok, naming what was asked for
// (e.g. "礼物数量"); empty for a good one.
std::string CountRefusal(const TCount& ACount, std::string_view AWhat, TCountBounds ABounds);

// Price times count, or nothing when the product leaves 64 bits or either
// is negative.
std::optional<int64_t> CountCost(int64_t APrice, int64_t ACount);

} // namespace sdk
