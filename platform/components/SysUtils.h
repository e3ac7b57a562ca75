#pragma once
// Exceptions, text formatting, conversions, string helpers and dates of the
// component framework. Text is CP936 bytes; every helper that looks inside a
// string steps over double-byte characters whole, so a trail byte that looks
// like an ASCII letter, "\" or "|" is never matched, cased or split.

#include <concepts>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// ---------------------------------------------------------------- exceptions

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

class EConvertError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EStringListError : public EListError { using EListError::EListError; };
class EOutOfMemory : public Exception { using Exception::Exception; };
class EInvalidOperation : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };

// The silent exception: it unwinds the current operation and the
// application's handler shows and logs nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
};
[[noreturn]] void Abort();

// ---------------------------------------------------------------- Format

// One argument of Format. Integers keep whether they were 64 bits wide and
// signed, because %u and %x show a negative 32-bit value as its 32-bit
// pattern (-1 -> FFFFFFFF) and a negative 64-bit one as its 64-bit pattern.
struct FormatArg {
    enum Kind { Signed, Unsigned, Text } kind;
    bool wide = false;
    int64_t i = 0;
    uint64_t u = 0;
    std::string_view s;

    template <std::integral T>
        requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T v) : kind(std::is_signed_v<T> ? Signed : Unsigned), wide(sizeof(T) > 4)
    {
        if constexpr (std::is_signed_v<T>)
            i = v;
        else
            u = v;
    }
    FormatArg(const std::string& v) : kind(Text), s(v) {}
    FormatArg(std::string_view v) : kind(Text), s(v) {}
    FormatArg(const char* v) : kind(Text), s(v ? std::string_view(v) : std::string_view()) {}
};

std::string FormatArgs(std::string_view fmt, const FormatArg* args, size_t count);

// %s %d %u %x %X and %%, each with an optional "-" (left align), "0" (pad a
// number with zeros to the width), a width and a precision: digits for
// numbers ("%.3d" -> "005", "%.04X" -> "00FF"), the most bytes shown for text
// (never cutting a double-byte character). An argument of the wrong kind or a
// missing argument raises EConvertError; extra arguments are ignored.
template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(fmt, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatArgs(fmt, list, sizeof...(Args));
    }
}

// ---------------------------------------------------------------- conversions

std::string IntToStr(int64_t value);
// Hexadecimal in upper case with at least `digits` digits. A negative 32-bit
// value shows its 32-bit pattern.
std::string IntToHex(int32_t value, int digits);
std::string IntToHex(uint32_t value, int digits);
std::string IntToHex(int64_t value, int digits);
std::string IntToHex(uint64_t value, int digits);

// Leading blanks, an optional sign, then decimal, "$" or "0x"/"0X"
// hexadecimal (hexadecimal may use all 32 bits: "$FFFFFFFF" is -1); nothing
// may follow. StrToInt raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);

// ---------------------------------------------------------------- strings

// Blanks and control characters (bytes <= ' ') off the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Letter case of single-byte ASCII letters only; trail bytes of double-byte
// characters are kept (the same as the Ansi forms in this code page).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
int CompareText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

enum TReplaceFlags : unsigned {
    rfNone = 0,
    rfReplaceAll = 1,
    rfIgnoreCase = 2,
};
constexpr TReplaceFlags operator|(TReplaceFlags a, TReplaceFlags b)
{
    return TReplaceFlags(unsigned(a) | unsigned(b));
}

// Replaces the first (or, with rfReplaceAll, every) occurrence of oldPattern.
// A match starts only on a character boundary; rfIgnoreCase folds ASCII
// letters only.
std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags);

// 1-based position of the first occurrence of sub in s that starts on a
// character boundary; 0 when there is none (or sub is empty).
int Pos(std::string_view sub, std::string_view s);
// count bytes from the 1-based index; an index below 1 counts from the start,
// ranges past the end are cut.
std::string Copy(std::string_view s, int64_t index, int64_t count);

// ---------------------------------------------------------------- dates

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

TDateTime Now();
// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);

// A fixed pattern language: "yyyy" year, "mm" month, "dd" day, "hh" hour,
// "nn" minute, "ss" second (each with leading zeros); any other character is
// copied. "mm" right after "hh" (with only other characters between) is
// the minute, as the framework reads "hh:mm". A date outside years 1..9999
// raises EConvertError.
std::string FormatDateTime(std::string_view format, TDateTime dt);
// "yyyy-mm-dd hh:nn:ss"
std::string DateTimeToStr(TDateTime dt);
