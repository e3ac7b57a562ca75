#pragma once
// The rules for texts a member gives the service to keep, shared by the
// service (which refuses what breaks them) and the client (which holds the
// user to them before sending). Texts are CP936 bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace sdk {

// At most maxBytes bytes and no control character, for a line break would
// split the lines the accounts are kept in and forge other accounts. A text
// of several lines (a note, a notice) may hold line breaks and tabs.
enum class TextShape { Line, Lines };
bool ValidClientText(std::string_view text, size_t maxBytes, TextShape shape = TextShape::Line);
// A nickname: one line of at most kMaxNickNameBytes, not blank and with no
// blank at either end (what is kept is read back trimmed).
constexpr size_t kMaxNickNameBytes = 31;
bool ValidNickName(std::string_view nick);
// A nickname as it reads on screen, for telling whether two are the same,
// character by character: a traditional form that is no simplified character
// as its simplified one (站長 as 站长, but 於 stays beside 于), characters
// that look alike as one (Cyrillic and Greek letters as Latin ones, full-width
// forms as ASCII, 0 as O, case ignored, 眀 as 明), punctuation (. 。 · |) and
// what shows nothing left out, and a blank kept only between words of
// scripts that part them ("Li Na" is not "Lina"; 站 长 is 站长). Empty when
// nothing is left. Not for showing: only two folds are compared.
std::string FoldedNickName(std::string_view nick);
// A nickname a member may take now: a valid one whose every character the
// code page holds (none would show as "?") and that reads as something
// (FoldedNickName leaves something). Nicknames kept from
// before stay their holders' under ValidNickName alone.
bool ValidNewNickName(std::string_view nick);

// A query value of a service address, as the service's web pages read it
// back: its bytes as they are, each one but letters, digits and "-_.~"
// written as %XX.
std::string PercentEncode(std::string_view bytes);

} // namespace sdk
