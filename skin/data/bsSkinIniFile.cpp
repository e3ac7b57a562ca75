#include "skin/data/bsSkinIniFile.h"

#include "platform/components/Strings.h"
#include "platform/win/Encoding.h"
#include "platform/win/Ini.h"

#include <algorithm>

size_t TbsSkinIniFile::NameHash::operator()(std::string_view s) const
{
    // FNV-1a over the letters as upper case; a double-byte character is taken as it is.
    size_t h = 1469598103934665603ull;
    for (size_t i = 0; i < s.size();) {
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

bool TbsSkinIniFile::NameEqual::operator()(std::string_view a, std::string_view b) const
{
    return a.size() == b.size() && (a == b || win::AnsiSameText(a, b));
}

TbsSkinIniFile::TbsSkinIniFile(std::string_view text) : TCustomIniFile(""), text_(text)
{
    Section* s = nullptr;
    win::ForEachIniItem(
        text_,
        [&](std::string_view name) {
            const auto [it, added] = index_.emplace(name, sections_.size());
            if (added) {
                s = &sections_.emplace_back();
            } else {
                // A repeated section replaces the earlier one's contents.
                s = &sections_[it->second];
                s->keys.clear();
                s->values.clear();
            }
            s->name = name;
        },
        [&](std::string_view key, std::string_view value) {
            // The last of duplicate keys wins, in the first one's place.
            const auto [it, added] = s->values.emplace(key, value);
            if (added)
                s->keys.push_back(key);
            else
                it->second = value;
        });
}

std::string_view TbsSkinIniFile::Keep(std::string_view text) { return written_.emplace_back(text); }

const TbsSkinIniFile::Section* TbsSkinIniFile::Find(std::string_view section) const
{
    if (last_ && NameEqual()(last_->name, section))
        return last_;
    const auto it = index_.find(section);
    if (it == index_.end())
        return nullptr;
    last_ = &sections_[it->second];
    return last_;
}

std::string TbsSkinIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const
{
    if (const Section* s = Find(section)) {
        const auto it = s->values.find(ident);
        if (it != s->values.end())
            return std::string(it->second);
    }
    return std::string(def);
}

void TbsSkinIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    last_ = nullptr;
    const auto it = index_.find(section);
    size_t i;
    if (it == index_.end()) {
        i = sections_.size();
        const std::string_view name = Keep(section);
        sections_.push_back(Section{name, {}, {}});
        index_.emplace(name, i);
    } else {
        i = it->second;
    }
    Section& s = sections_[i];
    const auto v = s.values.find(ident);
    if (v != s.values.end()) {
        v->second = Keep(value);
    } else {
        const std::string_view key = Keep(ident);
        s.values.emplace(key, Keep(value));
        s.keys.push_back(key);
    }
}

void TbsSkinIniFile::ReadSection(std::string_view section, TStrings& strings) const
{
    strings.Clear();
    if (const Section* s = Find(section))
        for (const std::string_view k : s->keys)
            strings.Add(std::string(k));
}

void TbsSkinIniFile::ReadSections(TStrings& strings) const
{
    strings.Clear();
    for (const Section& s : sections_)
        if (index_.count(s.name))
            strings.Add(std::string(s.name));
}

void TbsSkinIniFile::ReadSectionValues(std::string_view section, TStrings& strings) const
{
    strings.Clear();
    if (const Section* s = Find(section))
        for (const std::string_view k : s->keys)
            strings.Add(std::string(k) + "=" + std::string(s->values.find(k)->second));
}

void TbsSkinIniFile::EraseSection(std::string_view section)
{
    last_ = nullptr;
    const auto it = index_.find(section);
    if (it == index_.end())
        return;
    Section& s = sections_[it->second];
    s.keys.clear();
    s.values.clear();
    index_.erase(it);
}

void TbsSkinIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    const auto it = index_.find(section);
    if (it == index_.end())
        return;
    Section& s = sections_[it->second];
    const auto v = s.values.find(ident);
    if (v == s.values.end())
        return;
    const std::string_view key = v->first;
    s.values.erase(v);
    s.keys.erase(std::find(s.keys.begin(), s.keys.end(), key));
}

bool TbsSkinIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool TbsSkinIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    const Section* s = Find(section);
    return s && s->values.count(ident) > 0;
}
