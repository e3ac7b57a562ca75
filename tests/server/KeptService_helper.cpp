/*
 * Gives tests a server whose data folder outlasts a restart, and the client calls to use it:
 * fetching a page, entering a room and waiting for a chat text. KeptService fills the folder first
 * and then starts the server; Restart stops it and starts a new one on the same files. Start
 * builds the options afresh each time and applies the caller's tune last. Server log lines are
 * collected under logMutex, which the searches take too.
 */
#include "support/KeptService.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/CrowdClients.h"

using namespace sdk::engine;

namespace servertest {

// Binds the socket to from before connecting, so the server sees that client address; on Linux any
// 127.x.x.x will do. Returns the body only, and an empty string on failure.
std::string GetFrom(uint16_t port, const std::string& target, const char* from)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_in src{}, dst{};
    src.sin_family = dst.sin_family = AF_INET;
    inet_pton(AF_INET, from, &src.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    dst.sin_port = htons(port);
    std::string resp;
    if (bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) == 0) {
        const std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size())) {
            char buf[4096];
            pollfd p{fd, POLLIN, 0};
            // The 5 seconds bound each wait, not the whole reply. The reply normally ends when the
            // server closes and recv gives 0.
            while (poll(&p, 1, 5000) > 0) {
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                resp.append(buf, static_cast<size_t>(n));
            }
        }
    }
    close(fd);
    const size_t body = resp.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : resp.substr(body + 4);
}

bool Registered(const std::string& page) { return page.find("<span id=\"Account\">") != std::string::npos; }

std::optional<OnEnterRoom> EnterAs(EngineClient& c, uint16_t port, int32_t room, int32_t user,
                                   const std::string& password, const char* from)
{
    EnterRoom e;
    e.RoomID = room;
    e.UserID = user;
    e.PasswordMD5 = Md5(password);
    // Room 1001 gives port 31001; rooms above 35535 would wrap in 16 bits.
    e.RoomPort = static_cast<uint16_t>(room + 30000);
    if (!c.Connect(port, from) || !c.Send(e))
        return std::nullopt;
    // Waiting for a refusal or a disconnect as well ends the wait at once when entry fails.
    const Message* m = c.WaitFor([](const Message& x) {
        return std::holds_alternative<OnEnterRoom>(x) || std::holds_alternative<OnEnterRoomFailed>(x) ||
               std::holds_alternative<OnDisconnect>(x);
    });
    if (!m || !std::holds_alternative<OnEnterRoom>(*m))
        return std::nullopt;
    return std::get<OnEnterRoom>(*m);
}

std::optional<OnEnterRoom> EnterAs(uint16_t port, int32_t room, int32_t user, const std::string& password,
                                   const char* from)
{
    // This client is destroyed on return; a test that needs the member to stay passes its own.
    EngineClient c;
    return EnterAs(c, port, room, user, password, from);
}

bool Told(EngineClient& c, const std::string& part)
{
    return c
        .WaitFor<OnChatMessage>([&](const OnChatMessage& m) { return m.Html.find(part) != std::string::npos; })
        .has_value();
}

void NoPace(server::DemoServerOptions& o) { o.MinChatIntervalMs = 0; }

KeptService::KeptService(std::function<void(server::DemoServerOptions&)> tune, const std::string& extraAccounts,
                         const std::string& stateFixture)
    : tune_(std::move(tune))
{
    // The temporary stream closes at the end of this statement, so the added accounts are on disk
    // before Start.
    std::ofstream(data.Folder() + "accounts.ini", std::ios::app) << extraAccounts;
    if (!stateFixture.empty())
        for (const auto& f : std::filesystem::directory_iterator(SourceDir() + "tests/server/fixtures/" + stateFixture))
            std::filesystem::copy_file(f.path(), data.Folder() + f.path().filename().string());
    Start();
}

void KeptService::Start()
{
    srv = std::make_unique<server::DemoServer>();
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.CatalogueFolder = data.Folder(); // a rose at 10 gold
    o.AccountStateFile = data.Folder() + "accounts.state";
    // The callback holds this, so the object must stay in place while the server runs.
    o.Log = [this](const std::string& s) {
        std::lock_guard lock(logMutex);
        log.push_back(s);
    };
    // Copies the pointer, not the flag, so a test can switch commit failures on and off while the
    // server runs.
    o.FailCommit = [full = diskFull] { return full->load(); };
    if (tune_)
        tune_(o);
    std::string err;
    ASSERT_TRUE(srv->Start(o, &err)) << err;
}

void KeptService::Restart()
{
    srv->Stop();
    Start();
}

// The log is not cleared by Restart, so a line from an earlier run matches too.
bool KeptService::Logged(std::string_view part)
{
    std::lock_guard lock(logMutex);
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

bool KeptService::WaitLogged(std::string_view part)
{
    for (int64_t end = crowd::NowMs() + 10000; !Logged(part) && crowd::NowMs() < end;)
        poll(nullptr, 0, 10);
    // Looks once more, for a line that came just as the time ran out.
    return Logged(part);
}

} // namespace servertest
