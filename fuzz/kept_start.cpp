// The service starting on the database it kept (server/KeptStore), its rows
// written by the input (fuzz/KeptRows.h): a start either takes the folder
// or refuses it in words. What it takes is what the rows say: each room row
// is a room with the lists of its entries (blacklist, managers, chat bans,
// banned and known addresses) and the settings of its columns, and an
// account of accounts.ini whose row is its own has the known addresses and
// the money the row holds. A value that does not read (an id that is none,
// a number column holding no number in its field's range, an entry of a
// kind this version does not know, an id past 32 bits) is named in what
// the start says; it is never taken as 0 or as another room's, nor left out
// without a word.

#include "fuzz/KeptRows.h"
#include "server/KeptStore.h"
#include "server/ServerData.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "kept_start: %s\n", what.c_str());
    std::abort();
}

bool Said(const std::vector<std::string>& notes, const std::string& what)
{
    for (const std::string& n : notes)
        if (n.find(what) != std::string::npos)
            return true;
    return false;
}

// The rooms as their rows say.
void CheckRooms(const std::map<int32_t, server::KeptRoom>& loaded, const std::vector<std::string>& notes,
                sqlite3* db)
{
    const auto rows = fuzzkept::RoomsAsRowsSay(db);
    for (const auto& [id, r] : rows) {
        const std::string room = "room " + std::to_string(id);
        if (id < INT32_MIN || id > INT32_MAX) {
            if (!Said(notes, room))
                Broken("a room id past 32 bits was passed over without a word");
            continue;
        }
        const auto it = loaded.find(static_cast<int32_t>(id));
        if (it == loaded.end())
            Broken("a room a row holds was left out");
        const server::KeptRoom& got = it->second;
        const server::RoomConfig& c = got.Cfg;
        if (c.Name != r.columns[2].bytes || c.Password != r.columns[3].bytes || got.RoomNote != r.columns[4].bytes ||
            c.Notices[0] != r.columns[5].bytes || c.Notices[3] != r.columns[8].bytes)
            Broken("a room's texts are not what its row holds");
        const int64_t numbers[] = {got.Saved,    c.EntryRight, c.PublicChatRight, c.PrivateChatRight, c.MicRight,
                                   c.DiceAllowed, got.GiftSpeed, c.Owner1ID,        c.Owner2ID};
        for (size_t i = 0; i < std::size(fuzzkept::kRoomNumbers); ++i) {
            const auto& n = fuzzkept::kRoomNumbers[i];
            const auto v = fuzzkept::Whole(r.columns[size_t(n.column)], n.lo, n.hi);
            if (!v && !Said(notes, room + "'s " + n.name))
                Broken(std::string("a room's ") + n.name + " that does not read was taken without a word");
            if (v && *v != numbers[i])
                Broken(std::string("a room's ") + n.name + " is not what its row holds");
        }
        if (r.unreadEntries > 0 && !Said(notes, room + " holds") && !Said(notes, room + "'s chat ban"))
            Broken("an entry that does not read was passed over without a word");
        fuzzkept::RoomRows lists;
        lists.managers = c.Managers;
        std::sort(lists.managers.begin(), lists.managers.end());
        lists.blacklist = got.Blacklist;
        lists.addresses = got.AddressBans;
        lists.chatBans = got.ChatBans;
        lists.known = got.Known;
        std::sort(lists.known.begin(), lists.known.end());
        if (!lists.SameLists(r))
            Broken("a room's lists are not what its entries say");
    }
    for (const auto& [id, got] : loaded)
        if (!rows.count(id))
            Broken("a room no row holds was started with");
}

// The accounts of accounts.ini whose rows are their own: the addresses and
// the money the rows hold; money that does not read is named, and the
// account keeps what accounts.ini gives it.
void CheckAccounts(const std::vector<server::Account>& loaded, const std::vector<std::string>& notes, sqlite3* db)
{
    const std::vector<server::Account> ini = fuzzkept::IniAccounts();
    for (const auto& row : fuzzkept::Rows(db, "SELECT id, CAST(name AS BLOB), registered, visitor, gold, points, "
                                              "CAST(known AS BLOB) FROM accounts")) {
        const server::Account* a = nullptr;
        for (size_t i = 0; i < ini.size(); ++i)
            if (row[0].i == ini[i].UserID)
                a = &loaded[i];
        if (!a || row[1].bytes != a->Name || fuzzkept::Whole(row[2], 0, 0) != 0 || fuzzkept::Whole(row[3], 0, 0) != 0)
            continue; // another's row, or not plainly its own
        std::vector<std::string> known;
        for (size_t b = 0; b <= row[6].bytes.size();) {
            const size_t e = std::min(row[6].bytes.find(',', b), row[6].bytes.size());
            if (e > b)
                known.push_back(row[6].bytes.substr(b, e - b));
            b = e + 1;
        }
        if (a->KnownAddresses != known)
            Broken("an account's known addresses are not what its row holds");
        const std::string account = "[" + std::to_string(a->UserID) + "]";
        const server::Account& fromIni = ini[size_t(a->UserID - ini[0].UserID)];
        for (const auto& [column, got, given] : {std::tuple{4, a->Gold, fromIni.Gold}, {5, a->Points, fromIni.Points}}) {
            if (const auto v = fuzzkept::Whole(row[size_t(column)], 0, INT32_MAX)) {
                if (*v != got)
                    Broken("an account's money is not what its row holds");
            } else if (got != given || !Said(notes, account)) {
                Broken("an account's money that does not read was taken without a word");
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzkept::Reader in(data, size);
    fuzzkept::WriteRows(in, SIZE_MAX);
    const std::string& folder = fuzzkept::Folder();
    std::vector<server::Account> accounts = fuzzkept::IniAccounts();
    server::ServiceState kept;
    std::string error;
    std::vector<std::string> notes;
    bool started = false;
    {
        server::KeptStore store;
        started = store.Open(folder, accounts, kept, &error, &notes);
    }
    if (!started) {
        if (error.empty())
            Broken("a start refused without a word");
        return 0;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(server::KeptDatabasePath(folder).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    CheckRooms(kept.Rooms, notes, db);
    CheckAccounts(accounts, notes, db);
    sqlite3_close(db);
    return 0;
}
