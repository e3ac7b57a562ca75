// The quenlo-server program itself: it reports its ports, serves, and ends
// cleanly on SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/CrowdClients.h"
#include "support/TestClient.h"

namespace {

// The shipped data in a folder of its own: the service makes its data
// folder private and writes its state there.
std::string CopyOfShippedData(const servertest::FixtureData& tmp)
{
    const std::string folder = tmp.Folder() + "data/";
    std::filesystem::create_directory(folder);
    for (const char* name : {"accounts.ini", "rooms.ini"})
        std::filesystem::copy_file(servertest::SourceDir() + "data/server/" + name, folder + name);
    return folder;
}

} // namespace

TEST(ServerExecutable, ServesEphemeralPortsAndStopsOnSignals)
{
    const std::string exe = servertest::BinDir() + "quenlo-server";
    for (int sig : {SIGTERM, SIGINT}) {
        servertest::FixtureData tmp;
        const std::string dataDir = CopyOfShippedData(tmp);
        servertest::crowd::ServerProcess srv;
        ASSERT_TRUE(srv.Start(exe, dataDir, tmp.Folder() + "ports"));
        servertest::RawClient c;
        ASSERT_TRUE(c.Connect(srv.Port("http")));
        ASSERT_TRUE(c.Send("GET /help.jsp HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(c.ReadAll().substr(0, 15), "HTTP/1.1 200 OK");
        servertest::EngineClient e;
        EXPECT_TRUE(e.Enter(srv.Port("room"), 1001, 10001, "demo123"));
        const int status = srv.Stop(sig);
        EXPECT_TRUE(WIFEXITED(status)) << sig;
        EXPECT_EQ(WEXITSTATUS(status), 0) << sig;
        EXPECT_TRUE(e.Closed());
    }
}

// The program itself under one member's flood of renames and cheques beyond his gold:
// another member's line and a fresh sign-in are still answered at once.
TEST(ServerExecutable, AFloodingMemberHoldsUpNeitherLinesNorSignIns)
{
    using namespace sdk::engine;
    servertest::FixtureData tmp;
    servertest::crowd::ServerProcess srv;
    ASSERT_TRUE(srv.Start(servertest::BinDir() + "quenlo-server", CopyOfShippedData(tmp), tmp.Folder() + "ports"));
    servertest::EngineClient member;
    ASSERT_TRUE(member.Enter(srv.Port("room"), 1001, 10002, "friend123"));
    std::vector<std::string> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(EncodeFrame(ModifyMyInfo{servertest::Md5("demo123"), "Demo" + std::to_string(i), "", i}));
    frames.push_back(EncodeFrame(GiveCheque{10002, 503, 50, "friend"}));
    servertest::Flooder flooder;
    ASSERT_TRUE(flooder.Start(srv.Port("room"), 1001, 10001, "demo123", frames));
    servertest::ExpectAnsweredAtOnce(
        servertest::TimeWhileFlooding(flooder, member, srv.Port("login"), 10003, "host123"));
    EXPECT_EQ(srv.Stop(SIGTERM), 0);
}

namespace {

// A visitor account from the web page: its id, 0 when none was made.
int32_t NewVisitorID(uint16_t http)
{
    servertest::RawClient c;
    if (!c.Connect(http) || !c.Send("GET /SoftReg.jsp?RegisterType=2 HTTP/1.1\r\n\r\n"))
        return 0;
    const std::string page = c.ReadAll();
    const size_t at = page.find(">guest");
    return at == std::string::npos ? 0 : std::atoi(page.c_str() + at + 6);
}

} // namespace

// Killed right after it handed out an id, the service never hands that id
// out again: a member's bans and places follow his id.
TEST(ServerExecutable, AnIdHandedOutJustBeforeAKillIsNeverHandedOutAgain)
{
    servertest::FixtureData tmp;
    const std::string dataDir = CopyOfShippedData(tmp);
    const std::string exe = servertest::BinDir() + "quenlo-server";
    std::vector<int32_t> ids;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        servertest::crowd::ServerProcess srv;
        ASSERT_TRUE(srv.Start(exe, dataDir, tmp.Folder() + "ports" + std::to_string(run)));
        const int32_t id = NewVisitorID(srv.Port("http"));
        ASSERT_GT(id, 0);
        for (int32_t before : ids)
            EXPECT_NE(id, before);
        ids.push_back(id);
        const int status = srv.Stop(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status));
    }
}

// A second program started on a data folder in use says so on standard
// error, ends with a failure, and leaves the folder as it was.
TEST(ServerExecutable, ASecondProgramOnTheDataFolderSaysSoAndChangesNothing)
{
    servertest::FixtureData tmp;
    const std::string dataDir = CopyOfShippedData(tmp);
    const std::string exe = servertest::BinDir() + "quenlo-server";
    servertest::crowd::ServerProcess first;
    ASSERT_TRUE(first.Start(exe, dataDir, tmp.Folder() + "ports"));
    auto files = [&] {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    };
    const auto before = files();
    const std::string cmd = exe + " --ephemeral --data " + dataDir + " --port-file " + tmp.Folder() + "ports2 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string said;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        said += buf;
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_NE(said.find("in use by another quenlo-server"), std::string::npos) << said;
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(std::filesystem::exists(tmp.Folder() + "ports2"));
    EXPECT_EQ(first.Stop(SIGTERM), 0);
}

// The operator takes a blacklist entry and a room manager off a room with
// the service stopped; started again, the member enters and is a manager no
// more. What is not on a list is said so, and changes nothing.
TEST(ServerExecutable, TheOperatorLiftsABlacklistEntryAndARoomManager)
{
    const std::string exe = servertest::BinDir() + "quenlo-server";
    servertest::FixtureData tmp;
    const std::string dataDir = CopyOfShippedData(tmp);
    auto lift = [&](const std::string& args) {
        const int status = std::system((exe + " --data " + dataDir + " --lift " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    {
        servertest::crowd::ServerProcess srv;
        ASSERT_TRUE(srv.Start(exe, dataDir, tmp.Folder() + "ports"));
        servertest::EngineClient staff, friendly;
        ASSERT_TRUE(staff.Enter(srv.Port("room"), 1001, 10004, "admin123"));
        ASSERT_TRUE(friendly.Enter(srv.Port("room"), 1001, 10002, "friend123"));
        ASSERT_TRUE(staff.Send(sdk::engine::AddRoomManager{10002}));
        ASSERT_TRUE(friendly.WaitFor<sdk::engine::OnUserRoleChanged>(
            [](const sdk::engine::OnUserRoleChanged& r) { return r.UserID == 10002 && r.Role == 30; }));
        usleep(400000); // past the pace of a manager's acts
        ASSERT_TRUE(staff.Send(sdk::engine::KickUser{4, 10001})); // demo, away
        ASSERT_TRUE(staff.WaitFor<sdk::engine::OnChatMessage>(
            [](const sdk::engine::OnChatMessage& m) { return m.Html == "已将该用户加入黑名单。"; }));
        servertest::EngineClient demo;
        EXPECT_FALSE(demo.Enter(srv.Port("room"), 1001, 10001, "demo123"));
        EXPECT_EQ(lift("blacklist 1001 10001"), 1) << "the running service keeps the folder";
        ASSERT_EQ(WEXITSTATUS(srv.Stop(SIGTERM)), 0);
    }
    EXPECT_EQ(lift("blacklist 1001 10001"), 0);
    EXPECT_EQ(lift("blacklist 1001 10001"), 1) << "no longer on it";
    EXPECT_EQ(lift("manager 1001 10002"), 0);
    EXPECT_EQ(lift("address 1001 10.0.0.1"), 1);
    EXPECT_EQ(lift("guests 1001 all"), 2);
    servertest::crowd::ServerProcess srv;
    ASSERT_TRUE(srv.Start(exe, dataDir, tmp.Folder() + "ports2"));
    servertest::EngineClient demo, friendly;
    EXPECT_TRUE(demo.Enter(srv.Port("room"), 1001, 10001, "demo123"));
    ASSERT_TRUE(friendly.Enter(srv.Port("room"), 1001, 10002, "friend123"));
    const auto self =
        friendly.WaitFor<sdk::engine::OnUserEnter>([](const sdk::engine::OnUserEnter& e) { return e.UserID == 10002; });
    ASSERT_TRUE(self);
    EXPECT_LT(self->Role, 30);
}
