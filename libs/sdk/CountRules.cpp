/*
 * Turns typed text into a count or a fault, words that fault for the user, and prices a good
 * count. The bounds given to the parser should be given to the refusal as well, since the message
 * quotes them.
 */
#include "libs/sdk/CountRules.h"

namespace sdk {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

TCount ParseCount(std::string_view AText, TCountBounds ABounds)
{
    while (!AText.empty() && IsBlank(AText.front())) AText.remove_prefix(1);
    while (!AText.empty() && IsBlank(AText.back())) AText.remove_suffix(1);
    if (AText.empty())
        return {0, TCountFault::Empty};
    const bool negative = AText.front() == '-';
    if (negative)
        AText.remove_prefix(1);
    if (AText.empty())
        return {0, TCountFault::NotANumber};
    // Read digit by digit: a count past the bounds is too large however many
    // digits it has, never wrapped or cut.
    int64_t v = 0;
    // Once set, the value stops growing but the scan goes on, so a letter after too many digits
    // still gives NotANumber.
    bool over = false;
    for (char c : AText) {
        if (c < '0' || c > '9')
            return {0, TCountFault::NotANumber};
        // Tests before multiplying: at v = 922337203685477580 a next digit 7 still fits INT64_MAX,
        // while 8 sets the flag.
        if (!over && v > (INT64_MAX - (c - '0')) / 10)
            over = true;
        if (!over)
            v = v * 10 + (c - '0');
    }
    // "-0" passes here as plain zero and is then held to the bounds: accepted when Lo is 0,
    // TooSmall when Lo is 1.
    if (negative && (over || v != 0))
        return {0, TCountFault::TooSmall};
    if (over || v > ABounds.Hi)
        return {0, TCountFault::TooLarge};
    if (v < ABounds.Lo)
        return {0, TCountFault::TooSmall};
    return {v, TCountFault::None};
}

std::string CountRefusal(const TCount& ACount, std::string_view AWhat, TCountBounds ABounds)
{
    const std::string what(AWhat);
    const std::string range = std::to_string(ABounds.Lo) + "到" + std::to_string(ABounds.Hi);
    switch (ACount.Fault) {
    case TCountFault::None: return {};
    case TCountFault::Empty: return "请输入" + what + "！";
    case TCountFault::NotANumber: return what + "只能是数字（" + range + "）！";
    case TCountFault::TooSmall:
    case TCountFault::TooLarge: return what + "只能是" + range + "！";
    }
    return {};
}

std::optional<int64_t> CountCost(int64_t APrice, int64_t ACount)
{
    int64_t cost = 0;
    if (APrice < 0 || ACount < 0 || __builtin_mul_overflow(APrice, ACount, &cost))
        return std::nullopt;
    return cost;
}

} // namespace sdk
