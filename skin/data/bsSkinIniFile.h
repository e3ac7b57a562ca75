#pragma once
// The in-memory ini a skin load reads from: the system's ini rules (read by
// win::ForEachIniItem), with every section and key found by a hash instead of a
// scan, because a skin of a hundred elements asks for thousands of keys. The
// names and values are views into one copy of the text, not a string each.

#include "platform/components/IniFiles.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TbsSkinIniFile : public TCustomIniFile {
public:
    explicit TbsSkinIniFile(std::string_view text);

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const override;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value) override;
    void ReadSection(std::string_view section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void ReadSectionValues(std::string_view section, TStrings& strings) const override;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view ident) override;
    bool SectionExists(std::string_view section) const override;
    bool ValueExists(std::string_view section, std::string_view ident) const override;
    void UpdateFile() override {}

    // Names compare without letter case (ASCII letters outside double-byte characters).
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

private:
    struct Section {
        std::string_view name;
        std::vector<std::string_view> keys; // in order
        std::unordered_map<std::string_view, std::string_view, NameHash, NameEqual> values;
    };
    const Section* Find(std::string_view section) const;
    std::string_view Keep(std::string_view text); // a written name or value, kept here

    std::string text_;
    std::deque<std::string> written_;
    std::vector<Section> sections_;
    std::unordered_map<std::string_view, size_t, NameHash, NameEqual> index_;
    // An element's keys are read one after another from its section: the
    // last section found is tried before the hash.
    mutable const Section* last_ = nullptr;
};
