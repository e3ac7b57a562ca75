// The demo service under load, over real loopback TCP.
// - BM_LoginBurst: 100 clients connect at once and each runs the version check
//   and a login; one iteration ends when all 100 replies are in.
// - BM_ChatRelay*: 1,000 members in one room. One member sends lines; every
//   member receives each line. Latency is from sending one line to its arrival
//   at the member served last; throughput counts lines delivered to all.
//   The floor is timed in the same loop, in turn with the service: a bare
//   epoll relay that decodes lines and writes them to every socket, nothing
//   else. x_plain is the service's ratio to it (goal: at most 1.3).
// - BM_MemoryPerMember/N: quenlo-server as its own process with N members in
//   one room; the growth of its resident memory per member (goal: at most
//   4 KB a member at 10,000) once a line has reached every member.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <initializer_list>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/EngineProtocol.h"
#include "libs/sdk/LoginPackets.h"
#include "server/DemoServer.h"
#include "server/PasswordPace.h"
#include "tests/support/CrowdClients.h"

namespace {

int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void RaiseFileLimit() { servertest::crowd::RaiseFileLimit(8192); }

using servertest::crowd::Dial;
using servertest::crowd::SendAll;

// A service with n accounts (ids 1..n, password "pw") and room 1001.
struct Service {
    servertest::crowd::CrowdData data;
    server::DemoServer srv;

    explicit Service(int accounts) : data(accounts)
    {
        server::DemoServerOptions o;
        o.DataFolder = data.folder;
        o.MinChatIntervalMs = 0;
        std::string err;
        if (!srv.Start(o, &err))
            std::abort();
    }
    ~Service() { srv.Stop(); }
};

std::string LoginRequests(int32_t id)
{
    sdk::TVersionRequestPacket v{};
    v.Header = {sdk::kLoginPacketTag, sdk::lmVersionRequest};
    v.UserID = id;
    sdk::TLoginRequestPacket l{};
    l.Header = {sdk::kLoginPacketTag, sdk::lmLoginRequest};
    l.UserID = id;
    l.PasswordMD5.Set(server::Md5Hex("pw"));
    return std::string(reinterpret_cast<const char*>(&v), sizeof v) +
           std::string(reinterpret_cast<const char*>(&l), sizeof l);
}

void BM_LoginBurst(benchmark::State& state)
{
    RaiseFileLimit();
    constexpr int kClients = 100;
    Service svc(kClients);
    std::vector<std::string> requests;
    for (int i = 1; i <= kClients; ++i)
        requests.push_back(LoginRequests(i));
    const size_t replySize = sizeof(sdk::TVersionReplyPacket) + sizeof(sdk::TLoginReplyPacket);
    for (auto _ : state) {
        std::vector<int> fds;
        for (int i = 0; i < kClients; ++i)
            fds.push_back(Dial(svc.srv.LoginPort()));
        for (int i = 0; i < kClients; ++i)
            SendAll(fds[i], requests[i]);
        std::vector<size_t> got(kClients, 0);
        int done = 0;
        while (done < kClients) {
            std::vector<pollfd> p;
            for (int i = 0; i < kClients; ++i)
                if (got[i] < replySize)
                    p.push_back({fds[i], POLLIN, 0});
            if (poll(p.data(), p.size(), 5000) <= 0)
                state.SkipWithError("login replies did not arrive");
            for (const pollfd& q : p) {
                if (!q.revents)
                    continue;
                const int i = static_cast<int>(std::find(fds.begin(), fds.end(), q.fd) - fds.begin());
                char buf[4096];
                const ssize_t n = recv(q.fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    state.SkipWithError("connection closed");
                    break;
                }
                got[i] += static_cast<size_t>(n);
                if (got[i] >= replySize)
                    ++done;
            }
            if (state.error_occurred())
                break;
        }
        for (int fd : fds)
            close(fd);
    }
    state.SetItemsProcessed(state.iterations() * kClients);
    state.counters["logins"] = kClients;
}
BENCHMARK(BM_LoginBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: a plain epoll relay. Every SendChat it reads becomes one
// OnChatMessage; the lines of one turn go out with one send() to every
// connection.
class PlainRelay {
public:
    PlainRelay()
    {
        uint16_t bound = 0;
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 4096) != 0)
            std::abort();
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        bound = ntohs(a.sin_port);
        port_ = bound;
        ep_ = epoll_create1(EPOLL_CLOEXEC);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = listen_;
        epoll_ctl(ep_, EPOLL_CTL_ADD, listen_, &ev);
        thread_ = std::thread([this] { Loop(); });
    }
    ~PlainRelay()
    {
        stop_ = true;
        thread_.join();
        for (auto& [fd, in] : conns_)
            close(fd);
        close(listen_);
        close(ep_);
    }
    uint16_t Port() const { return port_; }
    int Count() const { return count_.load(); }

private:
    void Loop()
    {
        epoll_event evs[256];
        char buf[1 << 16];
        std::string out;
        while (!stop_.load()) {
            const int n = epoll_wait(ep_, evs, 256, 50);
            out.clear();
            for (int k = 0; k < n; ++k) {
                const int fd = evs[k].data.fd;
                if (fd == listen_) {
                    for (int c; (c = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                        int one = 1;
                        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                        epoll_event ev{};
                        ev.events = EPOLLIN;
                        ev.data.fd = c;
                        epoll_ctl(ep_, EPOLL_CTL_ADD, c, &ev);
                        conns_[c];
                        fds_.push_back(c);
                        ++count_;
                    }
                    continue;
                }
                const ssize_t got = recv(fd, buf, sizeof buf, 0);
                if (got <= 0)
                    continue;
                std::string& in = conns_[fd];
                in.append(buf, static_cast<size_t>(got));
                size_t pos = 0;
                for (;;) {
                    auto d = sdk::engine::DecodeFrame(reinterpret_cast<const uint8_t*>(in.data()) + pos,
                                                      in.size() - pos, sdk::engine::Dir::ToServer);
                    if (d.status != sdk::engine::DecodeStatus::Ok)
                        break;
                    pos += d.consumed;
                    // The same bytes the service sends for a line of user 1.
                    if (auto* c = std::get_if<sdk::engine::SendChat>(&d.message))
                        out += sdk::engine::EncodeFrame(sdk::engine::OnChatMessage{
                            "<a href=\"id:1:User1\">User1</a> 说：" + c->Html, 1, sdk::cmtPublic});
                }
                in.erase(0, pos);
            }
            if (!out.empty())
                for (int to : fds_)
                    (void)!send(to, out.data(), out.size(), MSG_NOSIGNAL);
        }
    }

    int listen_ = -1, ep_ = -1;
    uint16_t port_ = 0;
    std::map<int, std::string> conns_;
    std::vector<int> fds_;
    std::atomic<int> count_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// 1,000 members of one room on either side. One thread follows the member
// served last (the last to connect) and notes the lines that reach it;
// another drains the other 999 sockets, so their reading does not delay the
// one measured.
struct Crowd {
    static constexpr int kMembers = 1000;
    std::vector<int> fds;
    std::thread reader, drainer;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> lastSeq{-1};
    int64_t seq = 0;

    Crowd(uint16_t port, const std::function<int()>& present)
    {
        RaiseFileLimit();
        for (int i = 1; i <= kMembers; ++i) {
            const int fd = Dial(port);
            if (fd < 0)
                std::abort();
            fds.push_back(fd);
        }
        reader = std::thread([this] { Read(); });
        drainer = std::thread([this] { Drain(); });
        for (int i = 1; i <= kMembers; ++i)
            SendAll(fds[i - 1], servertest::crowd::EnterFrame(i));
        while (present() < kMembers)
            usleep(10000);
    }
    ~Crowd()
    {
        stop = true;
        reader.join();
        drainer.join();
        for (int fd : fds)
            close(fd);
    }
    void Drain()
    {
        std::vector<pollfd> p;
        for (size_t i = 0; i + 1 < fds.size(); ++i)
            p.push_back({fds[i], POLLIN, 0});
        char buf[1 << 16];
        while (!stop.load()) {
            if (poll(p.data(), p.size(), 50) <= 0)
                continue;
            for (const pollfd& q : p)
                if (q.revents)
                    (void)!recv(q.fd, buf, sizeof buf, 0);
        }
    }
    void Read()
    {
        pollfd p{fds.back(), POLLIN, 0};
        std::string probe;
        char buf[1 << 16];
        while (!stop.load()) {
            if (poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = recv(p.fd, buf, sizeof buf, 0);
            if (n <= 0)
                continue;
            probe.append(buf, static_cast<size_t>(n));
            size_t pos = 0;
            for (;;) {
                auto d = sdk::engine::DecodeFrame(reinterpret_cast<const uint8_t*>(probe.data()) + pos,
                                                  probe.size() - pos);
                if (d.status != sdk::engine::DecodeStatus::Ok)
                    break;
                pos += d.consumed;
                if (auto* c = std::get_if<sdk::engine::OnChatMessage>(&d.message)) {
                    const size_t hash = c->Html.rfind('#');
                    if (hash != std::string::npos)
                        lastSeq = std::atoll(c->Html.c_str() + hash + 1);
                }
            }
            probe.erase(0, pos);
        }
    }
    // Sends count lines from member 1, waits for the last to arrive.
    bool SendAndWait(int count)
    {
        std::string batch;
        for (int i = 0; i < count; ++i)
            batch += servertest::crowd::ChatFrame("line #" + std::to_string(seq + i));
        SendAll(fds[0], batch);
        seq += count;
        const int64_t want = seq - 1;
        const int64_t deadline = NowNs() + 10'000'000'000;
        while (lastSeq.load() < want) {
            if (NowNs() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
};

enum Side { kPlain, kService };

// The processor of this process's AIndex-th allowed one (the last one when
// it has fewer).
int AllowedCpu(int AIndex)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    int found = 0;
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) {
            found = cpu;
            if (seen++ == AIndex) break;
        }
    return found;
}

// Makes something whose threads start on the processors ACpus only: a
// thread takes its maker's processors.
template <class Make>
auto MadeOn(std::initializer_list<int> ACpus, Make make)
{
    cpu_set_t old, some;
    CPU_ZERO(&old);
    sched_getaffinity(0, sizeof old, &old);
    CPU_ZERO(&some);
    for (const int cpu : ACpus)
        CPU_SET(cpu, &some);
    sched_setaffinity(0, sizeof some, &some);
    auto made = make();
    sched_setaffinity(0, sizeof old, &old);
    return made;
}

// Both sides alike: the relay's (or the service's) threads on one
// processor, each crowd's reader and drainer on the next two, so a busy
// neighbour falls on both sides.
Crowd& CrowdOf(Side side)
{
    // Kept to the end and torn down crowd first, as plain statics would be.
    if (side == kPlain) {
        static const std::unique_ptr<PlainRelay> relay(MadeOn({AllowedCpu(0)}, [] { return new PlainRelay; }));
        static const std::unique_ptr<Crowd> crowd(MadeOn({AllowedCpu(1), AllowedCpu(2)}, [] {
            return new Crowd(relay->Port(), [] { return relay->Count(); });
        }));
        return *crowd;
    }
    static const std::unique_ptr<Service> svc(MadeOn({AllowedCpu(0)}, [] { return new Service(Crowd::kMembers); }));
    static const std::unique_ptr<Crowd> crowd(MadeOn({AllowedCpu(1), AllowedCpu(2)}, [] {
        return new Crowd(svc->srv.RoomPorts().at(0), [] { return svc->srv.MemberCount(1001); });
    }));
    return *crowd;
}

// Both sides are timed in turn within one loop, so that the machine's load
// weighs on them alike; x_plain is the service's figure over the floor's.
void BM_ChatRelayLatency(benchmark::State& state)
{
    Crowd& plain = CrowdOf(kPlain);
    Crowd& service = CrowdOf(kService);
    std::vector<int64_t> lat[2];
    for (auto _ : state) {
        for (Side side : {kPlain, kService}) {
            const int64_t t0 = NowNs();
            if (!(side == kPlain ? plain : service).SendAndWait(1)) {
                state.SkipWithError("line lost");
                return;
            }
            lat[side].push_back(NowNs() - t0);
        }
    }
    double median[2];
    for (int side : {kPlain, kService}) {
        std::sort(lat[side].begin(), lat[side].end());
        median[side] = static_cast<double>(lat[side][lat[side].size() / 2]) / 1000.0;
    }
    const auto& ls = lat[kService];
    state.counters["plain_median_us"] = median[kPlain];
    state.counters["median_us"] = median[kService];
    state.counters["p99_us"] = static_cast<double>(ls[std::min(ls.size() - 1, ls.size() * 99 / 100)]) / 1000.0;
    state.counters["x_plain"] = median[kService] / median[kPlain]; // goal <= 1.3
    state.counters["members"] = Crowd::kMembers;
}
BENCHMARK(BM_ChatRelayLatency)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);

void BM_ChatRelayThroughput(benchmark::State& state)
{
    Crowd& plain = CrowdOf(kPlain);
    Crowd& service = CrowdOf(kService);
    constexpr int kBatch = 100;
    int64_t spent[2] = {0, 0};
    for (auto _ : state) {
        for (Side side : {kPlain, kService}) {
            const int64_t t0 = NowNs();
            if (!(side == kPlain ? plain : service).SendAndWait(kBatch)) {
                state.SkipWithError("line lost");
                return;
            }
            spent[side] += NowNs() - t0;
        }
    }
    const double lines = static_cast<double>(state.iterations()) * kBatch;
    const double plainRate = lines / (static_cast<double>(spent[kPlain]) / 1e9);
    const double rate = lines / (static_cast<double>(spent[kService]) / 1e9);
    state.counters["plain_lines_per_s"] = plainRate;
    state.counters["lines_per_s"] = rate; // each to 1,000 members
    state.counters["x_plain"] = plainRate / rate; // slowdown; goal <= 1.3
}
BENCHMARK(BM_ChatRelayThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A stranger's wrong try from an address never seen, with every table of
// the pace of passwords full (65,536 addresses, networks and wide networks):
// what a trickle from beyond the tables costs the loop each time (the
// tables forget as they go, never in a pass over them).
void BM_WrongTryBeyondFullTables(benchmark::State& state)
{
    server::PasswordPace pace;
    int64_t now = 1000000;
    const auto address = [](uint32_t i) {
        return std::to_string(10 + (i >> 16) % 200) + "." + std::to_string((i >> 8) & 255) + "." +
               std::to_string(i & 255) + ".1";
    };
    uint32_t next = 0;
    for (; next < 70000; ++next)
        pace.Failed(address(next), {}, now += 1);
    for (auto _ : state) {
        const std::string from = address(next++);
        benchmark::DoNotOptimize(pace.DueAt(from, "a10001", now));
        pace.Failed(from, "a10001", now += 1);
    }
    state.counters["entries"] = static_cast<double>(pace.Counted());
}
BENCHMARK(BM_WrongTryBeyondFullTables)->Unit(benchmark::kMicrosecond);

// One step of the pace with state.range(0) tries held on one account: the
// try that is due is offered and judged, and only the tries whose turn
// could come are offered again, as the service's loop does.
void BM_HeldTriesStep(benchmark::State& state)
{
    const size_t held = static_cast<size_t>(state.range(0));
    server::PasswordPaceLimits limits;
    limits.WaitingPerTarget = held;
    server::PasswordPace pace(limits);
    int64_t now = 1000000;
    std::multimap<int64_t, std::string> due; // as the loop holds them
    const auto from = [](size_t i) { return "10.9." + std::to_string(i / 250 + 1) + "." + std::to_string(i % 250 + 1); };
    for (int i = 0; i < 3; ++i)
        pace.Failed("10.8.0.1", "a1", now);
    for (size_t i = 0; i < held; ++i)
        due.emplace(pace.DueAt(from(i), "a1", now), from(i));
    size_t offers = 0, steps = 0;
    for (auto _ : state) {
        // Up to the next judged try: every try due by then offered again.
        for (bool judged = false; !judged;) {
            const auto [at, who] = *due.begin();
            due.erase(due.begin());
            now = std::max(now, at);
            ++offers;
            const int64_t again = pace.DueAt(who, "a1", now);
            if (again <= now) {
                pace.Failed(who, "a1", now);
                judged = true;
                due.emplace(pace.DueAt(who, "a1", now), who); // he tries again
            } else {
                due.emplace(again, who);
            }
        }
        ++steps;
    }
    state.counters["offers_per_step"] = static_cast<double>(offers) / static_cast<double>(std::max<size_t>(steps, 1));
}
BENCHMARK(BM_HeldTriesStep)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_MemoryPerMember(benchmark::State& state)
{
    namespace crowd = servertest::crowd;
    const int n = static_cast<int>(state.range(0));
    if (crowd::RaiseFileLimit(static_cast<rlim_t>(n) + 256) < static_cast<rlim_t>(n) + 256) {
        state.SkipWithError("descriptor limit too low");
        return;
    }
    for (auto _ : state) {
        crowd::CrowdData data(n);
        crowd::ServerProcess srv;
        if (!srv.Start(QUENLO_BIN_DIR "quenlo-server", data.folder)) {
            state.SkipWithError("quenlo-server did not start");
            break;
        }
        const long base = srv.RssKb();
        crowd::Members members;
        if (!members.Enter(srv.Port("room"), n)) {
            state.SkipWithError("members could not connect");
            break;
        }
        // Entries of different connections are served in any order: the line
        // is sent again until every member has it.
        members.Expect("all-here-mark");
        const int64_t end = crowd::NowMs() + 120000;
        while (members.WaitAll(400) < members.Size() && crowd::NowMs() < end)
            members.Send(0, crowd::ChatFrame("all-here-mark"));
        if (const size_t saw = members.WaitAll(0); saw < members.Size()) {
            state.SkipWithError(("the line reached only " + std::to_string(saw) + " members").c_str());
            break;
        }
        // A moment for the service to settle (buffers of the entries go back).
        usleep(1500000);
        const double kb = static_cast<double>(srv.RssKb() - base) / n;
        state.counters["kb_per_member"] = kb;
        state.counters["x_goal"] = kb / 4.0; // goal <= 1
        state.counters["rss_mb"] = static_cast<double>(srv.RssKb()) / 1024.0;
    }
}
BENCHMARK(BM_MemoryPerMember)->Arg(500)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kSecond)->UseRealTime()
    ->Iterations(1);

} // namespace
