// Chat text from peers and from the editor: arbitrary bytes through the body
// extraction, the emoticon expansion, the coloured-word index, the filter and
// the chat line. The first byte splits the rest into a nickname and a text.

#include "Client/ClientUI/room/ChatText.h"
#include "platform/win/Encoding.h"

#include "platform/components/Strings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

size_t Count(std::string_view s, char c) { return size_t(std::count(s.begin(), s.end(), c)); }

// The expansion written plainly: one pass for "\e" over the whole text, then
// one for "\E" over the result, walking by characters. The routine under test
// keeps its pictures out of the second pass; with a program folder free of
// "\E" codes both must agree.
std::string ReferencePass(std::string_view s, char letter, const std::string& folder)
{
    auto len = [&](size_t i) { return win::CharLen(s, i); };
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == letter) {
            const std::string_view d = s.substr(i + 2, 3);
            const bool digits = d.size() == 3 && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (digits && std::stoi(std::string(d)) > 100) {
                out += "<img src=\"" + folder + "\\" + std::to_string(std::stoi(std::string(d)) - 100) + ".gif\">";
                i += 5;
                continue;
            }
            const size_t end = std::min(i + 5, s.size());
            while (i < end) {
                out.append(s.substr(i, len(i)));
                i += len(i);
            }
            continue;
        }
        out.append(s.substr(i, len(i)));
        i += len(i);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = std::min<size_t>(data[0] % 32, rest.size());
    const std::string_view nick = rest.substr(0, cut);
    const std::string_view text = rest.substr(cut);

    // The body is one line, and blank only when empty.
    const std::string body = ChatBodyFromHtml(text);
    if (body.find_first_of("\r\n") != std::string::npos)
        std::abort();
    if (ExtractChatText(text).size() < body.size())
        std::abort();

    // Pictures come only from codes, one backslash each.
    const TChatTextContext ctx{"/nonexistent/", nullptr};
    const std::string html = ExpandEmotionCodes(ctx, text);
    if (Count(text, '\\') == 0 && html != text)
        std::abort();
    if (Count(html, '<') - Count(text, '<') > Count(text, '\\'))
        std::abort();
    if (html != ReferencePass(ReferencePass(text, 'e', "/nonexistent/\\Emotions"), 'E', "/nonexistent/\\VIPEmotions"))
        std::abort();

    const int32_t index = GetColorWordIndex(text);
    if (index < -1 || index > 99)
        std::abort();

    TStringList words;
    words.Add(std::string(nick));
    const TChatTextContext filtered{"/nonexistent/", &words};
    (void)FilterWords(filtered, text);

    // Whatever the nicknames hold, the markup around them stays the template's.
    const std::string line = FormatChatLine(ctx, nick, nick, "", 1, 2, 0, 0, 0, 0, -1, -1);
    if (Count(line, '"') != 12 || Count(line, '<') != 8 || Count(line, '>') != 8)
        std::abort();
    const std::string own = FormatOwnMessagePrefix(3, nick, data[0] & 0x80);
    if (Count(own, '<') != 6)
        std::abort();
    return 0;
}
