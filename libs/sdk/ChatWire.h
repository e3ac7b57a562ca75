#pragma once
// A chat line, horn or auto reply on the wire: the text its input held,
// within the sender's font. The client holds its inputs to a number of bytes
// of text; the service holds the lines it relays to the same count, read
// back from the wire, so neither takes what the other would not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "libs/sdk/TextRules.h"

namespace sdk {

// The horn's input (the room's line is kMaxChatLineBytes).
constexpr int32_t kMaxHornBytes = 200;
// The room notice's editor, the staff's system notice and a gift's message
// ("限20个字") hold so many bytes of text.
constexpr size_t kMaxRoomNoticeBytes = 800;
constexpr size_t kMaxSystemNoticeBytes = 200;
constexpr size_t kMaxGiftMessageBytes = 40;

// The longest font style a client writes: the bold and italic marks, the
// size, a face name (31 bytes at most), the colour and the underline.
constexpr size_t kMaxChatFontStyleBytes = 128;

// The text in the font given; no line for no text.
std::string WrapChatText(std::string_view AFontStyle, std::string_view AText);

// The bytes of a line's text as its input counted them: what lies within
// the font a client wraps it in. A line of another shape (a longer style,
// anything outside the font) counts whole.
size_t ChatTextBytes(std::string_view AWire);

// A text a member sends for the service to pass on to others (a line, a
// horn, a notice, a gift's message): at most maxTextBytes of text as its
// input counted them (ChatTextBytes) and no control character, but the line
// breaks and tabs of a text of several lines. The client sends nothing
// else and the service relays nothing else.
enum class RelayedText { Fits, TooLong, BadCharacter };
RelayedText CheckRelayedText(std::string_view AWire, size_t maxTextBytes, TextShape shape = TextShape::Line);

} // namespace sdk
