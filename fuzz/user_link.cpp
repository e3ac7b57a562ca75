// A user link in others' markup ("id:<id>:<nickname>"), as the chat view reads
// the address of a link clicked or right-clicked: any address that starts
// with "id:" is a user link, whose id is the decimal between the first two
// colons (0 when that is not a whole 32-bit number) and whose nickname is all
// after the second colon; any other address is none, with id 0 and no name.
#include "Client/ClientUI/room/HtmlChatView.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The id text read plainly: an optional '-', then digits (leading zeros
// aside, at most ten), in range.
int32_t ReadID(const std::string& s)
{
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    if (i == s.size()) return 0;
    size_t first = i;
    while (first + 1 < s.size() && s[first] == '0') ++first;
    if (s.size() - first > 10) return 0;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
    }
    if (s[0] == '-') v = -v;
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string href(reinterpret_cast<const char*>(data), size);
    int32_t id = -7;
    std::string nick = "stale";
    const bool link = ParseUserLink(href, id, nick);
    if (link != (href.rfind("id:", 0) == 0)) std::abort();
    if (!link) {
        if (id != 0 || !nick.empty()) std::abort();
        return 0;
    }
    const size_t second = href.find(':', 3);
    const std::string idText = href.substr(3, second == std::string::npos ? std::string::npos : second - 3);
    if (id != ReadID(idText)) std::abort();
    if (nick != (second == std::string::npos ? std::string() : href.substr(second + 1))) std::abort();
    return 0;
}
