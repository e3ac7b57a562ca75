#pragma once
// The one ini parser of the system, with the in-memory ini rules every
// ini-style file follows: lines are trimmed; empty lines, lines starting with
// ";" and lines before the first section are ignored; section and key names
// compare without letter case (ASCII only, CP936 safe); the last of duplicate
// sections or keys wins; a line without "=" inside a section is a key with an
// empty value. Integers read as decimal or "$" / "0x" hexadecimal, the
// default otherwise.
//
// Serialisation writes "[Section]" and "Key=Value" lines with CR LF, sections
// and keys in first-seen order, one blank line between sections.

#include "platform/win/Files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win {

class IniDocument {
public:
    static IniDocument Parse(std::string_view text);
    std::string Serialize() const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;

    // Writing into an existing section or key keeps its stored letter case.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;
    // "Key=Value" lines of a section, in order.
    std::vector<std::string> SectionValues(std::string_view section) const;
    // Every section in file order, each with its entries in order, as views
    // into the document (no copies: a skin's ini holds thousands of keys).
    template <class OnSection, class OnEntry>
    void Visit(OnSection onSection, OnEntry onEntry) const
    {
        for (const Section& s : sections_) {
            onSection(std::string_view(s.name));
            for (const Entry& e : s.entries)
                onEntry(std::string_view(e.key), std::string_view(e.value));
        }
    }

private:
    struct Entry { std::string key, value; };
    struct Section { std::string name; std::vector<Entry> entries; };
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    Section& AddSection(std::string name);
    std::vector<Section> sections_;
    // Folded section name -> index in sections_: files with thousands of
    // sections (the demo service's accounts) are read in linear time.
    std::unordered_map<std::string, size_t> index_;
};

// What one line of an ini text is, by the rules above: a section line (a is
// its name), a key line (a is the key, b the value) or nothing to read. Views
// into line.
enum class IniLine { Skip, Section, Entry };
IniLine ReadIniLine(std::string_view line, std::string_view& a, std::string_view& b);

// Every section line and every key line inside a section of an ini text, in
// order, as views into text. Duplicates come as they are: the reader lets the
// last win.
template <class OnSection, class OnEntry>
void ForEachIniItem(std::string_view text, OnSection onSection, OnEntry onEntry)
{
    bool inSection = false;
    ForEachLine(text, [&](std::string_view raw) {
        std::string_view a, b;
        switch (ReadIniLine(raw, a, b)) {
        case IniLine::Section:
            inSection = true;
            onSection(a);
            break;
        case IniLine::Entry:
            if (inSection)
                onEntry(a, b);
            break;
        case IniLine::Skip:
            break;
        }
    });
}

// Parses an integer the ini way: optional sign, decimal, "$" or "0x"
// hexadecimal; nullopt for anything else (no trailing text, no overflow of
// 32 bits; hexadecimal may use all 32 bits).
std::optional<int32_t> ParseIniInteger(std::string_view text);

} // namespace win
