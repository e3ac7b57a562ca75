// The room server relaying chat among 1,000 members of one room, measured
// from one engine's SendChat to the line reaching another engine's view sink
// on the UI thread. The sender is member 1, the receiver is member 1000 (the
// one the server serves last); the other 998 are plain connections drained
// by a thread of their own.
// - BM_EngineChatLatency: one line at a time; median and 99th percentile.
// - BM_EngineChatThroughput: batches of 100 lines; lines per second.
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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/EngineProtocol.h"
#include "libs/sdk/HostApplication.h"
#include "libs/sdk/NullViewSink.h"
#include "platform/win/Synchronize.h"
#include "server/DemoServer.h"
#include "server/ServerData.h"

extern "C" void CreateClientEngine(sdk::IClientEngine** AEngine);
extern "C" void EngineHostSetRoomPort(uint16_t APort);

namespace {

int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Counts the lines that reach it and remembers the last sequence number.
class Receiver : public sdk::TNullViewSink {
public:
    // Starts below the first number sent, 0, so nothing counts as received before a line arrives.
    int64_t lastSeq = -1;
    bool entered = false;
    void OnChatMessage(const char* AHtml, uint8_t, int32_t AMsgType) override
    {
        if (AMsgType != sdk::cmtPublic)
            return;
        // The last '#' is taken because markup before the text may hold others. atoll stops at the
        // first character that is not a digit, so "line #42</font>" gives 42.
        const char* hash = std::strrchr(AHtml, '#');
        if (hash)
            lastSeq = std::atoll(hash + 1);
    }
    void OnEnterRoom(const char*, int32_t, int32_t, int32_t, int32_t, int16_t, int32_t) override { entered = true; }
};

// Holds the server, the two engines and the 998 plain connections. The constructor fills the room
// in a fixed order, SendAndWait does the measured work, and the destructor takes things down so
// that the drainer never touches a closed socket.
struct Crowd {
    static constexpr int kMembers = 1000;
    std::string folder;
    server::DemoServer srv;
    std::vector<int> fds;
    std::thread drainer;
    std::atomic<bool> stop{false};
    Receiver senderSink, receiverSink;
    sdk::IClientEngine* sender = nullptr;
    sdk::IClientEngine* receiver = nullptr;

    Crowd()
    {
        rlimit r{};
        // The 998 plain sockets alone nearly use up a soft limit of 1024. The limit is raised to
        // 8192, or to the hard limit if that is lower, and a higher one is left as it is.
        if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < 8192) {
            r.rlim_cur = std::min<rlim_t>(r.rlim_max, 8192);
            setrlimit(RLIMIT_NOFILE, &r);
        }
        char tmpl[] = "/tmp/quenlo-engine-bench-XXXXXX";
        // mkdtemp writes the final name into the array, so it must be writable. The slash is added
        // because file names are appended directly to the folder.
        folder = std::string(mkdtemp(tmpl)) + "/";
        {
            // The enclosing block closes the stream, so the accounts are flushed to disk before
            // the server starts.
            std::ofstream a(folder + "accounts.ini");
            for (int i = 1; i <= kMembers; ++i)
                a << "[" << i << "]\nName=user" << i << "\nPassword=pw\nNickName=User" << i
                  << "\nLevel=1010\nGold=1000\n";
        }
        std::ofstream(folder + "rooms.ini") << "[Service]\nVersion=1.0.0.0\n[Room1001]\nName=Crowd\nMaster=1\nMaxUsers=5000\n";
        server::DemoServerOptions o;
        o.DataFolder = folder;
        // A batch sends its 100 lines with no pause between them, so no minimum interval may
        // apply.
        o.MinChatIntervalMs = 0;
        // 256u << 20 is 268,435,456 bytes.
        o.MaxOutputBytes = 256u << 20;
        if (!srv.Start(o))
            std::abort();
        const uint16_t port = srv.RoomPorts().at(0);

        win::SetUiThread();
        SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
        EngineHostSetRoomPort(port);
        // The sender enters first, then members 2 to 999, and the receiver last.
        sender = Enter(senderSink, 1);
        for (int i = 2; i < kMembers; ++i)
            fds.push_back(Dial(port, i));
        // Started only once fds is complete: Drain copies the list a single time, and nothing
        // changes the vector while the thread runs.
        drainer = std::thread([this] { Drain(); });
        receiver = Enter(receiverSink, kMembers);
        // The wait synchronizes while it polls the flags, so the engines' callbacks can reach the
        // sinks on this thread. It gives up after 30 seconds.
        if (!win::WaitWhileSynchronizing([&] { return senderSink.entered && receiverSink.entered; },
                                         std::chrono::milliseconds(30000)))
            std::abort();
        // Dial returns once its frame is sent, without reading an answer, so the server's own
        // count tells when all 1,000 members are in.
        while (srv.MemberCount(1001) < kMembers)
            usleep(10000);
    }
    ~Crowd()
    {
        for (sdk::IClientEngine* e : {sender, receiver}) {
            e->CloseEngine();
            e->Release();
        }
        // The thread is stopped and joined before the descriptors it polls are closed. The server
        // stops after that, and its data folder is removed last.
        stop = true;
        drainer.join();
        for (int fd : fds)
            close(fd);
        srv.Stop();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static sdk::IClientEngine* Enter(Receiver& sink, int32_t user)
    {
        sdk::IClientEngine* e = nullptr;
        CreateClientEngine(&e);
        e->SetViewSink(&sink);
        e->AddServer(0x0100007F);
        e->EnterRoom(1001, user, "", server::Md5Hex("pw").c_str(), 31001, 0);
        return e;
    }
    static int Dial(uint16_t port, int32_t user)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            std::abort();
        sdk::engine::EnterRoom e;
        e.RoomID = 1001;
        e.UserID = user;
        e.PasswordMD5 = server::Md5Hex("pw");
        e.RoomPort = 31001;
        // The connection enters by sending one encoded frame. The replies are left for Drain to
        // discard.
        const std::string f = sdk::engine::EncodeFrame(e);
        (void)!send(fd, f.data(), f.size(), MSG_NOSIGNAL);
        return fd;
    }
    void Drain()
    {
        std::vector<pollfd> p;
        for (int fd : fds)
            p.push_back({fd, POLLIN, 0});
        char buf[1 << 16];
        while (!stop.load()) {
            // The 50 ms timeout lets the loop notice stop even when no data arrives. Timeouts and
            // errors both lead back to that check.
            if (poll(p.data(), p.size(), 50) <= 0)
                continue;
            // Each ready socket gets one read of up to 64 KiB per pass, and what remains is picked
            // up by the next poll. Reading keeps the room's traffic from piling up unread on these
            // connections.
            for (const pollfd& q : p)
                if (q.revents)
                    (void)!recv(q.fd, buf, sizeof buf, 0);
        }
    }
    // Sends lines numbered seq to seq + count - 1 and waits until the receiver has seen the last
    // number: seq 500 with count 100 waits for 599. Returns false if that takes more than 10
    // seconds.
    bool SendAndWait(int64_t seq, int count)
    {
        for (int i = 0; i < count; ++i)
            sender->SendChat(0, "", 0, 0, ("line #" + std::to_string(seq + i)).c_str());
        const int64_t want = seq + count - 1;
        return win::WaitWhileSynchronizing([&] { return receiverSink.lastSeq >= want; },
                                           std::chrono::milliseconds(10000));
    }
};

Crowd& TheCrowd()
{
    // Built on first use and shared by both benchmarks, which fetch it before their timed loops,
    // so filling the room is not measured.
    static Crowd crowd;
    return crowd;
}
// Runs on across both benchmarks because the receiver keeps its lastSeq. Starting again at 0 would
// satisfy the wait at once, before any new line had arrived.
int64_t g_seq = 0;

void BM_EngineChatLatency(benchmark::State& state)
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
    // When the very first line is lost there is no sample to index below.
    if (lat.empty())
        return;
    std::sort(lat.begin(), lat.end());
    state.counters["median_us"] = static_cast<double>(lat[lat.size() / 2]) / 1000.0;
    // With 500 samples the index is 500 * 99 / 100 = 495 in the sorted list, and the median is at
    // 250. The min keeps the index within the list.
    state.counters["p99_us"] = static_cast<double>(lat[std::min(lat.size() - 1, lat.size() * 99 / 100)]) / 1000.0;
    state.counters["members"] = Crowd::kMembers;
}
// Real time is used because much of each round trip passes on other threads, which this thread's
// CPU time would leave out. The fixed count gives the percentiles 500 samples.
BENCHMARK(BM_EngineChatLatency)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);

void BM_EngineChatThroughput(benchmark::State& state)
{
    Crowd& c = TheCrowd();
    constexpr int kBatch = 100;
    for (auto _ : state) {
        if (!c.SendAndWait(g_seq, kBatch)) {
            state.SkipWithError("line lost");
            break;
        }
        // Moves past the whole batch, so the next one starts with numbers the receiver has not
        // seen.
        g_seq += kBatch;
    }
    state.SetItemsProcessed(state.iterations() * kBatch); // lines/s, each to 1,000 members
}
BENCHMARK(BM_EngineChatThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
