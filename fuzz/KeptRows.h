#pragma once
// A kept.db whose rows a fuzz input writes, and the rows read back as they
// lie, for the targets of the service's database (kept_start, kept_lift).
//
// The database is the service's own (made by a first start over four
// accounts of accounts.ini), then the input writes rows over it, each a
// byte that picks the table (accounts, rooms, room_items, the next id)
// followed by the row's values. A value is a byte that picks its kind, then
// its bytes: a number from a short list of those that matter (the accounts'
// and rooms' ids, role bounds, 0, -1, the ends of 32 bits), any 64-bit
// number, a text or a blob (a length byte, then as many bytes), a real or
// NULL. A row SQLite refuses (a room id that is no integer) is not written.

#include "fuzz/RunFolder.h"
#include "server/KeptStore.h"
#include "server/ServerData.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzkept {

// The accounts accounts.ini lists.
inline std::vector<server::Account> IniAccounts()
{
    std::vector<server::Account> out;
    const char* const names[] = {"demo", "friend", "host", "admin"};
    for (int i = 0; i < 4; ++i) {
        server::Account a;
        a.UserID = 10001 + i;
        a.Name = names[i];
        a.NickName = names[i];
        a.PasswordMD5 = server::Md5Hex(names[i]);
        a.Gold = 1000 * (i + 1);
        out.push_back(a);
    }
    return out;
}

// A database value as SQLite holds it.
struct Value {
    int type = SQLITE_NULL;
    int64_t i = 0;
    double r = 0;
    std::string bytes; // a text's or a blob's
    bool operator==(const Value&) const = default;
};

// The input, read one piece at a time; past its end every piece is 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : in_(reinterpret_cast<const char*>(data), size) {}
    bool AtEnd() const { return in_.empty(); }
    uint8_t Byte()
    {
        if (in_.empty())
            return 0;
        const uint8_t b = static_cast<uint8_t>(in_[0]);
        in_.remove_prefix(1);
        return b;
    }
    std::string Bytes(size_t n)
    {
        n = std::min(n, in_.size());
        std::string out(in_.substr(0, n));
        in_.remove_prefix(n);
        return out;
    }
    Value Next()
    {
        static constexpr int64_t kNumbers[] = {0,     1,     2,     5,     7,         30,       50,
                                               235,   1001,  1002,  1003,  10001,     10002,    10003,
                                               10004, 10005, 70000, -1,    INT32_MAX, INT32_MIN, 900001,
                                               int64_t(INT32_MAX) + 1, INT64_MAX, 1700000000000};
        Value v;
        const uint8_t kind = Byte();
        switch (kind % 6) {
        case 0:
            v.type = SQLITE_INTEGER;
            v.i = kNumbers[Byte() % std::size(kNumbers)];
            break;
        case 1: {
            v.type = SQLITE_INTEGER;
            const std::string b = Bytes(8);
            uint64_t u = 0;
            std::memcpy(&u, b.data(), b.size());
            v.i = static_cast<int64_t>(u);
            break;
        }
        case 2:
        case 5:
            v.type = kind % 6 == 2 ? SQLITE_TEXT : SQLITE_BLOB;
            v.bytes = Bytes(Byte() % 48);
            break;
        case 3:
            v.type = SQLITE_FLOAT;
            v.r = static_cast<double>(static_cast<int8_t>(Byte())) / 4;
            break;
        default:
            break;
        }
        return v;
    }

private:
    std::string_view in_;
};

inline void Bind(sqlite3_stmt* st, int i, const Value& v)
{
    switch (v.type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(st, i, v.i);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(st, i, v.r);
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(st, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(st, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(st, i);
    }
}

inline Value Column(sqlite3_stmt* st, int i)
{
    Value v;
    v.type = sqlite3_column_type(st, i);
    if (v.type == SQLITE_INTEGER)
        v.i = sqlite3_column_int64(st, i);
    else if (v.type == SQLITE_FLOAT)
        v.r = sqlite3_column_double(st, i);
    else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
        const void* p = sqlite3_column_blob(st, i);
        v.bytes.assign(p ? static_cast<const char*>(p) : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
    }
    return v;
}

// The rows of a table, each its values, in the order of sql.
inline std::vector<std::vector<Value>> Rows(sqlite3* db, const char* sql)
{
    std::vector<std::vector<Value>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        std::abort();
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<Value> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row.push_back(Column(st, i));
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}

// A number column's value, when it is a whole number within [lo, hi].
inline std::optional<int64_t> Whole(const Value& v, int64_t lo, int64_t hi)
{
    if (v.type != SQLITE_INTEGER || v.i < lo || v.i > hi)
        return std::nullopt;
    return v.i;
}

// A room as its rows say, read here on their own: its columns (texts as
// their bytes) and the entries that read, in turn; what does not read (a
// number column holding no number of its field, an entry that is no user id,
// of an unknown kind or a chat ban without a time) is counted.
struct RoomRows {
    std::vector<Value> columns;
    std::vector<const char*> unreadColumns;
    int unreadEntries = 0;
    std::vector<int32_t> managers; // sorted
    std::set<int32_t> blacklist;
    std::set<std::string> addresses;
    std::map<int32_t, int64_t> chatBans;
    std::vector<std::string> known; // sorted
    bool SameLists(const RoomRows& o) const
    {
        return managers == o.managers && blacklist == o.blacklist && addresses == o.addresses &&
               chatBans == o.chatBans && known == o.known;
    }
};

// The number columns of a room row, each within its field.
struct NumberColumn {
    int column;
    const char* name;
    int64_t lo, hi;
};
inline constexpr NumberColumn kRoomNumbers[] = {
    {1, "saved", 0, 1},
    {9, "entry_right", INT16_MIN, INT16_MAX},
    {10, "public_chat_right", INT16_MIN, INT16_MAX},
    {11, "private_chat_right", INT16_MIN, INT16_MAX},
    {12, "mic_right", INT16_MIN, INT16_MAX},
    {13, "dice", 0, 1},
    {14, "gift_speed", 0, UINT32_MAX},
    {15, "owner1", INT32_MIN, INT32_MAX},
    {16, "owner2", INT32_MIN, INT32_MAX},
};

// Every room row, by its id as stored (64 bits).
inline std::map<int64_t, RoomRows> RoomsAsRowsSay(sqlite3* db)
{
    std::map<int64_t, RoomRows> rooms;
    for (auto& row : Rows(db, "SELECT id, saved, CAST(name AS BLOB), CAST(password AS BLOB), CAST(note AS BLOB), "
                              "CAST(welcome AS BLOB), CAST(notice1 AS BLOB), CAST(notice2 AS BLOB), "
                              "CAST(notice3 AS BLOB), entry_right, public_chat_right, private_chat_right, "
                              "mic_right, dice, gift_speed, owner1, owner2 FROM rooms")) {
        RoomRows& r = rooms[row[0].i];
        for (const NumberColumn& n : kRoomNumbers)
            if (!Whole(row[size_t(n.column)], n.lo, n.hi))
                r.unreadColumns.push_back(n.name);
        r.columns = std::move(row);
    }
    for (const auto& row : Rows(db, "SELECT room, kind, CAST(item AS BLOB), until FROM room_items ORDER BY room, seq")) {
        const auto room = rooms.find(row[0].type == SQLITE_INTEGER ? row[0].i : INT64_MIN);
        if (room == rooms.end())
            continue; // no room's entry
        RoomRows& r = room->second;
        const std::string& item = row[2].bytes;
        const auto kind = Whole(row[1], 0, 4);
        const auto user = server::ParseUserID(item);
        const auto until = Whole(row[3], INT64_MIN, INT64_MAX);
        if (!kind || (*kind != 2 && *kind != 4 && !user) || (*kind == 3 && !until)) {
            ++r.unreadEntries;
            continue;
        }
        switch (*kind) {
        case 0:
            r.managers.push_back(*user);
            break;
        case 1:
            r.blacklist.insert(*user);
            break;
        case 2:
            r.addresses.insert(item);
            break;
        case 3:
            r.chatBans[*user] = *until;
            break;
        default:
            r.known.push_back(item);
        }
    }
    for (auto& [id, r] : rooms) {
        std::sort(r.managers.begin(), r.managers.end());
        std::sort(r.known.begin(), r.known.end());
    }
    return rooms;
}

// The folder of the database: in memory (each commit is synced to disk).
inline const std::string& Folder() { return FuzzMemoryFolder(); }

// A fresh database of the service's, with the input's rows written over it;
// the reader is left at the first byte no row took.
inline void WriteRows(Reader& in, size_t rows)
{
    const std::string& folder = Folder();
    for (const char* end : {"", "-wal", "-shm"})
        std::filesystem::remove(server::KeptDatabasePath(folder) + end);
    {
        std::vector<server::Account> accounts = IniAccounts();
        server::ServiceState kept;
        server::KeptStore store;
        std::string error;
        if (!store.Open(folder, accounts, kept, &error))
            std::abort(); // an empty folder makes its database
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(server::KeptDatabasePath(folder).c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    for (size_t r = 0; r < rows && !in.AtEnd(); ++r) {
        static const char* const kInserts[] = {
            "INSERT OR REPLACE INTO accounts VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
            "INSERT OR REPLACE INTO rooms VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            "INSERT INTO room_items VALUES(?,?,?,?,?)",
            "INSERT OR REPLACE INTO meta VALUES('next_id', ?)",
        };
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, kInserts[in.Byte() % 4], -1, &st, nullptr) != SQLITE_OK)
            std::abort();
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
            Bind(st, i, in.Next());
        (void)sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace fuzzkept
