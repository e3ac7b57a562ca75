/*
 * Holds a skin ini in memory and answers lookups through two open-addressing hash tables, one for
 * sections and one for keys. The constructor parses the text into sections_, whose entries keep
 * file order and hold views of names and values; written text is stored through Keep so that its
 * views stay valid. Lookups run from FindSection to Probe, and changes go through AddSection and
 * Set. Slots refer to sections and entries by index, so whatever moves or removes entries must
 * rebuild the key table. last_ remembers the section found last and is updated even by const
 * lookups.
 */
#include "skin/data/bsSkinIniFile.h"

#include "platform/components/Strings.h"
#include "platform/win/Encoding.h"
#include "platform/win/Ini.h"

#include <algorithm>
#include <bit>

namespace {

uint32_t Fold(uint64_t h)
{
    // Mixes the high bits into the low ones, since the tables use only the low bits to choose a
    // slot.
    const uint32_t v = uint32_t(h ^ (h >> 29) ^ (h >> 47));
    return v ? v : 1; // 0 marks a free slot
}

// The section number is mixed in because all sections share one key table; adding 1 makes section
// 0 change the hash too.
uint32_t KeyHash(std::string_view key, uint32_t section)
{
    return Fold(TbsSkinIniFile::NameHash(key) ^ (uint64_t(section) + 1) * 0x9E3779B97F4A7C15ull);
}

} // namespace

uint64_t TbsSkinIniFile::NameHash(std::string_view s)
{
    // FNV-1a over the letters as upper case; a double-byte character is taken as it is.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < s.size();) {
        // The second byte of a double-byte character can have the code of an ASCII letter, so such
        // a character is hashed whole, without changing case.
        const size_t len = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : win::CharLen(s, i);
        if (len == 1) {
            h = (h ^ static_cast<unsigned char>(win::AsciiUpper(s[i]))) * 1099511628211ull;
        } else {
            for (size_t k = i; k < i + len; ++k)
                h = (h ^ static_cast<unsigned char>(s[k])) * 1099511628211ull;
        }
        i += len;
    }
    return h;
}

// The length test rejects most candidates cheaply, and exact equality avoids the slower comparison
// that ignores case.
bool TbsSkinIniFile::SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a == b || win::AnsiSameText(a, b));
}

TbsSkinIniFile::TbsSkinIniFile(std::string_view text) : TCustomIniFile(""), text_(text)
{
    RebuildSections(64);
    // One more than the number of line breaks is the number of lines, which gives the key table
    // enough room from the start for one key per line.
    RebuildKeys(size_t(std::count(text_.begin(), text_.end(), '\n')) + 1);
    uint32_t s = kNone;
    win::ForEachIniItem(
        text_,
        [&](std::string_view name) {
            // s stays set between callbacks: the keys that follow belong to this section until the
            // next header.
            s = FindSection(name);
            if (s == kNone) {
                s = AddSection(name);
                return;
            }
            // A repeated section replaces the earlier one's contents.
            sections_[s].name = name;
            // keys_ must drop before the rebuild, which uses it for sizing. Without the rebuild,
            // old slots would point at entries just cleared.
            keys_ -= sections_[s].entries.size();
            sections_[s].entries.clear();
            RebuildKeys(keys_);
        },
        // The last of duplicate keys wins, in the first one's place.
        [&](std::string_view key, std::string_view value) { Set(s, key, value); });
}

// Linear probing with wrap-around: in a table of 8, hash 15 starts at slot 7 and goes on to slot 0
// if that is taken. The size must be a power of two and a slot must be free, or the loop would not
// end. Duplicates are not checked.
void TbsSkinIniFile::Place(std::vector<Slot>& table, Slot slot)
{
    const size_t mask = table.size() - 1;
    size_t i = slot.hash & mask;
    while (table[i].hash != 0)
        i = (i + 1) & mask;
    table[i] = slot;
}

// Each table is kept at most half full, so a probe soon meets a free slot.
void TbsSkinIniFile::RebuildSections(size_t room)
{
    // Room 3 gives 3 * 2 + 2 = 8 slots; even room 0 gives 2, so a probe of an empty table still
    // ends.
    sectionSlots_.assign(std::bit_ceil(std::max(room, sections_.size()) * 2 + 2), Slot{});
    for (uint32_t s = 0; s < sections_.size(); ++s)
        if (!sections_[s].erased)
            Place(sectionSlots_, {Fold(NameHash(sections_[s].name)), s, 0});
}

void TbsSkinIniFile::RebuildKeys(size_t room)
{
    // Erased sections need no test here, as their entries were cleared.
    keySlots_.assign(std::bit_ceil(std::max(room, keys_) * 2 + 2), Slot{});
    for (uint32_t s = 0; s < sections_.size(); ++s) {
        const std::vector<Entry>& entries = sections_[s].entries;
        for (uint32_t e = 0; e < entries.size(); ++e)
            Place(keySlots_, {KeyHash(entries[e].key, s), s, e});
    }
}

uint32_t TbsSkinIniFile::FindSection(std::string_view section) const
{
    // Reads tend to stay in one section, so the last one found is tried before any hashing. This
    // shortcut does not look at erased, which is why EraseSection resets last_.
    if (last_ != kNone && SameName(sections_[last_].name, section))
        return last_;
    const uint32_t hash = Fold(NameHash(section));
    const size_t mask = sectionSlots_.size() - 1;
    for (size_t i = hash & mask; sectionSlots_[i].hash != 0; i = (i + 1) & mask) {
        const Slot& slot = sectionSlots_[i];
        if (slot.hash == hash && SameName(sections_[slot.section].name, section))
            return last_ = slot.section;
    }
    return kNone;
}

// Returns the slot of the matching key or, if there is none, the free slot where it would go.
// Callers tell them apart by hash being 0, and Set stores a new key right there.
size_t TbsSkinIniFile::Probe(uint32_t section, std::string_view ident, uint32_t hash) const
{
    const size_t mask = keySlots_.size() - 1;
    size_t i = hash & mask;
    for (; keySlots_[i].hash != 0; i = (i + 1) & mask) {
        const Slot& slot = keySlots_[i];
        if (slot.hash == hash && slot.section == section &&
            SameName(sections_[section].entries[slot.entry].key, ident))
            break;
    }
    return i;
}

// The pointer leads into the section's entry vector, so it holds only until that section is next
// changed.
const TbsSkinIniFile::Entry* TbsSkinIniFile::FindEntry(std::string_view section, std::string_view ident) const
{
    const uint32_t s = FindSection(section);
    if (s == kNone)
        return nullptr;
    const Slot& slot = keySlots_[Probe(s, ident, KeyHash(ident, s))];
    return slot.hash != 0 ? &sections_[s].entries[slot.entry] : nullptr;
}

// Does not look for an existing section of that name; callers try FindSection first.
uint32_t TbsSkinIniFile::AddSection(std::string_view name)
{
    const uint32_t s = uint32_t(sections_.size());
    sections_.push_back(Section{name, {}, false});
    // The section is already in sections_, so a rebuild places it too; only the other branch has
    // to place it. With 256 slots, the 128th section triggers the rebuild.
    if ((sections_.size() + 1) * 2 > sectionSlots_.size())
        RebuildSections(sections_.size() * 2);
    else
        Place(sectionSlots_, {Fold(NameHash(name)), s, 0});
    return s;
}

void TbsSkinIniFile::Set(uint32_t section, std::string_view key, std::string_view value)
{
    const uint32_t hash = KeyHash(key, section);
    const size_t i = Probe(section, key, hash);
    std::vector<Entry>& entries = sections_[section].entries;
    if (keySlots_[i].hash != 0) {
        // Only the value changes; the key keeps its first spelling and position.
        entries[keySlots_[i].entry].value = value;
        return;
    }
    entries.push_back({key, value});
    ++keys_;
    // As in AddSection, the rebuild picks up the new entry by itself. Otherwise slot i, found free
    // above, is still right because the table has not changed since.
    if ((keys_ + 1) * 2 > keySlots_.size())
        RebuildKeys(keys_ * 2);
    else
        keySlots_[i] = {hash, section, uint32_t(entries.size() - 1)};
}

// Entries keep the returned view, so written_ must neither move nor drop its strings while they
// are in use.
std::string_view TbsSkinIniFile::Keep(std::string_view text) { return written_.emplace_back(text); }

std::string TbsSkinIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const
{
    const Entry* e = FindEntry(section, ident);
    return std::string(e ? e->value : def);
}

void TbsSkinIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    uint32_t s = FindSection(section);
    if (s == kNone)
        s = AddSection(Keep(section));
    const Slot& slot = keySlots_[Probe(s, ident, KeyHash(ident, s))];
    // An existing key passes its own stored name, so only the value is kept anew; a new key has
    // its name stored as well.
    Set(s, slot.hash != 0 ? sections_[s].entries[slot.entry].key : Keep(ident), Keep(value));
}

void TbsSkinIniFile::ReadSection(std::string_view section, TStrings& strings) const
{
    strings.Clear();
    const uint32_t s = FindSection(section);
    if (s != kNone)
        for (const Entry& e : sections_[s].entries)
            strings.Add(std::string(e.key));
}

void TbsSkinIniFile::ReadSections(TStrings& strings) const
{
    strings.Clear();
    for (const Section& s : sections_)
        if (!s.erased)
            strings.Add(std::string(s.name));
}

void TbsSkinIniFile::ReadSectionValues(std::string_view section, TStrings& strings) const
{
    strings.Clear();
    const uint32_t s = FindSection(section);
    if (s != kNone)
        for (const Entry& e : sections_[s].entries)
            strings.Add(std::string(e.key) + "=" + std::string(e.value));
}

void TbsSkinIniFile::EraseSection(std::string_view section)
{
    const uint32_t s = FindSection(section);
    if (s == kNone)
        return;
    last_ = kNone;
    keys_ -= sections_[s].entries.size();
    sections_[s].entries.clear();
    // The section is marked instead of removed so that the indexes of later sections stay valid.
    // Writing to the same name afterwards adds a new section at the end.
    sections_[s].erased = true;
    RebuildSections(sections_.size());
    RebuildKeys(keys_);
}

void TbsSkinIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    const uint32_t s = FindSection(section);
    if (s == kNone)
        return;
    const Slot& slot = keySlots_[Probe(s, ident, KeyHash(ident, s))];
    if (slot.hash == 0)
        return;
    std::vector<Entry>& entries = sections_[s].entries;
    // Erasing keeps the file order but shifts the later entries down by one, so their slots are
    // out of date until the rebuild. Merely freeing the slot would also cut probe runs that pass
    // through it.
    entries.erase(entries.begin() + slot.entry);
    --keys_;
    RebuildKeys(keys_);
}

bool TbsSkinIniFile::SectionExists(std::string_view section) const { return FindSection(section) != kNone; }

bool TbsSkinIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    return FindEntry(section, ident) != nullptr;
}
