#pragma once
// A crowded room for the service's load test and benchmarks: many raw engine
// connections that enter one room and are drained by one thread, and the
// quenlo-server program started as its own process so that its memory can be
// read apart from the clients'. Header-only: the benchmarks use it too.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/sdk/EngineProtocol.h"
#include "server/AccountStore.h"


namespace servertest::crowd {

inline int64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Raises the soft descriptor limit towards want; the limit reached.
// Resident memory of a process ("self" or a process id), in KB (VmRSS); -1
// when it cannot be read.
inline long ResidentKb(const std::string& process = "self")
{
    std::ifstream f("/proc/" + process + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

inline rlim_t RaiseFileLimit(rlim_t want)
{
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return 0;
    if (r.rlim_cur < want) {
        r.rlim_cur = std::min(r.rlim_max, want);
        setrlimit(RLIMIT_NOFILE, &r);
    }
    return r.rlim_cur;
}

// A fresh data folder: accounts 1..n (password "pw", VIP) and room 1001 that
// takes them all. Removed with the object.
struct CrowdData {
    std::string folder;
    explicit CrowdData(int n)
    {
        char tmpl[] = "/tmp/quenlo-crowd-XXXXXX";
        folder = std::string(mkdtemp(tmpl)) + "/";
        std::ofstream a(folder + "accounts.ini");
        for (int i = 1; i <= n; ++i)
            a << "[" << i << "]\nName=user" << i << "\nPassword=pw\nNickName=User" << i
              << "\nLevel=1010\nGold=1000\n";
        a.close();
        std::ofstream(folder + "rooms.ini") << "[Service]\nVersion=1.0.0.0\n[Room1001]\nName=Crowd\nMaster=1\nMaxUsers="
                                            << n + 10 << "\n";
    }
    ~CrowdData()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

inline int Dial(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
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

// A connection to the service from source address `from` (any of 127/8);
// -1 when it cannot be made.
inline int DialFrom(const char* from, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    inet_pton(AF_INET, from, &src.sin_addr);
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(port);
    dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

inline bool SendAll(int fd, std::string_view s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EAGAIN) { // a socket the reader thread owns
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 10000) != 1)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

inline std::string EnterFrame(int32_t user)
{
    sdk::engine::EnterRoom e;
    e.RoomID = 1001;
    e.UserID = user;
    e.PasswordMD5 = server::Md5Hex("pw");
    e.RoomPort = 31001;
    return sdk::engine::EncodeFrame(e);
}

inline std::string ChatFrame(const std::string& html)
{
    sdk::engine::SendChat c;
    c.Html = html;
    return sdk::engine::EncodeFrame(c);
}

// n members of room 1001 (users 1..n), one socket each. A few threads read
// the sockets (each its share of them) and only look for a marker text in the
// bytes; they count the members that have seen it. Entries are let in a batch
// at a time, each once every member has read what the batches before sent to
// everyone: a busy machine slows the readers, and the service rightly drops a
// member whose unread output piles up, so without the pause the test would
// measure the machine rather than the service.
class Members {
public:
    Members() = default;
    ~Members() { Close(); }

    // Connects and enters users 1..n; false when a connection is refused.
    bool Enter(uint16_t port, int n)
    {
        // Sized up front: the readers run while members still come in.
        fds_.assign(static_cast<size_t>(n), -1);
        tails_.resize(fds_.size());
        seen_.assign(fds_.size(), 1); // counted only once Expect is called
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        readers_.resize(std::clamp(cores / 2, 2u, 4u));
        for (auto& r : readers_) {
            r = std::make_unique<Reader>();
            r->ep = epoll_create1(EPOLL_CLOEXEC);
        }
        for (auto& r : readers_)
            r->thread = std::thread([this, rd = r.get()] { Drain(*rd); });
        constexpr int kBatch = 200;
        for (int i = 1; i <= n; ++i) {
            // Members come from many networks, a few dozen from each /24 (the
            // service holds one network to a share of its descriptors).
            const std::string from =
                "127.1." + std::to_string((i - 1) / 50 % 256) + "." + std::to_string((i - 1) % 50 + 1);
            const int fd = DialFrom(from.c_str(), port);
            if (fd < 0)
                return false;
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fds_[static_cast<size_t>(i - 1)] = fd;
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.u32 = static_cast<uint32_t>(i - 1);
            if (!SendAll(fd, EnterFrame(i)))
                return false;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            epoll_ctl(ReaderOf(static_cast<size_t>(i - 1)).ep, EPOLL_CTL_ADD, fd, &ev);
            if (i % kBatch == 0 && !CatchUp(static_cast<size_t>(i)))
                return false;
        }
        return true;
    }
    // Looks for marker from now on; every member's count of it starts at 0.
    void Expect(const std::string& marker)
    {
        std::vector<std::unique_lock<std::mutex>> held;
        for (auto& r : readers_)
            held.emplace_back(r->m);
        marker_ = marker;
        std::fill(seen_.begin(), seen_.end(), 0);
        sawAll_ = 0;
    }
    // Sends raw bytes on member i's connection (0-based).
    bool Send(size_t i, std::string_view bytes) { return SendAll(fds_.at(i), bytes); }
    // Waits until every member has seen the marker; the number that have.
    size_t WaitAll(int timeoutMs) { return WaitFor(fds_.size(), timeoutMs); }
    size_t Size() const { return fds_.size(); }
    // Connections the service has closed.
    size_t Closed() const { return closed_.load(); }
    void Close()
    {
        stop_ = true;
        for (auto& r : readers_)
            if (r->thread.joinable())
                r->thread.join();
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
        fds_.clear();
        for (auto& r : readers_)
            if (r->ep >= 0)
                close(r->ep);
        readers_.clear();
    }

private:
    struct Reader {
        int ep = -1;
        std::thread thread;
        std::mutex m; // marker_, and seen_ and tails_ of its members
    };
    Reader& ReaderOf(size_t member) { return *readers_[member % readers_.size()]; }

    size_t WaitFor(size_t count, int timeoutMs)
    {
        const int64_t end = NowMs() + timeoutMs;
        while (sawAll_.load() < count && NowMs() < end)
            usleep(2000);
        return sawAll_.load();
    }

    // Until each of the first entered members has read a line the last of
    // them sent after his entry (or a minute has passed: the entries then go
    // on, and the test says what came of it). A connection keeps its order,
    // so a member who read the line has read all he was sent before it;
    // entries on other connections may be served after the line, so it is
    // sent again until all have it. False when the line cannot be sent.
    bool CatchUp(size_t entered)
    {
        const std::string marker = "crowd-caught-up-" + std::to_string(entered);
        Expect(marker);
        const int64_t end = NowMs() + 60000;
        while (WaitFor(entered, 0) < entered && NowMs() < end) {
            if (!Send(entered - 1, ChatFrame(marker)))
                return false;
            WaitFor(entered, 500);
        }
        return true;
    }

    void Drain(Reader& r)
    {
        std::vector<epoll_event> evs(256);
        std::vector<char> buf(1 << 16);
        while (!stop_.load()) {
            const int n = epoll_wait(r.ep, evs.data(), static_cast<int>(evs.size()), 20);
            std::lock_guard l(r.m);
            for (int k = 0; k < n; ++k) {
                const uint32_t i = evs[k].data.u32;
                for (;;) {
                    const ssize_t got = recv(fds_[i], buf.data(), buf.size(), 0);
                    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                        epoll_ctl(r.ep, EPOLL_CTL_DEL, fds_[i], nullptr);
                        ++closed_;
                        break;
                    }
                    if (got < 0)
                        break;
                    if (marker_.empty() || seen_[i])
                        continue;
                    // The marker may straddle two reads: keep its length less one.
                    std::string& t = tails_[i];
                    t.append(buf.data(), static_cast<size_t>(got));
                    if (t.find(marker_) != std::string::npos) {
                        seen_[i] = 1;
                        ++sawAll_;
                        t.clear();
                        t.shrink_to_fit();
                    } else if (t.size() >= marker_.size()) {
                        t.erase(0, t.size() - (marker_.size() - 1));
                    }
                }
            }
        }
    }

    std::vector<std::unique_ptr<Reader>> readers_;
    std::vector<int> fds_;
    std::vector<std::string> tails_;
    std::vector<char> seen_;
    std::string marker_;
    std::atomic<size_t> sawAll_{0};
    std::atomic<size_t> closed_{0};
    std::atomic<bool> stop_{false};
};

// quenlo-server as a child process on ephemeral ports, bots stopped.
class ServerProcess {
public:
    ~ServerProcess() { Stop(); }
    // The port file goes beside the data unless named.
    bool Start(const std::string& exe, const std::string& dataFolder, std::string portFile = {})
    {
        if (portFile.empty())
            portFile = dataFolder + "ports";
        std::vector<std::string> args = {exe, "--ephemeral", "--data", dataFolder, "--port-file", portFile,
                                         "--bot-interval", "0"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = testx::ForkDyingWithUs([&] {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0)
                dup2(null, 1);
            execv(exe.c_str(), argv.data());
        });
        if (pid_ < 0)
            return false;
        // Ten thousand accounts take a few seconds to load.
        for (int i = 0; i < 3000 && ports_.size() < 3; ++i) {
            std::ifstream f(portFile);
            std::string line;
            while (std::getline(f, line))
                if (size_t eq = line.find('='); eq != std::string::npos)
                    ports_[line.substr(0, eq)] = static_cast<uint16_t>(std::atoi(line.c_str() + eq + 1));
            if (ports_.size() < 3)
                usleep(10000);
        }
        return ports_.size() == 3;
    }
    uint16_t Port(const std::string& name) { return ports_[name]; }
    // Resident memory of the service, in KB (VmRSS).
    long RssKb() const { return ResidentKb(std::to_string(pid_)); }
    pid_t Pid() const { return pid_; }
    // Sends sig and waits for the program's end; its wait status (-1: none).
    int Stop(int sig = SIGTERM)
    {
        if (pid_ <= 0)
            return -1;
        // A service that does not end within a minute is killed outright.
        const int status = testx::StopChild(pid_, sig, 60000);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    std::map<std::string, uint16_t> ports_;
};

} // namespace servertest::crowd
