#pragma once
// Chat text: the wire form of one chat message and the routines that turn
// text into the HTML the chat views show.
//
// A message travels as "<FONT STYLE="style">body</FONT>", where the body is
// one line of HTML text (entities as the editor wrote them, no tags) and each
// emoticon is a five-character escape code: "\e" or "\E" and three digits
// holding the picture number + 100 ("Emotions" or "VIPEmotions"). Coloured
// words travel bare as "\ColorWord" + index.
//
// All text is CP936. Every scan here walks by characters, so an escape code,
// a marker or a filter word never starts on the second byte of a double-byte
// character (0x5C "\" and the letters are valid second bytes).
//
// Nicknames are user input placed inside our own markup: they are escaped for
// HTML wherever they go (link address and link text), so a quote or "<" can
// neither leave the attribute nor open a tag. The HTML parser decodes the
// address back, so a click still reports "id:<id>:<nickname>" as typed.
// Message bodies and notices are HTML by design and are passed through.

#include "platform/components/Graphics.h" // TFontStyles

#include <cstdint>
#include <string>
#include <string_view>

class TStrings;

// Who wrote a chat line's links, and so which of them may act for the reader.
// A view keeps those as actions of its own and turns every other link into
// plain text: what a member wrote is shown, it never acts.
enum class TLineLinks {
    Program, // the program wrote the whole line: its links act
    Service, // a line of the service: only the links the service wrote before
             // the sender's text act (the members' names; a mic request's
             // answers, when the request starts the line)
    None,    // nothing in the line acts (a notice someone wrote)
};

// What the routines take from the program's globals: the program folder (the
// data module's gAppPath, with its trailing "\") and the word filter list
// (gFilterWords). The start-up code fills one of these once both are loaded;
// a null list filters nothing.
struct TChatTextContext {
    std::string AppPath;
    const TStrings* FilterWords = nullptr;
};
// The program's own: gAppPath and gFilterWords as they stand now.
TChatTextContext ProgramChatContext();

// ---- Wire text (the chat editor builds it with these) ----

// The editor's style text before any font is chosen.
extern const char* const kDefaultChatFontStyle; // "font:10pt 宋体; color:#000000"

// "#rrggbb" in lower case from a colour whose low byte is red and third byte
// blue; the top byte (system colour flag) is ignored.
std::string ColorToHtml(uint32_t AColor);

// The style text of a font: "font:[bold ][italic ]<size>pt <name>; color:#rrggbb"
// and "; text-decoration:underline" when underlined. Characters that would end
// the STYLE attribute or open markup ('"', '<', '>', '&') are dropped from the
// name: the style goes to every peer inside a quoted attribute.
std::string ChatFontStyle(TFontStyles AStyle, std::string_view AName, int ASize, uint32_t AColor);

// "<FONT STYLE="style">body</FONT>"; an empty body gives "" (nothing to send).
std::string MakeChatWireText(std::string_view AFontStyle, std::string_view ABody);

// Trims, then turns every Ctrl+Enter mark "<BR><!--  -->" into one blank.
std::string ReplaceBreakMarks(std::string_view AText);
// Removes tags while a "<" stands before the first ">", then cuts the text at
// its first line break (CR or LF): a body is one line.
std::string StripTags(std::string_view AText);

// A notice (the room's note, as staff send it or the owner sets it) as the
// plain text it is: what its markup shows, with no markup, link or picture.
// Shown so in the room's note bar and in the room's settings alike.
std::string NoticeText(std::string_view AHtml);

// The body of the editor document's outer HTML before the blank test: the
// part inside BODY, its first paragraph, no "&nbsp;", emoticon pictures as
// codes, break marks as blanks, no tags, one line. Its byte length is what the
// editor reports as the text length.
std::string ExtractChatText(std::string_view AOuterHtml);
// The same, "" when the result is blank: what the editor sends.
std::string ChatBodyFromHtml(std::string_view AOuterHtml);
// The editor's reading of its document (the editor empties itself): the body
// as above, with the debug lines "ReadChatInfo outerHtml:" + the HTML and, for
// an empty body, "ReadChatInfo Result:".
std::string GetChatTextFromHtml(std::string_view AOuterHtml);
// The same wrapped as wire text in the editor's style, with the debug line
// "ReadChatInfo Result:" + the wire text when there is something to send.
std::string ReadChatInfoFromHtml(std::string_view AOuterHtml, std::string_view AFontStyle);

// ---- Incoming text and display lines ----

// The coloured-word index of "\ColorWord<n>": the two characters after the
// marker as a decimal number; -1 when the marker is missing or they are not
// digits ("\ColorWord7" 7, "\ColorWord12" 12).
int32_t GetColorWordIndex(std::string_view AText);

// Emoticon codes to pictures: "\e<n+100>" to <img src="<AppPath>\Emotions\<n>.gif">
// and then "\E<n+100>" to the same in "VIPEmotions". A code whose three
// characters are not digits, or whose number is not above 100, stays as it is.
std::string ExpandEmotionCodes(const TChatTextContext& ACtx, std::string_view AText);
inline std::string ReplaceEmotionCodes(const TChatTextContext& ACtx, std::string_view AText)
{
    return ExpandEmotionCodes(ACtx, AText);
}

// Every filter word, in list order, replaced by "***" (markup included).
std::string FilterWords(const TChatTextContext& ACtx, std::string_view AText);
// Chat text as the views show it, the own echo and members' relayed lines
// alike: filtered, then its emoticon codes expanded.
std::string ShownChatText(const TChatTextContext& ACtx, std::string_view AWireText);

// <img src="<AppPath>Seal\<n>.png"> with n = ASeal mod 1000; "" for a
// negative seal.
std::string FormatSealImage(const TChatTextContext& ACtx, int32_t ASeal);
// The badge <img src="<AppPath>Dat\<n>.gif">: n is the role when its low byte
// is a staff or owner code, else the level when it has a badge; "" when
// neither applies or the picture file is missing.
std::string FormatLevelImage(const TChatTextContext& ACtx, int16_t ARole, int16_t ALevel);

// The notice line with the "【系统消息】" head.
std::string FormatSystemMessage(std::string_view AText);

// A public chat line: sender (seal, badge, link "nick(id)") to everyone when
// AToID is 0, else to the receiver (seal, badge, link "nick"), then AMessage.
std::string FormatChatLine(const TChatTextContext& ACtx, std::string_view AFromNick, std::string_view AToNick,
    std::string_view AMessage, int32_t AFromID, int32_t AToID, int16_t AFromRole, int16_t AFromLevel,
    int16_t AToRole, int16_t AToLevel, int32_t AFromSeal, int32_t AToSeal);

// The head of the echo of the user's own message: to everyone (ATargetID 0),
// to a user openly, or whispered; the user's link reads "nick(id)".
std::string FormatOwnMessagePrefix(int32_t ATargetID, std::string_view ATargetNick, bool AWhisper);
// The whole echo line: the head, the wire text filtered and with its emoticons
// expanded, and "<BR>".
std::string FormatOwnMessageLine(const TChatTextContext& ACtx, int32_t ATargetID, std::string_view ATargetNick,
    bool AWhisper, std::string_view AWireText);

// Text escaped for use inside our markup, in element text and in a quoted
// attribute: & < > " become entities; CP936 bytes are untouched.
std::string HtmlEscape(std::string_view AText);
