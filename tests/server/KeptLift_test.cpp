// What the operator takes off a room's kept lists: exactly the entry named
// (or all of a list), in the file's own format, and nothing from a file
// that did not read whole.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/DiskIo.h"
#include "server/AccountState.h"
#include "server/KeptLift.h"
#include "support/TestClient.h"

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
        {LiftKind::Blacklist, 1002, "5", true, [](auto& s) { s.Rooms[1002].Blacklist.clear(); }},
    };
    servertest::FixtureData tmp;
    const std::string path = tmp.Folder() + "service.state";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " " + c.item);
        ASSERT_TRUE(win::disk::WriteAtomic(path, server::ServiceStateText(kept)));
        std::string said;
        EXPECT_EQ(server::LiftKept(path, c.kind, c.room, c.item, said), c.done) << said;
        EXPECT_FALSE(said.empty());
        server::ServiceState want = kept;
        if (c.expect)
            c.expect(want);
        EXPECT_EQ(*win::disk::ReadAll(path), server::ServiceStateText(want));
    }
    // A file with damage is left as it is: writing it back would lose what
    // did not read.
    const std::string damaged = server::ServiceStateText(kept) + "\r\n[Nowhere]\r\nBlacklist=5\r\n";
    ASSERT_TRUE(win::disk::WriteAtomic(path, damaged));
    std::string said;
    EXPECT_FALSE(server::LiftKept(path, LiftKind::Blacklist, 1001, "5", said));
    EXPECT_EQ(*win::disk::ReadAll(path), damaged);
}
