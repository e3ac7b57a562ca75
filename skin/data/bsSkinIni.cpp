/*
 * Converts skin ini text to typed values and back. Readers ask the ini for a value, with a default
 * for a missing key, and then walk its digits (points and rectangles) or match its words
 * (enumerated kinds and font styles); the writers produce text in the same forms. The word tables
 * tie each word's position to an enumeration value or a style bit, so a table and its enumeration
 * must change together. Numbered string lists go through ExistingListKeys, which limits the work
 * to keys that exist. No state is kept between calls.
 */
#include "skin/data/bsSkinIni.h"

#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// The word tables of the enumerated kinds, each in the order of its values.
constexpr std::array<std::string_view, 3> kStretchWords{"stfull", "sthorz", "stvert"};
constexpr std::array<std::string_view, 7> kMorphWords{"mkdefault", "mkgradient", "mkleftgradient", "mkrightgradient",
                                                      "mkleftslide", "mkrightslide", "mkpush"};
constexpr std::array<std::string_view, 6> kInactiveWords{"iebrightness", "iedarkness", "iegrayscale",
                                                         "ienoise", "iesplitblur", "ieinvert"};
constexpr std::array<std::string_view, 7> kCommandWords{"cmclose", "cmmaximize", "cmminimize", "cmsysmenu",
                                                        "cmdefault", "cmrollup", "cmminimizetotray"};
// Used for writing only; ReadSkinAlignment compares the words itself.
constexpr std::array<std::string_view, 3> kAlignmentWords{"taleftjustify", "tarightjustify", "tacenter"};
// Here a position is a bit number, not a value: "fsunderline" at index 2 stands for bit value 4.
constexpr std::array<std::string_view, 4> kFontStyleWords{"fsbold", "fsitalic", "fsunderline", "fsstrikeout"};

// Exact, case-sensitive search. The result -1 leaves the fallback to the caller, and the callers
// do not all choose the same one.
template <size_t N>
int WordIndex(const std::array<std::string_view, N>& words, std::string_view word)
{
    for (size_t i = 0; i < N; ++i)
        if (words[i] == word)
            return int(i);
    return -1;
}

int32_t NumberToInt(std::string_view digits)
{
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // from_chars stops quietly at the first character that is not a digit and reports overflow
    // through ec, so both are tested: "2147483647" passes, "2147483648" raises.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw EConvertError("'" + std::string(digits) + "' is not a valid integer value");
    return v;
}

// Collects up to `slots` numbers of the digit walk into out; raises when
// fewer are found or one of them is empty or too large.
void ParseNumbers(std::string_view text, int32_t* out, int slots)
{
    std::string current;
    int filled = 0;
    for (char c : text) {
        // Numbers beyond the slots are counted but not converted, so a fifth number in a rectangle
        // may be empty or oversized without raising.
        if (c == ',') {
            if (filled < slots)
                out[filled] = NumberToInt(current);
            ++filled;
            current.clear();
        } else if (c >= '0' && c <= '9') {
            current += c;
        }
    }
    // The last number has no comma behind it and is converted here. An empty text, or "7," for a
    // point, arrives with nothing collected and raises in NumberToInt.
    if (filled < slots)
        out[filled] = NumberToInt(current);
    ++filled;
    // Reached when numbers are missing: "1,2" for a rectangle leaves filled at 2, below the 4
    // slots.
    if (filled < slots)
        throw EConvertError("'' is not a valid integer value");
}

std::string ValueOf(const TCustomIniFile& ini, std::string_view section, std::string_view key, std::string_view def)
{
    return ini.ReadString(section, key, def);
}

} // namespace

bool IsNullRect(const win::RECT& r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }
bool IsNullPoint(const win::POINT& p) { return p.x == 0 || p.y == 0; }

void StrToSkinPoint(std::string_view text, win::POINT& point)
{
    // Parsed into a local array first, so a raise leaves the caller's point as it was.
    int32_t v[2] = {0, 0};
    ParseNumbers(text, v, 2);
    point = {v[0], v[1]};
}

void StrToSkinRect(std::string_view text, win::RECT& rect)
{
    // As with points, rect is assigned only after all four numbers have been converted.
    int32_t v[4] = {0, 0, 0, 0};
    ParseNumbers(text, v, 4);
    rect = {v[0], v[1], v[2], v[3]};
}

void ReadSkinRect(const TCustomIniFile& ini, std::string_view section, std::string_view key, win::RECT& rect)
{
    // The default gives a missing key a rectangle that IsNullRect accepts as null. It does not
    // cover an empty text returned for an existing key, which raises.
    StrToSkinRect(ValueOf(ini, section, key, "0,0,0,0"), rect);
}

void ReadSkinPoint(const TCustomIniFile& ini, std::string_view section, std::string_view key, win::POINT& point)
{
    StrToSkinPoint(ValueOf(ini, section, key, "0,0"), point);
}

// Only the number 1 is true; 0, 2 and -1 all read as false.
bool ReadSkinBoolean(const TCustomIniFile& ini, std::string_view section, std::string_view key)
{
    return ini.ReadInteger(section, key, 0) == 1;
}

// Searches for each style word anywhere in the value, so order and separators do not matter and
// unknown words are ignored: "fsbold,fsunderline" gives 1 | 4 = 5.
TFontStyles ReadSkinFontStyle(const TCustomIniFile& ini, std::string_view section, std::string_view key)
{
    const std::string value = ValueOf(ini, section, key, "");
    TFontStyles styles = 0;
    for (size_t i = 0; i < kFontStyleWords.size(); ++i)
        if (value.find(kFontStyleWords[i]) != std::string::npos)
            styles = TFontStyles(styles | (1u << i));
    return styles;
}

// A missing key and an unknown word end differently: the default gives taCenter, while an unknown
// word falls through to taRightJustify.
TAlignment ReadSkinAlignment(const TCustomIniFile& ini, std::string_view section, std::string_view key)
{
    const std::string value = ValueOf(ini, section, key, "tacenter");
    if (value == "tacenter")
        return taCenter;
    if (value == "taleftjustify")
        return taLeftJustify;
    return taRightJustify;
}

// A missing key gives stFull, but an unknown word falls through to stHorz.
TbsStretchType ReadStretchType(const TCustomIniFile& ini, std::string_view section, std::string_view key)
{
    const std::string value = ValueOf(ini, section, key, "stfull");
    if (value == "stfull")
        return stFull;
    if (value == "stvert")
        return stVert;
    return stHorz;
}

TbsMorphKind ReadMorphKind(const TCustomIniFile& ini, std::string_view section, std::string_view key)
{
    const int i = WordIndex(kMorphWords, ValueOf(ini, section, key, "mkdefault"));
    return i < 0 ? mkDefault : TbsMorphKind(i);
}

// A missing key gives ieBrightness through the default word; an unknown word gives ieGrayScale.
TbsInactiveFrameEffect ReadInactiveFrameEffect(const TCustomIniFile& ini, std::string_view section, std::string_view key)
{
    const int i = WordIndex(kInactiveWords, ValueOf(ini, section, key, "iebrightness"));
    return i < 0 ? ieGrayScale : TbsInactiveFrameEffect(i);
}

TbsStdCommand ReadStdCommand(const TCustomIniFile& ini, std::string_view section, std::string_view key)
{
    // The default word is found at index 4, so a missing key gives cmDefault and not the fallback
    // below.
    const int i = WordIndex(kCommandWords, ValueOf(ini, section, key, "cmdefault"));
    // Every word but the first six, "cmminimizetotray" included, is the last command.
    return i < 0 || i >= int(cmMinimizeToTray) ? cmMinimizeToTray : TbsStdCommand(i);
}

std::vector<int32_t> ExistingListKeys(const TCustomIniFile& ini, std::string_view section, int64_t count)
{
    std::vector<int32_t> found;
    if (count < 1)
        return found;
    TStringList keys;
    ini.ReadSection(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
        const std::string key = keys[k];
        // Key i is looked up by its decimal text, so only that exact form counts.
        int32_t v = 0;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
        // "7" is kept, but "07" is not, because 7 prints as "7"; "7x" fails the end test and "+7"
        // fails in from_chars.
        if (ec != std::errc() || end != key.data() + key.size() || v < 0 || v >= count || std::to_string(v) != key)
            continue;
        found.push_back(v);
    }
    // Sorting comes first because unique drops only neighbouring duplicates; ReadSkinStrings also
    // relies on the order to take the highest key from the back.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void ReadSkinStrings(const TCustomIniFile& ini, std::string_view section, std::string_view listName, TStrings& strings)
{
    const int32_t count = ini.ReadInteger(section, std::string(listName) + "count", 0);
    const std::vector<int32_t> keys = ExistingListKeys(ini, section, count);
    if (keys.empty())
        return;
    const int32_t last = keys.back();
    // Gaps are filled with empty strings so that positions follow the key numbers: count 5 with
    // keys "0" and "2" adds three strings, the middle one empty. last is below count, so i cannot
    // overflow.
    for (int32_t i = 0; i <= last; ++i)
        strings.Add(ini.ReadString(section, std::to_string(i), ""));
}

void WriteSkinRect(TCustomIniFile& ini, std::string_view section, std::string_view key, const win::RECT& rect)
{
    ini.WriteString(section, key, Format("%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom));
}

void WriteSkinPoint(TCustomIniFile& ini, std::string_view section, std::string_view key, const win::POINT& point)
{
    ini.WriteString(section, key, Format("%d,%d", point.x, point.y));
}

void WriteSkinBoolean(TCustomIniFile& ini, std::string_view section, std::string_view key, bool value)
{
    ini.WriteString(section, key, value ? "1" : "0");
}

// Words come out in table order, joined by commas: value 5 gives "fsbold,fsunderline". No style
// gives an empty text, which ReadSkinFontStyle reads back as no style.
void WriteSkinFontStyle(TCustomIniFile& ini, std::string_view section, std::string_view key, TFontStyles value)
{
    std::string text;
    for (size_t i = 0; i < kFontStyleWords.size(); ++i) {
        if (!(value & (1u << i)))
            continue;
        if (!text.empty())
            text += ',';
        text += kFontStyleWords[i];
    }
    ini.WriteString(section, key, text);
}

void WriteSkinAlignment(TCustomIniFile& ini, std::string_view section, std::string_view key, TAlignment value)
{
    // The index is clamped so that a value outside the enumeration cannot read past the table: 9
    // becomes 2 and writes "tacenter".
    ini.WriteString(section, key, kAlignmentWords[std::min<size_t>(value, kAlignmentWords.size() - 1)]);
}

void WriteStretchType(TCustomIniFile& ini, std::string_view section, std::string_view key, TbsStretchType value)
{
    ini.WriteString(section, key, kStretchWords[std::min<size_t>(value, kStretchWords.size() - 1)]);
}

void WriteMorphKind(TCustomIniFile& ini, std::string_view section, std::string_view key, TbsMorphKind value)
{
    ini.WriteString(section, key, kMorphWords[std::min<size_t>(value, kMorphWords.size() - 1)]);
}

void WriteStdCommand(TCustomIniFile& ini, std::string_view section, std::string_view key, TbsStdCommand value)
{
    // cmMinimizeToTray (6) writes the last word, which ReadStdCommand maps back through its
    // fallback branch.
    ini.WriteString(section, key, kCommandWords[std::min<size_t>(value, kCommandWords.size() - 1)]);
}

// Looks only at whether keys are listed, not at their values; a section that exists without keys
// fails just like a missing one.
bool CheckSkinIni(const TCustomIniFile& ini)
{
    for (std::string_view section : {"VERSION", "PICTURES", "FORMINFO", "SKINOBJECTS", "SKINCONTROLS"}) {
        TStringList lines;
        ini.ReadSection(section, lines);
        if (lines.Count() == 0)
            return false;
    }
    return true;
}
