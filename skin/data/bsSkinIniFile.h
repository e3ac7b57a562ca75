#pragma once
// The in-memory ini a skin load reads from: the system's ini rules (parsed by
// win::IniDocument), with every section and key found by a hash instead of a
// scan, because a skin of a hundred elements asks for thousands of keys.

#include "platform/components/IniFiles.h"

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
        std::string name;
        std::vector<std::string> keys; // in order
        std::unordered_map<std::string, std::string, NameHash, NameEqual> values;
    };
    const Section* Find(std::string_view section) const;

    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t, NameHash, NameEqual> index_;
};
