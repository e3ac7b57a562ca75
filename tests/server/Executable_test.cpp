// The quenlo-server program itself: it reports its ports, serves, and ends
// cleanly on SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <map>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestClient.h"

extern char** environ;

namespace {

std::map<std::string, int> ReadPorts(const std::string& file)
{
    std::map<std::string, int> ports;
    for (int i = 0; i < 300 && ports.size() < 3; ++i) {
        std::ifstream f(file);
        std::string line;
        while (std::getline(f, line)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                ports[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        }
        if (ports.size() < 3)
            usleep(10000);
    }
    return ports;
}

} // namespace

TEST(ServerExecutable, ServesEphemeralPortsAndStopsOnSignals)
{
    const std::string exe = servertest::BinDir() + "quenlo-server";
    const std::string dataDir = servertest::SourceDir() + "data/server";
    for (int sig : {SIGTERM, SIGINT}) {
        servertest::FixtureData tmp;
        const std::string portFile = tmp.Folder() + "ports";
        std::vector<std::string> args = {exe, "--ephemeral", "--data", dataDir, "--port-file", portFile,
                                         "--bot-interval", "0"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        auto ports = ReadPorts(portFile);
        ASSERT_EQ(ports.size(), 3u);
        servertest::RawClient c;
        ASSERT_TRUE(c.Connect(static_cast<uint16_t>(ports["http"])));
        ASSERT_TRUE(c.Send("GET /help.jsp HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(c.ReadAll().substr(0, 15), "HTTP/1.1 200 OK");
        servertest::EngineClient e;
        EXPECT_TRUE(e.Enter(static_cast<uint16_t>(ports["room"]), 1001, 10001, "demo123"));
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << sig;
        EXPECT_EQ(WEXITSTATUS(status), 0) << sig;
        EXPECT_TRUE(e.Closed());
    }
}
