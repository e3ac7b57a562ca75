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

} // namespace sdk
