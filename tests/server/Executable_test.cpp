// The quenlo-server program itself: it reports its ports, serves, and ends
// cleanly on SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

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
