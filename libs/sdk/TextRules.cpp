#include "libs/sdk/TextRules.h"

#include <opencc/opencc.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/win/Encoding.h"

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

// Telling nicknames apart as a reader does. The text goes to Unicode, its
// traditional forms to simplified ones (OpenCC's t2s tables), then to NFKC
// (full-width forms, the no-break and ideographic spaces as plain ones);
// blanks, punctuation and characters that show nothing go. What is left is
// reduced to ICU's confusable skeleton (UTS #39) twice: in capitals, where
// Cyrillic "Т", Greek "Ο" and the digit "0" read as Latin "T" and "O" and
// "I" as "l" whatever case each was typed in, then in small letters, where
// "rn" reads as "m". Both libraries are used from one
// thread at a time here: their converters are made once and shared.
namespace {

std::mutex foldLock;

std::string Simplified(const std::string& utf8)
{
    static const opencc_t converter = opencc_open(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
    if (converter == reinterpret_cast<opencc_t>(-1))
        return utf8; // the tables are missing: the rest of the fold still holds
    char* out = opencc_convert_utf8(converter, utf8.data(), utf8.size());
    if (!out)
        return utf8;
    std::string result(out);
    opencc_convert_utf8_free(out);
    return result;
}

bool ShowsNothing(UChar32 c)
{
    return u_isUWhiteSpace(c) || u_ispunct(c) || u_iscntrl(c) || u_charType(c) == U_FORMAT_CHAR ||
           u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

std::u16string WithoutBlanks(const std::u16string& text)
{
    std::u16string out;
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        UChar32 c;
        const int32_t at = i;
        U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
        if (!ShowsNothing(c))
            out.append(text, static_cast<size_t>(at), static_cast<size_t>(i - at));
    }
    return out;
}

// Runs an ICU transformation that writes into a buffer, growing it once
// when the first try says how much it needs; empty on failure.
template <class Fn>
std::u16string Transformed(const std::u16string& in, Fn fn)
{
    std::u16string out(in.size() * 2 + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = fn(in, out, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(n), u'\0');
        status = U_ZERO_ERROR;
        n = fn(in, out, status);
    }
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

std::u16string Nfkc(const std::u16string& in)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    if (U_FAILURE(status))
        return in;
    return Transformed(in, [&](const std::u16string& i, std::u16string& o, UErrorCode& st) {
        return unorm2_normalize(nfkc, i.data(), static_cast<int32_t>(i.size()), o.data(),
                                static_cast<int32_t>(o.size()), &st);
    });
}

std::u16string Skeleton(const std::u16string& in)
{
    static USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        return U_SUCCESS(status) ? c : nullptr;
    }();
    if (!checker)
        return in;
    return Transformed(in, [&](const std::u16string& i, std::u16string& o, UErrorCode& st) {
        return uspoof_getSkeleton(checker, 0, i.data(), static_cast<int32_t>(i.size()), o.data(),
                                  static_cast<int32_t>(o.size()), &st);
    });
}

std::u16string UpperCase(const std::u16string& in)
{
    return Transformed(in, [&](const std::u16string& i, std::u16string& o, UErrorCode& st) {
        return u_strToUpper(o.data(), static_cast<int32_t>(o.size()), i.data(), static_cast<int32_t>(i.size()), "",
                            &st);
    });
}

std::u16string CaseFolded(const std::u16string& in)
{
    return Transformed(in, [&](const std::u16string& i, std::u16string& o, UErrorCode& st) {
        return u_strFoldCase(o.data(), static_cast<int32_t>(o.size()), i.data(), static_cast<int32_t>(i.size()),
                             U_FOLD_CASE_DEFAULT, &st);
    });
}

} // namespace

std::string FoldedNickName(std::string_view nick)
{
    std::lock_guard lock(foldLock);
    // A profile change asks for the same nickname's fold several times in
    // a row (is it valid, is it free, whose was the old one): the last few
    // are kept, so a member who renames in a loop costs the loop little.
    static constexpr size_t kKept = 4;
    static std::pair<std::string, std::string> kept[kKept];
    static size_t next = 0;
    for (const auto& [in, out] : kept)
        if (in == nick)
            return out;
    // Only double-byte text has traditional forms.
    const bool ascii =
        std::all_of(nick.begin(), nick.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string utf8 = win::AnsiToUtf8(nick);
    const std::u16string text = win::Utf8ToWide(ascii ? utf8 : Simplified(utf8));
    const std::u16string capitals = Skeleton(UpperCase(WithoutBlanks(Nfkc(text))));
    std::string folded = win::WideToUtf8(WithoutBlanks(Skeleton(CaseFolded(capitals))));
    kept[next] = {std::string(nick), folded};
    next = (next + 1) % kKept;
    return folded;
}

bool ValidNewNickName(std::string_view nick)
{
    if (!ValidNickName(nick))
        return false;
    // A byte the code page does not hold (a lone lead byte, the
    // user-defined area) would be shown, and kept, as "?".
    if (win::Utf8ToAnsi(win::AnsiToUtf8(nick)) != nick)
        return false;
    return !FoldedNickName(nick).empty();
}

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace sdk
