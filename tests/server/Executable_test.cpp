// The quenlo-server program itself: it reports its ports, serves, and ends
// cleanly on SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include "support/CrowdClients.h"
#include "support/TestClient.h"

TEST(ServerExecutable, ServesEphemeralPortsAndStopsOnSignals)
{
    const std::string exe = servertest::BinDir() + "quenlo-server";
    const std::string dataDir = servertest::SourceDir() + "data/server";
    for (int sig : {SIGTERM, SIGINT}) {
        servertest::FixtureData tmp;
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
