/*
 * Puts a text inside its font tag and, for a received line, measures the text within that same tag
 * before checking its characters. A line that departs from the exact wrapper is counted whole, so
 * its markup uses up the limit too.
 */
#include "libs/sdk/ChatWire.h"

namespace sdk {

namespace {
constexpr std::string_view kOpen = "<FONT STYLE=\"", kOpenEnd = "\">", kClose = "</FONT>";
}

std::string WrapChatText(std::string_view AFontStyle, std::string_view AText)
{
    if (AText.empty())
        return {};
    return std::string(kOpen) + std::string(AFontStyle) + std::string(kOpenEnd) + std::string(AText) +
           std::string(kClose);
}

size_t ChatTextBytes(std::string_view AWire)
{
    // The length test also keeps the subtraction below from wrapping around when the opening and
    // closing tags would overlap.
    if (AWire.size() < kOpen.size() + kClose.size() || !AWire.starts_with(kOpen) || !AWire.ends_with(kClose))
        return AWire.size();
    const std::string_view inner = AWire.substr(kOpen.size(), AWire.size() - kOpen.size() - kClose.size());
    const size_t styleEnd = inner.find(kOpenEnd);
    if (styleEnd == std::string_view::npos || styleEnd > kMaxChatFontStyleBytes ||
        inner.substr(0, styleEnd).find('"') != std::string_view::npos)
        return AWire.size();
    // With style "b" and text "hi", inner is 5 bytes and styleEnd is 1, so 5 - 1 - 2 leaves 2.
    return inner.size() - styleEnd - kOpenEnd.size();
}

RelayedText CheckRelayedText(std::string_view AWire, size_t maxTextBytes, TextShape shape)
{
    if (ChatTextBytes(AWire) > maxTextBytes)
        return RelayedText::TooLong;
    // The whole is bounded by its text and the longest font above.
    return ValidClientText(AWire, AWire.size(), shape) ? RelayedText::Fits : RelayedText::BadCharacter;
}

} // namespace sdk
