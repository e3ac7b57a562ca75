// Idle and hostile clients against the service in this process: they time
// out, are dropped when they read nothing, and cannot make the loop spin when
// descriptors run out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <memory>
#include <mutex>
#include <thread>

#include "support/CrowdClients.h"
#include "support/TestClient.h"
#include "libs/sdk/EntryRules.h"
#include "libs/sdk/LoginPackets.h"
#include "server/DemoServer.h"

using servertest::RawClient;
namespace crowd = servertest::crowd;

namespace {

struct LogLines {
    std::mutex m;
    std::vector<std::string> lines;
    std::function<void(const std::string&)> Sink()
    {
        return [this](const std::string& s) {
            std::lock_guard l(m);
            lines.push_back(s);
        };
    }
    std::string Last()
    {
        std::lock_guard l(m);
        std::string out;
        for (size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i)
            out += lines[i] + "\n";
        return out;
    }
    bool Has(const std::string& part)
    {
        std::lock_guard l(m);
        for (const std::string& s : lines)
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    }
};

int OpenDevNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string VersionRequest()
{
    sdk::TVersionRequestPacket p;
    std::memset(&p, 0, sizeof p);
    p.Header = {sdk::kLoginPacketTag, sdk::lmVersionRequest};
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

// A member entering room 1001 on a connection of its own, with a receive
// window of `rcvbuf` bytes (0: the system's); -1 when that fails.
int EnterOnOwnSocket(uint16_t port, int user, int rcvbuf = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (rcvbuf)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !crowd::SendAll(fd, crowd::EnterFrame(user))) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A full room is first come, first served whatever the networks: a newcomer
// of a network holding none of its places is refused, and nobody present is
// put out for him, least of all members who share one address (every program
// of this machine comes from 127.0.0.1) against a party holding many.
TEST(HostileClients, AFullRoomRefusesANewcomerAndPutsNobodyOut)
{
    const struct {
        const char* name;
        std::vector<const char*> holders; // in the order they enter
        const char* newcomer;
    } cases[] = {
        {"one /24 against a fresh /16", {"127.0.5.1", "127.0.5.2", "127.0.5.3", "127.0.5.4"}, "127.9.0.1"},
        {"/24s of one /16 against a fresh /16", {"127.1.1.1", "127.1.2.1", "127.1.3.1", "127.1.4.1"}, "127.9.0.1"},
        {"the machine's users against a fresh /24 of one of a party's /16s",
         {"127.2.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1"}, "127.2.9.1"},
        {"the machine's users against a fresh /16", {"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1"}, "127.3.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        crowd::CrowdData data(5);
        std::ofstream(data.folder + "rooms.ini") << "[Service]\nVersion=1.0.0.0\n[Room1001]\nName=Crowd\nMaxUsers=4\n";
        server::DemoServer srv;
        server::DemoServerOptions o;
        o.DataFolder = data.folder;
        o.MinChatIntervalMs = 0;
        ASSERT_TRUE(srv.Start(o));
        const uint16_t port = srv.RoomPorts().at(0);
        // What fd heard: the entry's answer ("" when let in) and whether it was put out.
        struct Heard {
            std::optional<std::string> entry;
            bool putOut = false;
        };
        const auto hear = [](int fd, int rounds) {
            Heard h;
            std::string got;
            char buf[65536];
            for (int i = 0; i < rounds && !h.entry; ++i) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 10) == 1) {
                    const ssize_t n = recv(fd, buf, sizeof buf, 0);
                    if (n <= 0)
                        break;
                    got.append(buf, static_cast<size_t>(n));
                }
                for (const auto& m : servertest::DecodeFrames(got)) {
                    if (std::holds_alternative<sdk::engine::OnEnterRoom>(m))
                        h.entry = "";
                    else if (const auto* f = std::get_if<sdk::engine::OnEnterRoomFailed>(&m))
                        h.entry = f->Reason;
                    else if (std::holds_alternative<sdk::engine::OnDisconnect>(m))
                        h.putOut = true;
                }
            }
            return h;
        };
        std::vector<int> fds;
        for (int user = 1; user <= 4; ++user) {
            fds.push_back(crowd::DialFrom(c.holders[user - 1], port));
            ASSERT_TRUE(crowd::SendAll(fds.back(), crowd::EnterFrame(user)));
            ASSERT_EQ(hear(fds.back(), 300).entry, "") << user;
        }
        const int newcomer = crowd::DialFrom(c.newcomer, port);
        ASSERT_TRUE(crowd::SendAll(newcomer, crowd::EnterFrame(5)));
        EXPECT_EQ(hear(newcomer, 300).entry, sdk::kEntryFullText);
        EXPECT_EQ(srv.MemberCount(1001), 4);
        for (int fd : fds)
            EXPECT_FALSE(hear(fd, 20).putOut);
        for (int fd : fds)
            close(fd);
        close(newcomer);
    }
}

TEST(HostileClients, IdleConnectionsTimeOutButMembersStay)
{
    crowd::CrowdData data(2);
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.folder;
    o.IdleTimeoutMs = 200;
    o.MinChatIntervalMs = 0;
    ASSERT_TRUE(srv.Start(o));
    RawClient login, room, member, speaker;
    ASSERT_TRUE(login.Connect(srv.LoginPort()));
    ASSERT_TRUE(room.Connect(srv.RoomPorts().at(0)));
    ASSERT_TRUE(member.Connect(srv.RoomPorts().at(0)));
    ASSERT_TRUE(member.Send(crowd::EnterFrame(1)));
    EXPECT_TRUE(login.WaitClosed(3000)) << "a silent login connection";
    EXPECT_TRUE(room.WaitClosed(3000)) << "a room connection that never entered";
    // The member was idle as long, and still hears the room.
    ASSERT_TRUE(speaker.Connect(srv.RoomPorts().at(0)));
    ASSERT_TRUE(speaker.Send(crowd::EnterFrame(2) + crowd::ChatFrame("still-here")));
    std::string got;
    for (int i = 0; i < 50 && got.find("still-here") == std::string::npos; ++i)
        got += member.ReadAll(100);
    EXPECT_NE(got.find("still-here"), std::string::npos);
    EXPECT_EQ(srv.MemberCount(1001), 2);
}

TEST(HostileClients, ClientsThatDoNotReadAreDroppedAndTheirMemoryReturns)
{
    constexpr int kHostile = 100;
    crowd::CrowdData data(kHostile + 3);
    LogLines log;
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.folder;
    o.MinChatIntervalMs = 0;
    o.Log = log.Sink();
    ASSERT_TRUE(srv.Start(o));
    const uint16_t port = srv.RoomPorts().at(0);
    // Users 1 and 2 read all the time; 1 talks.
    crowd::Members readers;
    ASSERT_TRUE(readers.Enter(port, 2));
    // Members that enter and then never read, with small receive windows.
    std::vector<int> hostile;
    for (int i = 3; i < kHostile + 3; ++i) {
        hostile.push_back(EnterOnOwnSocket(port, i, 4096));
        ASSERT_GE(hostile.back(), 0);
    }
    // And one with the system's receive window, which the system's send
    // buffer would match by megabytes if the service let it grow.
    const int sluggish = EnterOnOwnSocket(port, kHostile + 3);
    ASSERT_GE(sluggish, 0);
    hostile.push_back(sluggish);
    while (srv.MemberCount(1001) < kHostile + 3)
        usleep(10000);
    const long base = crowd::ResidentKb();

    // About 6 MB of lines for each member: past what the system's socket
    // buffers take and far past the bound of those who do not read. They go
    // in parts of about 200 KB, each once the members who read have it, so
    // that those are held to the bound however slowly a busy machine lets
    // them read.
    const std::string text(690, 'x'); // with its number, as long as a line may be
    for (int part = 0; part < 30; ++part) {
        std::string batch;
        for (int i = part * 300; i < (part + 1) * 300; ++i)
            batch += crowd::ChatFrame(text + " #" + std::to_string(i));
        readers.Expect(" #" + std::to_string(part * 300 + 299));
        ASSERT_TRUE(readers.Send(0, batch)) << part;
        ASSERT_EQ(readers.WaitAll(20000), 2u) << "members who read get every line, part " << part;
    }
    // Each finds its connection closed once it reads what was sent: what
    // the kernel held for it counted for the bound, so it reads no more than
    // the bound and what its own receive window took.
    for (int fd : hostile) {
        int window = 0;
        socklen_t len = sizeof window;
        getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, &len);
        char buf[65536];
        ssize_t n;
        size_t got = 0;
        do {
            pollfd p{fd, POLLIN, 0};
            n = poll(&p, 1, 10000) == 1 ? recv(fd, buf, sizeof buf, 0) : -2;
            got += n > 0 ? static_cast<size_t>(n) : 0;
        } while (n > 0);
        EXPECT_NE(n, -2) << "still open";
        EXPECT_LE(got, o.MaxOutputBytes + static_cast<size_t>(window)) << "bytes a member who never read was sent";
        close(fd);
    }
    EXPECT_EQ(srv.MemberCount(1001), 2) << log.Last();
    EXPECT_TRUE(log.Has("does not read"));
    // Their queues are gone with them (a second of sweeping returns freed
    // memory to the system). The sanitizer keeps freed memory a while.
#if !defined(__SANITIZE_ADDRESS__)
    usleep(1500000);
    EXPECT_LT(crowd::ResidentKb() - base, 16 * 1024) << "KB more than before the flood";
#else
    (void)base;
#endif
}

TEST(HostileClients, OutOfDescriptorsTheLoopRestsAndRecovers)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks open descriptors (a pipe to test memory) and
    // report false faults when none is left.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    LogLines log;
    servertest::FixtureData data;
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.Log = log.Sink();
    ASSERT_TRUE(srv.Start(o));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // A few descriptors above those open now: clients and the service's
    // side of their connections share them, as both live in this process.
    int highest = 0;
    for (int fd = 0; fd < static_cast<int>(std::min<rlim_t>(saved.rlim_cur, 65536)); ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            highest = fd + 1;
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(highest + 40);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Sockets first, then every descriptor left taken, then the connections:
    // the service's accept finds none free.
    std::vector<int> clients, filler;
    for (int i = 0; i < 10; ++i)
        clients.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    for (int fd; (fd = OpenDevNull()) >= 0;)
        filler.push_back(fd);
    for (int fd : clients) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(srv.LoginPort());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    for (int i = 0; i < 100 && !log.Has("out of file descriptors"); ++i)
        usleep(20000);
    EXPECT_TRUE(log.Has("out of file descriptors"));
    // Resting, not spinning: the loop takes little of half a second.
    const double cpu0 = CpuSeconds();
    usleep(500000);
    EXPECT_LT(CpuSeconds() - cpu0, 0.2);
    for (int fd : filler)
        close(fd);
    for (int fd : clients)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    RawClient web;
    ASSERT_TRUE(web.Connect(srv.HttpPort()));
    ASSERT_TRUE(web.Send("GET /help.jsp HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(web.ReadAll().substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_TRUE(log.Has("accepting connections again"));
}

// Keep-alives do not keep a connection that never signed in: it is closed a
// bounded time after it came, whatever it sends; one that signed in stays
// while it is not idle.
TEST(HostileClients, KeepAlivesDoNotHoldALoginConnectionThatNeverSignedIn)
{
    servertest::FixtureData data;
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.IdleTimeoutMs = 300;
    ASSERT_TRUE(srv.Start(o));
    RawClient stranger, member;
    ASSERT_TRUE(stranger.Connect(srv.LoginPort()));
    ASSERT_TRUE(member.Connect(srv.LoginPort()));
    std::string reply;
    ASSERT_TRUE(member.Send(servertest::LoginRequestPacket(10001, "pw1")));
    ASSERT_TRUE(member.ReadExact(sizeof(sdk::TLoginReplyPacket), &reply));
    bool strangerClosed = false;
    for (int i = 0; i < 30; ++i) { // 1.5 s, five times the time-out
        stranger.Send(VersionRequest());
        ASSERT_TRUE(member.Send(VersionRequest()));
        ASSERT_TRUE(member.ReadExact(sizeof(sdk::TVersionReplyPacket), &reply)) << "the member's connection closed";
        strangerClosed = strangerClosed || stranger.WaitClosed(50);
    }
    EXPECT_TRUE(strangerClosed);
}

namespace {

// The service in a child process whose descriptor limit is 64, so that a
// test can fill it; ends the child when destroyed. What it logs goes to the
// file "log" in its data folder.
class ChildService {
public:
    struct Ports {
        uint16_t login = 0, room = 0, web = 0;
    };
    // signIns: right sign-ins of one account answered at once (then one
    // every 2 s); 0: the service's own.
    explicit ChildService(const std::string& dataFolder, size_t maxSignInsPerAccount = 4, int httpTimeoutMs = 10000,
                          int signIns = 0, rlim_t descriptors = 64)
        : logFile_(dataFolder + "log")
    {
        if (pipe(toParent_) != 0 || pipe(toChild_) != 0)
            return;
        pid_ = fork();
        if (pid_ != 0)
            return;
        close(toParent_[0]);
        close(toChild_[1]);
        FILE* log = std::fopen(logFile_.c_str(), "w");
        rlimit low{};
        getrlimit(RLIMIT_NOFILE, &low);
        low.rlim_cur = descriptors;
        if (!log || setrlimit(RLIMIT_NOFILE, &low) != 0)
            _exit(2);
        server::DemoServer srv;
        server::DemoServerOptions o;
        o.DataFolder = dataFolder;
        o.MaxSignInsPerAccount = maxSignInsPerAccount;
        o.HttpTimeoutMs = httpTimeoutMs;
        if (signIns > 0)
            o.Passwords.SignIns = signIns;
        o.Log = [log](const std::string& line) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
        };
        if (!srv.Start(o))
            _exit(3);
        const Ports ports{srv.LoginPort(), srv.RoomPorts().at(0), srv.HttpPort()};
        if (write(toParent_[1], &ports, sizeof ports) != sizeof ports)
            _exit(4);
        char c;
        (void)!read(toChild_[0], &c, 1); // until the parent is done
        srv.Stop();
        _exit(0);
    }
    // The ports; all 0 when the child did not start.
    Ports Start()
    {
        Ports ports;
        if (pid_ <= 0)
            return ports;
        close(toParent_[1]);
        close(toChild_[0]);
        if (read(toParent_[0], &ports, sizeof ports) != sizeof ports)
            ports = {};
        return ports;
    }
    // The child's exit status once told to stop.
    int Stop()
    {
        if (pid_ <= 0)
            return -1;
        close(toChild_[1]);
        int status = -1;
        waitpid(pid_, &status, 0);
        close(toParent_[0]);
        pid_ = -1;
        return status;
    }
    // Lines of the log that contain part.
    int LogLinesWith(const std::string& part) const
    {
        std::ifstream f(logFile_);
        int n = 0;
        for (std::string line; std::getline(f, line);)
            n += line.find(part) != std::string::npos;
        return n;
    }
    ~ChildService() { Stop(); }

private:
    std::string logFile_;
    int toParent_[2] = {-1, -1}, toChild_[2] = {-1, -1};
    pid_t pid_ = -1;
};

bool ExitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Whether the service closed the connection (whatever it sent is read).
bool ClosedByPeer(const RawClient& c)
{
    char buf[4096];
    for (;;) {
        const ssize_t r = recv(c.Fd(), buf, sizeof buf, MSG_DONTWAIT);
        if (r > 0)
            continue;
        return r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
}

} // namespace

// With the descriptor limit held by connections that never sign in, a fresh
// sign-in still gets its answer: the service keeps descriptors in reserve
// and closes the oldest of those connections for it. The service runs in a
// child process with a low limit of its own.
TEST(HostileClients, AFreshSignInSucceedsWhileTheDescriptorLimitIsHeld)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers need descriptors of their own, which the low limit denies.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    servertest::FixtureData data;
    ChildService child(data.Folder());
    const uint16_t port = child.Start().login;
    ASSERT_NE(port, 0);
    // Twice the child's limit of connections that only ever ask the version.
    std::vector<std::unique_ptr<RawClient>> holders;
    for (int i = 0; i < 128; ++i) {
        holders.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(holders.back()->Connect(port));
        holders.back()->Send(VersionRequest());
    }
    usleep(300000);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(servertest::TimeSignIn(port, 10001, "pw1"), 0) << "sign-in " << i;
    EXPECT_TRUE(ExitedCleanly(child.Stop()));
    // Said once for the whole flood, not for each connection closed.
    EXPECT_EQ(child.LogLinesWith("few file descriptors left"), 1);
}

// Connections that did sign in hold no more descriptors than a few: one
// account's sign-ins with the right password are paced (four at once, then
// one every 2 s: those beyond wait unanswered, holding no place a newcomer
// needs), it keeps at most four signed in (a fifth sign-in closes its
// oldest), and with the limit held by signed-in connections all the same
// (both bounds lifted here), the account holding the most gives way to
// newcomers first. Either way a fresh sign-in of another account succeeds
// while the keep-alives go on, and a member signed in before keeps his
// connection: nobody's is closed for the same account's hundredth sign-in.
TEST(HostileClients, SignedInKeepAlivesLockNoOneOut)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under the sanitizers";
#endif
    struct Case {
        const char* name;
        size_t maxSignIns;
        int signIns;       // answered at once
        size_t mostHeld;   // of the 128 connections, still open at the end
        int leastAnswered; // of the 128 sign-ins, answered at once
        int mostAnswered;
    };
    for (const Case& c : {Case{"paced", 4, 0, 64, 4, 12}, Case{"four an account", 4, 100000, 4, 100, 128},
                          Case{"no bound an account", 100000, 100000, 64, 100, 128}}) {
        SCOPED_TRACE(c.name);
        servertest::FixtureData data;
        ChildService child(data.Folder(), c.maxSignIns, 10000, c.signIns);
        const uint16_t port = child.Start().login;
        ASSERT_NE(port, 0);
        RawClient member;
        std::string reply;
        ASSERT_TRUE(member.Connect(port) && member.Send(servertest::LoginRequestPacket(10003, "pw3")) &&
                    member.ReadExact(sizeof(sdk::TLoginReplyPacket), &reply));
        std::vector<std::unique_ptr<RawClient>> holders;
        int answered = 0;
        for (int i = 0; i < 128; ++i) {
            holders.push_back(std::make_unique<RawClient>());
            ASSERT_TRUE(holders.back()->Connect(port));
            holders.back()->Send(servertest::LoginRequestPacket(10002, "pw2"));
            answered += holders.back()->ReadExact(sizeof(sdk::TLoginReplyPacket), &reply, c.signIns ? 1000 : 50);
        }
        EXPECT_GE(answered, c.leastAnswered) << "the attacker's own sign-ins are answered";
        EXPECT_LE(answered, c.mostAnswered);
        for (int round = 0; round < 3; ++round) {
            for (auto& h : holders)
                h->Send(VersionRequest()); // keep-alives
            EXPECT_GE(servertest::TimeSignIn(port, 10001, "pw1"), 0) << "sign-in " << round;
            EXPECT_TRUE(member.Send(VersionRequest()) && member.ReadExact(sizeof(sdk::TVersionReplyPacket), &reply))
                << "the member signed in before is kept, round " << round;
        }
        usleep(200000);
        size_t held = 0;
        for (auto& h : holders)
            held += !ClosedByPeer(*h);
        EXPECT_LE(held, c.mostHeld);
        EXPECT_GE(held, 1u) << "the newest sign-in is kept";
        EXPECT_TRUE(ExitedCleanly(child.Stop()));
    }
}

// Many accounts each signed in once, their connections reaching into the
// descriptors kept for sign-ins: newcomers' sign-ins close none of them,
// the first member's least of all; each is a member's only connection.
TEST(HostileClients, ASignInClosesNoAccountsOnlyConnection)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under the sanitizers";
#endif
    constexpr int kMembers = 40, kNewcomers = 5;
    crowd::CrowdData data(kMembers + kNewcomers);
    ChildService child(data.folder);
    const uint16_t port = child.Start().login;
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<RawClient>> members;
    std::string reply;
    for (int i = 1; i <= kMembers; ++i) {
        members.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(members.back()->Connect(port) && members.back()->Send(servertest::LoginRequestPacket(i, "pw")) &&
                    members.back()->ReadExact(sizeof(sdk::TLoginReplyPacket), &reply))
            << "member " << i;
    }
    for (int i = kMembers + 1; i <= kMembers + kNewcomers; ++i)
        (void)servertest::TimeSignIn(port, i, "pw"); // answered or not, it takes nobody's place
    for (int i = 0; i < kMembers; ++i)
        EXPECT_TRUE(members[i]->Send(VersionRequest()) &&
                    members[i]->ReadExact(sizeof(sdk::TVersionReplyPacket), &reply))
            << "member " << i + 1 << " was closed";
    EXPECT_TRUE(ExitedCleanly(child.Stop()));
}

// One account keeps exactly four sign-ins: each sign-in is answered, and a
// fifth closes the account's oldest connection while the other three and the
// newest go on answering keep-alives.
TEST(HostileClients, AnAccountKeepsFourSignInsAndTheFifthClosesItsOldest)
{
    servertest::FixtureData data;
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    ASSERT_TRUE(srv.Start(o));
    std::vector<std::unique_ptr<RawClient>> conns;
    std::vector<bool> closed;
    std::string reply;
    for (size_t k = 0; k < 6; ++k) {
        conns.push_back(std::make_unique<RawClient>());
        closed.push_back(false);
        ASSERT_TRUE(conns[k]->Connect(srv.LoginPort()));
        ASSERT_TRUE(conns[k]->Send(servertest::LoginRequestPacket(10001, "pw1")));
        ASSERT_TRUE(conns[k]->ReadExact(sizeof(sdk::TLoginReplyPacket), &reply)) << "sign-in " << k + 1;
        for (size_t j = 0; j <= k; ++j) {
            const bool kept = j + 4 > k; // the four newest
            if (kept) {
                EXPECT_TRUE(conns[j]->Send(VersionRequest()) &&
                            conns[j]->ReadExact(sizeof(sdk::TVersionReplyPacket), &reply))
                    << "after sign-in " << k + 1 << ", sign-in " << j + 1 << " is kept";
            } else if (!closed[j]) {
                closed[j] = conns[j]->WaitClosed(3000);
                EXPECT_TRUE(closed[j]) << "after sign-in " << k + 1 << ", sign-in " << j + 1 << " is closed";
            }
        }
    }
}

namespace {

// Whether the service closed fd within waitMs (whatever it sent is read).
bool ClosedWithin(int fd, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    char buf[4096];
    while (poll(&p, 1, waitMs) == 1) {
        const ssize_t r = recv(fd, buf, sizeof buf, 0);
        if (r <= 0)
            return true;
    }
    return false;
}

struct Fds {
    std::vector<int> fds;
    ~Fds()
    {
        for (int fd : fds)
            close(fd);
    }
};

} // namespace

// Members sitting in rooms hold none of the descriptors kept for sign-ins:
// with more members coming than the child's limit has room for, those beyond
// it are refused, those in keep their places, and sign-ins are answered.
TEST(HostileClients, MembersInRoomsLeaveTheSignInReserveAlone)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under the sanitizers";
#endif
    crowd::CrowdData data(100);
    ChildService child(data.folder);
    const ChildService::Ports ports = child.Start();
    ASSERT_NE(ports.login, 0);
    Fds members;
    for (int i = 1; i <= 100; ++i) {
        const int fd = EnterOnOwnSocket(ports.room, i);
        ASSERT_GE(fd, 0);
        members.fds.push_back(fd);
    }
    usleep(300000);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(servertest::TimeSignIn(ports.login, 1, "pw"), 0) << "sign-in " << i;
    size_t held = 0;
    for (int fd : members.fds)
        held += !ClosedWithin(fd, 0);
    EXPECT_GE(held, 20u) << "members below the reserve stay";
    EXPECT_TRUE(ExitedCleanly(child.Stop()));
}

// Web clients that trickle their requests hold none of the descriptors kept
// for sign-ins, however many addresses they come from.
TEST(HostileClients, TricklingWebClientsLeaveTheSignInReserveAlone)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under the sanitizers";
#endif
    const std::string head = "GET /help.jsp HTTP/1.1\r\nX-Slow: ";
    servertest::FixtureData data;
    ChildService child(data.Folder(), 4, 60000); // the trickle outlasts the test
    const ChildService::Ports ports = child.Start();
    ASSERT_NE(ports.login, 0);
    Fds web;
    for (int i = 0; i < 120; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % 8);
        const int fd = crowd::DialFrom(from.c_str(), ports.web);
        ASSERT_GE(fd, 0);
        crowd::SendAll(fd, head);
        web.fds.push_back(fd);
    }
    usleep(300000);
    for (int i = 0; i < 3; ++i) {
        for (int fd : web.fds)
            send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        EXPECT_GE(servertest::TimeSignIn(ports.login, 10001, "pw1"), 0) << "sign-in " << i;
    }
    EXPECT_TRUE(ExitedCleanly(child.Stop()));
}

// At their cap, web connections give the oldest place to a newcomer, whatever
// the addresses: one who trickles a connection from each of many addresses
// keeps no page from the machine's own users, who all come from 127.0.0.1
// and hold the most of any address, nor from one trickling on their
// address. The log names the cap, not a full system.
TEST(HostileClients, AWebNewcomerTakesTheOldestPlace)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under the sanitizers";
#endif
    const std::string head = "GET /help.jsp HTTP/1.1\r\nX-Slow: ";
    const struct {
        const char* name;
        int many, own; // trickling from as many addresses, and from 127.0.0.1
    } cases[] = {{"many addresses and the machine's own", 62, 2}, {"the machine's own address", 0, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        servertest::FixtureData data;
        ChildService child(data.Folder(), 4, 60000, 0, 256); // 256 descriptors: 64 web connections
        const ChildService::Ports ports = child.Start();
        ASSERT_NE(ports.web, 0);
        Fds web;
        for (int i = 0; i < c.many + c.own; ++i) {
            const std::string from = i < c.many ? "127.0.1." + std::to_string(1 + i) : std::string("127.0.0.1");
            const int fd = crowd::DialFrom(from.c_str(), ports.web);
            ASSERT_GE(fd, 0);
            crowd::SendAll(fd, head);
            web.fds.push_back(fd);
        }
        usleep(200000);
        for (int page = 0; page < 4; ++page) {
            const int fd = crowd::DialFrom("127.0.0.1", ports.web);
            ASSERT_GE(fd, 0);
            web.fds.push_back(fd);
            crowd::SendAll(fd, "GET /help.jsp HTTP/1.1\r\n\r\n");
            char status[16] = {};
            pollfd p{fd, POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 3000), 1) << page;
            EXPECT_EQ(std::string(status, static_cast<size_t>(std::max<ssize_t>(0, recv(fd, status, 15, MSG_WAITALL)))),
                      "HTTP/1.1 200 OK")
                << page;
        }
        size_t gaveWay = 0;
        for (int i = 0; i < c.many + c.own; ++i)
            gaveWay += ClosedWithin(web.fds[static_cast<size_t>(i)], 0);
        EXPECT_EQ(gaveWay, 1u) << "one trickling gave way to the first page (each page closes once answered)";
        EXPECT_EQ(child.LogLinesWith("Too many open files"), 0);
    }
}

// One member flooding renames and gifts holds up neither another member's
// line nor a fresh sign-in: the account state is written behind the loop
// (so even unpaced changes cost the loop no disk), and the member's changes
// are paced like lines.
TEST(HostileClients, AFloodingMemberHoldsUpNeitherLinesNorSignIns)
{
    using namespace sdk::engine;
    for (const int pace : {300, 0}) {
        SCOPED_TRACE("pace " + std::to_string(pace));
        servertest::FixtureData data;
        server::DemoServer srv;
        server::DemoServerOptions o;
        o.DataFolder = data.Folder();
        o.CatalogueFolder = data.Folder();
        o.AccountStateFile = data.Folder() + "accounts.state";
        o.MinChatIntervalMs = pace;
        ASSERT_TRUE(srv.Start(o));
        const uint16_t roomPort = srv.RoomPorts().at(0);
        // Unpaced, the renames would bury whoever shares the room: Bob is in
        // another room then.
        servertest::EngineClient bob;
        ASSERT_TRUE(bob.Enter(roomPort, pace > 0 ? 1001 : 1003, 10002, "pw2"));
        std::vector<std::string> frames;
        for (int i = 0; i < 8; ++i)
            frames.push_back(EncodeFrame(ModifyMyInfo{servertest::Md5("pw1"), "Alice" + std::to_string(i), "", i}));
        if (pace > 0)
            frames.push_back(EncodeFrame(SendGift{10002, 101, 1, std::string(8000, 'g')}));
        servertest::Flooder alice;
        ASSERT_TRUE(alice.Start(roomPort, 1001, 10001, "pw1", frames));
        const servertest::FloodTimes times =
            servertest::TimeWhileFlooding(alice, bob, srv.LoginPort(), 10003, "pw3");
        EXPECT_GT(alice.SentBytes(), 2u << 20) << "the flood went on";
        servertest::ExpectAnsweredAtOnce(times);
        if (pace > 0) {
            // Paced: about one rename and one gift a pace reached Bob.
            auto count = [&](auto pick) { return std::count_if(bob.Seen().begin(), bob.Seen().end(), pick); };
            const auto most = 2 + (times.TookMs + 2000) / pace;
            EXPECT_LE(count([](const Message& m) { return std::holds_alternative<OnUserRenamed>(m); }), most);
            EXPECT_LE(count([](const Message& m) { return std::holds_alternative<OnGiftRecord>(m); }), most);
        }
    }
}

TEST(HostileClients, AtTheTotalOutputCapOnlyTheClientsFurthestBehindAreDropped)
{
    // A total cap that the members who stop reading pass together while each
    // is still short of what counts as behind, and a per-client bound that
    // never applies: whatever the machine's speed, every client dropped at the
    // cap must have been behind (each drop names its unread bytes), and those
    // who never read are among them.
    constexpr int kStalled = 20;
    constexpr size_t kBehind = 64u << 10; // the service's own "behind" at the cap
    crowd::CrowdData data(kStalled + 2);
    LogLines log;
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.folder;
    o.MinChatIntervalMs = 0;
    o.MaxOutputBytes = 64u << 20;
    o.MaxTotalOutputBytes = 512u << 10;
    o.Log = log.Sink();
    ASSERT_TRUE(srv.Start(o));
    const uint16_t port = srv.RoomPorts().at(0);
    // Members 1 and 2 read all the time, on threads of their own; 1 talks.
    std::atomic<bool> stop{false};
    const int talker = EnterOnOwnSocket(port, 1), listener = EnterOnOwnSocket(port, 2);
    ASSERT_GE(talker, 0);
    ASSERT_GE(listener, 0);
    std::vector<std::thread> drains;
    for (int fd : {talker, listener})
        drains.emplace_back([fd, &stop] {
            char buf[65536];
            while (!stop) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 50) == 1 && recv(fd, buf, sizeof buf, 0) <= 0)
                    return;
            }
        });
    std::vector<int> stalled;
    for (int i = 3; i < kStalled + 3; ++i) {
        stalled.push_back(EnterOnOwnSocket(port, i, 4096));
        ASSERT_GE(stalled.back(), 0);
    }
    while (srv.MemberCount(1001) < kStalled + 2)
        usleep(10000);
    const std::string text(690, 'x'); // with its number, as long as a line may be
    for (int i = 0; i < 12000 && srv.MemberCount(1001) > 2; ++i)
        if (!crowd::SendAll(talker, crowd::ChatFrame(text + " #" + std::to_string(i))))
            break;
    const int64_t end = crowd::NowMs() + 20000;
    while (srv.MemberCount(1001) > 2 && crowd::NowMs() < end)
        usleep(10000);
    stop = true;
    for (std::thread& t : drains)
        t.join();
    std::vector<size_t> dropped;
    {
        std::lock_guard l(log.m);
        for (const std::string& s : log.lines)
            if (s.find("at its cap") != std::string::npos) {
                const size_t at = s.find(" with ");
                ASSERT_NE(at, std::string::npos) << s;
                dropped.push_back(std::stoul(s.substr(at + 6)));
            }
    }
    EXPECT_GE(dropped.size(), size_t(kStalled)) << log.Last();
    for (size_t unread : dropped)
        EXPECT_GT(unread, kBehind) << "a client dropped at the cap that was not behind";
    // A reader the machine starved long enough is behind too and may go.
    EXPECT_LE(srv.MemberCount(1001), 2) << "the members who never read are gone";
    for (int fd : stalled)
        close(fd);
    close(talker);
    close(listener);
}

// A newcomer whose entry came in time gets in even when a long turn of the
// service's loop let its deadline pass before the entry was read.
TEST(HostileClients, AnEntrySentInTimeIsReadBeforeTheDeadlineCloses)
{
    crowd::CrowdData data(1);
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.folder;
    o.IdleTimeoutMs = 200;
    ASSERT_TRUE(srv.Start(o));
    const int32_t before = srv.MemberCount(1001);
    RawClient newcomer;
    ASSERT_TRUE(newcomer.Connect(srv.RoomPorts().at(0)));
    srv.Run([] {}); // two turns: the connection has been accepted
    srv.Run([] {});
    std::atomic<bool> busy{false};
    std::thread longTurn([&] {
        srv.Run([&] {
            busy = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        });
    });
    while (!busy)
        std::this_thread::yield();
    ASSERT_TRUE(newcomer.Send(crowd::EnterFrame(1)));
    longTurn.join();
    EXPECT_FALSE(newcomer.ReadAll(1000).empty()) << "hung up on without an answer";
    EXPECT_EQ(srv.MemberCount(1001), before + 1);
}

// Web clients trickling from many addresses keep no member out of a room
// and no sign-in from the others: web connections in all stay at a quarter
// of the descriptors, a room newcomer who finds none left takes a web
// connection's place, and the signed-in login connections closed for
// newcomers (an account's extra ones, never its only one) are logged, the
// first with its account, in one line however many.
TEST(HostileClients, TricklingWebClientsGiveWayToMembersAndSignInsClosedAreLogged)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under the sanitizers";
#endif
    crowd::CrowdData data(90);
    ChildService child(data.folder, 4, 60000); // the trickle outlasts the test
    const ChildService::Ports ports = child.Start();
    ASSERT_NE(ports.login, 0);
    // Members signed in earlier, their login connections kept; the first
    // signed in twice, so that his older one is the only one that may give way.
    std::vector<std::unique_ptr<RawClient>> keepers;
    for (int user : {81, 82, 83, 84, 85, 86, 81}) {
        auto k = std::make_unique<RawClient>();
        std::string reply;
        ASSERT_TRUE(k->Connect(ports.login) && k->Send(servertest::LoginRequestPacket(user, "pw")) &&
                    k->ReadExact(sizeof(sdk::TLoginReplyPacket), &reply));
        keepers.push_back(std::move(k));
    }
    const std::string head = "GET /help.jsp HTTP/1.1\r\nX-Slow: ";
    Fds web;
    for (int i = 0; i < 80; ++i) {
        const std::string from = "127.0.1." + std::to_string(1 + i % 40);
        const int fd = crowd::DialFrom(from.c_str(), ports.web);
        ASSERT_GE(fd, 0);
        crowd::SendAll(fd, head);
        web.fds.push_back(fd);
    }
    const auto webOpen = [&](size_t atMost) {
        size_t open = web.fds.size();
        for (int i = 0; i < 100 && open > atMost; ++i) {
            open = 0;
            for (int fd : web.fds)
                open += !ClosedWithin(fd, 0);
            if (open > atMost)
                usleep(50000);
        }
        return open;
    };
    EXPECT_LE(webOpen(16), 16u) << "web connections in all, at a limit of 64 descriptors";

    std::vector<std::unique_ptr<servertest::EngineClient>> members;
    for (int user = 1; user <= 80; ++user) {
        auto m = std::make_unique<servertest::EngineClient>();
        if (!m->Enter(ports.room, 1001, user, "pw"))
            break;
        members.push_back(std::move(m));
    }
    EXPECT_GE(members.size(), 20u);
    EXPECT_EQ(webOpen(0), 0u) << "members took the web connections' places before one was refused";

    std::vector<std::unique_ptr<RawClient>> fresh;
    for (int user = 87; user <= 89; ++user) {
        auto f = std::make_unique<RawClient>();
        std::string reply;
        EXPECT_TRUE(f->Connect(ports.login) && f->Send(servertest::LoginRequestPacket(user, "pw")) &&
                    f->ReadExact(sizeof(sdk::TLoginReplyPacket), &reply))
            << "sign-in of " << user;
        fresh.push_back(std::move(f));
    }
    int closed = 0;
    for (const auto& k : keepers)
        closed += k->WaitClosed(100);
    EXPECT_TRUE(ClosedByPeer(*keepers.front())) << "the sign-ins needed descriptors of the reserve";
    EXPECT_EQ(closed, 1) << "no member's only connection is closed for a sign-in";
    EXPECT_TRUE(ExitedCleanly(child.Stop()));
    // The first is named with its account; those closed within ten seconds
    // of it are only counted in the next line.
    EXPECT_EQ(child.LogLinesWith("closed the signed-in login connection of account"), std::min(closed, 1));
}

// Every program of this machine comes from 127.0.0.1: members who share one
// address hold as many room connections as the descriptors give, not a
// network's share of them (at 512 descriptors an eighth was 64).
TEST(HostileClients, MembersSharingOneAddressAllEnter)
{
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    if (was.rlim_max < 512)
        GTEST_SKIP() << "the descriptor limit is below 512";
    struct Restore {
        rlimit r;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &r); }
    } restore{was};
    rlimit low = was;
    low.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    constexpr int kMembers = 100;
    crowd::CrowdData data(kMembers);
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.folder;
    o.MinChatIntervalMs = 0;
    o.Log = [](const std::string&) {};
    ASSERT_TRUE(srv.Start(o));
    const uint16_t port = srv.RoomPorts().at(0);
    std::vector<int> fds;
    int entered = 0;
    for (int user = 1; user <= kMembers; ++user) {
        const int fd = crowd::DialFrom("127.0.0.1", port);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        ASSERT_TRUE(crowd::SendAll(fd, crowd::EnterFrame(user)));
        std::string got;
        char buf[65536];
        bool in = false;
        for (pollfd p{fd, POLLIN, 0}; !in && poll(&p, 1, 3000) == 1;) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break; // refused: closed
            got.append(buf, static_cast<size_t>(n));
            for (const auto& m : servertest::DecodeFrames(got))
                in = in || std::holds_alternative<sdk::engine::OnEnterRoom>(m);
        }
        entered += in;
    }
    EXPECT_EQ(entered, kMembers);
    EXPECT_EQ(srv.MemberCount(1001), kMembers);
    for (int fd : fds)
        close(fd);
}
