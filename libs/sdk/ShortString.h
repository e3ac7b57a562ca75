#pragma once
// Fixed-capacity texts of the packed records: a length byte, then at most N
// bytes of CP936 text. Reading clamps the length byte to the capacity, so a
// damaged record never reads past its field. Writing cuts on a character
// boundary, so a cut never leaves half of a double-byte character.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/Encoding.h"

namespace sdk {

// The longest prefix of s of at most max bytes that ends on a CP936 character
// boundary.
inline size_t AnsiCutLength(std::string_view s, size_t max)
{
    size_t i = 0;
    while (i < s.size()) {
        const size_t len = win::CharLen(s, i);
        if (i + len > max)
            break;
        i += len;
    }
    return i;
}

#pragma pack(push, 1)
template <size_t N>
struct ShortString {
    static_assert(N >= 1 && N <= 255);
    uint8_t Length;
    char Text[N];

    std::string Get() const { return std::string(Text, Length <= N ? Length : N); }
    void Set(std::string_view s)
    {
        std::memset(Text, 0, N);
        const size_t n = AnsiCutLength(s, N);
        std::memcpy(Text, s.data(), n);
        Length = static_cast<uint8_t>(n);
    }
};
#pragma pack(pop)

// Zero-terminated text in a fixed buffer of N bytes (N - 1 usable).
template <size_t N>
inline std::string ReadZText(const char (&buf)[N])
{
    const void* end = std::memchr(buf, 0, N);
    return std::string(buf, end ? static_cast<const char*>(end) - buf : N);
}

// Writes s zero-padded; false (and nothing written) when it does not fit with
// its terminating zero.
template <size_t N>
inline bool WriteZText(char (&buf)[N], std::string_view s)
{
    if (s.size() >= N)
        return false;
    std::memset(buf, 0, N);
    std::memcpy(buf, s.data(), s.size());
    return true;
}

} // namespace sdk
