// What the operator takes off a room's kept lists: exactly the entry named
// (or all of a list), and nothing from a room that did not read whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "platform/win/DiskIo.h"
#include "server/AccountState.h"
#include "server/KeptLift.h"
#include "server/KeptStore.h"
#include "support/TestClient.h"

namespace {

// A folder whose database holds kept (imported from service.state as an
// earlier version wrote it).
void Keep(const std::string& folder, const server::ServiceState& kept)
{
    ASSERT_TRUE(win::disk::WriteAtomic(folder + "service.state", server::ServiceStateText(kept)));
    server::KeptStore store;
    std::vector<server::Account> accounts(4); // the ids the lists name
    for (int32_t id = 5; id <= 8; ++id)
        accounts[id - 5].UserID = id;
    server::ServiceState read;
    std::string err;
    ASSERT_TRUE(store.Open(folder, accounts, read, &err)) << err;
}

// The rooms as the database holds them now, in the old text for comparing.
std::string Held(const std::string& folder)
{
    server::KeptStore store;
    std::string err;
    EXPECT_TRUE(store.OpenKept(folder, &err)) << err;
    server::ServiceState now;
    for (int32_t id : {1001, 1002})
        if (bool found = false; (now.Rooms[id] = store.ReadRoom(id, nullptr, &found)), !found)
            now.Rooms.erase(id);
    return server::ServiceStateText(now);
}

} // namespace

using server::LiftKind;

TEST(KeptLift, TakesOffExactlyWhatIsNamedAndKeepsTheRest)
{
    server::ServiceState kept;
    kept.NextID = 90123;
    server::KeptRoom& saved = kept.Rooms[1001];
    saved.Saved = true;
    saved.Cfg.RoomID = 1001;
    saved.Cfg.Password = "key word";
    saved.Cfg.Managers = {7, 8};
    saved.Blacklist = {5, 6};
    saved.AddressBans = {"10.0.0.1", "::1"};
    saved.ChatBans[5] = 1700000000000;
    server::KeptRoom& plain = kept.Rooms[1002]; // managers as rooms.ini has them
    plain.Cfg.RoomID = 1002;
    plain.Blacklist = {5};

    struct Case {
        LiftKind kind;
        int32_t room;
        const char* item;
        bool done;
        std::function<void(server::ServiceState&)> expect; // what the lift changes
    };
    const Case cases[] = {
        {LiftKind::Blacklist, 1001, "5", true, [](auto& s) { s.Rooms[1001].Blacklist = {6}; }},
        {LiftKind::Blacklist, 1001, "all", true, [](auto& s) { s.Rooms[1001].Blacklist.clear(); }},
        {LiftKind::Blacklist, 1001, "9", false, {}},
        {LiftKind::Blacklist, 1001, "x5", false, {}},
        {LiftKind::Blacklist, 1003, "5", false, {}},
        {LiftKind::Address, 1001, "::1", true, [](auto& s) { s.Rooms[1001].AddressBans = {"10.0.0.1"}; }},
        {LiftKind::Address, 1001, "10.0.0.2", false, {}},
        {LiftKind::Manager, 1001, "8", true, [](auto& s) { s.Rooms[1001].Cfg.Managers = {7}; }},
        {LiftKind::Manager, 1001, "all", true, [](auto& s) { s.Rooms[1001].Cfg.Managers.clear(); }},
        {LiftKind::Manager, 1002, "7", false, {}}, // rooms.ini's, not the state's
        {LiftKind::Blacklist, 1002, "5", true, [](auto& s) { s.Rooms.erase(1002); }}, // keeps nothing now
    };
    kept.NextID = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " " + c.item);
        servertest::FixtureData tmp;
        Keep(tmp.Folder(), kept);
        std::string said;
        EXPECT_EQ(server::LiftKept(tmp.Folder(), c.kind, c.room, c.item, said), c.done) << said;
        EXPECT_FALSE(said.empty());
        server::ServiceState want = kept;
        if (c.expect)
            c.expect(want);
        EXPECT_EQ(Held(tmp.Folder()), server::ServiceStateText(want));
    }
}

// A room with an entry that does not read is left as it is (writing it back
// would lose that entry, or write it as 0), and the refusal names it.
TEST(KeptLift, ARoomWithDamageIsLeftAsItIsAndTheDamageNamed)
{
    servertest::FixtureData tmp;
    server::ServiceState kept;
    kept.Rooms[1001].Cfg.RoomID = 1001;
    kept.Rooms[1001].Blacklist = {5, 6};
    Keep(tmp.Folder(), kept);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server::KeptDatabasePath(tmp.Folder()).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO room_items VALUES(1001, 1, 9, 'x7', 0)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string said;
    EXPECT_FALSE(server::LiftKept(tmp.Folder(), LiftKind::Blacklist, 1001, "5", said));
    EXPECT_NE(said.find("x7"), std::string::npos) << said;
    EXPECT_EQ(Held(tmp.Folder()), server::ServiceStateText(kept)) << "5 is still there";
    db = nullptr;
    ASSERT_EQ(sqlite3_open(server::KeptDatabasePath(tmp.Folder()).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM room_items WHERE item='x7'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1) << "the damaged entry is not written back as 0";
    sqlite3_finalize(st);
    sqlite3_close(db);
}
