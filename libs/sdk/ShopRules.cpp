/*
 * Parses catalogue numbers, falling back to the caller's default, and builds the exchange texts
 * from the shared rate and minimum constants.
 */
#include "libs/sdk/ShopRules.h"

#include <charconv>

namespace sdk {

int64_t CatalogueInt(std::string_view AText, int64_t ALo, int64_t AHi, int64_t ADefault)
{
    while (!AText.empty() && (AText.front() == ' ' || AText.front() == '\t')) AText.remove_prefix(1);
    while (!AText.empty() && (AText.back() == ' ' || AText.back() == '\t')) AText.remove_suffix(1);
    // from_chars takes a minus sign but refuses a plus.
    if (!AText.empty() && AText.front() == '+') AText.remove_prefix(1);
    if (AText.empty()) return ADefault;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), v);
    // Stopping short of the end refuses trailing text: 12x gives ADefault, not 12.
    if (ec != std::errc() || end != AText.data() + AText.size()) return ADefault;
    return (v < ALo || v > AHi) ? ADefault : v;
}

std::string ExchangeRateText() { return "兑换率为" + std::to_string(kExchangeRatePercent) + "%"; }

std::string ExchangeMinimumText() { return "积分不少于" + std::to_string(kMinExchangePoints) + "才能兑换！"; }

} // namespace sdk
