// Money kept beyond the service: saved as a whole, read back over the
// accounts of accounts.ini; a missing or damaged file changes nothing.

#include <gtest/gtest.h>

#include "support/TestClient.h"
#include "server/AccountState.h"
#include "server/AccountStore.h"
#include "server/DemoServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AccountStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("quenlo-state-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        path = (folder / "accounts.state").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static std::vector<server::Account> Base()
    {
        server::Account a, b;
        a.UserID = 1;
        a.Gold = 100;
        a.Points = 10;
        b.UserID = 2;
        b.Gold = 200;
        b.Points = 20;
        return {a, b};
    }
    std::filesystem::path folder;
    std::string path;
};

TEST_F(AccountStateTest, SavedMoneyComesBackOverTheListedAccounts)
{
    server::AccountStore store(Base());
    store.FindByID(1)->Gold = 70;
    store.FindByID(2)->Points = 35;
    std::string password;
    store.AddVisitor(&password)->Gold = 999; // visitors are not kept
    ASSERT_TRUE(server::SaveAccountState(store, path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::vector<server::Account> again = Base();
    server::ApplyAccountState(again, path);
    EXPECT_EQ(again[0].Gold, 70);
    EXPECT_EQ(again[0].Points, 10);
    EXPECT_EQ(again[1].Gold, 200);
    EXPECT_EQ(again[1].Points, 35);
}

// A changed profile (nickname, avatar, password) survives a restart; values
// that could not have been saved by the service are ignored.
TEST_F(AccountStateTest, AChangedProfileComesBackAndBadValuesAreIgnored)
{
    server::AccountStore store(Base());
    server::Account& a = *store.FindByID(1);
    a.NickName = "\xD0\xC2\xC3\xFB"; // two GBK characters
    a.FaceIndex = 12;
    a.PasswordMD5 = server::Md5Hex("new");
    ASSERT_TRUE(server::SaveAccountState(store, path));
    std::vector<server::Account> again = Base();
    server::ApplyAccountState(again, path);
    EXPECT_EQ(again[0].NickName, "\xD0\xC2\xC3\xFB");
    EXPECT_EQ(again[0].FaceIndex, 12);
    EXPECT_EQ(again[0].PasswordMD5, server::Md5Hex("new"));

    std::ofstream(path, std::ios::binary) << "[1]\nNickName=" << std::string(40, 'x')
                                          << "\nFaceIndex=99\nPasswordMD5=nothex\n";
    std::vector<server::Account> kept = Base();
    kept[0].NickName = "own";
    server::ApplyAccountState(kept, path);
    EXPECT_EQ(kept[0].NickName, "own");
    EXPECT_EQ(kept[0].FaceIndex, 0);
    EXPECT_TRUE(kept[0].PasswordMD5.empty());
}

TEST_F(AccountStateTest, MissingOrDamagedFilesChangeNothing)
{
    for (const std::string& text : {std::string(), std::string("\x01\x02[1\nGold=-5\n[2]\nGold=abc\n")}) {
        if (!text.empty()) std::ofstream(path, std::ios::binary) << text;
        std::vector<server::Account> accounts = Base();
        server::ApplyAccountState(accounts, path);
        EXPECT_EQ(accounts[0].Gold, 100);
        EXPECT_EQ(accounts[1].Gold, 200);
    }
}

mode_t ModeOf(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Holds the umask for a test; the old one comes back after it.
struct Umask {
    mode_t old;
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
};

// The state holds every account's password digest: only its owner reads it,
// whatever the umask, and a write that never finished leaves nothing behind
// once the service starts again.
TEST_F(AccountStateTest, TheFileIsTheOwnersAloneAndTemporariesOfAKilledServiceGo)
{
    Umask open(0);
    server::AccountStore store(Base());
    ASSERT_TRUE(server::SaveAccountState(store, path));
    EXPECT_EQ(ModeOf(path), 0600u);
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    ASSERT_TRUE(server::SaveAccountState(store, path));
    EXPECT_EQ(ModeOf(path), 0600u) << "an existing file is made private again";

    const std::vector<std::string> stale = {"accounts.state.Ab12Cd", "accounts.state.zzzzzz"};
    const std::vector<std::string> kept = {"accounts.state", "accounts.state.old", "accounts.ini", "other.Ab12Cd"};
    for (const auto& name : stale)
        std::ofstream(folder / name) << "[1]\nGold=";
    for (const auto& name : kept)
        if (name != "accounts.state")
            std::ofstream(folder / name) << "x";
    server::RemoveStaleStateFiles(path);
    for (const auto& name : stale)
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
}

TEST_F(AccountStateTest, AFileThatCannotBeReadIsNamed)
{
    std::filesystem::create_directory(path); // there, but no file to read
    std::vector<server::Account> accounts = Base();
    std::string error;
    EXPECT_FALSE(server::ApplyAccountState(accounts, path, &error));
    EXPECT_EQ(error, "cannot read " + path);
    EXPECT_EQ(accounts[0].Gold, 100);
}

// The writer thread writes what it was last given; texts handed over
// faster than it writes are folded into fewer writes.
TEST_F(AccountStateTest, TheWriterWritesTheLatestTextInFewerWrites)
{
    std::vector<std::string> failures;
    server::AccountStateWriter writer(path, [&](const std::string& s) { failures.push_back(s); });
    for (int i = 0; i < 500; ++i)
        writer.Submit("[1]\nGold=" + std::to_string(i) + "\n");
    writer.Stop();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[1]\nGold=499\n");
    EXPECT_GE(writer.Writes(), 1u);
    EXPECT_LT(writer.Writes(), 500u);
    EXPECT_TRUE(failures.empty());

    server::AccountStateWriter blocked((folder / "missing" / "accounts.state").string(),
                                       [&](const std::string& s) { failures.push_back(s); });
    blocked.Submit("x");
    blocked.Stop();
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures[0].find("cannot write"), std::string::npos);
    EXPECT_NE(failures.back().find("not saved"), std::string::npos);
}

// A write that fails (the disk full, the folder gone) is not dropped: the
// text stays due and is written once the disk takes it again, with no
// newer change to carry it, or at the latest by a clean stop.
TEST_F(AccountStateTest, AFailedWriteIsWrittenOnceTheDiskTakesItAgain)
{
    const std::filesystem::path away = folder / "away";
    const std::string inside = (away / "accounts.state").string();
    auto read = [&] {
        std::ifstream in(inside);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    struct Case {
        const char* name;
        bool stopAtOnce; // restored just before the stop, no time for a retry
    };
    for (const Case& c : {Case{"retried while running", false}, Case{"written by the stop", true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(away);
        std::vector<std::string> log;
        std::mutex logMutex;
        server::AccountStateWriter writer(
            inside,
            [&](const std::string& s) {
                std::lock_guard lock(logMutex);
                log.push_back(s);
            },
            c.stopAtOnce ? 60000 : 50);
        writer.Submit("[1]\nGold=70\n");
        for (int i = 0; i < 500; ++i) {
            std::lock_guard lock(logMutex);
            if (!log.empty())
                break;
            usleep(10000);
        }
        std::filesystem::create_directories(away); // space again
        if (!c.stopAtOnce) {
            for (int i = 0; i < 1000 && read().empty(); ++i)
                usleep(10000);
            EXPECT_EQ(read(), "[1]\nGold=70\n") << "written while the service runs";
        }
        writer.Stop();
        EXPECT_EQ(read(), "[1]\nGold=70\n");
        EXPECT_EQ(writer.Writes(), 1u);
        std::lock_guard lock(logMutex);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log[0].find("cannot write"), std::string::npos);
    }
}

// The service makes its data folder and files its owner's alone at start,
// removes what a killed run left half-written, and keeps the state private.
TEST(ServiceData, TheDataIsTheOwnersAloneAndLeftoversGo)
{
    using namespace sdk::engine;
    Umask open(0);
    servertest::FixtureData data;
    const std::string folder = data.Folder();
    std::filesystem::permissions(folder, std::filesystem::perms(0777));
    std::filesystem::permissions(folder + "accounts.ini", std::filesystem::perms(0666));
    std::ofstream(folder + "accounts.state.k1LL3d") << "[10001]\nGold=";
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = folder;
    o.AccountStateFile = folder + "accounts.state";
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + "accounts.ini"), 0600u);
    EXPECT_EQ(ModeOf(folder + "rooms.ini"), 0600u);
    EXPECT_FALSE(std::filesystem::exists(folder + "accounts.state.k1LL3d"));
    servertest::EngineClient alice;
    ASSERT_TRUE(alice.Enter(srv.RoomPorts().at(0), 1001, 10001, "pw1"));
    // Two changes at once: the second waits for the writer's next turn.
    ASSERT_TRUE(alice.Send(ModifyMyInfo{servertest::Md5("pw1"), "Renamed", "", 3}));
    ASSERT_TRUE(alice.Send(ExchangePoints{5}));
    ASSERT_TRUE(alice.WaitFor<OnMoneyChanged>());
    srv.Stop(); // what changed is on disk when it returns
    EXPECT_EQ(ModeOf(folder + "accounts.state"), 0600u);
    std::vector<server::Account> again(1);
    again[0].UserID = 10001;
    ASSERT_TRUE(server::ApplyAccountState(again, folder + "accounts.state"));
    EXPECT_EQ(again[0].NickName, "Renamed");
    EXPECT_EQ(again[0].Gold, 105);
    EXPECT_EQ(again[0].Points, 0);
}

// Data that is there but cannot be read stops the start, naming the file.
TEST(ServiceData, UnreadableDataStopsTheStartNamingTheFile)
{
    for (const char* name : {"accounts.state", "rooms.ini", "accounts.ini"}) {
        SCOPED_TRACE(name);
        servertest::FixtureData data;
        const std::string file = data.Folder() + name;
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        server::DemoServer srv;
        server::DemoServerOptions o;
        o.DataFolder = data.Folder();
        o.AccountStateFile = data.Folder() + "accounts.state";
        std::string err;
        EXPECT_FALSE(srv.Start(o, &err));
        EXPECT_NE(err.find(file), std::string::npos) << err;
    }
}

// A crowd that would fill its room leaves a tenth of it to people, and the
// service says so.
TEST(ServiceData, ACrowdAboveTheRoomsSizeIsCutWithAWarning)
{
    servertest::FixtureData data;
    std::ofstream(data.Folder() + "rooms.ini") << "[Service]\nVersion=1.0.0.0\n[Room1001]\nName=Busy\nMaxUsers=50\n"
                                                  "Crowd=100\n[Room1002]\nName=Calm\nMaxUsers=50\nCrowd=20\n";
    std::vector<std::string> log;
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.Log = [&](const std::string& s) { log.push_back(s); };
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("room 1001"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("raise MaxUsers"), std::string::npos) << log[0];
    EXPECT_EQ(srv.MemberCount(1001), 45);
    EXPECT_EQ(srv.MemberCount(1002), 20);
    servertest::EngineClient alice;
    EXPECT_TRUE(alice.Enter(srv.RoomPorts().at(0), 1001, 10001, "pw1")) << "a place is left";
}

} // namespace
