#pragma once
// The demo service in one process: login server, room server and web server,
// each a listening socket on 127.0.0.1, served by one loop thread over
// epoll. All service logic runs on that thread, so it needs no locks; other
// threads reach it through Run (a task executed on the loop, waited for).
//
// Hostile or idle clients cannot tie it up: connections that do nothing time
// out, a client whose unread output passes a small bound is dropped (and all
// clients together have a cap), an account holds a few login connections at
// most, the last descriptors are kept for sign-ins (room members and web
// connections never hold them; among login connections, those that have not
// signed in go first, then the oldest signed-in ones of the account holding
// the most, which only wait for keep-alives, never an account's only one; a
// web connection goes before a signed-in one, and those closed are logged, a
// line at most every ten seconds), web connections in all stay at a quarter
// of the descriptors, and while
// the process is out of file descriptors a listener with none to free rests
// instead of spinning. What the kernel holds unsent for a client counts for
// its bound (its send buffer is kept small). A password try that must wait
// for the pace of wrong passwords holds its connection (nothing more is read
// from it, and no time-out closes it) and is taken when due, the loop going
// on meanwhile; the pace holds none longer than a few seconds.
//
// The web side runs on libmicrohttpd inside the same loop (WebServer): the
// loop accepts and hands each socket over, so the limits above hold for web
// clients too.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/HttpService.h"
#include "server/KeptStore.h"
#include "server/PasswordPace.h"
#include "server/ServerData.h"

namespace server {

struct DemoServerOptions {
    std::string DataFolder; // accounts.ini, rooms.ini; ends with "/"
    // The program folder whose gift and seal catalogues (and horn price) the
    // service sells by, ends with "/"; empty: it sells no gift, seal or horn.
    std::string CatalogueFolder;
    // What the service keeps is kept in the folder of this file (its
    // database, KeptStore.h; the file itself is an earlier version's, only
    // imported) and read back on start; empty: it lives only as long as the
    // service. When set, the service locks the folder before it reads
    // anything (a second service on it is refused), and the data folder and
    // its files are made the owner's alone (they hold passwords).
    std::string AccountStateFile;
    KeptFiles Files = KeptFiles::Check; // the files of an earlier version
    std::function<bool()> FailCommit;  // tests: a commit fails as on a full disk
    uint16_t LoginPort = 0; // 0: an ephemeral port
    uint16_t HttpPort = 0;
    // Room-server ports. Empty: one per room at room + 30000 (what the client
    // connects to); {0}: one ephemeral port for every room.
    std::vector<uint16_t> RoomPorts{0};
    int BotIntervalMs = 0; // 0: bots move only through StepBots
    int MinChatIntervalMs = 300;
    // A login or room client whose unread output passes this is dropped (a
    // newcomer's member list does not count: it is made as the client reads).
    size_t MaxOutputBytes = 256u << 10;
    // All unread output together; past it, a client that is further behind
    // than its share (and at least 64 KB) is dropped rather than queued more.
    size_t MaxTotalOutputBytes = 64u << 20;
    // A web request that is not answered within this time of its accept is
    // cut off, so a silent or trickling client cannot hold it for ever.
    int HttpTimeoutMs = 10000;
    // A login connection silent this long, or a room connection that has not
    // entered a room within it, is closed.
    int IdleTimeoutMs = 30000;
    // Login connections one account may hold signed in; a sign-in beyond
    // them closes the account's oldest (the newest is the one in use).
    size_t MaxSignInsPerAccount = 4;
    // Visitor accounts that hold nothing retire when not used for
    // VisitorIdleSeconds (their ids are never given again), looked for every
    // RetireEveryMs. Registered accounts never retire.
    int64_t VisitorIdleSeconds = 24 * 3600;
    int RetireEveryMs = 60000;
    // How fast wrong passwords are answered, at every door.
    PasswordPaceLimits Passwords;
    // How fast, and how many, accounts the registration page makes.
    RegistrationLimits Registration;
    // Where the service reports trouble (out of descriptors, dropped
    // clients); empty: standard error.
    std::function<void(const std::string&)> Log;
};

class DemoServer {
public:
    DemoServer();
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Loads the data and starts serving. False (and error) when the data or a
    // port cannot be had.
    bool Start(const DemoServerOptions& options, std::string* error = nullptr);
    // Closes every connection and listener and joins the loop. Idempotent.
    void Stop();

    uint16_t LoginPort() const;
    uint16_t HttpPort() const;
    std::vector<uint16_t> RoomPorts() const;

    // Runs fn on the loop thread and waits for it.
    void Run(const std::function<void()>& fn);
    void StepBots();
    int32_t MemberCount(int32_t roomID);
    // Connections the service holds open now (login, room and web).
    size_t OpenConnections();
    // Password tries the loop holds now, waiting for the pace (at every door).
    size_t HeldTries();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
