#include "libs/sdk/EntryRules.h"

namespace sdk {

TEntryRefusal ClassifyEntryRefusal(std::string_view AReason)
{
    for (std::string_view lasting : {kEntryNoRoomText, kEntryBadUserText, kEntryBlacklistText, kEntryAddressBanText,
                                     kEntryBadPasswordText, kEntryMembersOnlyText})
        if (AReason == lasting)
            return TEntryRefusal::Lasting;
    if (AReason == kEntryFullText || AReason == kEntryTooOftenText)
        return TEntryRefusal::Passing;
    return TEntryRefusal::Unknown;
}

} // namespace sdk
