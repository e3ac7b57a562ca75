// Builds the pinyin reading table: one syllable number for every double-byte
// GBK code, taken from a Mandarin reading list.
//
//   pinyingen <reading list> <output .cpp>
//
// The reading list is the Go pinyin library's dictionary source as Debian ships
// it: one line per code point, `0x4E2D: "zhōng,zhòng",`, most common reading
// first. Each GBK code is turned into its code point with iconv, the readings
// lose their tone marks (ü becomes v), and the first reading the syllable list
// knows wins. The symbol rows 0xA1..0xA9 stay empty, and a few cells are pinned
// by hand where the list's common reading is not the one the client has always
// shown.

#include "Client/ClientUI/room/PinyinSyllables.h"

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using pinyin::FirstLead;
using pinyin::FirstTrail;
using pinyin::LeadCount;
using pinyin::TrailCount;

// Cells whose reading is fixed whatever the list says: 0 for none.
struct Override {
    int code;
    std::string_view syllable;
};
constexpr Override Overrides[] = {
    {0xB0D2, "pa"}, // 耙: the list prefers ba
    {0xB7F0, ""},   // 佛: fo has no entry in the syllable list
    {0xB8F8, ""},   // 给: gei has no entry in the syllable list
};

// Decodes one UTF-8 code point at s[i], advancing i; nullopt on bad input.
std::optional<char32_t> NextCodePoint(const std::string& s, size_t& i)
{
    unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size())
        return std::nullopt;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = s[i + k];
        if ((t & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (t & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// The base letter of a toned pinyin letter; 'v' for ü; 0 for a combining mark
// (dropped); -1 for anything that is no pinyin letter.
int BaseLetter(char32_t cp)
{
    if (cp >= 'a' && cp <= 'z')
        return int(cp);
    if (cp >= 'A' && cp <= 'Z')
        return int(cp - 'A' + 'a');
    if (cp >= 0x300 && cp <= 0x36F)
        return cp == 0x308 ? 'v' : 0; // a combining diaeresis turns the u before it into v
    switch (cp) {
    case U'ā': case U'á': case U'ǎ': case U'à': return 'a';
    case U'ē': case U'é': case U'ě': case U'è': case U'ê': case U'ế': case U'ề': return 'e';
    case U'ī': case U'í': case U'ǐ': case U'ì': return 'i';
    case U'ō': case U'ó': case U'ǒ': case U'ò': return 'o';
    case U'ū': case U'ú': case U'ǔ': case U'ù': return 'u';
    case U'ü': case U'ǖ': case U'ǘ': case U'ǚ': case U'ǜ': return 'v';
    case U'ń': case U'ň': case U'ǹ': return 'n';
    case U'ḿ': return 'm';
    default: return -1;
    }
}

// A toned reading in UTF-8 as plain letters; empty when it holds anything else.
std::string StripTones(const std::string& reading)
{
    std::string out;
    for (size_t i = 0; i < reading.size();) {
        auto cp = NextCodePoint(reading, i);
        if (!cp)
            return {};
        int letter = BaseLetter(*cp);
        if (letter < 0)
            return {};
        if (letter == 'v' && *cp == 0x308) {
            if (out.empty() || out.back() != 'u')
                return {};
            out.back() = 'v';
        } else if (letter > 0) {
            out += char(letter);
        }
    }
    return out;
}

int ParseHex(const std::string& s)
{
    int value = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0 || value > 0x10FFFF)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

// Code point -> readings, most common first.
bool ReadList(const char* path, std::map<char32_t, std::vector<std::string>>& readings)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line.compare(p, 2, "0x") != 0)
            continue;
        size_t colon = line.find(':', p);
        size_t open = line.find('"', p);
        size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (colon == std::string::npos || close == std::string::npos)
            continue;
        int cp = ParseHex(line.substr(p + 2, colon - p - 2));
        if (cp <= 0)
            continue;
        std::string list = line.substr(open + 1, close - open - 1);
        auto& out = readings[char32_t(cp)];
        for (size_t start = 0; start <= list.size();) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos)
                comma = list.size();
            out.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
    }
    return true;
}

// The code point of one double-byte GBK character; nullopt when GBK has none.
class GbkDecoder {
public:
    GbkDecoder() : cd_(iconv_open("UTF-32LE", "GBK")) {}
    ~GbkDecoder()
    {
        if (cd_ != iconv_t(-1))
            iconv_close(cd_);
    }
    GbkDecoder(const GbkDecoder&) = delete;
    GbkDecoder& operator=(const GbkDecoder&) = delete;
    bool Ok() const { return cd_ != iconv_t(-1); }

    std::optional<char32_t> Decode(int lead, int trail)
    {
        char in[2] = {char(lead), char(trail)};
        unsigned char out[8] = {};
        char* inp = in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 2, outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0 || outLeft != 4)
            return std::nullopt;
        return char32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24);
    }

private:
    iconv_t cd_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: pinyingen <reading list> <output .cpp>\n";
        return 2;
    }
    std::map<char32_t, std::vector<std::string>> readings;
    if (!ReadList(argv[1], readings) || readings.size() < 20000) {
        std::cerr << "pinyingen: " << argv[1] << " is missing or holds no reading list\n";
        return 1;
    }
    std::map<std::string, int, std::less<>> numbers;
    for (size_t i = 0; i < pinyin::Syllables.size(); ++i)
        if (!pinyin::Syllables[i].empty())
            numbers.emplace(std::string(pinyin::Syllables[i]), int(i + 1));

    GbkDecoder gbk;
    if (!gbk.Ok()) {
        std::cerr << "pinyingen: iconv knows no GBK\n";
        return 1;
    }
    std::vector<uint16_t> table(LeadCount * TrailCount, 0);
    for (int lead = FirstLead; lead < FirstLead + LeadCount; ++lead) {
        if (lead >= 0xA1 && lead <= 0xA9)
            continue; // symbols, with readings of their own or none
        for (int trail = FirstTrail; trail < FirstTrail + TrailCount; ++trail) {
            auto cp = gbk.Decode(lead, trail);
            auto it = cp ? readings.find(*cp) : readings.end();
            if (it == readings.end())
                continue;
            for (const auto& reading : it->second) {
                auto n = numbers.find(StripTones(reading));
                if (n != numbers.end()) {
                    table[(lead - FirstLead) * TrailCount + trail - FirstTrail] = uint16_t(n->second);
                    break;
                }
            }
        }
    }
    for (const auto& o : Overrides) {
        auto n = numbers.find(o.syllable);
        table[((o.code >> 8) - FirstLead) * TrailCount + (o.code & 0xFF) - FirstTrail] =
            uint16_t(n == numbers.end() ? 0 : n->second);
    }

    std::string text = "// Generated by tools/pinyingen from the Go pinyin library's reading list; do not edit.\n"
                       "#include \"Client/ClientUI/room/PinyinSyllables.h\"\n\n"
                       "namespace pinyin {\n\nconst std::uint16_t Readings[LeadCount * TrailCount] = {\n";
    for (size_t i = 0; i < table.size(); ++i) {
        text += std::to_string(table[i]);
        text += (i + 1) % TrailCount == 0 ? ",\n" : ",";
    }
    text += "};\n\n} // namespace pinyin\n";

    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << "pinyingen: cannot write " << tmp << "\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::cerr << "pinyingen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
