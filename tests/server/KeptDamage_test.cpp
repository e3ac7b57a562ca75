// A database value that does not read (a number column holding a text, a
// number past its field, an entry of a kind this version does not know, a
// chat ban without an end, a room id past 32 bits) is named at the start and
// never taken as 0 or as another room's; the operator's lift leaves a room
// holding one as it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/win/DiskIo.h"
#include "server/AccountState.h"
#include "server/KeptLift.h"
#include "server/KeptStore.h"
#include "support/TestClient.h"

namespace {

std::vector<server::Account> IniAccounts()
{
    std::vector<server::Account> accounts(4);
    for (int32_t id = 5; id <= 8; ++id) {
        accounts[id - 5].UserID = id;
        accounts[id - 5].Name = "member" + std::to_string(id);
        accounts[id - 5].Gold = 700;
    }
    return accounts;
}

// Room 1001 saved with a blacklist, made the service's way, then damaged.
void KeepDamaged(const std::string& folder, const char* damage)
{
    server::ServiceState kept;
    server::KeptRoom& r = kept.Rooms[1001];
    r.Saved = true;
    r.Cfg.RoomID = 1001;
    r.Cfg.Password = "key";
    r.Blacklist = {5, 6};
    ASSERT_TRUE(win::disk::WriteAtomic(folder + "service.state", server::ServiceStateText(kept)));
    {
        server::KeptStore store;
        std::vector<server::Account> accounts = IniAccounts();
        server::ServiceState read;
        std::string err;
        ASSERT_TRUE(store.Open(folder, accounts, read, &err)) << err;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server::KeptDatabasePath(folder).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, damage, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string Dump(const std::string& folder)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(server::KeptDatabasePath(folder).c_str(), &db), SQLITE_OK);
    std::string out;
    sqlite3_exec(
        db, "SELECT quote(id), quote(entry_right), quote(gift_speed) FROM rooms; SELECT quote(room), quote(kind), "
            "quote(item), quote(until) FROM room_items ORDER BY rowid",
        [](void* o, int n, char** v, char**) {
            for (int i = 0; i < n; ++i)
                *static_cast<std::string*>(o) += std::string(v[i] ? v[i] : "NULL") + " ";
            *static_cast<std::string*>(o) += "\n";
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

} // namespace

TEST(KeptDamage, AValueThatDoesNotReadIsNamedAndNeverTakenAsZero)
{
    const struct {
        const char* damage;
        const char* named;
        bool lifts; // room 1001 itself reads whole
    } cases[] = {
        {"UPDATE rooms SET entry_right='abc'", "room 1001's entry_right holds \"abc\"", false},
        {"UPDATE rooms SET gift_speed=-1", "room 1001's gift_speed holds \"-1\"", false},
        {"UPDATE rooms SET owner1=2.5", "room 1001's owner1 holds \"2.5\"", false},
        {"INSERT INTO room_items VALUES(1001, 3, 9, '7', 'soon')", "chat ban of 7 ends at \"soon\"", false},
        {"INSERT INTO room_items VALUES(1001, 9, 9, '7', 0)", "a kind this version does not know (9)", false},
        {"INSERT INTO rooms(id, saved, password) VALUES(4294968297, 1, 'other');"
         "INSERT INTO room_items VALUES(4294968297, 1, 0, '7', 0)",
         "room 4294968297 has an id past 32 bits", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        servertest::FixtureData tmp;
        KeepDamaged(tmp.Folder(), c.damage);
        server::KeptStore store;
        std::vector<server::Account> accounts = IniAccounts();
        server::ServiceState kept;
        std::vector<std::string> notes;
        std::string err;
        ASSERT_TRUE(store.Open(tmp.Folder(), accounts, kept, &err, &notes)) << err;
        std::string said;
        for (const std::string& n : notes)
            said += n + "\n";
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        const server::KeptRoom& r = kept.Rooms.at(1001);
        EXPECT_EQ(r.Blacklist, (std::set<int32_t>{5, 6}));
        EXPECT_TRUE(r.ChatBans.empty()) << "no ban taken with an end of 0";
        EXPECT_EQ(r.Cfg.Password, "key") << "no other room's row read as this one's";
        EXPECT_EQ(r.Cfg.EntryRight, 1) << "the default, not 0";
        EXPECT_EQ(r.GiftSpeed, 1u);
        EXPECT_EQ(r.Cfg.Owner1ID, 0);

        const std::string before = Dump(tmp.Folder());
        std::string lifted;
        EXPECT_EQ(server::LiftKept(tmp.Folder(), server::LiftKind::Blacklist, 1001, "5", lifted), c.lifts) << lifted;
        if (!c.lifts) {
            EXPECT_NE(lifted.find("has damage"), std::string::npos) << lifted;
            EXPECT_EQ(Dump(tmp.Folder()), before) << "written back as it read";
        }
    }
}

// Money that does not read keeps what accounts.ini gives, at the start and
// when a failed commit is taken back; a time of last use that does not read
// counts as now, so no account retires for it.
TEST(KeptDamage, AnAccountsNumberThatDoesNotReadIsNamedAndNotTaken)
{
    servertest::FixtureData tmp;
    KeepDamaged(tmp.Folder(), "UPDATE accounts SET gold='lots', points=2.5, last_used='x' WHERE id=5");
    server::KeptStore store;
    std::vector<server::Account> accounts = IniAccounts();
    server::ServiceState kept;
    std::vector<std::string> notes;
    std::string err;
    const int64_t now = ::time(nullptr);
    ASSERT_TRUE(store.Open(tmp.Folder(), accounts, kept, &err, &notes)) << err;
    std::string said;
    for (const std::string& n : notes)
        said += n + "\n";
    EXPECT_NE(said.find("account [5]'s gold holds \"lots\""), std::string::npos) << said;
    EXPECT_NE(said.find("account [5]'s points holds \"2.5\""), std::string::npos) << said;
    EXPECT_EQ(accounts[0].Gold, 700);
    EXPECT_GE(accounts[0].LastUsed, now);
    EXPECT_EQ(accounts[1].Gold, 700) << "the others' rows read as they are";

    // A failed commit takes the account back by the same reading.
    const std::optional<server::Account> back = store.ReadAccount(5, &IniAccounts()[0]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Gold, 700);
    EXPECT_EQ(back->Points, 0);
    EXPECT_GE(back->LastUsed, now);
    EXPECT_EQ(back->Name, "member5");
}
