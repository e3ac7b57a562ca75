// Pinyin and matching on arbitrary bytes, as nicknames and search text arrive
// from peers and the keyboard: the first byte picks flags and a length, the
// rest splits into a member's text and a query.

#include "Client/ClientUI/room/UserSearch.h"

#include "platform/components/Strings.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int flags = int(data[0] & 0x0F) - 8; // negatives too
    const int maxLen = int(data[0] >> 4) * 20 - 20;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string out = GbkToPinyin(rest, flags, maxLen);
    if (flags < 0 || maxLen <= 0 ? !out.empty() : out.size() > size_t(maxLen))
        std::abort();

    const size_t cut = rest.size() / 2;
    TDataCollection search(nullptr);
    auto* item = search.AddItem("1", std::string(rest.substr(0, cut)), std::string(rest.substr(cut)));
    if (item->GetInitials().size() > 255 || item->GetPinyin().size() > 255)
        std::abort();
    TStringList keys;
    search.Match(std::string(rest.substr(cut / 2, cut)), &keys);
    // The text matches itself (typed text never holds a NUL; a query with one
    // matches nothing).
    if (item->GetText().find('\0') == std::string::npos) {
        TStringList self;
        search.Match(item->GetText(), &self);
        if (self.Count() != 1)
            std::abort();
    }
    return 0;
}
