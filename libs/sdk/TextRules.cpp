#include "libs/sdk/TextRules.h"

namespace sdk {

bool ValidClientText(std::string_view text, size_t maxBytes, TextShape shape)
{
    if (text.size() > maxBytes)
        return false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (shape == TextShape::Lines && (c == '\r' || c == '\n' || c == '\t'))
            continue;
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool ValidNickName(std::string_view nick)
{
    return ValidClientText(nick, kMaxNickNameBytes) && !nick.empty() && nick.front() != ' ' && nick.back() != ' ';
}

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace sdk
