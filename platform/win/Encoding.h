#pragma once
// The one place for text conversions. Text inside the program is CP936 (GBK)
// bytes in std::string, as in the system's own code: lengths, carets and limits
// count bytes. UTF-8 and UTF-16 appear only at the edges (fonts, HTML, X11,
// file names on disk, the browser and AV interfaces); those edges convert here
// and nobody else calls iconv.
//
// Characters that the target cannot hold become '?' (or U+003F), as the
// platform's own converters do (but for Utf8ToAnsiDropping, below); malformed
// input never throws.

#include <string>
#include "platform/win/Encoding.h"
#include <string_view>

namespace win {

// True for a byte that starts a double-byte CP936 character (0x81-0xFE).
constexpr bool IsDBCSLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// True for a byte that may follow a lead byte (0x40-0xFE but 0x7F).
constexpr bool IsDBCSTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Bytes of the character that starts at s[i]: 2 for a lead byte followed by a
// trail byte, 1 otherwise (a lone lead byte at the end, or one followed by a
// byte that cannot be a trail, stands alone), so a damaged string never
// swallows the quote, separator or line end after it and no walk runs past
// the end. 1 at or past the end, so a walk never stalls.
constexpr size_t CharLen(std::string_view s, size_t i)
{
    return i < s.size() && IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                   IsDBCSTrailByte(static_cast<unsigned char>(s[i + 1]))
               ? 2
               : 1;
}

// ASCII letters only; every other byte (trail bytes included, when the
// caller walks by CharLen) is kept.
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Folds every byte by AsciiLower: for ASCII-only text (tags, keys, names of
// files in a pack). CP936 text wants AnsiLowerCase, which keeps trail bytes.
std::string AsciiLowerCase(std::string_view s);
std::string AsciiUpperCase(std::string_view s);
bool AsciiSameText(std::string_view a, std::string_view b);

// Text made safe inside markup, as element text and inside a quoted
// attribute alike: & < > " become entities. Bytes from 0x40 up pass
// untouched, so CP936 and UTF-8 text both stay whole.
std::string EscapeHtml(std::string_view text);

std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
// Text the user brings in from outside the program (typed through an input
// method, pasted from another program) as CP936: a character the code page
// cannot hold is left out, never kept as a '?' the user did not type.
// *dropped (when given) tells whether any was, for the caller's beep.
std::string Utf8ToAnsiDropping(std::string_view utf8, bool* dropped);
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide);
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

// Case mapping that changes single-byte ASCII letters only. The trail byte of a
// double-byte character (0x40-0xFE) can look like an ASCII letter and is kept.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// Case-insensitive comparison under the same rule: <0, 0 or >0.
int AnsiCompareText(std::string_view a, std::string_view b);
// Folding keeps every character's length, so texts of two lengths never match.
inline bool AnsiSameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

// The bytes of a u8"" literal (always UTF-8, whatever the execution charset),
// for the edges that want UTF-8.
inline std::string_view Utf8Bytes(std::u8string_view s)
{
    return {reinterpret_cast<const char*>(s.data()), s.size()};
}

} // namespace win
