#include "libs/sdk/TextRules.h"

#include <opencc/opencc.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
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

// Telling nicknames apart as a reader does, one character at a time: two
// names are the same when each character of one reads as the same
// character of the other. A character goes to NFKC (full-width forms, the
// no-break and ideographic spaces as plain ones), through the few look-alikes
// below that ICU does not know, then to ICU's confusable skeleton (UTS #39)
// in capitals, where Cyrillic "Т", Greek "Ο" and the digit "0" read as Latin
// "T" and "O" and "I" as "l" whatever case each was typed in, then in small
// letters; a character the skeleton would spell with several ("m" as "rn")
// stays itself, for names such as Arnie and Amie are different people's. A
// traditional form becomes its simplified one (OpenCC's t2s tables) only when
// it is no simplified character itself (outside GB2312): 於 and 乾 are
// names of their own beside 于 and 干. Punctuation and what shows nothing
// go; a blank stays (one for a run) between two letters of scripts that part
// words with it ("Li Na" is not "Lina"), and goes between Chinese
// characters, which are read without. Both libraries are used from one
// thread at a time here: their converters are made once and shared.
namespace {

std::mutex foldLock;

std::u16string Simplified(const std::u16string& text)
{
    static const opencc_t converter = opencc_open(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
    if (converter == reinterpret_cast<opencc_t>(-1))
        return text; // the tables are missing: the rest of the fold still holds
    const std::string utf8 = win::WideToUtf8(text);
    char* out = opencc_convert_utf8(converter, utf8.data(), utf8.size());
    if (!out)
        return text;
    std::u16string result = win::Utf8ToWide(out);
    opencc_convert_utf8_free(out);
    return result;
}

std::u16string Chars(UChar32 c)
{
    std::u16string s;
    if (U_IS_BMP(c)) {
        s.push_back(static_cast<char16_t>(c));
    } else {
        s.push_back(static_cast<char16_t>(U16_LEAD(c)));
        s.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
    return s;
}

bool InGb2312(UChar32 c)
{
    const std::string ansi = win::Utf8ToAnsi(win::WideToUtf8(Chars(c)));
    if (ansi.size() != 2)
        return false;
    const auto lead = static_cast<unsigned char>(ansi[0]), trail = static_cast<unsigned char>(ansi[1]);
    return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

// Characters that read on screen as another and that ICU's skeletons do not
// join: variant forms beside the common characters of names, and dashes
// that read as the stroke 一.
UChar32 LookAlike(UChar32 c)
{
    static constexpr std::pair<UChar32, UChar32> kPairs[] = {
        {0x7700, 0x660E}, // 眀 明
        {0x8C9F, 0x5458}, // 貟 员
        {0x9578, 0x957F}, // 镸 长
        {0x66F1, 0x7532}, // 曱 甲
        {0x3127, 0x4E00}, // ㄧ 一
        {0x2014, 0x4E00}, // — 一: dashes that read as a stroke, not as punctuation
        {0x2015, 0x4E00}, // ―
    };
    for (const auto& [from, to] : kPairs)
        if (c == from)
            return to;
    return c;
}

// Punctuation, and the vertical strokes that decorate a name as it does
// (| ¦ 丨), read as no part of it.
bool ShowsNothing(UChar32 c)
{
    return c == u'|' || c == 0x00A6 || c == 0x4E28 || u_ispunct(c) || u_iscntrl(c) || u_charType(c) == U_FORMAT_CHAR ||
           u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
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

// The skeleton of one character's text, or the text itself when the
// skeleton spells it with more characters than it has.
std::u16string Skeleton(const std::u16string& in)
{
    static USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        return U_SUCCESS(status) ? c : nullptr;
    }();
    if (!checker)
        return in;
    std::u16string out = Transformed(in, [&](const std::u16string& i, std::u16string& o, UErrorCode& st) {
        return uspoof_getSkeleton(checker, 0, i.data(), static_cast<int32_t>(i.size()), o.data(),
                                  static_cast<int32_t>(o.size()), &st);
    });
    return out.empty() || u_countChar32(out.data(), static_cast<int32_t>(out.size())) >
                               u_countChar32(in.data(), static_cast<int32_t>(in.size()))
               ? in
               : out;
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

// One character as it reads. Each is worked out once and kept: the code
// page holds some 22,000 characters, so the table stays small, and a member
// who renames in a loop costs the loop a look-up a character. A traditional
// form reads as its simplified character reads, that one's own skeleton
// included (鵑 as 鹃 does), or the two would fold apart.
std::u16string FoldedChar(UChar32 c, int depth = 0)
{
    static std::unordered_map<UChar32, std::u16string> known;
    if (const auto it = known.find(c); it != known.end())
        return it->second;
    const std::u16string read = Skeleton(CaseFolded(Skeleton(UpperCase(Chars(LookAlike(c))))));
    std::u16string out;
    for (int32_t i = 0; i < static_cast<int32_t>(read.size());) {
        UChar32 r;
        U16_NEXT(read.data(), i, static_cast<int32_t>(read.size()), r);
        const std::u16string simple =
            InGb2312(r) || !u_hasBinaryProperty(r, UCHAR_IDEOGRAPHIC) ? Chars(r) : Simplified(Chars(r));
        if (simple == Chars(r) || depth > 2) {
            out += simple;
            continue;
        }
        for (int32_t j = 0; j < static_cast<int32_t>(simple.size());) {
            UChar32 s;
            U16_NEXT(simple.data(), j, static_cast<int32_t>(simple.size()), s);
            out += FoldedChar(s, depth + 1);
        }
    }
    known.emplace(c, out);
    return out;
}

// Scripts written without blanks between words.
bool ReadWithoutBlanks(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode s = uscript_getScript(c, &status);
    return u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC) || s == USCRIPT_HAN || s == USCRIPT_HIRAGANA ||
           s == USCRIPT_KATAKANA || s == USCRIPT_BOPOMOFO || s == USCRIPT_KATAKANA_OR_HIRAGANA;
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
    const std::u16string text = Nfkc(win::Utf8ToWide(win::AnsiToUtf8(nick)));
    std::u16string folded;
    bool blank = false;       // a blank since the last character kept
    UChar32 last = U_SENTINEL; // the last character kept
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        UChar32 c;
        U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
        if (!u_isUWhiteSpace(c) && ShowsNothing(LookAlike(c)))
            continue; // punctuation goes before its skeleton can make it a letter (。 as ˳)
        const std::u16string read = FoldedChar(c);
        for (int32_t j = 0; j < static_cast<int32_t>(read.size());) {
            UChar32 r;
            U16_NEXT(read.data(), j, static_cast<int32_t>(read.size()), r);
            if (u_isUWhiteSpace(r)) {
                blank = true;
                continue;
            }
            if (ShowsNothing(r))
                continue;
            if (blank && last != U_SENTINEL && !ReadWithoutBlanks(last) && !ReadWithoutBlanks(r))
                folded += u' ';
            blank = false;
            last = r;
            folded += Chars(r);
        }
    }
    std::string out = win::WideToUtf8(folded);
    kept[next] = {std::string(nick), out};
    next = (next + 1) % kKept;
    return out;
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
