// The demo service under load, over real loopback TCP.
// - BM_LoginBurst: 100 clients connect at once and each runs the version check
//   and a login; one iteration ends when all 100 replies are in.
// - BM_ChatRelay*: 1,000 members in one room. One member sends lines; every
//   member receives each line. Latency is from sending one line to its arrival
//   at the member served last; throughput counts lines delivered to all.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/sdk/EngineProtocol.h"
#include "libs/sdk/LoginPackets.h"
#include "server/DemoServer.h"

namespace {

int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void RaiseFileLimit()
{
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < 8192) {
        r.rlim_cur = std::min<rlim_t>(r.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

int Dial(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void SendAll(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// A service with n accounts (ids 1..n, password "pw") and room 1001.
struct Service {
    std::string folder;
    server::DemoServer srv;

    explicit Service(int accounts)
    {
        char tmpl[] = "/tmp/quenlo-bench-XXXXXX";
        folder = std::string(mkdtemp(tmpl)) + "/";
        std::ofstream a(folder + "accounts.ini");
        for (int i = 1; i <= accounts; ++i)
            a << "[" << i << "]\nName=user" << i << "\nPassword=pw\nNickName=User" << i << "\nLevel=1010\nGold=1000\n";
        a.close();
        std::ofstream(folder + "rooms.ini") << "[Service]\nVersion=1.0.0.0\n[Room1001]\nName=Crowd\nMaster=1\nMaxUsers=5000\n";
        server::DemoServerOptions o;
        o.DataFolder = folder;
        o.MinChatIntervalMs = 0;
        o.MaxOutputBytes = 256u << 20;
        std::string err;
        if (!srv.Start(o, &err))
            std::abort();
    }
    ~Service()
    {
        srv.Stop();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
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

// 1,000 members in room 1001; a reader thread drains every socket and tracks
// the lines that reach the member served last (the highest user id).
struct Crowd {
    static constexpr int kMembers = 1000;
    Service svc{kMembers};
    std::vector<int> fds;
    std::thread reader;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> lastSeq{-1};
    std::mutex m;
    std::vector<int64_t> arrivals; // ns by sequence number

    Crowd()
    {
        RaiseFileLimit();
        const uint16_t port = svc.srv.RoomPorts().at(0);
        for (int i = 1; i <= kMembers; ++i) {
            const int fd = Dial(port);
            if (fd < 0)
                std::abort();
            fds.push_back(fd);
        }
        reader = std::thread([this] { Read(); });
        for (int i = 1; i <= kMembers; ++i) {
            sdk::engine::EnterRoom e;
            e.RoomID = 1001;
            e.UserID = i;
            e.PasswordMD5 = server::Md5Hex("pw");
            e.RoomPort = 31001;
            SendAll(fds[i - 1], sdk::engine::EncodeFrame(e));
        }
        while (svc.srv.MemberCount(1001) < kMembers)
            usleep(10000);
    }
    ~Crowd()
    {
        stop = true;
        reader.join();
        for (int fd : fds)
            close(fd);
    }
    void Read()
    {
        std::vector<pollfd> p;
        for (int fd : fds)
            p.push_back({fd, POLLIN, 0});
        std::string probe;
        char buf[1 << 16];
        while (!stop.load()) {
            if (poll(p.data(), p.size(), 50) <= 0)
                continue;
            for (size_t i = 0; i < p.size(); ++i) {
                if (!p[i].revents)
                    continue;
                const ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0 || i + 1 != p.size())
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
    }
    // Sends lines seq..seq+count-1 from member 1, waits for the last to arrive.
    bool SendAndWait(int64_t seq, int count)
    {
        std::string batch;
        for (int i = 0; i < count; ++i) {
            sdk::engine::SendChat c;
            c.Html = "line #" + std::to_string(seq + i);
            batch += sdk::engine::EncodeFrame(c);
        }
        SendAll(fds[0], batch);
        const int64_t want = seq + count - 1;
        const int64_t deadline = NowNs() + 10'000'000'000;
        while (lastSeq.load() < want) {
            if (NowNs() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
};

Crowd& TheCrowd()
{
    static Crowd crowd;
    return crowd;
}
int64_t g_seq = 0;

void BM_ChatRelayLatency(benchmark::State& state)
{
    Crowd& c = TheCrowd();
    std::vector<int64_t> lat;
    for (auto _ : state) {
        const int64_t t0 = NowNs();
        if (!c.SendAndWait(g_seq++, 1)) {
            state.SkipWithError("line lost");
            break;
        }
        lat.push_back(NowNs() - t0);
    }
    if (lat.empty())
        return;
    std::sort(lat.begin(), lat.end());
    state.counters["median_us"] = static_cast<double>(lat[lat.size() / 2]) / 1000.0;
    state.counters["p99_us"] = static_cast<double>(lat[std::min(lat.size() - 1, lat.size() * 99 / 100)]) / 1000.0;
    state.counters["members"] = Crowd::kMembers;
}
BENCHMARK(BM_ChatRelayLatency)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);

void BM_ChatRelayThroughput(benchmark::State& state)
{
    Crowd& c = TheCrowd();
    constexpr int kBatch = 100;
    for (auto _ : state) {
        if (!c.SendAndWait(g_seq, kBatch)) {
            state.SkipWithError("line lost");
            break;
        }
        g_seq += kBatch;
    }
    state.SetItemsProcessed(state.iterations() * kBatch); // lines/s, each to 1,000 members
    state.counters["deliveries_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBatch * Crowd::kMembers,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChatRelayThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
