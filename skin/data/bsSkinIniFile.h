#pragma once
// The in-memory ini a skin load reads from: the system's ini rules (read by
// win::ForEachIniItem), with every section and key found by a hash instead of a
// scan, because a skin of a hundred elements asks for thousands of keys. The
// names and values are views into one copy of the text, found through one
// open-addressed table, not a string and a node each.

#include "platform/components/IniFiles.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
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
    static uint64_t NameHash(std::string_view s);
    static bool SameName(std::string_view a, std::string_view b);

private:
    struct Entry {
        std::string_view key, value;
    };
    struct Section {
        std::string_view name;
        std::vector<Entry> entries; // in order
        bool erased = false;
    };
    // A key's place: its section and its entry there; hash 0 marks a free slot.
    struct Slot {
        uint32_t hash = 0;
        uint32_t section = 0;
        uint32_t entry = 0;
    };
    static constexpr uint32_t kNone = UINT32_MAX;

    uint32_t FindSection(std::string_view section) const;
    // The slot of a section's key, or the free slot where it would go.
    size_t Probe(uint32_t section, std::string_view ident, uint32_t hash) const;
    const Entry* FindEntry(std::string_view section, std::string_view ident) const;
    uint32_t AddSection(std::string_view name);
    void Set(uint32_t section, std::string_view key, std::string_view value);
    static void Place(std::vector<Slot>& table, Slot slot);
    // A table made again from the sections, with room for this many.
    void RebuildSections(size_t room);
    void RebuildKeys(size_t room);
    std::string_view Keep(std::string_view text); // a written name or value, kept here

    std::string text_;
    std::deque<std::string> written_;
    std::vector<Section> sections_;
    std::vector<Slot> sectionSlots_; // entry unused
    std::vector<Slot> keySlots_;
    size_t keys_ = 0;
    // An element's keys are read one after another from its section: the
    // last section found is tried before the table.
    mutable uint32_t last_ = kNone;
};
