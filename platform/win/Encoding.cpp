/*
 * Converts text between CP936, UTF-8 and UTF-16 through iconv, and folds, compares and escapes
 * text without it. A conversion pairs a thread-local Converter with a function that measures one
 * bad input character and a replacement already in the target encoding; Converter::Run then does
 * the loop. UTF-16 travels as raw little-endian bytes, viewed by AsBytes on the way in and rebuilt
 * by FromBytes on the way out. The Ansi case functions step by CharLen, the Ascii ones byte by
 * byte.
 */
#include "platform/win/Encoding.h"

#include <algorithm>

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace win {
namespace {

constexpr const char* kAnsi = "CP936";

// One converter per direction and thread: iconv_open is costly and a
// descriptor must not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        // iconv_open reports failure as -1, not null, so that value must never reach iconv_close.
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in to out, replacing every unconvertible or malformed input
    // character (its length told by unitLen) by the replacement bytes;
    // *replaced (when given) tells whether any was.
    using UnitLen = size_t (*)(const char*, size_t);
    std::string Run(std::string_view in, UnitLen unitLen, std::string_view replacement, bool* replaced = nullptr)
    {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1) || in.empty())
            return out;
        // The descriptor is reused from call to call, so any state left by the previous text is
        // cleared first.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t done = 0;
        while (srcLeft > 0) {
            // Taken afresh each round from the offset done, because a resize may have moved the
            // buffer.
            char* dst = out.data() + done;
            size_t dstLeft = out.size() - done;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            done = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                // iconv has already moved src past what it converted, so the next round carries on
                // from there and nothing is converted twice.
                out.resize(out.size() * 2);
            } else {
                // EILSEQ or EINVAL (truncated sequence): skip one unit.
                if (replaced) *replaced = true;
                size_t skip = std::min(unitLen(src, srcLeft), srcLeft);
                src += skip;
                srcLeft -= skip;
                if (out.size() - done < replacement.size())
                    out.resize(out.size() * 2 + replacement.size());
                // Overwrites bytes in the spare room after done; an empty replacement writes
                // nothing, which is how a character gets dropped.
                out.replace(done, replacement.size(), replacement);
                done += replacement.size();
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        out.resize(done);
        return out;
    }

private:
    iconv_t cd_;
};

std::string_view AsBytes(std::u16string_view s)
{
    // A view of the caller's units, not a copy, so it must not outlive them.
    return {reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t)};
}

std::u16string FromBytes(const std::string& b)
{
    std::u16string r(b.size() / 2, u'\0');
    // The low byte comes first: 3F 00 gives U+003F.
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<char16_t>(static_cast<unsigned char>(b[2 * i]) |
                                     (static_cast<unsigned char>(b[2 * i + 1]) << 8));
    return r;
}

// The length is given because the second byte is zero and would otherwise end the text.
constexpr std::string_view kQuestion16{"?\0", 2};

// After a bad lead byte only that byte is skipped, so a quote behind it is still read as a quote.
size_t OneByte(const char*, size_t) { return 1; }

// A well-formed UTF-8 sequence is skipped whole, anything else byte by byte.
size_t Utf8Len(const char* p, size_t left)
{
    unsigned char c = static_cast<unsigned char>(p[0]);
    // C0 and C1 could only begin overlong forms and count as 1; F5 and up get 3 here but are sent
    // back as 1 by the next test.
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    if (n > left || c >= 0xF5)
        return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return 1;
    return n;
}

// A surrogate pair is skipped whole, anything else one unit at a time.
size_t Utf16Len(const char* p, size_t left)
{
    // The high byte of a little-endian unit is the second one: 3D D8 00 DE is a pair, skipped as 4
    // bytes and replaced by one '?'.
    unsigned hi = static_cast<unsigned char>(p[1]);
    if (left >= 4 && hi >= 0xD8 && hi <= 0xDB) {
        unsigned hi2 = static_cast<unsigned char>(p[3]);
        if (hi2 >= 0xDC && hi2 <= 0xDF)
            return 4;
    }
    return 2;
}

} // namespace

std::string AnsiToUtf8(std::string_view ansi)
{
    thread_local Converter c("UTF-8", kAnsi);
    return c.Run(ansi, OneByte, "?");
}

namespace {
Converter& FromUtf8ToAnsi()
{
    // Both UTF-8 to CP936 functions share this converter; the reference belongs to the calling
    // thread and must stay in it.
    thread_local Converter c(kAnsi, "UTF-8");
    return c;
}
} // namespace

std::string Utf8ToAnsi(std::string_view utf8) { return FromUtf8ToAnsi().Run(utf8, Utf8Len, "?"); }

std::string Utf8ToAnsiDropping(std::string_view utf8, bool* dropped)
{
    bool any = false;
    std::string out = FromUtf8ToAnsi().Run(utf8, Utf8Len, "", &any);
    // Written on every call, false included, so the caller need not clear it first.
    if (dropped) *dropped = any;
    return out;
}

std::u16string AnsiToWide(std::string_view ansi)
{
    // ASCII is itself in the code page: most texts a window draws need no converter.
    if (std::all_of(ansi.begin(), ansi.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return std::u16string(ansi.begin(), ansi.end());
    // Opened at a thread's first text beyond ASCII.
    thread_local Converter c("UTF-16LE", kAnsi);
    return FromBytes(c.Run(ansi, OneByte, kQuestion16));
}

std::string WideToAnsi(std::u16string_view wide)
{
    thread_local Converter c(kAnsi, "UTF-16LE");
    return c.Run(AsBytes(wide), Utf16Len, "?");
}

std::u16string Utf8ToWide(std::string_view utf8)
{
    thread_local Converter c("UTF-16LE", "UTF-8");
    return FromBytes(c.Run(utf8, Utf8Len, kQuestion16));
}

std::string WideToUtf8(std::u16string_view wide)
{
    thread_local Converter c("UTF-8", "UTF-16LE");
    return c.Run(AsBytes(wide), Utf16Len, "?");
}

namespace {
// Steps by the untouched source s while changing r. With 81 61, the 61 is a trail byte and stays,
// where a bytewise upper-casing would make it 41, a different character.
template <typename Map>
std::string MapAscii(std::string_view s, Map map)
{
    std::string r(s);
    for (size_t i = 0; i < r.size(); i += CharLen(s, i))
        if (CharLen(s, i) == 1) r[i] = map(r[i]); // a trail byte is kept as it is
    return r;
}
} // namespace

std::string AnsiUpperCase(std::string_view s) { return MapAscii(s, AsciiUpper); }
std::string AnsiLowerCase(std::string_view s) { return MapAscii(s, AsciiLower); }

std::string AsciiLowerCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = AsciiLower(c);
    return r;
}

std::string AsciiUpperCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = AsciiUpper(c);
    return r;
}

bool AsciiSameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// One pass over the source, so the & of an inserted entity is never escaped again: "<&" becomes
// "&lt;&amp;".
std::string EscapeHtml(std::string_view text)
{
    if (text.find_first_of("&<>\"") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Orders by byte value after folding to upper case, so "a" (41) sorts before "_" (5F). When one
// text is the start of the other, the shorter comes first.
int AnsiCompareText(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n;) {
        // Measuring a alone is enough, since everything before i has already matched in both
        // texts; k < n stops inside a double-byte character that the shorter text cuts off.
        const size_t len = CharLen(a, i);
        for (size_t k = i; k < i + len && k < n; ++k) {
            // Only a single-byte character folds; both bytes of a double-byte
            // one compare as they are.
            unsigned char ca = static_cast<unsigned char>(len == 1 ? AsciiUpper(a[k]) : a[k]);
            // Unsigned, so bytes from 80 up sort after ASCII whether or not char is signed.
            unsigned char cb = static_cast<unsigned char>(len == 1 ? AsciiUpper(b[k]) : b[k]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        i += len;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace win
