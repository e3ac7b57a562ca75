// Money kept beyond the service: saved as a whole, read back over the
// accounts of accounts.ini; a missing or damaged file changes nothing.

#include <gtest/gtest.h>

#include "support/TestClient.h"
#include "server/AccountState.h"
#include "server/AccountStore.h"
#include "server/DemoServer.h"
#include "server/KeptStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file as the last version before the database wrote it.
bool SaveAccountState(const server::AccountStore& store, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << server::AccountStateText(store);
    return static_cast<bool>(out);
}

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
    store.Edit(1)->Gold = 70;
    store.Edit(2)->Points = 35;
    std::string password;
    server::Account* visitor = store.AddVisitor(&password);
    visitor->Gold = 999; // a visitor's money is kept with his account
    const int32_t visitorID = visitor->UserID;
    ASSERT_TRUE(SaveAccountState(store, path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::vector<server::Account> again = Base();
    server::ApplyAccountState(again, path);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].Gold, 70);
    EXPECT_EQ(again[0].Points, 10);
    EXPECT_EQ(again[1].Gold, 200);
    EXPECT_EQ(again[1].Points, 35);
    EXPECT_EQ(again[2].UserID, visitorID);
    EXPECT_TRUE(again[2].Visitor);
    EXPECT_EQ(again[2].Gold, 999);
    EXPECT_EQ(again[2].PasswordMD5, server::Md5Hex(password));
}

// A changed profile (nickname, avatar, password) survives a restart; values
// that could not have been saved by the service are ignored.
TEST_F(AccountStateTest, AChangedProfileComesBackAndBadValuesAreIgnored)
{
    server::AccountStore store(Base());
    server::Account& a = *store.Edit(1);
    a.NickName = "\xD0\xC2\xC3\xFB"; // two GBK characters
    a.FaceIndex = 12;
    a.PasswordMD5 = server::Md5Hex("new");
    ASSERT_TRUE(SaveAccountState(store, path));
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

// Only a change is handed to the writer: a period of 30,000 balance look-ups
// and one change gives one account to copy.
TEST(AccountStore, OnlyAChangeCountsAsOne)
{
    std::vector<server::Account> many(30000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i].UserID = static_cast<int32_t>(1 + i);
    server::AccountStore store(many);
    int64_t gold = 0;
    for (int32_t id = 1; id <= 30000; ++id)
        gold += store.FindByID(id)->Gold + (store.FindByName("x") ? 1 : 0);
    store.Edit(77)->Gold = 5;
    const std::vector<server::Account> changed = store.TakeChanges();
    ASSERT_EQ(changed.size(), 1u) << gold;
    EXPECT_EQ(changed[0].UserID, 77);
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

// A value with a line break, however it came into an account, writes no
// line of its own: no other account's section or key can be forged by it.
TEST_F(AccountStateTest, NoValueForgesAnotherAccountOrItsOwnGold)
{
    const std::string md5 = server::Md5Hex("pw");
    const std::string hostile[] = {
        "\r\n[1]\r\nPasswordMD5=" + md5,
        "x\n[1]\nGold=2000000000",
        "x\r[1]\rGold=2000000000",
        "x\r\nGold=2000000000\r\nPoints=2000000000",
    };
    for (const std::string& nick : hostile) {
        SCOPED_TRACE(nick);
        server::AccountStore store(Base());
        store.Edit(2)->NickName = nick;
        ASSERT_TRUE(SaveAccountState(store, path));
        std::vector<server::Account> again = Base();
        again[1].NickName = "own";
        std::vector<std::string> damage;
        ASSERT_TRUE(server::ApplyAccountState(again, path, nullptr, &damage));
        EXPECT_EQ(again[0].Gold, 100);
        EXPECT_TRUE(again[0].PasswordMD5.empty());
        EXPECT_EQ(again[1].Gold, 200);
        EXPECT_EQ(again[1].Points, 20);
        EXPECT_EQ(again[1].NickName, "own") << "a value that cannot be kept as it is is not kept";
        EXPECT_TRUE(damage.empty()) << damage.front();
    }
}

// Only an account's own section counts: a section or a key that comes
// again (a file written by a service that let line breaks through) is
// damage, reported and never applied over the first.
TEST_F(AccountStateTest, ARepeatedSectionOrKeyIsDamageNotAReplacement)
{
    std::ofstream(path, std::ios::binary) << "[1]\r\nGold=70\r\nGold=5000\r\n[2]\r\nGold=30\r\n"
                                             "[1]\r\nGold=999999\r\nPasswordMD5="
                                          << server::Md5Hex("pw") << "\r\n[0002]\r\nGold=1\r\n[2 ]\r\nGold=2\r\n";
    std::vector<server::Account> accounts = Base();
    std::vector<std::string> damage;
    ASSERT_TRUE(server::ApplyAccountState(accounts, path, nullptr, &damage));
    EXPECT_EQ(accounts[0].Gold, 70);
    EXPECT_TRUE(accounts[0].PasswordMD5.empty());
    EXPECT_EQ(accounts[1].Gold, 30);
    ASSERT_EQ(damage.size(), 4u);
    EXPECT_NE(damage[0].find("Gold"), std::string::npos) << damage[0];
    EXPECT_NE(damage[1].find("[1]"), std::string::npos) << damage[1];
    EXPECT_NE(damage[2].find("[0002]"), std::string::npos) << damage[2];
    EXPECT_NE(damage[3].find("[2]"), std::string::npos) << damage[3];
}

// A registered account is kept whole (name, password, nickname, money) and
// comes back beside those of accounts.ini; one that would take a listed
// account's id or name does not.
TEST_F(AccountStateTest, RegisteredAccountsComeBackWhole)
{
    std::vector<server::Account> base = Base();
    base[0].Name = "alice";
    server::AccountStore store(base);
    server::Account* made = store.Register("newbie", "secret", "Nick");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Gold, 0);
    made->Points = 40;
    made->Gold = 7;
    const int32_t id = made->UserID;
    ASSERT_TRUE(SaveAccountState(store, path));

    std::vector<server::Account> again = base;
    ASSERT_TRUE(server::ApplyAccountState(again, path));
    ASSERT_EQ(again.size(), 3u);
    const server::Account& back = again[2];
    EXPECT_EQ(back.UserID, id);
    EXPECT_EQ(back.Name, "newbie");
    EXPECT_EQ(back.NickName, "Nick");
    EXPECT_EQ(back.PasswordMD5, server::Md5Hex("secret"));
    EXPECT_EQ(back.Gold, 7);
    EXPECT_EQ(back.Points, 40);
    EXPECT_TRUE(back.Registered);
    server::AccountStore restarted(again);
    EXPECT_EQ(restarted.FindByName("NEWBIE"), restarted.FindByID(id));
    EXPECT_EQ(restarted.Register("NewBie", "x", ""), nullptr) << "the name is taken";

    const std::string md5 = server::Md5Hex("pw");
    std::ofstream(path, std::ios::binary) << "[1]\r\nName=newbie\r\nRegistered=1\r\nGold=9\r\nPasswordMD5=" << md5
                                          << "\r\n[90001]\r\nName=ALICE\r\nRegistered=1\r\nPasswordMD5=" << md5
                                          << "\r\n[90002]\r\nName=bad name\r\nRegistered=1\r\nPasswordMD5=" << md5
                                          << "\r\n[90003]\r\nGold=5\r\n";
    std::vector<server::Account> kept = base;
    std::vector<std::string> damage;
    ASSERT_TRUE(server::ApplyAccountState(kept, path, nullptr, &damage));
    EXPECT_EQ(kept.size(), 2u) << "none of them is added";
    EXPECT_EQ(kept[0].Gold, 100) << "a registered section is not applied to a listed account";
    EXPECT_TRUE(kept[0].PasswordMD5.empty());
    EXPECT_EQ(damage.size(), 3u);
}

// Each rule of the reader on its own: a section that names another
// account, a registered section over a listed account, a registered account
// without a valid password; and what passes beside them.
TEST_F(AccountStateTest, EachRuleOfTheReaderHoldsOnItsOwn)
{
    const std::string md5 = server::Md5Hex("pw");
    struct Case {
        const char* name;
        std::string text;
        int32_t aliceGold;
        size_t accounts, damage;
    };
    const Case cases[] = {
        {"another account's name", "[1]\r\nName=bob\r\nGold=999\r\n", 100, 2, 1},
        {"registered over a listed account", "[1]\r\nName=alice\r\nRegistered=1\r\nGold=999\r\n", 100, 2, 1},
        {"her name in other letters", "[1]\r\nName=ALICE\r\nGold=999\r\n", 999, 2, 0},
        {"no name", "[1]\r\nGold=999\r\n", 999, 2, 0},
        {"registered without a valid password",
         "[90001]\r\nName=carol\r\nRegistered=1\r\nPasswordMD5=" + md5.substr(1) + "\r\n", 100, 2, 1},
        {"registered", "[90001]\r\nName=carol\r\nRegistered=1\r\nPasswordMD5=" + md5 + "\r\n", 100, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        std::vector<server::Account> accounts = Base();
        accounts[0].Name = "alice";
        accounts[1].Name = "bob";
        std::vector<std::string> damage;
        ASSERT_TRUE(server::ApplyAccountState(accounts, path, nullptr, &damage));
        EXPECT_EQ(accounts[0].Gold, c.aliceGold);
        EXPECT_EQ(accounts[1].Gold, 200);
        EXPECT_EQ(accounts.size(), c.accounts);
        EXPECT_EQ(damage.size(), c.damage) << (damage.empty() ? "" : damage[0]);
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

TEST_F(AccountStateTest, AFileThatCannotBeReadIsNamed)
{
    std::filesystem::create_directory(path); // there, but no file to read
    std::vector<server::Account> accounts = Base();
    std::string error;
    EXPECT_FALSE(server::ApplyAccountState(accounts, path, &error));
    EXPECT_EQ(error, "cannot read " + path);
    EXPECT_EQ(accounts[0].Gold, 100);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

server::Account WithGold(int32_t id, int32_t gold)
{
    server::Account a;
    a.UserID = id;
    a.Gold = gold;
    return a;
}

// The service makes its data folder and files its owner's alone at start,
// keeps its state private, and removes no file of the folder it did not make
// (an operator's backups, whatever their names).
TEST(ServiceData, TheDataIsTheOwnersAloneAndNoFileOfTheOperatorsGoes)
{
    using namespace sdk::engine;
    Umask open(0);
    servertest::FixtureData data;
    const std::string folder = data.Folder();
    std::filesystem::permissions(folder, std::filesystem::perms(0777));
    std::filesystem::permissions(folder + "accounts.ini", std::filesystem::perms(0666));
    const char* const operators[] = {"accounts.state.k1LL3d", "accounts.state.backup", "accounts.state.201612",
                                     "service.state.before", "accounts.mirror.copy01"};
    for (const char* name : operators)
        std::ofstream(folder + name) << "[10001]\nGold=7";
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = folder;
    o.CatalogueFolder = folder; // a rose at 10 gold
    o.AccountStateFile = folder + "accounts.state";
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + "accounts.ini"), 0600u);
    EXPECT_EQ(ModeOf(folder + "rooms.ini"), 0600u);
    for (const char* name : operators)
        EXPECT_EQ(ReadText(folder + name), "[10001]\nGold=7") << name;
    servertest::EngineClient alice, bob;
    ASSERT_TRUE(alice.Enter(srv.RoomPorts().at(0), 1001, 10001, "pw1"));
    ASSERT_TRUE(bob.Enter(srv.RoomPorts().at(0), 1001, 10002, "pw2"));
    // Two changes at once: the second waits for the writer's next turn.
    ASSERT_TRUE(alice.Send(ModifyMyInfo{servertest::Md5("pw1"), "Renamed", "", 3}));
    ASSERT_TRUE(alice.Send(SendGift{10002, 101, 1, ""}));
    ASSERT_TRUE(alice.WaitFor<OnMoneyChanged>());
    srv.Stop(); // what changed is on disk when it returns
    EXPECT_EQ(ModeOf(server::KeptDatabasePath(folder)), 0600u);
    EXPECT_FALSE(std::filesystem::exists(folder + "accounts.state")) << "no file of the old format is written";
    std::vector<server::Account> again(1);
    again[0].UserID = 10001;
    again[0].Name = "alice";
    server::KeptStore store;
    server::ServiceState kept;
    ASSERT_TRUE(store.Open(folder, again, kept, &err)) << err;
    EXPECT_EQ(again[0].NickName, "Renamed");
    EXPECT_EQ(again[0].Gold, 90);
    EXPECT_EQ(again[0].Points, 5);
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

// Every file of a folder with its bytes.
std::map<std::string, std::string> FilesOf(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file())
            out[e.path().filename().string()] = ReadText(e.path().string());
    return out;
}

// One service keeps a data folder: a second one on it is refused before it
// reads or writes anything, whatever its ports, and the first goes on; once
// the first stops, the folder is free again.
TEST(ServiceData, ASecondServiceOnTheFolderIsRefusedAndChangesNothing)
{
    servertest::FixtureData data;
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.CatalogueFolder = data.Folder();
    o.AccountStateFile = data.Folder() + "accounts.state";
    server::DemoServer first;
    std::string err;
    ASSERT_TRUE(first.Start(o, &err)) << err; // its files are written, and nothing changed since
    std::filesystem::permissions(data.Folder(), std::filesystem::perms(0750));
    const auto before = FilesOf(data.Folder());
    {
        server::DemoServer second;
        EXPECT_FALSE(second.Start(o, &err));
        EXPECT_NE(err.find("in use by another"), std::string::npos) << err;
        EXPECT_EQ(FilesOf(data.Folder()), before) << "nothing was written";
        EXPECT_EQ(ModeOf(data.Folder()), 0750u) << "nor made private again";
    }
    servertest::EngineClient alice, bob;
    ASSERT_TRUE(alice.Enter(first.RoomPorts().at(0), 1001, 10001, "pw1"));
    ASSERT_TRUE(bob.Enter(first.RoomPorts().at(0), 1001, 10002, "pw2"));
    ASSERT_TRUE(alice.Send(sdk::engine::SendGift{10002, 101, 1, ""}));
    EXPECT_TRUE(bob.WaitFor<sdk::engine::OnGiftRecord>()) << "the first goes on";
    first.Stop();
    server::DemoServer again;
    EXPECT_TRUE(again.Start(o, &err)) << err;
}

// The files of the last version before the database are imported as that
// version read them: the later of accounts.state and its mirror (a kill
// between their renames leaves the mirror ahead), and when an older version
// wrote accounts.state back its word stands (no merge). The next id is what
// the files said: an id that names no account (a ban, a manager) is not
// carried into it.
TEST_F(AccountStateTest, TheImportReadsTheLatestWriteAndNoIdOnlyAListNames)
{
    const std::string mirror = (folder / "accounts.mirror").string();
    server::ServiceState s;
    s.NextID = 90010;
    s.Rooms[1001].Blacklist = {95000};
    s.Rooms[1002].Saved = true;
    s.Rooms[1002].Cfg.Managers = {96000};
    std::ofstream((folder / "service.state").string(), std::ios::binary) << server::ServiceStateText(s);
    struct Case {
        const char* name;
        std::string accounts, mirror;
        int32_t gold;
    } cases[] = {
        {"one write", "[State]\r\nGeneration=4\r\n[1]\r\nGold=60\r\n", "[State]\r\nGeneration=4\r\n[1]\r\nGold=60\r\n", 60},
        {"killed between the renames", "[State]\r\nGeneration=4\r\n[1]\r\nGold=60\r\n",
         "[State]\r\nGeneration=5\r\n[1]\r\nGold=70\r\n", 70},
        {"an older version wrote the accounts back", "[1]\r\nGold=80\r\n", "[State]\r\nGeneration=5\r\n[1]\r\nGold=70\r\n", 80},
        {"no mirror (an upgrade)", "[1]\r\nGold=80\r\n", "", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.accounts;
        std::filesystem::remove(mirror);
        if (!c.mirror.empty())
            std::ofstream(mirror, std::ios::binary) << c.mirror;
        std::vector<server::Account> accounts = {WithGold(1, 0)};
        server::ServiceState read;
        std::vector<std::string> notes;
        ASSERT_TRUE(server::ImportKeptFiles(accounts, read, folder.string() + "/", nullptr, &notes));
        EXPECT_EQ(accounts[0].Gold, c.gold);
        EXPECT_EQ(read.NextID, 90010) << "no id a list names counts";
        for (const std::string& n : notes)
            EXPECT_EQ(n.find("no user id"), std::string::npos) << n;
    }
}

} // namespace
