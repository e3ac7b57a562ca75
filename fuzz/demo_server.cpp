// The demo service's connection loop as clients reach it: the service runs
// on the loopback with short deadlines, small output bounds and few file
// descriptors, and the input drives three clients (two of the room server,
// one of the login server) and crowds. Each step is a byte: which client, and
// whether it sends the next bytes of the input (a piece of a frame, several
// frames, anything), reads what has come, hangs up, idles a moment, or brings
// a crowd to its server or to the web server (a few connections that stay
// silent, enter, sign in or ask for a page, or send half of that, and never
// read), or asks the web server for one of its pages with a head made of the
// input's bytes (a query, a size about the head's bound), reading the answer:
// a head within the bound gets the page, a longer one is refused 431 (414
// when its request line alone is longer); only while a crowd is there may
// the request go unanswered, and a query may be cut off when the connection's
// memory cannot hold it (fuzz/WebHead.h). Clients read only when told, through small receive windows, so the
// service's output to them backs up and it drops them; crowds take the
// descriptors it keeps for sign-ins, so it closes others or rests. Whatever
// they do, what each client reads is frames of the protocol one after
// another (the last one may still be on its way), no text a client sent for
// others past what its input box holds (fuzz/RelayBounds.h) is in any of
// them, and afterwards the service still lets a newcomer into a room.

#include "fuzz/RelayBounds.h"
#include "fuzz/WebHead.h"
#include "libs/sdk/EngineProtocol.h"
#include "libs/sdk/LoginPackets.h"
#include "platform/win/Clock.h"
#include "server/DemoServer.h"
#include "server/ServerData.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sched.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace sdk::engine;

namespace {

constexpr int kClients = 3; // 0, 1: room; 2: login
constexpr int kSteps = 5;   // send, read, hang up, idle, crowd (or one web client asking)
// Descriptors the process may open beyond those it had before the service
// started: the service's own, and both ends of every connection, share
// them, so that a crowd of a dozen or two reaches those it keeps for sign-ins.
constexpr rlim_t kDescriptors = 64;
constexpr int kWindow = 2048; // receive window of every client; the service's send buffers are as small

struct Member {
    int32_t user;
    const char* password;
};
// The shipped data's people, in turn for each greeting of a crowd.
constexpr Member kPeople[] = {{10001, "demo123"}, {10002, "friend123"}, {10003, "host123"}, {10004, "admin123"}};

// Says which promise broke before the run stops, so a finding reads at once:
// what was found, and nothing else.
[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "demo_server: %s\n", what.c_str());
    std::abort();
}
// A call of the system that failed: the finding with the system's reason.
[[noreturn]] void CallFailed(const char* what) { Broken(std::string(what) + " (" + std::strerror(errno) + ")"); }

// A connection to the service; -1 when this process has no descriptor
// left for it (the service may hold them all).
int Dial(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE))
        return -1;
    if (fd < 0)
        CallFailed("no socket");
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kWindow, sizeof kWindow);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    // libFuzzer's timer signal can cut the wait short; the connection goes
    // on, so wait for its outcome.
    if (errno != EINTR && errno != EINPROGRESS)
        CallFailed("the service took no connection");
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t len = sizeof error;
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
        errno = error;
        CallFailed("the service took no connection");
    }
    return fd;
}

// The texts the room clients sent for others past their boxes' bounds: the
// service passes none of them on, to anyone.
std::vector<std::string> overBound;

// All of it, unless the service hung up (a timer signal may cut a write short).
void SendAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

struct Client {
    int fd = -1;
    bool room = true;
    std::string got;    // everything the service sent on this connection
    std::string sent;   // everything sent on it, read as the service reads it
    size_t sentRead = 0;
    bool ended = false; // the service hung up (or the connection failed)

    // Sends bytes; a room client's frames are read as the service reads
    // them, each text past its bound noted.
    void Send(const uint8_t* data, size_t size)
    {
        SendAll(fd, data, size);
        if (!room)
            return;
        sent.append(reinterpret_cast<const char*>(data), size);
        while (sentRead < sent.size()) {
            const Decoded d = DecodeFrame(reinterpret_cast<const uint8_t*>(sent.data()) + sentRead,
                                          sent.size() - sentRead, Dir::ToServer);
            if (d.status != DecodeStatus::Ok)
                break; // more to come, or a stream the service closes
            sentRead += d.consumed;
            if (const std::string_view over = fuzzrelay::OverItsBound(d.message); !over.empty())
                overBound.emplace_back(over);
        }
    }

    // What is there now, or within waitMs.
    void Read(int waitMs)
    {
        if (fd < 0 || ended) return;
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, waitMs) == 1) {
            char buf[65536];
            const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) {
                ended = n == 0 || (errno != EAGAIN && errno != EINTR);
                if (ended) return;
                continue;
            }
            got.append(buf, size_t(n));
            waitMs = 0;
        }
    }
    // The service's answers are frames of the protocol, one after another;
    // the last may not be all here yet.
    void Check() const
    {
        size_t at = 0;
        const auto* p = reinterpret_cast<const uint8_t*>(got.data());
        while (at < got.size()) {
            size_t step = 0;
            if (room) {
                const Decoded d = DecodeFrame(p + at, got.size() - at, Dir::ToClient);
                if (d.status == DecodeStatus::Bad) Broken("a room answer is no frame");
                if (d.status == DecodeStatus::NeedMore) return;
                step = d.consumed;
                const std::string_view frame(got.data() + at, step);
                for (const std::string& over : overBound)
                    if (frame.find(over) != std::string_view::npos)
                        Broken("a text past its box's bound was passed on");
            } else {
                const sdk::Frame f = sdk::FrameLoginPacket(p + at, got.size() - at);
                if (f.result == sdk::FrameResult::Bad) Broken("a login answer is no packet");
                if (f.result == sdk::FrameResult::NeedMore) return;
                step = f.size;
            }
            at += step;
        }
    }
    void Close()
    {
        if (fd >= 0) {
            Read(0);
            Check();
            close(fd);
        }
        fd = -1;
        got.clear();
        sent.clear();
        sentRead = 0;
        ended = false;
    }
};

std::string EnterFrame(const Member& m = kPeople[1])
{
    EnterRoom e;
    e.RoomID = 1001;
    e.UserID = m.user;
    e.PasswordMD5 = server::Md5Hex(m.password);
    e.RoomPort = 31001;
    return EncodeFrame(e);
}

std::string SignInPacket(const Member& m)
{
    sdk::TLoginRequestPacket p;
    std::memset(&p, 0, sizeof p);
    p.Header = {sdk::kLoginPacketTag, sdk::lmLoginRequest};
    p.UserID = m.user;
    p.PasswordMD5.Set(server::Md5Hex(m.password));
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

// A web client that asks for a page (the input's choice among the
// service's own, which change nothing, and one it does not have) with a head
// made of the input's parts (fuzz/WebHead.h), and reads the answer to its
// end. Alone, it must be answered; beside a crowd that holds the web
// server's connections or the descriptors, it may be refused.
void Ask(uint16_t port, uint8_t page, std::string_view parts, bool alone)
{
    static constexpr std::pair<const char*, int> kPages[] = {
        {"help.jsp", 200}, {"", 200},          {"roomListNew.jsp", 200},   {"getLeftList.jsp", 200},
        {"LoginBar.html", 200}, {"Pwd_Set.jsp", 200}, {"buyvip/index.html", 200}, {"nothing.jsp", 404}};
    if (parts.empty()) return;
    const auto& [path, shown] = kPages[page % std::size(kPages)];
    std::string in = path;
    if (parts.size() > 1) (in += '\0') += parts.substr(1);
    const fuzzweb::Made made = fuzzweb::MakeGet(static_cast<uint8_t>(parts[0]), in);
    // Connections that earlier inputs left behind may hold the web server's
    // places or the descriptors until its time-out cuts them: a lone client
    // refused asks again once they are gone.
    const bool cut = fuzzweb::MayBeCutOff(made);
    Client web;
    web.room = false;
    // The answer, until the service hangs up; a listener that rests for want
    // of descriptors never takes the connection, so the wait has an end
    // (beside a crowd a short one: a refusal is no finding there).
    const int64_t patience = alone && !cut ? 1500 : 300;
    for (int tries = 0;; ++tries) {
        web.fd = Dial(port);
        if (web.fd < 0) return;
        SendAll(web.fd, made.head.data(), made.head.size());
        const int64_t due = win::MonotonicMs() + patience;
        while (!web.ended && win::MonotonicMs() < due) web.Read(50);
        close(web.fd);
        if (!web.got.empty() || !alone || cut) break;
        if (tries == 2) Broken("a lone web request was hung up on unanswered, again and again");
        web.ended = false;
        usleep(250 * 1000);
    }
    if (web.got.empty()) return;
    if (!fuzzweb::AnswerFits(made, web.got, shown))
        Broken(fuzzweb::Refusal(made) ? "a head past the bound was not refused as it should be"
                                      : "a head within the bound did not get its page");
}

// The service's listeners get small send buffers, which the connections they
// accept inherit: output to a client that does not read backs up in the
// service after a few kilobytes rather than in the system.
void ShrinkSendBuffers(std::initializer_list<uint16_t> ports)
{
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        int listening = 0;
        socklen_t optLen = sizeof listening;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET ||
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) != 0 || !listening)
            continue;
        if (std::find(ports.begin(), ports.end(), ntohs(a.sin_port)) != ports.end())
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kWindow, sizeof kWindow);
    }
}

// A limit that leaves this many descriptors free (whatever is open beyond
// it stays open).
void LimitDescriptors(rlim_t free)
{
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    rlim_t limit = 0;
    for (rlim_t left = free; left > 0 && limit < r.rlim_cur; ++limit)
        left -= fcntl(static_cast<int>(limit), F_GETFD) == -1;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_NOFILE, &r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static server::DemoServer service;
    static const bool started = [] {
        // The sanitizers and the fuzzer open what they need before this.
        LimitDescriptors(kDescriptors);
        server::DemoServerOptions o;
        o.DataFolder = QUENLO_FUZZ_DATA_DIR;
        o.MinChatIntervalMs = 0;
        o.MaxOutputBytes = 2u << 10; // a client that does not read is dropped soon
        o.IdleTimeoutMs = 200;       // and so is one that does not enter
        o.HttpTimeoutMs = 200;
        // Wrong passwords are still held, but never past those time-outs:
        // the newcomer's right one from the same address may wait its turn.
        o.Passwords.FirstDelayMs = 10;
        o.Passwords.MaxDelayMs = 80;
        // DEMO_SERVER_LOG=1 shows what the service says (which of its
        // defences a corpus reaches); quiet otherwise.
        static const bool say = std::getenv("DEMO_SERVER_LOG") != nullptr;
        o.Log = [](const std::string& line) {
            if (say) std::fprintf(stderr, "demo_server: service: %s\n", line.c_str());
        };
        std::string error;
        if (!service.Start(o, &error))
            return false;
        ShrinkSendBuffers({service.LoginPort(), service.RoomPorts().at(0)});
        return true;
    }();
    if (!started) std::abort();
    static const int32_t members = service.MemberCount(1001); // the room's own, before anyone came
    const uint16_t roomPort = service.RoomPorts().at(0), loginPort = service.LoginPort(), webPort = service.HttpPort();

    overBound.clear();
    Client clients[kClients];
    clients[2].room = false;
    std::vector<int> crowd; // never read; hung up at the end
    size_t at = 0, greeted = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        Client& c = clients[op % kClients];
        switch (op / kClients % kSteps) {
        case 0: { // the next bytes of the input, as one write
            const size_t want = at < size ? 1 + data[at++] : 0;
            const size_t n = std::min(want, size - at);
            if (c.fd < 0) c.fd = Dial(c.room ? roomPort : loginPort);
            if (c.fd >= 0) c.Send(data + at, n);
            at += n;
            break;
        }
        case 1:
            c.Read(0);
            break;
        case 2:
            c.Close();
            break;
        case 3:
            // Lets the service run before the next bytes, so frames split
            // across its reads.
            usleep(op / (kClients * kSteps) % 4 * 100);
            break;
        default: { // a crowd of the client's kind or of web clients: 1 to 16, silent, greeting, or half a greeting;
                   // or one web client asking for a page
            const uint8_t how = at < size ? data[at++] : 0;
            if (how >= 240) { // one web client asking for a page: two bytes of length, then its parts
                const size_t want = at + 1 < size ? data[at] | data[at + 1] << 8 : 0;
                at = std::min(at + 2, size);
                const size_t n = std::min(want, size - at);
                Ask(webPort, how % 16, std::string_view(reinterpret_cast<const char*>(data) + at, n), crowd.empty());
                at += n;
                break;
            }
            const bool web = how / 48 % 2 == 1;
            for (int i = 0; i < 1 + how % 16; ++i) {
                const int fd = Dial(web ? webPort : c.room ? roomPort : loginPort);
                if (fd < 0) break;
                crowd.push_back(fd);
                const Member& m = kPeople[greeted++ % std::size(kPeople)];
                const std::string greeting = web ? "GET /help.jsp HTTP/1.1\r\n\r\n" : c.room ? EnterFrame(m) : SignInPacket(m);
                if (how / 16 % 3 == 1) SendAll(fd, greeting.data(), greeting.size());
                if (how / 16 % 3 == 2) SendAll(fd, greeting.data(), greeting.size() / 2);
            }
        }
        }
    }
    for (Client& c : clients)
        c.Close();
    for (int fd : crowd)
        close(fd);
    // The service has seen them go before the newcomer comes (two turns of
    // its loop: the hang-ups were waiting before the first).
    service.Run([] {});
    service.Run([] {});
    // No try of theirs is held by the pace of passwords any more: each gives
    // its connection back as its sender leaves, though it would fall due
    // only later (the newcomer's own try below may wait its turn).
    for (int turn = 0; service.HeldTries() > 0; ++turn)
        if (turn == 20)
            Broken("the service still holds " + std::to_string(service.HeldTries()) +
                   " password tries of clients that have gone");

    // A newcomer still gets in: the first answer to his entry comes (a
    // service that never answers is a hang, which the fuzzer's time-out
    // reports).
    Client probe;
    probe.fd = Dial(roomPort);
    if (probe.fd < 0) CallFailed("no descriptor for the newcomer");
    const std::string enter = EnterFrame();
    SendAll(probe.fd, enter.data(), enter.size());
    while (probe.got.size() < kFrameHeader && !probe.ended)
        probe.Read(100);
    if (probe.got.size() < kFrameHeader) Broken("the newcomer was hung up on without an answer");
    probe.Close();
    // Until the service has let the newcomer go: its session is freed
    // within this input, not during the next one (the leak check compares
    // each input's allocations with its frees).
    while (service.MemberCount(1001) != members) sched_yield();
    // Every client of the input has gone, and so has every connection of
    // theirs, within the service's own bounds (a listener resting for want
    // of descriptors takes those still waiting a quarter of a second later,
    // and they close as they come).
    for (const int64_t end = win::MonotonicMs() + 2000; service.OpenConnections() > 0; usleep(1000))
        if (win::MonotonicMs() > end)
            Broken("the service still holds " + std::to_string(service.OpenConnections()) +
                   " connections of clients that have gone");
    return 0;
}
