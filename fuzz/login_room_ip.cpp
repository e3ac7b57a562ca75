// The direct test entry's file, "loginRoomIP.ini", as anyone may write it,
// through what the hall does with it: the entry it reads, then a click on
// 进房间 with the room box as the file filled it. Whatever the bytes, the
// entry's values stay within their limits, only host text is handed to the
// look-up (and nothing else is), and a room is entered only with a number
// above 0 and its own, non-zero port, at the address the look-up gave.

#include "Client/ClientUI/shell/DirectRoomEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Host text as a look-up may see it, checked apart from the reader's rule:
// letters, digits, hyphens and dots only, no empty label but a final one.
bool LooksLikeHostText(std::string_view AHost)
{
    if (AHost.empty() || AHost.size() > 254)
        return false;
    for (const char c : AHost)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    const bool dotted = AHost.find_first_not_of("0123456789.") == std::string_view::npos;
    return dotted || (AHost.front() != '.' && AHost.find("..") == std::string_view::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const TDirectRoomEntry entry = ParseDirectRoomEntry(file);
    if (entry.Host.size() > kMaxDirectEntryValue || entry.RoomID.size() > kMaxDirectEntryValue)
        std::abort();
    if (!(ParseDirectRoomEntry(file) == entry))
        std::abort();

    // The look-up answers at once, with an address of the input's choosing
    // (none when the input's last byte is even).
    const uint32_t answer = size > 0 && (data[size - 1] & 1) ? 0x0100007Fu ^ uint32_t(size) << 8 : 0;
    std::vector<std::string> asked;
    int calls = 0;
    std::optional<TDirectRoomTarget> target;
    TDirectEntryFault fault = TDirectEntryFault::None;
    ResolveDirectRoomEntry(
        entry.RoomID, entry.Host,
        [&](std::vector<std::string> AHosts, std::function<void(std::vector<uint32_t>)> ADone) {
            asked.insert(asked.end(), AHosts.begin(), AHosts.end());
            ADone(std::vector<uint32_t>(AHosts.size(), answer));
        },
        [&](std::optional<TDirectRoomTarget> ATarget, TDirectEntryFault AFault) {
            ++calls;
            target = ATarget;
            fault = AFault;
        });
    if (calls != 1)
        std::abort();
    for (const std::string& host : asked)
        if (host != entry.Host || !LooksLikeHostText(host))
            std::abort();
    if (asked.size() > 1)
        std::abort();
    if (target.has_value() != (fault == TDirectEntryFault::None))
        std::abort();
    if (target) {
        if (asked.size() != 1 || answer == 0 || target->IP != answer || target->RoomID <= 0 || target->Port == 0 ||
            target->Port != uint16_t(uint32_t(target->RoomID) + 30000))
            std::abort();
    } else if (fault == TDirectEntryFault::Host && answer != 0 && !asked.empty()) {
        std::abort(); // looked up and answered, yet refused
    }
    return 0;
}
