/*
 * Turns accounts and per-room state into INI text and reads such text back over what the
 * configuration files already gave. Account text is parsed into sections by user id with keys in
 * lower case; these are first laid over the accounts passed in, and the remaining ones that the
 * service made are then added as new accounts. Room state takes a similar path with
 * percent-escaped texts. The writers return strings and leave the writing of files to the caller.
 * A file that cannot be read makes a reader return false, while a damaged value is skipped and the
 * rest still counts. Writers and readers share key names, so a key changed on one side must change
 * on the other.
 */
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
    // A failed check is not taken for a missing file: when exists() reports an error, the read is
    // still tried and decides the result. Otherwise a folder that cannot be reached would look
    // like a first start, with nothing kept.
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
    // The path is captured by reference, so the returned function must not outlive the string
    // given to DamageNote. With a null damage list the notes are dropped.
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
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative,
        // fall below 0x20 and make accented or multibyte names unwritable.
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
    // A comma goes in once something has been written, so an empty first item leaves no trace.
    // Items must hold no comma themselves, because ForEachItem splits there and Escaped does not
    // encode commas.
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
        // Without a further comma, find gives npos and min turns it into the list's end. An empty
        // list makes no call, and a trailing comma adds no empty item: "7,,9," gives 7, an empty
        // item and 9, then b is 5, the size, and the loop ends.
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
    // Accounts that come from accounts.ini get neither line, so the time of last use is kept just
    // for those the service made.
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

// Both letter cases pass, but the length must be exactly 32. ApplySection keeps the account's
// former value when this fails, whereas ApplyKeptSections refuses to create an account without a
// valid one.
bool IsMd5Hex(std::string_view s)
{
    return s.size() == 32 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// One account's section as the file holds it: keys folded to lower case.
using Section = KeptSection;

std::optional<int32_t> SectionID(std::string_view name)
{
    // Writing the number out again and comparing gives an id one spelling: "007" parses to 7,
    // reads back as "7" and is refused. Without this, two differently written sections could claim
    // the same account. Accepted ids run from 1 to INT32_MAX.
    const std::optional<int64_t> id = ParseInt(name);
    if (!id || *id <= 0 || *id > INT32_MAX || std::to_string(*id) != name)
        return std::nullopt;
    return static_cast<int32_t>(*id);
}

int32_t Number(const Section& s, const char* key, int32_t def)
{
    // A missing key and a value that does not parse both give def. Callers pass a def outside the
    // valid range, such as -1, when they need to tell that there is nothing usable.
    auto it = s.find(key);
    return it == s.end() ? def : win::ParseIniInteger(it->second).value_or(def);
}

std::string Text(const Section& s, const char* key)
{
    // A missing key and an empty value look the same here; where the difference matters, as with
    // "name" in ApplyKeptSections, the caller asks count() as well.
    auto it = s.find(key);
    return it == s.end() ? std::string() : it->second;
}

void ApplySection(Account& a, const Section& s)
{
    // Missing, unreadable and negative amounts end up alike as a negative number and leave the
    // account's own amount standing. A kept 0 is a real value and replaces it.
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
    // The kept list replaces what the account had, so a section without "known" leaves the list
    // empty.
    a.KnownAddresses.clear();
    ForEachItem(Text(s, "known"), [&](std::string_view x) {
        if (!x.empty())
            a.KnownAddresses.emplace_back(x);
    });
    // Registered must be set before this call, as ApplyKeptSections does for the accounts it
    // creates; otherwise the kept Network is passed over. The condition mirrors the one in
    // AppendSection.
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
    // The map runs in ascending id order, so the same accounts and mark give the same text.
    for (const auto& [id, a] : accounts)
        AppendSection(out, a);
    return out;
}

std::string AccountStateText(const AccountStore& accounts) { return AccountStateText(accounts.All()); }

namespace {

using Note = std::function<void(std::string)>;
using Sections = std::map<int32_t, Section>;

// The raw result of parsing: ids and duplicates have been checked, but the values in the sections
// have not. ApplyKeptSections judges those.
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
            // Both are reset at each header before it is judged. Keys under a refused or repeated
            // section are therefore dropped instead of landing in the section before it.
            current = nullptr;
            inMark = false;
            if (win::AsciiSameText(name, kMarkSection)) {
                // A second mark section leaves inMark false, so its keys are ignored and the first
                // one's numbers stand.
                inMark = !out.mark;
                if (inMark)
                    out.mark.emplace();
                return;
            }
            const std::optional<int32_t> id = SectionID(name);
            if (!id)
                return note("section [" + std::string(name) + "] is no user id; ignored");
            // The map's nodes do not move when others are added, so the pointer taken into current
            // below stays valid while parsing goes on.
            auto [it, fresh] = out.sections.try_emplace(*id);
            if (!fresh)
                return note("section [" + std::string(name) + "] comes again; only the first counts");
            current = &it->second;
            currentID = *id;
        },
        [&](std::string_view key, std::string_view value) {
            // No return is needed after this: a mark header has set current to null, so the next
            // test ends the call.
            if (inMark)
                markKeys.try_emplace(win::AsciiLowerCase(key), std::string(value));
            if (!current)
                return;
            if (!current->try_emplace(win::AsciiLowerCase(key), std::string(value)).second)
                note("key " + std::string(key) + " of section [" + std::to_string(currentID) +
                     "] comes again; only the first counts");
        });
    if (out.mark) {
        // A mark with missing or negative numbers is still a mark, with 0 in their place. Its
        // presence alone tells ImportKeptFiles something, and a mirror at Generation 0 cannot win
        // the comparison there.
        out.mark->Generation = std::max<int64_t>(0, ParseInt(Text(markKeys, "generation")).value_or(0));
        out.mark->NextID = std::max(0, Number(markKeys, "nextid", 0));
    }
    return out;
}

// True for sections that describe an account of the service's own making, and so must not be laid
// over one from accounts.ini that has the same id.
bool MadeByService(const Section& s) { return Text(s, "registered") == "1" || Text(s, "visitor") == "1"; }

} // namespace

void ApplyKeptSections(std::vector<Account>& accounts, std::map<int32_t, KeptSection> sections,
                       const std::function<void(std::string)>& note)
{
    // Filled from the given accounts before any section is looked at, so a name in accounts.ini
    // wins over a kept account that uses it in another letter case.
    std::unordered_map<std::string, int32_t> names; // folded login names taken
    for (const Account& a : accounts)
        names.emplace(win::AnsiLowerCase(a.Name), a.UserID);
    for (Account& a : accounts) {
        auto it = sections.find(a.UserID);
        if (it == sections.end())
            continue;
        // This refers into the map and dies with the erase below, so the section has to be applied
        // first. Erasing it, whether applied or refused, keeps the second loop from making another
        // account with the same id.
        const Section& s = it->second;
        const std::string name = Text(s, "name");
        // An id may have passed to someone else in accounts.ini, and the old holder's gold and
        // password must not go along. A section with no name at all is accepted, since AppendValue
        // leaves out a name it cannot write.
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
        // If a section claims to be both, visitor wins: Registered is set to its opposite below.
        const bool visitor = Text(s, "visitor") == "1";
        if (Text(s, "registered") != "1" && !visitor)
            continue; // an account no longer in accounts.ini
        Account a;
        a.UserID = id;
        a.Name = Text(s, "name");
        a.PasswordMD5 = Text(s, "passwordmd5");
        const std::string folded = win::AnsiLowerCase(a.Name);
        // Sections come in ascending id order, so if [12] and [15] hold names that differ just in
        // letter case, 12 gets the name and 15 is noted and skipped.
        if (!ValidAccountName(a.Name) || !IsMd5Hex(a.PasswordMD5) || names.count(folded)) {
            note("registered account [" + std::to_string(id) + "] has no valid or free name and password; ignored");
            continue;
        }
        // These defaults go in before ApplySection, which replaces NickName if the kept one is
        // valid. Role and Level are not part of a section, so such accounts get these values at
        // every load.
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

namespace {

} // namespace

bool ApplyAccountState(std::vector<Account>& accounts, const std::string& path, std::string* error,
                       std::vector<std::string>* damage)
{
    // Reads a single file and ignores its mark; choosing between file and mirror is left to
    // ImportKeptFiles. On false the accounts are unchanged.
    std::optional<std::string> text;
    if (!ReadKept(path, text, error))
        return false;
    if (!text)
        return true; // nothing kept yet
    ApplyKeptSections(accounts, ParseAccountText(*text, DamageNote(path, damage)).sections, DamageNote(path, damage));
    return true;
}

bool ImportKeptFiles(std::vector<Account>& accounts, ServiceState& service, const std::string& folder,
                     std::string* error, std::vector<std::string>* notes, bool* writtenBack)
{
    // The folder is joined as it stands, so it must end with a separator.
    const std::string path = folder + "accounts.state", mirrorPath = folder + "accounts.mirror";
    std::optional<std::string> text, mirrorText;
    // The three files are read before an account is touched, and service.state comes last.
    // ReadServiceState changes nothing when it fails, so on false both accounts and service are as
    // they were.
    if (!ReadKept(path, text, error) || !ReadKept(mirrorPath, mirrorText, error) ||
        !ReadServiceState(folder + "service.state", service, error, notes))
        return false;
    if (!text)
        return true; // nothing kept (the mirror alone is no account's word)
    ParsedAccounts kept = ParseAccountText(*text, DamageNote(path, notes));
    // A mirror with a mark beside an accounts.state without one means that an older version has
    // rewritten the latter. The flag is set just in this case of a missing mark, so the caller
    // must give it a starting value.
    if (writtenBack && mirrorText && !kept.mark)
        *writtenBack = ParseAccountText(*mirrorText, {}).mark.has_value();
    // Both files need a mark to be compared. State at Generation 7 and mirror at 8 takes the
    // mirror; equal numbers keep accounts.state. With no mark in accounts.state its accounts
    // count, even if the mirror has one.
    if (mirrorText && kept.mark) {
        ParsedAccounts mirror = ParseAccountText(*mirrorText, DamageNote(mirrorPath, notes));
        // Killed between the two renames: the mirror is the later write.
        if (mirror.mark && mirror.mark->Generation > kept.mark->Generation)
            kept = std::move(mirror);
    }
    // The higher number wins, so NextID cannot go back when one of the files is behind the other.
    if (kept.mark)
        service.NextID = std::max(service.NextID, kept.mark->NextID);
    ApplyKeptSections(accounts, std::move(kept.sections), DamageNote(path, notes));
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
        // Blanks are encoded because the INI reader would trim them at the ends, and % because it
        // starts a code: "50% off" becomes "50%25%20off". Bytes from 0x80 up pass unchanged.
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
        // Two digits must follow the percent sign. In "%2" i is 0 and 0 + 2 reaches the size of 2,
        // so it is refused; "%20" has size 3 and passes.
        if (i + 2 >= v.size())
            return std::nullopt;
        int n = 0;
        for (size_t k = i + 1; k <= i + 2; ++k) {
            const char h = v[k];
            // Digits are taken as Escaped writes them, in upper case; "%2f" makes the whole text
            // unreadable.
            const int d = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (d < 0)
                return std::nullopt;
            n = n * 16 + d;
        }
        out += static_cast<char>(n);
        // The loop's own step adds the third, moving past the percent sign and both digits.
        i += 2;
    }
    return out;
}

// Unlike AppendValue this checks nothing, so free text must go through Escaped first; a line break
// in it would otherwise start a new line of the file.
void Line(std::string& out, std::string_view key, std::string_view value)
{
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
}

// The order is that of RoomConfig's Notices. ReadServiceState looks for the same names in lower
// case, and a renamed key would load as an empty notice.
const char* const kNoticeKeys[4] = {"Welcome", "Notice1", "Notice2", "Notice3"};

} // namespace

std::string ServiceStateText(const ServiceState& state)
{
    std::string out = "[Service]\r\n";
    Line(out, "NextID", std::to_string(state.NextID));
    for (const auto& [id, k] : state.Rooms) {
        out += "\r\n[Room" + std::to_string(id) + "]\r\n";
        // Settings are written just for rooms whose Saved flag is set. The bans further down are
        // written either way, so a ban does not freeze the settings from rooms.ini.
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
        // Each ban is written as id:time, for example 42:1500; the reader splits at the first
        // colon.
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
    // Sections are gathered first and interpreted afterwards, so neither their order in the file
    // nor that of their keys matters.
    std::map<std::string, Section> sections;
    Section* current = nullptr;
    win::ForEachIniItem(
        *text,
        [&](std::string_view name) {
            auto [it, fresh] = sections.try_emplace(win::AsciiLowerCase(name));
            // A repeated section gets a null current, and its keys are dropped below instead of
            // being mixed into the first one.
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
            // One bad item does not spoil the list: "5,x,9" gives 5 and 9 and a note about x.
            if (const std::optional<int32_t> id = SectionID(item))
                out.push_back(*id);
            else
                note(where + ": " + std::string(item) + " is no user id; left out");
        });
        return out;
    };
    for (auto& [name, s] : sections) {
        if (name == "service") {
            // NextID is raised and not overwritten, so a missing or lower value in the file leaves
            // the caller's number as it is.
            state.NextID = std::max(state.NextID, Number(s, "nextid", 0));
            continue;
        }
        const std::optional<int64_t> roomID = name.rfind("room", 0) == 0 ? ParseInt(name.substr(4)) : std::nullopt;
        if (!roomID || *roomID <= 0 || *roomID > INT32_MAX) {
            note("section [" + name + "] is no room; ignored");
            continue;
        }
        // A room already in state is added to, and one not there yet is created. This comes after
        // the range check, so a bad section name leaves no empty room behind.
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
            // Without a valid id this stays empty, which makes the parse below fail and sends the
            // item to the note.
            const std::string_view digits = id ? item.substr(colon + 1) : std::string_view();
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), until);
            // The number must fill the rest of the item: in "42:15x" parsing stops at the x,
            // before the end, and the ban is left out.
            if (id && ec == std::errc() && end == digits.data() + digits.size() && !digits.empty())
                k.ChatBans[*id] = until;
            else
                note(room + ": chat ban " + std::string(item) + " left out");
        });
        // The bans and known addresses above are taken in before this test, so they count for
        // rooms without saved settings too.
        if (Text(s, "saved") != "1")
            continue;
        // The seven texts are decoded before one is stored, so a room gets its settings whole or
        // not at all. A missing key decodes to an empty text and does not count as damage.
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
            // A right comes out as 1 or 10 and nothing between: 7 becomes 1, 15 becomes 10, and a
            // missing or unreadable value becomes 1.
            return static_cast<int16_t>(Number(section, key, 1) >= 10 ? 10 : 1);
        };
        c.EntryRight = right("entryright");
        c.PublicChatRight = right("publicchatright");
        c.PrivateChatRight = right("privatechatright");
        c.MicRight = right("micright");
        c.DiceAllowed = Number(s, "dice", 1) != 0;
        // Negative values are raised to 0 before the cast; cast directly, -1 would become the
        // largest unsigned number. A missing key gives 1.
        k.GiftSpeed = static_cast<uint32_t>(std::max(0, Number(s, "giftspeed", 1)));
        c.Owner1ID = std::max(0, Number(s, "owner1", 0));
        c.Owner2ID = std::max(0, Number(s, "owner2", 0));
        c.Managers = ids(Text(s, "managers"), name);
    }
    return true;
}

} // namespace server
