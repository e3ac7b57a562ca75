#pragma once
// The in-process service over a data folder that keeps its state there, and
// the few ways the kept-state and registration tests reach it: a page from a
// chosen loopback address, an entry to a room, a notice looked for.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/sdk/EngineProtocol.h"
#include "server/DemoServer.h"
#include "support/TestClient.h"

namespace servertest {

// A GET from the given loopback address (127.0.0.x); the answer's body.
std::string GetFrom(uint16_t port, const std::string& target, const char* from = "127.0.0.1");

// Whether a registration page says an account was made.
bool Registered(const std::string& page);

// Enters the room as the member; what the room told him of his money, or
// nothing when he was refused.
std::optional<sdk::engine::OnEnterRoom> EnterAs(EngineClient& c, uint16_t port, int32_t room, int32_t user,
                                                const std::string& password, const char* from = nullptr);
std::optional<sdk::engine::OnEnterRoom> EnterAs(uint16_t port, int32_t room, int32_t user, const std::string& password,
                                                const char* from = nullptr);

// The notice a member was given that holds part.
bool Told(EngineClient& c, const std::string& part);

// No pace between a member's acts: a test does them one after another.
void NoPace(server::DemoServerOptions& o);

// The in-process service over a fixture folder, keeping its state there;
// it can be stopped and started again over the same files.
class KeptService {
public:
    // tune changes the options; extraAccounts is added to accounts.ini;
    // the kept files of tests/server/fixtures/<stateFixture> are there
    // before the start.
    explicit KeptService(std::function<void(server::DemoServerOptions&)> tune = {},
                         const std::string& extraAccounts = {}, const std::string& stateFixture = {});
    void Start();
    void Restart();
    uint16_t Room() const { return srv->RoomPorts().at(0); }
    uint16_t Http() const { return srv->HttpPort(); }

    bool Logged(std::string_view part);
    // Whether the log says part within a while (the writer and the sweep
    // run on their own time).
    bool WaitLogged(std::string_view part);
    // Every commit fails as on a full disk, until Unblock.
    bool BlockServiceState()
    {
        *diskFull = true;
        return true;
    }
    void Unblock() { *diskFull = false; }

    FixtureData data;
    std::shared_ptr<std::atomic<bool>> diskFull = std::make_shared<std::atomic<bool>>(false);
    // The log outlives the service, which may still log as it stops.
    std::mutex logMutex;
    std::vector<std::string> log;
    std::unique_ptr<server::DemoServer> srv;

private:
    std::function<void(server::DemoServerOptions&)> tune_;
};

} // namespace servertest
