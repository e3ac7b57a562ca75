// The service's own files as it finds them in its data folder, damaged or
// hostile: accounts.ini, rooms.ini, accounts.state, loginsl.dat,
// service.state and accounts.mirror (the input's parts, split at NUL bytes;
// missing parts are empty files). Whatever they hold, the service reads
// them, the room service starts on what was read, and the state files it
// would write back read again to the same state: service.state's texts
// (room names, passwords, notes, notices, addresses) come back byte for
// byte, whatever blanks, line breaks or "%" they hold. Read as a start reads
// the folder, no id is given to two accounts and the next id is above every
// id the files hold or name. The state never makes
// two accounts of one id or one login name (in any case), never changes
// what accounts.ini alone says of an account (name, role, level, a bot),
// makes no account but a plain member or a visitor, and changes an account
// of accounts.ini only from a section that is its own: one that names no
// other login and does not claim to be an account the service made.

#include "server/AccountState.h"
#include "server/KeptStore.h"
#include "server/AccountStore.h"
#include "server/RoomService.h"
#include "server/ServerData.h"
#include "fuzz/RunFolder.h"
#include "platform/win/Encoding.h"
#include "platform/win/Ini.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The first section of each name and the first value of each key (folded to
// lower case), as a hand-written state file holds them.
std::map<std::string, std::map<std::string, std::string>> FirstSections(std::string_view text)
{
    std::map<std::string, std::map<std::string, std::string>> out;
    std::map<std::string, std::string>* current = nullptr;
    win::ForEachIniItem(
        text,
        [&](std::string_view name) {
            auto [it, fresh] = out.try_emplace(std::string(name));
            current = fresh ? &it->second : nullptr;
        },
        [&](std::string_view key, std::string_view value) {
            if (current)
                current->try_emplace(win::AsciiLowerCase(key), std::string(value));
        });
    return out;
}

bool SameKept(const server::Account& a, const server::Account& b)
{
    return a.Gold == b.Gold && a.Points == b.Points && a.NickName == b.NickName && a.FaceIndex == b.FaceIndex &&
           a.PasswordMD5 == b.PasswordMD5;
}

void CheckOwnership(const std::vector<server::Account>& fromIni, const std::vector<server::Account>& applied,
                    std::string_view stateText)
{
    if (applied.size() < fromIni.size())
        std::abort();
    // accounts.ini is the owner's word, even where it repeats itself; what
    // the state adds takes no id or login already there.
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (const server::Account& a : fromIni) {
        ids.insert(a.UserID);
        names.insert(win::AnsiLowerCase(a.Name));
    }
    for (size_t i = fromIni.size(); i < applied.size(); ++i) {
        const server::Account& a = applied[i];
        if (!ids.insert(a.UserID).second || !names.insert(win::AnsiLowerCase(a.Name)).second)
            std::abort(); // one id or login for two accounts
        // A member who signed up, or a visitor: no file makes him staff or a bot.
        if (a.Role != 1 || a.Level != 100 || a.Bot || a.Registered == a.Visitor)
            std::abort();
    }
    const auto sections = FirstSections(stateText);
    for (size_t i = 0; i < fromIni.size(); ++i) {
        const server::Account& ini = fromIni[i];
        const server::Account& now = applied[i];
        if (now.UserID != ini.UserID || now.Name != ini.Name || now.Role != ini.Role || now.Level != ini.Level ||
            now.Bot != ini.Bot || now.Registered != ini.Registered || now.Visitor != ini.Visitor)
            std::abort();
        auto own = sections.find(std::to_string(ini.UserID));
        if (own == sections.end()) {
            if (!SameKept(now, ini))
                std::abort(); // changed by no section of its own
            continue;
        }
        const auto& keys = own->second;
        auto name = keys.find("name");
        auto flag = [&keys](const char* key) {
            auto it = keys.find(key);
            return it != keys.end() && it->second == "1";
        };
        const bool another = (name != keys.end() && !win::AnsiSameText(name->second, ini.Name)) ||
                             flag("registered") || flag("visitor");
        if (another && !SameKept(now, ini))
            std::abort(); // another account's section applied to this one
    }
}

// service.state as read, written and read again: the same text.
void CheckServiceState(const std::string& folder)
{
    server::ServiceState first;
    (void)server::ReadServiceState(folder + "service.state", first);
    const std::string text = server::ServiceStateText(first);
    std::ofstream(folder + "again.service", std::ios::binary | std::ios::trunc) << text;
    server::ServiceState second;
    std::vector<std::string> damage;
    if (!server::ReadServiceState(folder + "again.service", second, nullptr, &damage) || !damage.empty())
        std::abort(); // the service's own writing is no damage
    if (server::ServiceStateText(second) != text || second.Rooms.size() != first.Rooms.size())
        std::abort();
    for (const auto& [id, k] : first.Rooms) {
        const server::KeptRoom& b = second.Rooms.at(id);
        if (k.Saved != b.Saved || k.Blacklist != b.Blacklist || k.AddressBans != b.AddressBans ||
            k.ChatBans != b.ChatBans || k.Known != b.Known)
            std::abort();
        if (k.Saved && (k.Cfg.Name != b.Cfg.Name || k.Cfg.Password != b.Cfg.Password || k.RoomNote != b.RoomNote ||
                        k.Cfg.Managers != b.Cfg.Managers || k.Cfg.Owner1ID != b.Cfg.Owner1ID))
            std::abort();
        for (int i = 0; i < 4; ++i)
            if (k.Saved && k.Cfg.Notices[i] != b.Cfg.Notices[i])
                std::abort();
    }
}

// The whole folder as the first start imports it into its database: what
// it holds is what the old readers read, no two accounts share an id, and
// no id a kept list names is one a new account could take.
void CheckStart(const std::string& folder, const std::vector<server::Account>& fromIni)
{
    std::vector<server::Account> read = fromIni;
    server::ServiceState files;
    if (!server::ImportKeptFiles(read, files, folder))
        return;
    std::filesystem::remove(server::KeptDatabasePath(folder));
    std::filesystem::remove(server::KeptDatabasePath(folder) + "-wal");
    std::filesystem::remove(server::KeptDatabasePath(folder) + "-shm");
    std::vector<server::Account> accounts = fromIni;
    server::ServiceState kept;
    {
        server::KeptStore store;
        if (!store.Open(folder, accounts, kept, nullptr, nullptr, server::KeptFiles::Import))
            std::abort(); // the files read: so does the import
    }
    if (accounts.size() != read.size())
        std::abort();
    for (size_t i = 0; i < read.size(); ++i)
        if (!SameKept(accounts[i], read[i]) || accounts[i].Name != read[i].Name)
            std::abort(); // the database holds what the old reader read
    for (const auto& [id, k] : files.Rooms)
        if (k.Saved && (!kept.Rooms.count(id) || kept.Rooms.at(id).Cfg.Password != k.Cfg.Password ||
                        kept.Rooms.at(id).RoomNote != k.RoomNote))
            std::abort(); // a saved room's texts as they were
    const auto free = [&](int32_t id) {
        return id >= kept.NextID && kept.NextID != INT32_MAX && server::SkipScripted(id) == id;
    };
    std::set<int32_t> ids;
    for (size_t i = fromIni.size(); i < accounts.size(); ++i) {
        const server::Account& a = accounts[i];
        if (!ids.insert(a.UserID).second || free(a.UserID))
            std::abort(); // two accounts of one id, or a new account would take his
    }
    for (const auto& [room, k] : kept.Rooms) {
        for (int32_t id : k.Blacklist)
            if (free(id))
                std::abort();
        for (const auto& [id, until] : k.ChatBans)
            if (free(id))
                std::abort();
        for (int32_t id : k.Cfg.Managers)
            if (free(id))
                std::abort();
        if (free(k.Cfg.Owner1ID) || free(k.Cfg.Owner2ID))
            std::abort();
    }
    server::AccountStore store(accounts, kept.NextID);
    if (store.NextID() < kept.NextID)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = FuzzRunFolder();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string_view parts[6];
    int part = 0;
    for (const char* name :
         {"accounts.ini", "rooms.ini", "accounts.state", "loginsl.dat", "service.state", "accounts.mirror"}) {
        const size_t cut = std::min(in.find('\0'), in.size());
        parts[part++] = in.substr(0, cut);
        std::ofstream(folder + name, std::ios::binary | std::ios::trunc) << in.substr(0, cut);
        in.remove_prefix(std::min(cut + 1, in.size()));
    }

    server::ServerData d = server::LoadServerData(folder);
    (void)server::ReadLoginSl(folder + "loginsl.dat");
    const std::vector<server::Account> fromIni = d.Accounts;
    (void)server::ApplyAccountState(d.Accounts, folder + "accounts.state");
    CheckOwnership(fromIni, d.Accounts, parts[2]);
    {
        server::AccountStore store(d.Accounts);
        server::RoomService rooms(store, d, server::RoomHooks{[](server::SessionID, std::string_view) {}});
        rooms.StepBots();
        (void)rooms.Rooms();
    }

    // What the service would save reads back to itself.
    const std::string saved = server::AccountStateText(server::AccountStore(d.Accounts));
    std::ofstream(folder + "again.state", std::ios::binary | std::ios::trunc) << saved;
    std::vector<server::Account> again = fromIni;
    if (!server::ApplyAccountState(again, folder + "again.state"))
        std::abort();
    if (server::AccountStateText(server::AccountStore(again)) != saved)
        std::abort();

    CheckServiceState(folder);
    CheckStart(folder, fromIni);
    return 0;
}
