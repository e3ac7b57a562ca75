/*
 * Provides runtime helpers for formatting, integer conversion, text search and dates. FormatArgs
 * parses each directive, turns the matching argument into text and hands it to Pad for the width.
 * Search and replace step through strings by win::CharLen, so a match neither starts nor ends
 * inside a double-byte character. Dates are doubles, with whole days in the integer part and the
 * time in the fraction; encoding and decoding meet in a pair of inverse calendar routines.
 * Malformed formats, integers and dates raise EConvertError, except that StrToIntDef returns its
 * default.
 */
#include "platform/components/SysUtils.h"

#include "platform/win/Encoding.h"

#include <cmath>
#include <ctime>
#include <time.h>
#include <limits>

void Abort()
{
    throw EAbort();
}

// ---------------------------------------------------------------- Format

namespace {

[[noreturn]] void FormatError(std::string_view fmt)
{
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

std::string Digits(uint64_t v, unsigned base, bool upper)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The loop runs at least once so that zero gives "0". Digits arrive lowest first and go in at
    // the front: 254 in base 16 yields e, then f, hence "fe".
    do {
        out.insert(out.begin(), set[v % base]);
        v /= base;
    } while (v);
    return out;
}

void Pad(std::string& out, std::string body, size_t width, bool left, char fill)
{
    // A body already wider than the width is kept whole. Padding on the right is done with spaces
    // whatever the fill, and zeros go behind a minus sign: "-5" at width 4 becomes "-005", not
    // "00-5".
    if (body.size() < width) {
        if (left)
            body.append(width - body.size(), ' ');
        else if (fill == '0' && !body.empty() && body[0] == '-')
            body.insert(1, width - body.size(), '0');
        else
            body.insert(0, width - body.size(), fill);
    }
    out += body;
}

// A width or precision read from the format; capped so that a hostile format
// cannot ask for gigabytes of padding.
bool ReadNumber(std::string_view fmt, size_t& i, size_t& value)
{
    bool any = false;
    value = 0;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        value = value * 10 + size_t(fmt[i] - '0');
        // Testing after each digit also keeps the multiplication from overflowing. 4096 passes and
        // 4097 raises. Without any digits the value stays 0 and i does not move.
        if (value > 4096)
            FormatError(fmt);
        ++i;
        any = true;
    }
    return any;
}

} // namespace

std::string FormatArgs(std::string_view fmt, const FormatArg* args, size_t count)
{
    std::string out;
    size_t next = 0;
    size_t i = 0;
    while (i < fmt.size()) {
        const char c = fmt[i];
        if (c != '%') {
            const size_t n = win::CharLen(fmt, i);
            out.append(fmt.substr(i, n));
            i += n;
            continue;
        }
        ++i;
        // "%%" writes one percent sign and uses up no argument.
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        bool left = false;
        char fill = ' ';
        // Flags may come in either order and repeat. Leading zeros are all consumed here, so the
        // width starts at a digit from 1 to 9.
        for (; i < fmt.size() && (fmt[i] == '-' || fmt[i] == '0'); ++i) {
            if (fmt[i] == '-')
                left = true;
            else
                fill = '0';
        }
        size_t width = 0, precision = 0;
        ReadNumber(fmt, i, width);
        bool hasPrecision = false;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            ReadNumber(fmt, i, precision);
            // Set even when no digits follow the point, so "%.s" means precision 0 and prints
            // nothing of the string.
            hasPrecision = true;
        }
        // A directive cut off by the end of the format and one without an argument are both
        // errors. Arguments left over at the end are ignored.
        if (i >= fmt.size() || next >= count)
            FormatError(fmt);
        const char conv = fmt[i++];
        const FormatArg& a = args[next++];
        if (conv == 's') {
            if (a.kind != FormatArg::Text)
                FormatError(fmt);
            std::string_view s = a.s;
            // Precision counts bytes, but only whole characters are kept: "%.3s" on two
            // double-byte characters keeps the first and stops at 2 bytes.
            if (hasPrecision && precision < s.size()) {
                size_t end = 0;
                while (end < s.size() && end + win::CharLen(s, end) <= precision)
                    end += win::CharLen(s, end);
                s = s.substr(0, end);
            }
            Pad(out, std::string(s), width, left, ' ');
            continue;
        }
        if (a.kind == FormatArg::Text)
            FormatError(fmt);
        bool negative = false;
        uint64_t magnitude = 0;
        unsigned base = 10;
        bool upper = false;
        switch (conv) {
        case 'd':
            if (a.kind == FormatArg::Signed && a.i < 0) {
                negative = true;
                // Negating the smallest int64_t would overflow, whereas unsigned subtraction wraps
                // to the right magnitude: -5 becomes 5.
                magnitude = uint64_t(0) - uint64_t(a.i);
            } else {
                magnitude = a.kind == FormatArg::Signed ? uint64_t(a.i) : a.u;
            }
            break;
        case 'u':
        case 'x':
        case 'X':
            // A signed argument not marked wide is cut to 32 bits, so -1 prints as ffffffff with
            // "%x"; a wide one prints sixteen digits.
            if (a.kind == FormatArg::Signed)
                magnitude = a.wide ? uint64_t(a.i) : uint64_t(uint32_t(int32_t(a.i)));
            else
                magnitude = a.u;
            base = conv == 'u' ? 10 : 16;
            upper = conv == 'X';
            break;
        default:
            FormatError(fmt);
        }
        std::string digits = Digits(magnitude, base, upper);
        // For numbers the precision is a minimum digit count. The minus is added afterwards and
        // does not count: -5 with "%.3d" gives "-005".
        if (hasPrecision && digits.size() < precision)
            digits.insert(0, precision - digits.size(), '0');
        if (negative)
            digits.insert(0, 1, '-');
        // A precision switches zero filling off, so 5 with "%08.3d" gives "005" behind five
        // spaces.
        Pad(out, std::move(digits), width, left, hasPrecision ? ' ' : fill);
    }
    return out;
}

// ---------------------------------------------------------------- conversions

std::string IntToStr(int64_t value)
{
    return std::to_string(value);
}

std::string IntToHex(uint64_t value, int digits)
{
    std::string s = Digits(value, 16, true);
    // The digit count is a minimum, held to the 16 digits a 64-bit value can have; longer values
    // are not cut. 255 with 4 digits gives "00FF".
    if (digits > 16)
        digits = 16;
    if (digits > 0 && s.size() < size_t(digits))
        s.insert(0, size_t(digits) - s.size(), '0');
    return s;
}

std::string IntToHex(int64_t value, int digits)
{
    return IntToHex(uint64_t(value), digits);
}

std::string IntToHex(uint32_t value, int digits)
{
    return IntToHex(uint64_t(value), digits);
}

std::string IntToHex(int32_t value, int digits)
{
    // Going through uint32_t stops the sign from spreading into the upper half: -1 gives
    // "FFFFFFFF", where the int64_t overload gives sixteen F.
    return IntToHex(uint64_t(uint32_t(value)), digits);
}

namespace {

// Accepts leading spaces, a sign and a "$" or "0x" prefix, but nothing after the digits, not even
// a space. out is written only on success.
bool ParseInt(std::string_view s, int32_t& out)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches empty text as well as a sign or prefix with no digits after it.
    if (i >= s.size())
        return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return false;
        v = v * (hex ? 16 : 10) + d;
        // Checked on every digit, so v stays within 32 bits and the next multiplication cannot
        // overflow 64, however long the input.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (hex) {
        // Hex digits give a bit pattern, not a magnitude: "$FFFFFFFF" is -1. The sign is applied
        // in unsigned arithmetic, where "-$80000000" wraps to itself instead of overflowing.
        const int32_t pattern = int32_t(uint32_t(v));
        out = negative ? int32_t(uint32_t(0) - uint32_t(pattern)) : pattern;
        return true;
    }
    // The negative range reaches one further: "-2147483648" is accepted and "2147483648" is not.
    // The negation below is done in 64 bits for that same value.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull)
        return false;
    out = negative ? int32_t(-int64_t(v)) : int32_t(v);
    return true;
}

} // namespace

int32_t StrToInt(std::string_view s)
{
    int32_t v = 0;
    if (!ParseInt(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(std::string_view s, int32_t def)
{
    int32_t v = 0;
    return ParseInt(s, v) ? v : def;
}

// ---------------------------------------------------------------- strings

// Trail bytes of CP936 are 0x40 and above, so trimming bytes <= ' ' can never
// cut a double-byte character in two.
std::string TrimLeft(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s)
{
    return TrimLeft(TrimRight(s));
}

std::string UpperCase(std::string_view s)
{
    return win::AnsiUpperCase(s);
}

std::string LowerCase(std::string_view s)
{
    return win::AnsiLowerCase(s);
}

std::string AnsiUpperCase(std::string_view s)
{
    return win::AnsiUpperCase(s);
}

std::string AnsiLowerCase(std::string_view s)
{
    return win::AnsiLowerCase(s);
}

int CompareText(std::string_view a, std::string_view b)
{
    return win::AnsiCompareText(a, b);
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
    return win::AnsiCompareText(a, b);
}

bool SameText(std::string_view a, std::string_view b)
{
    return win::AnsiCompareText(a, b) == 0;
}

bool AnsiSameText(std::string_view a, std::string_view b)
{
    return win::AnsiCompareText(a, b) == 0;
}

namespace {

// Does pattern match s at i (a character boundary)? With ignoreCase, only
// single-byte characters fold; the bytes of a double-byte character compare
// exactly.
bool MatchAt(std::string_view s, size_t i, std::string_view pattern, bool ignoreCase)
{
    // Needs i to be at most s.size(), or the unsigned subtraction would wrap; FindFrom passes only
    // smaller values. It also guarantees that the reads below stay inside s.
    if (s.size() - i < pattern.size())
        return false;
    for (size_t k = 0; k < pattern.size();) {
        const size_t n = win::CharLen(pattern, k);
        if (n == 2) {
            if (s[i + k] != pattern[k] || s[i + k + 1] != pattern[k + 1])
                return false;
        } else {
            const char x = s[i + k], y = pattern[k];
            if (ignoreCase ? win::AsciiLower(x) != win::AsciiLower(y) : x != y)
                return false;
        }
        k += n;
    }
    // A match must end on a character boundary too: a pattern ending in a
    // lone lead byte must not take the first half of a character.
    size_t end = i;
    while (end < i + pattern.size())
        end += win::CharLen(s, end);
    return end == i + pattern.size();
}

size_t FindFrom(std::string_view s, size_t from, std::string_view pattern, bool ignoreCase)
{
    // Advancing by whole characters means the second byte of a double-byte character is never
    // tried as a start.
    for (size_t i = from; i < s.size(); i += win::CharLen(s, i)) {
        if (MatchAt(s, i, pattern, ignoreCase))
            return i;
    }
    return std::string_view::npos;
}

} // namespace

std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags)
{
    // An empty pattern would match without moving from forward, and with rfReplaceAll the loop
    // below would never end.
    if (oldPattern.empty())
        return std::string(s);
    const bool ignoreCase = flags & rfIgnoreCase;
    std::string out;
    size_t from = 0;
    while (from < s.size()) {
        const size_t at = FindFrom(s, from, oldPattern, ignoreCase);
        if (at == std::string_view::npos)
            break;
        out.append(s.substr(from, at - from));
        out.append(newPattern);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: replacing every "a" with "aa" in "aba" gives "aabaa".
        from = at + oldPattern.size();
        if (!(flags & rfReplaceAll))
            break;
    }
    if (from < s.size())
        out.append(s.substr(from));
    return out;
}

int Pos(std::string_view sub, std::string_view s)
{
    if (sub.empty())
        return 0;
    const size_t at = FindFrom(s, 0, sub, false);
    // Positions are byte offsets counted from 1, which leaves 0 free for "not found": "b" in "abc"
    // gives 2.
    return at == std::string_view::npos ? 0 : int(at + 1);
}

std::string Copy(std::string_view s, int64_t index, int64_t count)
{
    // An index below 1 is moved to 1 without shortening the count, so index 0 and count 2 on
    // "hello" give "he". A count past the end is clipped: index 4 and count 10 give "lo".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > int64_t(s.size()))
        return {};
    const size_t start = size_t(index - 1);
    return std::string(s.substr(start, size_t(std::min<int64_t>(count, int64_t(s.size() - start)))));
}

// ---------------------------------------------------------------- dates

namespace {

// 1899-12-30 is day 0; 1970-01-01 is day 25569.
constexpr int64_t kUnixEpochDays = 25569;
constexpr double kMinDateTime = -693593.0; // 0001-01-01
constexpr double kMaxDateTime = 2958466.0; // 10000-01-01

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before. For 1970-01-01 that means year 1969, era 4, yoe 369, doy 306 and
    // doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    // Undoes DaysFromCivil step by step, so the constants of the two must change together. Day 0
    // becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which is January 1st, and the
    // year goes up by one to 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

struct DateParts {
    int year, month, day, hour, minute, second, msec;
};

DateParts Decode(TDateTime dt)
{
    // NaN would pass both range comparisons, and converting it to an integer is undefined, so it
    // is refused first.
    if (!std::isfinite(dt) || dt < kMinDateTime || dt >= kMaxDateTime)
        throw EConvertError("Invalid argument to date encode");
    // The integer part is the day and the fraction's magnitude the time, also
    // for dates before 1899-12-30.
    int64_t day = int64_t(dt);
    // The cast truncates toward zero and the fraction loses its sign, so -1.25 is day -1 at 06:00,
    // which is 1899-12-29.
    int64_t ms = std::llround(std::fabs(dt - double(day)) * 86400000.0);
    // Rounding to milliseconds can fill up a whole day: 1.9999999999 becomes day 2 at midnight.
    // Below zero the day number moves down instead.
    if (ms >= 86400000) {
        ms -= 86400000;
        day += dt < 0 ? -1 : 1;
    }
    DateParts p{};
    CivilFromDays(day - kUnixEpochDays, p.year, p.month, p.day);
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

void Two(std::string& out, int v)
{
    // Writes just the last two digits, which FormatDateTime relies on for the second half of the
    // year.
    out += char('0' + v / 10 % 10);
    out += char('0' + v % 10);
}

} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes kDays; the order of these conditions matters.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0))
        throw EConvertError("Invalid argument to date encode");
    return double(DaysFromCivil(year, unsigned(month), unsigned(day)) + kUnixEpochDays);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        throw EConvertError("Invalid argument to time encode");
    // Gives a fraction of a day, ready to be added to a date: 06:00 is 21600000 / 86400000, or
    // 0.25.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

TDateTime Now()
{
    // <chrono> cannot be compiled with the CP936 execution character set.
    timespec now{};
    // The clock is read once, so date, time and milliseconds belong to the same instant.
    clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t t = now.tv_sec;
    std::tm local{};
    localtime_r(&t, &local);
    const long ms = now.tv_nsec / 1000000;
    const TDateTime date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // tm_sec may be 60 in a leap second, which EncodeTime would reject.
    return date + EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), int(ms));
}

std::string FormatDateTime(std::string_view format, TDateTime dt)
{
    const DateParts p = Decode(dt);
    std::string out;
    bool afterHour = false; // "mm" right after "hh" (separators aside) is the minute
    for (size_t i = 0; i < format.size();) {
        const std::string_view rest = format.substr(i);
        // Codes are matched in lower case and at full length; other text, such as a single "h" or
        // "YYYY", is copied unchanged.
        if (rest.starts_with("yyyy")) {
            out += char('0' + p.year / 1000 % 10);
            out += char('0' + p.year / 100 % 10);
            Two(out, p.year);
            afterHour = false;
            i += 4;
        } else if (rest.starts_with("mm")) {
            // The minute meaning is used up by one "mm": "hh:mm mm" prints the minute and then the
            // month.
            Two(out, afterHour ? p.minute : p.month);
            afterHour = false;
            i += 2;
        } else if (rest.starts_with("dd")) {
            Two(out, p.day);
            afterHour = false;
            i += 2;
        } else if (rest.starts_with("hh")) {
            Two(out, p.hour);
            afterHour = true;
            i += 2;
        } else if (rest.starts_with("nn")) {
            Two(out, p.minute);
            afterHour = false;
            i += 2;
        } else if (rest.starts_with("ss")) {
            Two(out, p.second);
            afterHour = false;
            i += 2;
        } else {
            // Literal text leaves afterHour alone, which lets the colon in "hh:mm" pass without
            // turning the minute into a month.
            const size_t n = win::CharLen(format, i);
            out.append(format.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string DateTimeToStr(TDateTime dt)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", dt);
}
