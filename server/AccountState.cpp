#include "server/AccountState.h"

#include "platform/win/Clock.h"
#include "platform/win/DiskIo.h"
#include "platform/win/Encoding.h"
#include "platform/win/Ini.h"
#include "platform/win/Synchronize.h" // the clocks, without <chrono>
#include "server/AccountStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <ctime>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace server {

namespace {

// A kept file's text: none when nothing was kept yet; false when it is there
// but cannot be read.
bool ReadKept(const std::string& path, std::optional<std::string>& text, std::string* error)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec)
        return true;
    text = win::disk::ReadAll(path);
    if (!text && error)
        *error = "cannot read " + path;
    return text.has_value();
}

// Notes what a kept file holds that the service did not write.
auto DamageNote(const std::string& path, std::vector<std::string>* damage)
{
    return [&path, damage](std::string what) {
        if (damage)
            damage->push_back(path + ": " + std::move(what));
    };
}

// A value that reads back as it was written: the reader splits lines at CR
// and LF and trims blanks and controls around a value.
bool Writable(std::string_view v)
{
    for (char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return v.empty() || (v.front() != ' ' && v.back() != ' ');
}

void AppendValue(std::string& out, std::string_view key, std::string_view value)
{
    if (!Writable(value))
        return; // left out: the account keeps its own value at the next start
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
}

// A list value: its items, each written by fn, joined by commas.
template <class Range, class Fn>
std::string Joined(const Range& items, Fn fn)
{
    std::string out;
    for (const auto& x : items) {
        if (!out.empty())
            out += ',';
        out += fn(x);
    }
    return out;
}

// Calls fn with each comma-separated item of a list value, empty ones too.
template <class Fn>
void ForEachItem(std::string_view list, Fn fn)
{
    for (size_t b = 0; b < list.size();) {
        const size_t e = std::min(list.find(',', b), list.size());
        fn(list.substr(b, e - b));
        b = e + 1;
    }
}

void AppendSection(std::string& out, const Account& a)
{
    if (!out.empty())
        out += "\r\n";
    out += '[';
    out += std::to_string(a.UserID);
    out += "]\r\n";
    AppendValue(out, "Name", a.Name);
    if (a.Registered)
        AppendValue(out, "Registered", "1");
    // Older readers pass over a section that is neither in accounts.ini nor
    // registered, so a visitor's costs them nothing.
    if (a.Visitor)
        AppendValue(out, "Visitor", "1");
    AppendValue(out, "Gold", std::to_string(a.Gold));
    AppendValue(out, "Points", std::to_string(a.Points));
    AppendValue(out, "NickName", a.NickName);
    AppendValue(out, "FaceIndex", std::to_string(a.FaceIndex));
    AppendValue(out, "PasswordMD5", a.PasswordMD5);
    if (a.Registered || a.Visitor) {
        AppendValue(out, "LastUsed", std::to_string(a.LastUsed));
        if (a.EverUsed)
            AppendValue(out, "Used", "1");
    }
    if (a.Registered && !a.Network.empty())
        AppendValue(out, "Network", a.Network);
    if (!a.KnownAddresses.empty())
        AppendValue(out, "Known", Joined(a.KnownAddresses, [](const std::string& x) { return x; }));
}

bool WriteState(const std::string& path, const std::string& text)
{
    return win::disk::WriteAtomic(path, text, win::disk::Access::Private);
}

bool IsMd5Hex(std::string_view s)
{
    return s.size() == 32 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// One account's section as the file holds it: keys folded to lower case.
using Section = std::unordered_map<std::string, std::string>;

std::optional<int32_t> SectionID(std::string_view name)
{
    const std::optional<int64_t> id = ParseInt(name);
    if (!id || *id <= 0 || *id > INT32_MAX || std::to_string(*id) != name)
        return std::nullopt;
    return static_cast<int32_t>(*id);
}

int32_t Number(const Section& s, const char* key, int32_t def)
{
    auto it = s.find(key);
    return it == s.end() ? def : win::ParseIniInteger(it->second).value_or(def);
}

std::string Text(const Section& s, const char* key)
{
    auto it = s.find(key);
    return it == s.end() ? std::string() : it->second;
}

void ApplySection(Account& a, const Section& s)
{
    const int32_t gold = Number(s, "gold", -1);
    const int32_t points = Number(s, "points", -1);
    if (gold >= 0)
        a.Gold = gold;
    if (points >= 0)
        a.Points = points;
    const std::string nick = Text(s, "nickname");
    if (ValidNickName(nick))
        a.NickName = nick;
    const int32_t face = Number(s, "faceindex", -1);
    if (face >= 0 && face <= 38)
        a.FaceIndex = static_cast<int16_t>(face);
    const std::string md5 = Text(s, "passwordmd5");
    if (IsMd5Hex(md5))
        a.PasswordMD5 = md5;
    // A file of a version that did not keep it (or a damaged value) says
    // nothing of when the account was last used: it counts as used now, so
    // that no account retires for what an older file could not say.
    if (const auto used = ParseInt(Text(s, "lastused")); used && *used >= 0)
        a.LastUsed = *used;
    else
        a.LastUsed = static_cast<int64_t>(::time(nullptr));
    a.EverUsed = Text(s, "used") == "1";
    a.KnownAddresses.clear();
    ForEachItem(Text(s, "known"), [&](std::string_view x) {
        if (!x.empty())
            a.KnownAddresses.emplace_back(x);
    });
    if (a.Registered)
        a.Network = Text(s, "network");
}

} // namespace

std::string AccountStateText(const std::map<int32_t, Account>& accounts, const KeptMark* mark)
{
    std::string out;
    if (mark) {
        // Older versions pass over a section that is no user id, and their
        // writers drop it: its absence tells that one of them wrote the file.
        out = "[" + std::string(kMarkSection) + "]\r\nGeneration=" + std::to_string(mark->Generation) +
              "\r\nNextID=" + std::to_string(mark->NextID) + "\r\n";
    }
    for (const auto& [id, a] : accounts)
        AppendSection(out, a);
    return out;
}

std::string AccountStateText(const AccountStore& accounts) { return AccountStateText(accounts.All()); }

bool SaveAccountState(const AccountStore& accounts, const std::string& path)
{
    return WriteState(path, AccountStateText(accounts));
}

namespace {

using Note = std::function<void(std::string)>;
using Sections = std::map<int32_t, Section>;

struct ParsedAccounts {
    Sections sections;
    std::optional<KeptMark> mark; // written by this version (or a later one)
};

ParsedAccounts ParseAccountText(std::string_view text, const Note& note)
{
    // The first section of an id is the account's own and the first of a
    // key its value: whatever comes again was not written by the service.
    ParsedAccounts out;
    Section* current = nullptr;
    Section markKeys;
    bool inMark = false;
    int32_t currentID = 0;
    win::ForEachIniItem(
        text,
        [&](std::string_view name) {
            current = nullptr;
            inMark = false;
            if (win::AsciiSameText(name, kMarkSection)) {
                inMark = !out.mark;
                if (inMark)
                    out.mark.emplace();
                return;
            }
            const std::optional<int32_t> id = SectionID(name);
            if (!id)
                return note("section [" + std::string(name) + "] is no user id; ignored");
            auto [it, fresh] = out.sections.try_emplace(*id);
            if (!fresh)
                return note("section [" + std::string(name) + "] comes again; only the first counts");
            current = &it->second;
            currentID = *id;
        },
        [&](std::string_view key, std::string_view value) {
            if (inMark)
                markKeys.try_emplace(win::AsciiLowerCase(key), std::string(value));
            if (!current)
                return;
            if (!current->try_emplace(win::AsciiLowerCase(key), std::string(value)).second)
                note("key " + std::string(key) + " of section [" + std::to_string(currentID) +
                     "] comes again; only the first counts");
        });
    if (out.mark) {
        out.mark->Generation = std::max<int64_t>(0, ParseInt(Text(markKeys, "generation")).value_or(0));
        out.mark->NextID = std::max(0, Number(markKeys, "nextid", 0));
    }
    return out;
}

bool MadeByService(const Section& s) { return Text(s, "registered") == "1" || Text(s, "visitor") == "1"; }

void ApplySections(std::vector<Account>& accounts, Sections sections, const Note& note)
{
    std::unordered_map<std::string, int32_t> names; // folded login names taken
    for (const Account& a : accounts)
        names.emplace(win::AnsiLowerCase(a.Name), a.UserID);
    for (Account& a : accounts) {
        auto it = sections.find(a.UserID);
        if (it == sections.end())
            continue;
        const Section& s = it->second;
        const std::string name = Text(s, "name");
        if (MadeByService(s) || (s.count("name") && !win::AnsiSameText(name, a.Name))) {
            note("section [" + std::to_string(a.UserID) + "] is not " + a.Name + "'s; ignored");
            sections.erase(it);
            continue;
        }
        ApplySection(a, s);
        sections.erase(it);
    }
    // What is left is the accounts the service made.
    for (const auto& [id, s] : sections) {
        const bool visitor = Text(s, "visitor") == "1";
        if (Text(s, "registered") != "1" && !visitor)
            continue; // an account no longer in accounts.ini
        Account a;
        a.UserID = id;
        a.Name = Text(s, "name");
        a.PasswordMD5 = Text(s, "passwordmd5");
        const std::string folded = win::AnsiLowerCase(a.Name);
        if (!ValidAccountName(a.Name) || !IsMd5Hex(a.PasswordMD5) || names.count(folded)) {
            note("registered account [" + std::to_string(id) + "] has no valid or free name and password; ignored");
            continue;
        }
        a.NickName = a.Name;
        a.Role = 1;
        a.Level = 100;
        a.Registered = !visitor;
        a.Visitor = visitor;
        ApplySection(a, s);
        names.emplace(folded, id);
        accounts.push_back(std::move(a));
    }
}

// The accounts as an older version wrote them back over what this version
// had written (older), merged with the mirror this version wrote beside
// them, which older versions neither read nor write. The older version's
// values are its latest and win; what it drops (visitors, keys it does not
// know, accounts it retired) comes back from the mirror. An account it made
// on an id this version had handed out or reserved (below reserved) moves
// to a fresh id from next, so that no account inherits another's bans,
// blacklist places or vice-owner places.
Sections MergeMirror(Sections older, const Sections& mirror, int32_t reserved, int64_t& next, const Note& log)
{
    int restored = 0, filled = 0;
    std::vector<int32_t> movedFrom;
    auto move = [&](int32_t id) {
        if (next >= INT32_MAX) {
            log("accounts.state: account [" + std::to_string(id) + "] an older version made has no free id; left out");
            older.erase(id);
            return;
        }
        const auto to = static_cast<int32_t>(next++);
        log("accounts.state: account [" + std::to_string(id) + "] " + Text(older[id], "name") +
            ", made by an older version on an id this version had given out, moves to id " + std::to_string(to));
        older[to] = std::move(older[id]);
        older.erase(id);
        movedFrom.push_back(id);
    };
    for (auto& [id, s] : older)
        if (MadeByService(s) && id < reserved && !mirror.count(id))
            movedFrom.push_back(id); // moved below, once the loop is over
    for (int32_t id : std::exchange(movedFrom, {}))
        move(id);
    for (const auto& [id, m] : mirror) {
        auto it = older.find(id);
        if (it == older.end()) {
            older[id] = m;
            ++restored;
            continue;
        }
        const bool sameName = !it->second.count("name") || !m.count("name") ||
                              win::AnsiSameText(Text(it->second, "name"), Text(m, "name"));
        if (!sameName && MadeByService(it->second)) {
            move(id);
            older[id] = m;
            ++restored;
            continue;
        }
        if (!sameName)
            continue; // accounts.ini's own account: its section decides
        for (const auto& [key, value] : m)
            filled += it->second.try_emplace(key, value).second;
    }
    log("accounts.state was written back by an older version; merged with what this version wrote last: " +
        std::to_string(restored) + " accounts restored, " + std::to_string(filled) + " values restored, " +
        std::to_string(movedFrom.size()) + " accounts moved to new ids");
    return older;
}

// Every id the service's own state names: no new account may take one.
int64_t HighestNamedID(const ServiceState& s)
{
    int64_t top = 0;
    for (const auto& [roomID, k] : s.Rooms) {
        if (!k.Blacklist.empty())
            top = std::max<int64_t>(top, *k.Blacklist.rbegin());
        if (!k.ChatBans.empty())
            top = std::max<int64_t>(top, k.ChatBans.rbegin()->first);
        top = std::max<int64_t>({top, k.Cfg.Owner1ID, k.Cfg.Owner2ID, k.Cfg.MasterID});
        for (int32_t m : k.Cfg.Managers)
            top = std::max<int64_t>(top, m);
    }
    return top;
}

} // namespace

bool ApplyAccountState(std::vector<Account>& accounts, const std::string& path, std::string* error,
                       std::vector<std::string>* damage)
{
    std::optional<std::string> text;
    if (!ReadKept(path, text, error))
        return false;
    if (!text)
        return true; // nothing kept yet
    ApplySections(accounts, ParseAccountText(*text, DamageNote(path, damage)).sections, DamageNote(path, damage));
    return true;
}

std::string MirrorStatePath(const std::string& accountStatePath)
{
    return (std::filesystem::path(accountStatePath).parent_path() / "accounts.mirror").string();
}

bool LoadKeptState(std::vector<Account>& accounts, ServiceState& service, const std::string& accountStatePath,
                   std::string* error, std::vector<std::string>* notes)
{
    const std::string mirrorPath = MirrorStatePath(accountStatePath);
    std::optional<std::string> text, mirrorText;
    if (!ReadKept(accountStatePath, text, error) || !ReadKept(mirrorPath, mirrorText, error) ||
        !ReadServiceState(ServiceStatePath(accountStatePath), service, error, notes))
        return false;
    const auto note = DamageNote(accountStatePath, notes);
    const Note log = [notes](std::string what) {
        if (notes)
            notes->push_back(std::move(what));
    };
    int64_t next = std::max<int64_t>(service.NextID, HighestNamedID(service) + 1);
    int64_t generation = service.Generation;
    if (!text) {
        // Nothing kept (or the operator deleted the file to start again
        // from accounts.ini): the mirror is no account's word.
        service.NextID = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
        return true;
    }
    ParsedAccounts kept = ParseAccountText(*text, note);
    if (mirrorText) {
        ParsedAccounts mirror = ParseAccountText(*mirrorText, DamageNote(mirrorPath, notes));
        const int64_t mirrorGeneration = mirror.mark ? mirror.mark->Generation : 0;
        generation = std::max(generation, mirrorGeneration);
        for (const auto& [id, s] : mirror.sections)
            next = std::max<int64_t>(next, int64_t(id) + 1);
        if (mirror.mark)
            next = std::max<int64_t>(next, mirror.mark->NextID);
        if (!kept.mark && mirror.mark) {
            for (const auto& [id, s] : kept.sections)
                next = std::max<int64_t>(next, int64_t(id) + 1);
            kept.sections = MergeMirror(std::move(kept.sections), mirror.sections, mirror.mark->NextID, next, log);
        } else if (kept.mark && mirror.mark && mirrorGeneration > kept.mark->Generation) {
            // Killed between the two renames: the mirror is the later one.
            kept = std::move(mirror);
        }
    }
    if (kept.mark)
        generation = std::max(generation, kept.mark->Generation);
    for (const auto& [id, s] : kept.sections)
        next = std::max<int64_t>(next, int64_t(id) + 1);
    ApplySections(accounts, std::move(kept.sections), note);
    service.NextID = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
    service.Generation = generation;
    return true;
}

// ---------------------------------------------------------------- the service's own state

namespace {

std::string Escaped(std::string_view v)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<std::string> Unescaped(std::string_view v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '%') {
            out += v[i];
            continue;
        }
        if (i + 2 >= v.size())
            return std::nullopt;
        int n = 0;
        for (size_t k = i + 1; k <= i + 2; ++k) {
            const char h = v[k];
            const int d = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (d < 0)
                return std::nullopt;
            n = n * 16 + d;
        }
        out += static_cast<char>(n);
        i += 2;
    }
    return out;
}

void Line(std::string& out, std::string_view key, std::string_view value)
{
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
}

const char* const kNoticeKeys[4] = {"Welcome", "Notice1", "Notice2", "Notice3"};

} // namespace

std::string ServiceStatePath(const std::string& accountStatePath)
{
    return (std::filesystem::path(accountStatePath).parent_path() / "service.state").string();
}

std::string ServiceStateText(const ServiceState& state)
{
    std::string out = "[Service]\r\n";
    Line(out, "NextID", std::to_string(state.NextID));
    if (state.Generation > 0)
        Line(out, "Generation", std::to_string(state.Generation));
    for (const auto& [id, k] : state.Rooms) {
        out += "\r\n[Room" + std::to_string(id) + "]\r\n";
        if (k.Saved) {
            const RoomConfig& c = k.Cfg;
            Line(out, "Saved", "1");
            Line(out, "Name", Escaped(c.Name));
            Line(out, "Password", Escaped(c.Password));
            Line(out, "Note", Escaped(k.RoomNote));
            for (int i = 0; i < 4; ++i)
                Line(out, kNoticeKeys[i], Escaped(c.Notices[i]));
            Line(out, "EntryRight", std::to_string(c.EntryRight));
            Line(out, "PublicChatRight", std::to_string(c.PublicChatRight));
            Line(out, "PrivateChatRight", std::to_string(c.PrivateChatRight));
            Line(out, "MicRight", std::to_string(c.MicRight));
            Line(out, "Dice", c.DiceAllowed ? "1" : "0");
            Line(out, "GiftSpeed", std::to_string(k.GiftSpeed));
            Line(out, "Owner1", std::to_string(c.Owner1ID));
            Line(out, "Owner2", std::to_string(c.Owner2ID));
            Line(out, "Managers", Joined(c.Managers, [](int32_t m) { return std::to_string(m); }));
        }
        Line(out, "Blacklist", Joined(k.Blacklist, [](int32_t m) { return std::to_string(m); }));
        Line(out, "AddressBans", Joined(k.AddressBans, [](const std::string& a) { return Escaped(a); }));
        Line(out, "ChatBans", Joined(k.ChatBans, [](const auto& b) {
                 return std::to_string(b.first) + ":" + std::to_string(b.second);
             }));
        if (!k.Known.empty())
            Line(out, "Known", Joined(k.Known, [](const std::string& a) { return Escaped(a); }));
    }
    return out;
}

bool ReadServiceState(const std::string& path, ServiceState& state, std::string* error,
                      std::vector<std::string>* damage)
{
    std::optional<std::string> text;
    if (!ReadKept(path, text, error))
        return false;
    if (!text)
        return true; // nothing kept yet
    const auto note = DamageNote(path, damage);
    std::map<std::string, Section> sections;
    Section* current = nullptr;
    win::ForEachIniItem(
        *text,
        [&](std::string_view name) {
            auto [it, fresh] = sections.try_emplace(win::AsciiLowerCase(name));
            current = fresh ? &it->second : nullptr;
            if (!fresh)
                note("section [" + std::string(name) + "] comes again; only the first counts");
        },
        [&](std::string_view key, std::string_view value) {
            if (current)
                current->try_emplace(win::AsciiLowerCase(key), std::string(value));
        });
    auto ids = [&](const std::string& list, const std::string& where) {
        std::vector<int32_t> out;
        ForEachItem(list, [&](std::string_view item) {
            if (const std::optional<int32_t> id = SectionID(item))
                out.push_back(*id);
            else
                note(where + ": " + std::string(item) + " is no user id; left out");
        });
        return out;
    };
    for (auto& [name, s] : sections) {
        if (name == "service") {
            state.NextID = std::max(state.NextID, Number(s, "nextid", 0));
            state.Generation = std::max<int64_t>(0, ParseInt(Text(s, "generation")).value_or(0));
            continue;
        }
        const std::optional<int64_t> roomID = name.rfind("room", 0) == 0 ? ParseInt(name.substr(4)) : std::nullopt;
        if (!roomID || *roomID <= 0 || *roomID > INT32_MAX) {
            note("section [" + name + "] is no room; ignored");
            continue;
        }
        KeptRoom& k = state.Rooms[static_cast<int32_t>(*roomID)];
        k.Cfg.RoomID = static_cast<int32_t>(*roomID);
        for (int32_t id : ids(Text(s, "blacklist"), name))
            k.Blacklist.insert(id);
        ForEachItem(Text(s, "addressbans"), [&](std::string_view item) {
            if (auto a = Unescaped(item); a && !a->empty())
                k.AddressBans.insert(*a);
        });
        ForEachItem(Text(s, "known"), [&](std::string_view item) {
            if (auto a = Unescaped(item); a && !a->empty())
                k.Known.push_back(*a);
        });
        // By name: clang 14 cannot capture a structured binding.
        ForEachItem(Text(s, "chatbans"), [&, &room = name](std::string_view item) {
            const size_t colon = item.find(':');
            const std::optional<int32_t> id = colon == std::string_view::npos ? std::nullopt : SectionID(item.substr(0, colon));
            // Wall milliseconds are longer than ParseInt takes.
            int64_t until = 0;
            const std::string_view digits = id ? item.substr(colon + 1) : std::string_view();
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), until);
            if (id && ec == std::errc() && end == digits.data() + digits.size() && !digits.empty())
                k.ChatBans[*id] = until;
            else
                note(room + ": chat ban " + std::string(item) + " left out");
        });
        if (Text(s, "saved") != "1")
            continue;
        std::optional<std::string> texts[7] = {Unescaped(Text(s, "name")), Unescaped(Text(s, "password")),
                                              Unescaped(Text(s, "note"))};
        for (int i = 0; i < 4; ++i)
            texts[3 + i] = Unescaped(Text(s, win::AsciiLowerCase(kNoticeKeys[i]).c_str()));
        bool ok = true;
        for (const auto& t : texts)
            ok = ok && t.has_value();
        if (!ok) {
            note(name + ": a saved text does not read; the room's settings are left as rooms.ini has them");
            continue;
        }
        k.Saved = true;
        RoomConfig& c = k.Cfg;
        c.Name = *texts[0];
        c.Password = *texts[1];
        k.RoomNote = *texts[2];
        for (int i = 0; i < 4; ++i)
            c.Notices[i] = *texts[3 + i];
        // The section by name: clang 14 cannot capture a structured binding.
        auto right = [&section = s](const char* key) {
            return static_cast<int16_t>(Number(section, key, 1) >= 10 ? 10 : 1);
        };
        c.EntryRight = right("entryright");
        c.PublicChatRight = right("publicchatright");
        c.PrivateChatRight = right("privatechatright");
        c.MicRight = right("micright");
        c.DiceAllowed = Number(s, "dice", 1) != 0;
        k.GiftSpeed = static_cast<uint32_t>(std::max(0, Number(s, "giftspeed", 1)));
        c.Owner1ID = std::max(0, Number(s, "owner1", 0));
        c.Owner2ID = std::max(0, Number(s, "owner2", 0));
        c.Managers = ids(Text(s, "managers"), name);
    }
    return true;
}

namespace {

// The folder's entries (the renames just made) reach the disk: after a power
// cut the files are the ones the service last reported written.
bool SyncFolder(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync a folder (EINVAL) keeps its renames
    // in order by itself.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace

bool KeptFolderLock::Take(const std::string& folder, std::string* error)
{
    Release();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = "cannot open the data folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (error)
            *error = held ? "the data folder " + folder +
                                " is in use by another quenlo-server; nothing was read or changed"
                          : "cannot lock the data folder " + folder + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void KeptFolderLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_); // the lock goes with the descriptor
    fd_ = -1;
}

void RemoveStaleStateFiles(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::vector<std::string> prefixes;
    for (const std::string& kept : {path, MirrorStatePath(path), ServiceStatePath(path)})
        prefixes.push_back(fs::path(kept).filename().string() + ".");
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        // The temporary name of an atomic write: six characters after the dot.
        for (const std::string& prefix : prefixes)
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
                e.is_regular_file(ec))
                fs::remove(e.path(), ec);
    }
}

AccountStateWriter::AccountStateWriter(std::string path, const std::map<int32_t, Account>& accounts,
                                       std::function<void(const std::string&)> log, int retryMs,
                                       ServiceState service, int logEveryMs, int32_t idBlock)
    : path_(std::move(path)), mirrorPath_(MirrorStatePath(path_)), servicePath_(ServiceStatePath(path_)),
      log_(std::move(log)), retryMs_(retryMs), logEveryMs_(logEveryMs), idBlock_(std::max(0, idBlock)),
      kept_(accounts), service_(std::move(service)), generation_(service_.Generation),
      reserved_(service_.NextID)
{
    // Written once before anything is taken: a place that cannot be written
    // is known, and ids are reserved, before the first account is made.
    const std::string failed = WriteFiles(false);
    std::lock_guard lock(mutex_);
    due_ = false;
    Outcome(failed, false, win::MonotonicMs());
    thread_ = std::thread([this] { Run(); });
}

AccountStateWriter::~AccountStateWriter() { Stop(); }

void AccountStateWriter::Submit(std::vector<Account> changed, std::vector<int32_t> retired,
                                std::optional<ServiceState> service)
{
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty())
            pending_ = std::move(changed);
        else
            std::move(changed.begin(), changed.end(), std::back_inserter(pending_));
        retired_.insert(retired_.end(), retired.begin(), retired.end());
        if (service) {
            if (!pendingService_) {
                pendingService_ = std::move(service);
            } else {
                pendingService_->NextID = service->NextID;
                for (auto& [id, room] : service->Rooms)
                    pendingService_->Rooms.insert_or_assign(id, std::move(room));
            }
        }
        due_ = true;
    }
    cv_.notify_one();
}

void AccountStateWriter::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

uint64_t AccountStateWriter::Writes()
{
    std::lock_guard lock(mutex_);
    return writes_;
}

std::string AccountStateWriter::WriteFiles(bool last)
{
    const int64_t generation = ++generation_;
    const int32_t exact = service_.NextID;
    // Ids are reserved a block ahead, so that one handed out just before a
    // kill is never handed out again; a clean stop gives back what was not
    // used.
    const auto reserve = static_cast<int32_t>(
        last ? exact : std::min<int64_t>(INT32_MAX, std::max<int64_t>(reserved_.load(), int64_t(exact) + idBlock_)));
    service_.NextID = reserve;
    service_.Generation = generation;
    const std::string serviceText = ServiceStateText(service_);
    service_.NextID = exact;
    const KeptMark mark{generation, reserve};
    const std::string accountText = AccountStateText(kept_, &mark);
    // The service's file holds the lowest id a new account may take, which
    // must not fall behind the accounts written: it goes first, and last only
    // when a stop lowers it to the ids really used. The mirror goes before
    // accounts.state, so a kill between them leaves the later one readable.
    auto put = [](const std::string& file, const std::string& text) {
        return WriteState(file, text) && SyncFolder(file);
    };
    if (!last && !put(servicePath_, serviceText))
        return servicePath_;
    if (!WriteState(mirrorPath_, accountText))
        return mirrorPath_;
    if (!put(path_, accountText))
        return path_;
    if (last && !put(servicePath_, serviceText))
        return servicePath_;
    reserved_ = reserve;
    return {};
}

void AccountStateWriter::Outcome(const std::string& failed, bool last, int64_t now)
{
    if (failed.empty()) {
        ++writes_;
        if (failing_ && log_)
            log_("wrote " + path_ + " again");
        failing_ = false;
        failingNow_ = false;
        return;
    }
    if ((!failing_ || now - loggedAt_ >= logEveryMs_) && log_) {
        log_("cannot write " + failed +
             "; trying again (what the service keeps is refused until it is written)");
        loggedAt_ = now;
    }
    failing_ = true;
    failingNow_ = true;
    due_ = true;
    if (last && log_)
        log_("cannot write " + failed + ": the last changes are not saved");
}

void AccountStateWriter::Run()
{
    std::unique_lock lock(mutex_);
    std::vector<Account> changed;
    std::vector<int32_t> retired;
    for (;;) {
        // After a failed write the file waits for the retry time, unless
        // the stop comes first.
        if (failing_)
            cv_.wait_for(lock, std::chrono::milliseconds(retryMs_), [this] { return stop_; });
        else
            cv_.wait(lock, [this] { return due_ || stop_; });
        const bool last = stop_;
        // A stop writes once more when ids were reserved beyond those used.
        const int32_t used = pendingService_ ? pendingService_->NextID : service_.NextID;
        if (!due_ && !(last && !failing_ && used < reserved_.load())) {
            if (last)
                return; // stopped with nothing left to write
            continue;
        }
        changed.clear();
        changed.swap(pending_);
        retired.clear();
        retired.swap(retired_);
        std::optional<ServiceState> service = std::move(pendingService_);
        pendingService_.reset();
        due_ = false;
        lock.unlock();
        for (Account& a : changed)
            kept_.insert_or_assign(a.UserID, std::move(a));
        for (int32_t id : retired)
            kept_.erase(id);
        if (service) {
            service_.NextID = std::max(service_.NextID, service->NextID);
            for (auto& [id, room] : service->Rooms) {
                if (room.KeepsNothing())
                    service_.Rooms.erase(id);
                else
                    service_.Rooms.insert_or_assign(id, std::move(room));
            }
        }
        const std::string failed = WriteFiles(last);
        lock.lock();
        Outcome(failed, last, win::MonotonicMs());
        if (last)
            return;
    }
}

} // namespace server
