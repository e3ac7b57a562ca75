/*
 * Builds the timed refusal text and sorts refusals by exact wording. TryLaterText and
 * IsTryLaterText share one head and tail, so ClassifyEntryRefusal recognises the built text
 * whatever its number.
 */
#include "libs/sdk/EntryRules.h"

namespace sdk {
namespace {
constexpr std::string_view kTryLaterHead = "密码尝试过于频繁，请";
constexpr std::string_view kTryLaterTail = "秒后再试！";
} // namespace

std::string TryLaterText(int64_t waitMs)
{
    // Rounds up so the stated wait is not too short: 1001 ms gives 2, zero or less gives 1.
    const int64_t seconds = waitMs <= 1000 ? 1 : (waitMs + 999) / 1000;
    return std::string(kTryLaterHead) + std::to_string(seconds) + std::string(kTryLaterTail);
}

bool IsTryLaterText(std::string_view AText)
{
    // The strict size test demands a character between head and tail and keeps the two from
    // overlapping.
    return AText.size() > kTryLaterHead.size() + kTryLaterTail.size() && AText.starts_with(kTryLaterHead) &&
           AText.ends_with(kTryLaterTail) &&
           AText.substr(kTryLaterHead.size(), AText.size() - kTryLaterHead.size() - kTryLaterTail.size())
                   .find_first_not_of("0123456789") == std::string_view::npos;
}

TEntryRefusal ClassifyEntryRefusal(std::string_view AReason)
{
    for (std::string_view lasting : {kEntryNoRoomText, kEntryBadUserText, kEntryBlacklistText, kEntryAddressBanText,
                                     kEntryBadPasswordText, kEntryMembersOnlyText})
        if (AReason == lasting)
            return TEntryRefusal::Lasting;
    if (AReason == kEntryFullText || AReason == kEntryTooOftenText)
        return TEntryRefusal::Passing;
    if (IsTryLaterText(AReason))
        return TEntryRefusal::Passing;
    return TEntryRefusal::Unknown;
}

} // namespace sdk
