// The operator's --lift (server/KeptLift) on a stopped service's database
// whose rows the input wrote (fuzz/KeptRows.h): a byte gives how many rows
// (up to 31), then the rows, then the lift asked for: a byte for its kind
// (blacklist, address, manager), the room and the item as values (a number
// as its digits, NULL as "all"). Whatever it answers, it says something. A
// lift refused changes nothing in the database. A lift done took off exactly
// what was named (every entry of the list for "all") and kept every other
// entry and column of the room as it was, and nothing of any other room or
// account changed; it is done only on a room whose every value read: a value
// that does not read is never written back as 0 or left out.

#include "fuzz/KeptRows.h"
#include "server/KeptLift.h"
#include "server/KeptStore.h"
#include "server/ServerData.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzkept::Value;

[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "kept_lift: %s\n", what.c_str());
    std::abort();
}

struct Snapshot {
    std::vector<std::vector<Value>> accounts, rooms, items, meta;
    std::map<int64_t, fuzzkept::RoomRows> read;
};

Snapshot Take(const std::string& folder)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(server::KeptDatabasePath(folder).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    Snapshot s;
    s.accounts = fuzzkept::Rows(db, "SELECT * FROM accounts ORDER BY id");
    s.rooms = fuzzkept::Rows(db, "SELECT * FROM rooms ORDER BY id");
    s.items = fuzzkept::Rows(db, "SELECT * FROM room_items ORDER BY rowid");
    s.meta = fuzzkept::Rows(db, "SELECT * FROM meta WHERE key != 'probe' ORDER BY key");
    s.read = fuzzkept::RoomsAsRowsSay(db);
    sqlite3_close(db);
    return s;
}

// The rows of a table that are not the room's (its id in the first column).
std::vector<std::vector<Value>> Others(const std::vector<std::vector<Value>>& rows, int64_t room)
{
    std::vector<std::vector<Value>> out;
    for (const auto& row : rows)
        if (!(row[0].type == SQLITE_INTEGER && row[0].i == room))
            out.push_back(row);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzkept::Reader in(data, size);
    const size_t rows = in.Byte() % 32;
    fuzzkept::WriteRows(in, rows);
    static constexpr server::LiftKind kKinds[] = {server::LiftKind::Blacklist, server::LiftKind::Address,
                                                  server::LiftKind::Manager};
    const server::LiftKind kind = kKinds[in.Byte() % 3];
    const Value roomValue = in.Next(), itemValue = in.Next();
    const int32_t room = static_cast<int32_t>(roomValue.i);
    const std::string item = itemValue.type == SQLITE_NULL      ? "all"
                             : itemValue.type == SQLITE_INTEGER ? std::to_string(itemValue.i)
                                                                : itemValue.bytes;
    const std::string& folder = fuzzkept::Folder();

    const Snapshot before = Take(folder);
    std::string said;
    const bool done = server::LiftKept(folder, kind, room, item, said);
    const Snapshot after = Take(folder);
    if (said.empty())
        Broken("a lift said nothing");
    if (!done) {
        if (after.accounts != before.accounts || after.rooms != before.rooms || after.items != before.items ||
            after.meta != before.meta)
            Broken("a lift refused changed the database");
        return 0;
    }
    if (after.accounts != before.accounts || after.meta != before.meta ||
        Others(after.rooms, room) != Others(before.rooms, room) || Others(after.items, room) != Others(before.items, room))
        Broken("a lift changed another room or an account");
    const auto was = before.read.find(room);
    if (was == before.read.end())
        Broken("a lift was done on a room without a row");
    const fuzzkept::RoomRows& r = was->second;
    if (!r.unreadColumns.empty() || r.unreadEntries > 0)
        Broken("a lift wrote back a room whose values do not all read");
    // What must be left: every entry but those named.
    fuzzkept::RoomRows want = r;
    const auto user = server::ParseUserID(item);
    switch (kind) {
    case server::LiftKind::Blacklist:
        if (item == "all")
            want.blacklist.clear();
        else if (user)
            want.blacklist.erase(*user);
        break;
    case server::LiftKind::Address:
        if (item == "all")
            want.addresses.clear();
        else
            want.addresses.erase(item);
        break;
    case server::LiftKind::Manager:
        if (item == "all")
            want.managers.clear();
        else if (user)
            std::erase(want.managers, *user);
        break;
    }
    // An unsaved room's managers are rooms.ini's, never kept.
    const bool saved = r.columns[1].i == 1;
    if (!saved)
        want.managers.clear();
    const auto now = after.read.find(room);
    if (now == after.read.end()) {
        if (saved || !want.blacklist.empty() || !want.addresses.empty() || !want.chatBans.empty() ||
            !want.known.empty())
            Broken("a lift removed a room that still keeps something");
        return 0;
    }
    if (!now->second.SameLists(want))
        Broken("a lift took off other than what was named");
    const auto& wasColumns = r.columns;
    const auto& nowColumns = now->second.columns;
    for (size_t i = 1; i < wasColumns.size(); ++i)
        if (!(wasColumns[i] == nowColumns[i]) &&
            !(wasColumns[i].type != SQLITE_INTEGER && wasColumns[i].bytes == nowColumns[i].bytes))
            Broken("a lift changed a column of the room");
    return 0;
}
