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
        const size_t len = win::CharLen(s, i);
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
    return a.size() == b.size() && win::AnsiSameText(a, b);
}

TbsSkinIniFile::TbsSkinIniFile(std::string_view text) : TCustomIniFile("")
{
    const win::IniDocument doc = win::IniDocument::Parse(text);
    Section* s = nullptr;
    doc.Visit(
        [&](std::string_view name) {
            index_.emplace(std::string(name), sections_.size());
            s = &sections_.emplace_back();
            s->name = std::string(name);
        },
        [&](std::string_view key, std::string_view value) {
            if (s->values.emplace(std::string(key), std::string(value)).second)
                s->keys.emplace_back(key);
        });
}

const TbsSkinIniFile::Section* TbsSkinIniFile::Find(std::string_view section) const
{
    const auto it = index_.find(section);
    return it == index_.end() ? nullptr : &sections_[it->second];
}

std::string TbsSkinIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const
{
    if (const Section* s = Find(section)) {
        const auto it = s->values.find(ident);
        if (it != s->values.end())
            return it->second;
    }
    return std::string(def);
}

void TbsSkinIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    const auto it = index_.find(section);
    size_t i;
    if (it == index_.end()) {
        i = sections_.size();
        sections_.push_back(Section{std::string(section), {}, {}});
        index_.emplace(std::string(section), i);
    } else {
        i = it->second;
    }
    Section& s = sections_[i];
    const auto v = s.values.find(ident);
    if (v != s.values.end()) {
        v->second = value;
    } else {
        s.values.emplace(std::string(ident), std::string(value));
        s.keys.emplace_back(ident);
    }
}

void TbsSkinIniFile::ReadSection(std::string_view section, TStrings& strings) const
{
    strings.Clear();
    if (const Section* s = Find(section))
        for (const std::string& k : s->keys)
            strings.Add(k);
}

void TbsSkinIniFile::ReadSections(TStrings& strings) const
{
    strings.Clear();
    for (const Section& s : sections_)
        if (index_.count(s.name))
            strings.Add(s.name);
}

void TbsSkinIniFile::ReadSectionValues(std::string_view section, TStrings& strings) const
{
    strings.Clear();
    if (const Section* s = Find(section))
        for (const std::string& k : s->keys)
            strings.Add(k + "=" + s->values.find(k)->second);
}

void TbsSkinIniFile::EraseSection(std::string_view section)
{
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
    const std::string key = v->first;
    s.values.erase(v);
    s.keys.erase(std::find(s.keys.begin(), s.keys.end(), key));
}

bool TbsSkinIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool TbsSkinIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    const Section* s = Find(section);
    return s && s->values.count(ident) > 0;
}
