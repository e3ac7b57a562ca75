// The bound both sides hold a relayed text to: the bytes its input counted,
// within the sender's font, and no control character but the breaks of a
// text of several lines.

#include "libs/sdk/ChatWire.h"
#include "libs/sdk/ClientEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using R = sdk::RelayedText;

// An ordinary style with double-byte characters in it, well formed and short enough to be taken as
// a font.
const std::string kStyle = "font:10pt 宋体;color:#000000";

TEST(ChatWire, ATextIsCountedWithinItsFontAndAnythingElseWhole)
{
    // At this length a style still counts as a font; with one byte more the tags and the style are
    // counted along with the text.
    const std::string longest(sdk::kMaxChatFontStyleBytes, 'x');
    const struct {
        const char* what;
        std::string wire;
        size_t bytes;
    } cases[] = {
        {"in a font", sdk::WrapChatText(kStyle, "hello"), 5},
        {"in the longest font", sdk::WrapChatText(longest, "hello"), 5},
        {"in a font one byte too long", sdk::WrapChatText(longest + "x", "hello"),
         sdk::WrapChatText(longest + "x", "hello").size()},
        {"a quote in the style", sdk::WrapChatText("a\"b", "hi"), sdk::WrapChatText("a\"b", "hi").size()},
        {"bare", "hello", 5},
        {"no closing tag", "<FONT STYLE=\"x\">hello", 21},
        {"no end of the style", "<FONT STYLE=\"x hello</FONT>", 27},
        {"only the tags", "<FONT STYLE=\"\"></FONT>", 0},
        {"a second font inside", sdk::WrapChatText("x", "a</FONT><FONT STYLE=\"y\">b"), 25},
        {"empty", "", 0},
    };
    // Only the outermost font is left out of the count. The text with a second font inside has 1 +
    // 7 + 16 + 1 = 25 bytes: "a", a closing tag, an opening tag with a one-letter style, and "b".
    // Without a closing tag nothing is left out, so 16 bytes of tag and 5 of text give 21.
    for (const auto& c : cases)
        EXPECT_EQ(sdk::ChatTextBytes(c.wire), c.bytes) << c.what;
}

// Each kind of input at its bound, one under and one over.
TEST(ChatWire, ARelayedTextFitsUpToItsBoundAndNotOneByteMore)
{
    const std::string longest(sdk::kMaxChatFontStyleBytes, 'x');
    const size_t bounds[] = {static_cast<size_t>(sdk::kMaxChatLineBytes), static_cast<size_t>(sdk::kMaxHornBytes),
                             sdk::kMaxRoomNoticeBytes, sdk::kMaxSystemNoticeBytes, sdk::kMaxGiftMessageBytes};
    // How each kind of input carries a text of n bytes.
    const struct {
        const char* what;
        // Returns a wire text whose counted part is exactly n bytes; the bare kind ignores the
        // style.
        std::string (*wire)(const std::string& style, size_t n);
    } kinds[] = {
        {"in a font", [](const std::string& s, size_t n) { return sdk::WrapChatText(s, std::string(n, 'a')); }},
        {"in double-byte characters",
         [](const std::string& s, size_t n) {
             std::string t;
             // Fills up with whole characters and tops up an odd n with one 'a': at two bytes
             // each, n = 5 gives two characters and an 'a'.
             while (t.size() + 2 <= n)
                 t += "字";
             return sdk::WrapChatText(s, t + std::string(n - t.size(), 'a'));
         }},
        {"bare", [](const std::string&, size_t n) { return std::string(n, 'a'); }},
    };
    // Five bounds, three kinds and two styles make 30 combinations. The style's length must not
    // change a verdict, since a proper font is not counted.
    for (size_t bound : bounds)
        for (const auto& k : kinds)
            for (const std::string& style : {kStyle, longest}) {
                SCOPED_TRACE(std::string(k.what) + ", bound " + std::to_string(bound) + ", style of " +
                             std::to_string(style.size()));
                EXPECT_EQ(sdk::CheckRelayedText(k.wire(style, bound - 1), bound), R::Fits);
                EXPECT_EQ(sdk::CheckRelayedText(k.wire(style, bound), bound), R::Fits);
                EXPECT_EQ(sdk::CheckRelayedText(k.wire(style, bound + 1), bound), R::TooLong);
                // Allowing several lines loosens the characters, not the length.
                EXPECT_EQ(sdk::CheckRelayedText(k.wire(style, bound + 1), bound, sdk::TextShape::Lines), R::TooLong);
            }
    // A font past the longest a client writes counts whole, so its text is
    // held to what is left of the bound.
    const std::string over = longest + "x";
    // The size of tags and style alone: a wrapped one-byte text less that byte. What remains,
    // bound - frame, is the longest text that fits, and one byte more is too long.
    const size_t frame = sdk::WrapChatText(over, "a").size() - 1, bound = sdk::kMaxHornBytes;
    EXPECT_EQ(sdk::CheckRelayedText(sdk::WrapChatText(over, std::string(bound - frame, 'a')), bound), R::Fits);
    EXPECT_EQ(sdk::CheckRelayedText(sdk::WrapChatText(over, std::string(bound - frame + 1, 'a')), bound), R::TooLong);
}

TEST(ChatWire, AControlCharacterIsRefusedButTheBreaksOfSeveralLines)
{
    // Each text has two verdicts, one as a single line and one as several lines. They differ for
    // line feed, carriage return and tab alone.
    const struct {
        const char* what;
        std::string text;
        R line;
        // The text with a NUL is built with its length, because a plain literal would end at the
        // NUL and test nothing but "a".
        R lines;
    } cases[] = {
        {"plain", "a b", R::Fits, R::Fits},
        {"a line feed", "a\nb", R::BadCharacter, R::Fits},
        {"a carriage return", "a\rb", R::BadCharacter, R::Fits},
        {"a tab", "a\tb", R::BadCharacter, R::Fits},
        {"a NUL", std::string("a\0b", 3), R::BadCharacter, R::BadCharacter},
        {"an escape", "a\x1b[2Jb", R::BadCharacter, R::BadCharacter},
        {"a DEL", "a\x7F" "b", R::BadCharacter, R::BadCharacter},
        {"0x1F", "a\x1F" "b", R::BadCharacter, R::BadCharacter},
        {"a double-byte character", "字", R::Fits, R::Fits},
    };
    for (const auto& c : cases)
        for (bool wrapped : {true, false}) {
            // A refusal must not depend on the wrapping, so each text is sent both in a font and
            // bare.
            SCOPED_TRACE(std::string(c.what) + (wrapped ? " in a font" : " bare"));
            const std::string wire = wrapped ? sdk::WrapChatText(kStyle, c.text) : c.text;
            // Without a shape the text is held to a single line. The bound of 100 is well above
            // these texts, so just their characters decide.
            EXPECT_EQ(sdk::CheckRelayedText(wire, 100), c.line);
            EXPECT_EQ(sdk::CheckRelayedText(wire, 100, sdk::TextShape::Lines), c.lines);
        }
    // The font's own style is checked as well as its text.
    EXPECT_EQ(sdk::CheckRelayedText(sdk::WrapChatText("font:10pt\n", "a"), 100, sdk::TextShape::Line),
              R::BadCharacter);
    // The style gets no exemption for being left out of the length: 0x01 is refused there even
    // where several lines are allowed.
    EXPECT_EQ(sdk::CheckRelayedText(sdk::WrapChatText("font:10pt\x01", "a"), 100, sdk::TextShape::Lines),
              R::BadCharacter);
}

} // namespace
