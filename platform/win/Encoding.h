#pragma once
// The one place for text conversions. Text inside the program is CP936 (GBK)
// bytes in std::string, as in the system's own code: lengths, carets and limits
// count bytes. UTF-8 and UTF-16 appear only at the edges (fonts, HTML, X11,
// file names on disk, the browser and AV interfaces); those edges convert here
// and nobody else calls iconv.
//
// Characters that the target cannot hold become '?' (or U+003F), as the
// platform's own converters do; malformed input never throws.

#include <string>
#include <string_view>

namespace win {

// True for a byte that starts a double-byte CP936 character (0x81-0xFE).
constexpr bool IsDBCSLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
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
inline bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

// The bytes of a u8"" literal (always UTF-8, whatever the execution charset),
// for the edges that want UTF-8.
inline std::string_view Utf8Bytes(std::u8string_view s)
{
    return {reinterpret_cast<const char*>(s.data()), s.size()};
}

} // namespace win
