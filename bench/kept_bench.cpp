// What keeping costs the demo service, quenlo-server as its own process over
// a folder with 30,000 accounts it made and 300 rooms whose kept lists are
// full (1,000 blacklisted members and 1,000 banned addresses each):
// - BM_KeptActs/R: R gifts a second, each a kept act (two accounts' money)
//   answered only once committed: from sending to the giver's record of it,
//   median and worst (givers in turn, each within the room's gift pace). Beside them in the same room a chat line every 10 ms
//   (34 members in turn, each within the chat pace), from sending to its
//   arrival at a listener: median and worst; the worst is the longest pause
//   of the service's loop that a line met. bytes_per_act: what the service
//   wrote to disk meanwhile (write_bytes of /proc/<pid>/io), per act.
// - BM_Start: the start over that folder until its ports are served, and its
//   resident memory then; in turn with an earlier build's program when
//   QUENLO_PREVIOUS_SERVER names one (each start on a fresh copy of the
//   folder as the earlier build's files had it; today's imports them once,
//   before the runs counted).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/sdk/EngineProtocol.h"
#include "server/AccountState.h"
#include "server/AccountStore.h"
#include "bench/MadeAccounts.h"
#include "tests/support/CrowdClients.h"

namespace {

namespace crowd = servertest::crowd;
namespace fs = std::filesystem;

constexpr int kMade = 30000;
constexpr int kRooms = 300;
constexpr int kListed = 1000;
constexpr int kChatters = 34; // each within the chat pace of 300 ms
constexpr int kMembers = 200;  // of accounts.ini: givers, then the others
constexpr int32_t kTaker = kMembers, kListener = kMembers - 1, kFirstChatter = kMembers - 1 - kChatters;

// The folder as an earlier build left it: accounts.ini and rooms.ini, the
// made accounts in accounts.state and the rooms' lists in service.state.
const std::string& BaseFolder()
{
    static const std::string folder = [] {
        const std::string f = (fs::temp_directory_path() / ("quenlo-kept-bench-" + std::to_string(getpid()))).string() + "/";
        fs::create_directories(f);
        std::ofstream a(f + "accounts.ini");
        for (int i = 1; i <= kMembers; ++i)
            a << "[" << i << "]\nName=user" << i << "\nPassword=pw\nNickName=User" << i
              << "\nLevel=1010\nGold=1000000000\n";
        std::ofstream r(f + "rooms.ini");
        r << "[Service]\nVersion=1.0.0.0\n";
        for (int k = 0; k < kRooms; ++k)
            r << "[Room" << 1001 + k << "]\nName=Room" << k << "\nMaster=1\nMaxUsers=" << kMembers + 10 << "\n";
        std::map<int32_t, server::Account> made;
        for (int i = 0; i < kMade; ++i) {
            server::Account m = bench::MadeAccount(i);
            m.LastUsed = 1700000000;
            m.Network = "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + ".0/24";
            made[m.UserID] = m;
        }
        std::ofstream(f + "accounts.state", std::ios::binary) << server::AccountStateText(made);
        server::ServiceState s;
        s.NextID = 90000 + kMade;
        for (int k = 0; k < kRooms; ++k) {
            server::KeptRoom& room = s.Rooms[1001 + k];
            for (int i = 0; i < kListed; ++i) {
                room.Blacklist.insert(90000 + i);
                room.AddressBans.insert("10." + std::to_string(k) + "." + std::to_string(i / 256) + "." +
                                        std::to_string(i % 256));
            }
        }
        std::ofstream(f + "service.state", std::ios::binary) << server::ServiceStateText(s);
        struct RemovedAtExit {
            std::string path;
            ~RemovedAtExit()
            {
                std::error_code ec;
                fs::remove_all(path, ec);
            }
        };
        static const RemovedAtExit removed{f};
        return f;
    }();
    return folder;
}

// A fresh copy of the base folder, removed with the object.
struct FolderCopy {
    std::string path;
    FolderCopy()
    {
        static int n = 0;
        path = BaseFolder().substr(0, BaseFolder().size() - 1) + "-run" + std::to_string(++n) + "/";
        fs::copy(BaseFolder(), path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    ~FolderCopy()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

int64_t NowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t WrittenBytes(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    int64_t v = 0;
    while (f >> key >> v)
        if (key == "write_bytes:")
            return v;
    return -1;
}

// Every frame a connection receives, decoded, handed to see on a thread of
// its own; what the other connections get is read and dropped.
class Readers {
public:
    Readers(std::vector<int> fds, std::function<void(size_t, const sdk::engine::Message&, int64_t)> see)
        : fds_(std::move(fds)), see_(std::move(see)), thread_([this] { Run(); })
    {
    }
    ~Readers()
    {
        stop_ = true;
        thread_.join();
    }

private:
    void Run()
    {
        std::vector<std::string> in(fds_.size());
        std::vector<pollfd> p;
        for (int fd : fds_)
            p.push_back({fd, POLLIN, 0});
        char buf[1 << 16];
        while (!stop_) {
            if (poll(p.data(), p.size(), 20) <= 0)
                continue;
            const int64_t now = NowUs();
            for (size_t i = 0; i < p.size(); ++i) {
                if (!(p[i].revents & POLLIN))
                    continue;
                const ssize_t n = recv(p[i].fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0) {
                    p[i].fd = -1;
                    continue;
                }
                std::string& s = in[i];
                s.append(buf, static_cast<size_t>(n));
                size_t pos = 0;
                for (;;) {
                    const auto d = sdk::engine::DecodeFrame(reinterpret_cast<const uint8_t*>(s.data()) + pos,
                                                            s.size() - pos, sdk::engine::Dir::ToClient);
                    if (d.status != sdk::engine::DecodeStatus::Ok)
                        break;
                    see_(i, d.message, now);
                    pos += d.consumed;
                }
                s.erase(0, pos);
            }
        }
    }

    std::vector<int> fds_;
    std::function<void(size_t, const sdk::engine::Message&, int64_t)> see_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Spread {
    double medianMs = 0, worstMs = 0;
    size_t missing = 0;
};

Spread SpreadOf(const std::vector<int64_t>& sent, const std::vector<int64_t>& got)
{
    std::vector<int64_t> d;
    Spread s;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (got[i] <= 0) {
            ++s.missing;
            continue;
        }
        d.push_back(got[i] - sent[i]);
    }
    if (d.empty())
        return s;
    std::sort(d.begin(), d.end());
    s.medianMs = static_cast<double>(d[d.size() / 2]) / 1000.0;
    s.worstMs = static_cast<double>(d.back()) / 1000.0;
    return s;
}

void BM_KeptActs(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int acts = rate == 1 ? 8 : rate == 10 ? 60 : 400;
    crowd::RaiseFileLimit(1024);
    for (auto _ : state) {
        FolderCopy folder;
        crowd::ServerProcess srv;
        if (!srv.Start(QUENLO_BIN_DIR "quenlo-server", folder.path)) {
            state.SkipWithError("quenlo-server did not start");
            break;
        }
        const uint16_t port = srv.Port("room");
        // Each giver gives once every 1.5 s at most: the room's gift pace is a second.
        const int givers = std::max(1, rate * 3 / 2);
        std::vector<int32_t> users;
        for (int32_t u = 1; u <= givers; ++u)
            users.push_back(u);
        for (int32_t u = kFirstChatter; u <= kMembers; ++u)
            users.push_back(u);
        std::vector<int> fds;
        for (int32_t u : users) {
            const int fd = crowd::DialFrom(("127.0." + std::to_string(3 + u / 250) + "." + std::to_string(1 + u % 250)).c_str(), port);
            if (fd < 0 || !crowd::SendAll(fd, crowd::EnterFrame(u))) {
                state.SkipWithError("a member could not enter");
                return;
            }
            fds.push_back(fd);
        }
        const size_t listenerAt = static_cast<size_t>(givers) + static_cast<size_t>(kListener - kFirstChatter);
        const int64_t chatEveryUs = 10000;
        const int64_t runUs = static_cast<int64_t>(acts) * 1000000 / rate;
        const size_t lines = static_cast<size_t>(runUs / chatEveryUs);
        std::vector<int64_t> giftSent(static_cast<size_t>(acts)), giftGot(static_cast<size_t>(acts)),
            lineSent(lines), lineGot(lines);
        std::vector<std::deque<size_t>> waiting(static_cast<size_t>(givers)); // each giver's gifts not answered
        std::mutex m;
        std::atomic<int> entered{0};
        Readers readers(fds, [&](size_t who, const sdk::engine::Message& msg, int64_t now) {
            std::lock_guard l(m);
            if (std::holds_alternative<sdk::engine::OnEnterRoom>(msg)) {
                ++entered;
            } else if (const auto* g = std::get_if<sdk::engine::OnGiftRecord>(&msg);
                       g && who < waiting.size() && g->FromUserID == static_cast<int32_t>(who) + 1 && !waiting[who].empty()) {
                giftGot[waiting[who].front()] = now;
                waiting[who].pop_front();
            } else if (const auto* c = std::get_if<sdk::engine::OnChatMessage>(&msg); c && who == listenerAt) {
                const size_t at = c->Html.find("bench-line-");
                if (at != std::string::npos) {
                    const size_t k = std::strtoul(c->Html.c_str() + at + 11, nullptr, 10);
                    if (k < lineGot.size() && !lineGot[k])
                        lineGot[k] = now;
                }
            }
        });
        for (int i = 0; i < 1000 && entered.load() < static_cast<int>(fds.size()); ++i)
            usleep(10000);
        if (entered.load() < static_cast<int>(fds.size())) {
            state.SkipWithError("the members did not all enter");
            break;
        }
        const int64_t writtenBefore = WrittenBytes(srv.Pid());
        const int64_t start = NowUs();
        size_t nextGift = 0, nextLine = 0;
        while (nextGift < giftSent.size() || nextLine < lineSent.size()) {
            const int64_t giftAt = nextGift < giftSent.size() ? start + static_cast<int64_t>(nextGift) * 1000000 / rate : INT64_MAX;
            const int64_t lineAt = nextLine < lineSent.size() ? start + static_cast<int64_t>(nextLine) * chatEveryUs : INT64_MAX;
            const int64_t at = std::min(giftAt, lineAt);
            if (const int64_t now = NowUs(); now < at)
                usleep(static_cast<useconds_t>(at - now));
            if (giftAt <= lineAt) {
                sdk::engine::SendGift g;
                g.ToUserID = kTaker;
                g.GiftID = 101;
                g.Count = 1;
                const size_t giver = nextGift % static_cast<size_t>(givers);
                {
                    std::lock_guard l(m);
                    giftSent[nextGift] = NowUs();
                    waiting[giver].push_back(nextGift);
                }
                crowd::SendAll(fds[giver], sdk::engine::EncodeFrame(g));
                ++nextGift;
            } else {
                const int chatter = static_cast<int>(nextLine % kChatters);
                {
                    std::lock_guard l(m);
                    lineSent[nextLine] = NowUs();
                }
                crowd::SendAll(fds[static_cast<size_t>(givers + chatter)],
                               crowd::ChatFrame("bench-line-" + std::to_string(nextLine)));
                ++nextLine;
            }
        }
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard l(m);
                if (std::all_of(waiting.begin(), waiting.end(), [](const auto& w) { return w.empty(); }))
                    break;
            }
            usleep(10000);
        }
        usleep(200000);
        const int64_t written = WrittenBytes(srv.Pid()) - writtenBefore;
        std::lock_guard l(m);
        const Spread a = SpreadOf(giftSent, giftGot), c = SpreadOf(lineSent, lineGot);
        state.counters["act_ms_median"] = a.medianMs;
        state.counters["act_ms_worst"] = a.worstMs;
        state.counters["acts_unanswered"] = static_cast<double>(a.missing);
        state.counters["line_ms_median"] = c.medianMs;
        state.counters["line_ms_worst"] = c.worstMs;
        state.counters["lines_unheard"] = static_cast<double>(c.missing);
        state.counters["bytes_per_act"] = writtenBefore < 0 ? -1.0 : static_cast<double>(written) / acts;
        for (int fd : fds)
            close(fd);
    }
}
BENCHMARK(BM_KeptActs)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One start of exe over a fresh copy of the folder: ms to its ports, and its
// resident memory then (MB); 0 ms when it did not start.
std::pair<double, double> StartOnce(const std::string& exe, const std::string& folder)
{
    crowd::ServerProcess srv;
    fs::remove(folder + "ports"); // the last start's
    const int64_t t0 = NowUs();
    if (!srv.Start(exe, folder))
        return {0, 0};
    const double ms = static_cast<double>(NowUs() - t0) / 1000.0;
    return {ms, static_cast<double>(srv.RssKb()) / 1024.0};
}

void BM_Start(benchmark::State& state)
{
    const char* previous = std::getenv("QUENLO_PREVIOUS_SERVER");
    FolderCopy today;
    StartOnce(QUENLO_BIN_DIR "quenlo-server", today.path); // the import, once
    std::vector<double> ms, mb, prevMs, prevMb;
    for (auto _ : state) {
        const auto [t, m] = StartOnce(QUENLO_BIN_DIR "quenlo-server", today.path);
        if (t == 0) {
            state.SkipWithError("quenlo-server did not start");
            break;
        }
        ms.push_back(t);
        mb.push_back(m);
        if (previous && *previous) {
            FolderCopy earlier;
            const auto [pt, pm] = StartOnce(previous, earlier.path);
            prevMs.push_back(pt);
            prevMb.push_back(pm);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["start_ms"] = median(ms);
    state.counters["rss_mb"] = median(mb);
    if (!prevMs.empty()) {
        state.counters["previous_start_ms"] = median(prevMs);
        state.counters["previous_rss_mb"] = median(prevMb);
    }
}
BENCHMARK(BM_Start)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
