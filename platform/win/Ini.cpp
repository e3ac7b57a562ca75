/*
 * Turns CP936 ini text into an ordered list of sections and entries, answers lookups, applies
 * edits and writes the result back as text. Parsing runs each line through ReadIniLine, and the
 * callbacks in Parse store what it reports. Sections are reached through an index from folded name
 * to position, which has to match the section list after every change to that list. Keys have no
 * index and are found by scanning their section. Comment lines and lines before the first section
 * are not stored, so a parse followed by a write drops them.
 */
#include "platform/win/Ini.h"

#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

#include <algorithm>

// Every scan below walks CP936 characters, not bytes: the trail byte of a
// double-byte character may equal "]" and must never end a section name.
// Only a byte that can be a trail (0x40-0xFE but 0x7F) pairs with a lead
// byte, so "=", spaces and line ends are always themselves, even after a
// stray lead byte in damaged text.

namespace win {
namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative, count as blank, and
// trimming would eat double-byte text.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Start of the last character of s (s not empty).
size_t LastCharStart(std::string_view s)
{
    // Walks from the front because a byte at the end does not tell by itself whether it is a
    // character or the trail of one.
    size_t last = 0;
    for (size_t i = 0; i < s.size(); i += CharLen(s, i))
        last = i;
    return last;
}

// Removes control characters and spaces at both ends; never the trail byte
// of a double-byte character (a blank byte is never a trail byte, so the end
// is trimmed byte by byte).
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A section name is written back inside "[...]": a stray lead byte at its
// end would swallow the "]", so it is dropped.
std::string_view SectionName(std::string_view inner)
{
    std::string_view name = Trim(inner);
    while (!name.empty()) {
        size_t last = LastCharStart(name);
        if (last + 1 != name.size() || !IsDBCSLeadByte(static_cast<unsigned char>(name[last])))
            break;
        // Trims again since the dropped byte may have hidden a blank, and loops since that blank
        // may have hidden another stray lead byte: "a", 0x81, space, 0x81 ends as "a".
        name = Trim(name.substr(0, last));
    }
    return name;
}

// Finds the first "=", so "a=b=c" splits into key "a" and value "b=c".
size_t FindEquals(std::string_view s)
{
    for (size_t i = 0; i < s.size(); i += CharLen(s, i))
        if (s[i] == '=')
            return i;
    return std::string_view::npos;
}

} // namespace

std::optional<int32_t> ParseIniInteger(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix without digits, such as "-", "$" or "0x", is no number.
    if (i >= text.size())
        return std::nullopt;
    uint64_t v = 0;
    // Decimal is held to the signed range, with one more on the negative side so that -2147483648
    // can be read.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        v = v * (hex ? 16 : 10) + d;
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot wrap on long input.
        if (v > limit)
            return std::nullopt;
    }
    uint32_t u = static_cast<uint32_t>(v);
    // Negates as unsigned, which is defined even for 0x80000000. "$FFFFFFFF" gives -1 and
    // "-$FFFFFFFF" gives 1.
    if (negative)
        u = 0u - u;
    return static_cast<int32_t>(u);
}

IniLine ReadIniLine(std::string_view raw, std::string_view& a, std::string_view& b)
{
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';')
        return IniLine::Skip;
    // The last "]" must be a character of its own, not a trail byte. This test comes before the
    // search for "=", so "[a=b]" is a section, while "[a" without its bracket falls through to a
    // key.
    if (line.front() == '[' && line.size() >= 2 && line.back() == ']' && LastCharStart(line) == line.size() - 1) {
        a = SectionName(line.substr(1, line.size() - 2));
        return IniLine::Section;
    }
    const size_t eq = FindEquals(line);
    if (eq == std::string_view::npos) {
        a = line;
        b = {};
    } else {
        a = Trim(line.substr(0, eq));
        b = Trim(line.substr(eq + 1));
    }
    return IniLine::Entry;
}

IniDocument IniDocument::Parse(std::string_view text)
{
    IniDocument doc;
    // Null until the first section; ForEachIniItem reports no entry before one, so the entry
    // callback can use it unchecked.
    Section* current = nullptr;
    ForEachIniItem(
        text,
        [&](std::string_view name) {
            current = doc.FindSection(name);
            if (current) {
                // A repeated section replaces the earlier one's contents.
                current->name = std::string(name);
                // The section keeps its first position but takes the newer spelling of its name.
                current->entries.clear();
            } else {
                current = &doc.AddSection(std::string(name));
            }
        },
        [&](std::string_view key, std::string_view value) {
            // A repeated key changes only the value; the first spelling and position stay.
            auto it = std::find_if(current->entries.begin(), current->entries.end(),
                                   [&](const Entry& e) { return AnsiSameText(e.key, key); });
            if (it != current->entries.end())
                it->value = std::string(value);
            else
                current->entries.push_back(Entry{std::string(key), std::string(value)});
        });
    return doc;
}

std::string IniDocument::Serialize() const
{
    std::string out;
    for (size_t s = 0; s < sections_.size(); ++s) {
        if (s > 0)
            out += "\r\n";
        out += '[';
        out += sections_[s].name;
        out += "]\r\n";
        // A key read without "=" is written with one, as "key=", which parses back to the same
        // empty value.
        for (const Entry& e : sections_[s].entries) {
            out += e.key;
            out += '=';
            out += e.value;
            out += "\r\n";
        }
    }
    return out;
}

// The pointer lasts only until sections are added or erased, as either can move them.
IniDocument::Section* IniDocument::FindSection(std::string_view name)
{
    auto it = index_.find(AnsiLowerCase(name));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section& IniDocument::AddSection(std::string name)
{
    // The index is set first, while size() is still the new section's position and name has not
    // been moved from. Callers check that the name is absent.
    index_[AnsiLowerCase(name)] = sections_.size();
    sections_.push_back(Section{std::move(name), {}});
    return sections_.back();
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const
{
    // The cast is sound because the other overload only reads.
    return const_cast<IniDocument*>(this)->FindSection(name);
}

bool IniDocument::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniDocument::ValueExists(std::string_view section, std::string_view key) const
{
    return Find(section, key).has_value();
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return std::nullopt;
    for (const Entry& e : s->entries)
        if (AnsiSameText(e.key, key))
            return e.value;
    return std::nullopt;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    auto v = Find(section, key);
    // The default is for a missing key only; a key with an empty value returns the empty string.
    return v ? *v : std::string(def);
}

int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key, int32_t def) const
{
    auto v = Find(section, key);
    if (!v)
        return def;
    return ParseIniInteger(*v).value_or(def);
}

void IniDocument::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    Section* s = FindSection(section);
    if (!s)
        s = &AddSection(std::string(section));
    for (Entry& e : s->entries) {
        if (AnsiSameText(e.key, key)) {
            e.value = std::string(value);
            return;
        }
    }
    s->entries.push_back(Entry{std::string(key), std::string(value)});
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void IniDocument::EraseSection(std::string_view section)
{
    std::erase_if(sections_, [&](const Section& s) { return AnsiSameText(s.name, section); });
    // Erasing shifts later sections down, so stored positions are rebuilt: with three sections,
    // removing the second moves the third from 2 to 1.
    index_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        index_[AnsiLowerCase(sections_[i].name)] = i;
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    // A section left without keys stays and is still written as a bare header.
    if (Section* s = FindSection(section))
        std::erase_if(s->entries, [&](const Entry& e) { return AnsiSameText(e.key, key); });
}

std::vector<std::string> IniDocument::Sections() const
{
    std::vector<std::string> r;
    for (const Section& s : sections_)
        r.push_back(s.name);
    return r;
}

// An unknown section and one without keys both give an empty list; SectionExists tells them apart.
std::vector<std::string> IniDocument::Keys(std::string_view section) const
{
    std::vector<std::string> r;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            r.push_back(e.key);
    return r;
}

std::vector<std::string> IniDocument::SectionValues(std::string_view section) const
{
    std::vector<std::string> r;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            r.push_back(e.key + "=" + e.value);
    return r;
}

} // namespace win
