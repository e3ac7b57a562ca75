#include "server/DemoServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <set>

#include "libs/sdk/EngineProtocol.h"
#include "server/AccountState.h"
#include "server/AccountStore.h"
#include "server/HttpService.h"
#include "server/LoginService.h"
#include "server/MediaRelay.h"
#include "server/RoomService.h"

namespace server {
namespace {

enum class Kind { Login, Room, Http };

int Listen(uint16_t port, uint16_t* bound, std::string* error)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only, never other hosts
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 512) != 0) {
        *error = "port " + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *bound = ntohs(a.sin_port);
    return fd;
}

} // namespace

struct DemoServer::Impl {
    struct Listener {
        int fd;
        Kind kind;
        uint16_t port;
    };
    struct Conn {
        int fd = -1;
        Kind kind = Kind::Http;
        std::string in, out;
        std::unique_ptr<LoginSession> login;
        bool closeAfterFlush = false;
        bool readDone = false;
        int64_t opened = 0;
    };


    DemoServerOptions options;
    ServerData data;
    std::unique_ptr<AccountStore> accounts;
    LoginSettings loginSettings;
    std::unique_ptr<RoomService> rooms;
    std::unique_ptr<HttpService> http;
    MediaRelay relay;

    std::vector<Listener> listeners;
    std::map<int32_t, Conn> conns;
    std::set<int32_t> dirty;   // connections with output to write
    std::set<int32_t> closing; // closed after the current event
    int32_t nextID = 1;
    int wake = -1;
    std::thread thread;
    std::atomic<bool> stop{false};

    std::mutex taskMutex;
    std::vector<std::function<void()>> tasks;

    void Queue(int32_t id, std::string_view bytes)
    {
        auto it = conns.find(id);
        if (it == conns.end() || closing.count(id))
            return;
        Conn& c = it->second;
        if (c.out.size() + bytes.size() > options.MaxOutputBytes) {
            closing.insert(id); // a client that does not read loses its connection
            return;
        }
        c.out.append(bytes);
        dirty.insert(id);
    }

    void Flush(int32_t id)
    {
        auto it = conns.find(id);
        if (it == conns.end())
            return;
        Conn& c = it->second;
        while (!c.out.empty()) {
            const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                c.out.erase(0, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // poll tells when it can take more
            if (n < 0 && errno == EINTR)
                continue;
            closing.insert(id);
            return;
        }
        dirty.erase(id);
        if (c.closeAfterFlush)
            closing.insert(id);
    }

    void CloseConn(int32_t id)
    {
        auto it = conns.find(id);
        if (it == conns.end())
            return;
        const Kind kind = it->second.kind;
        close(it->second.fd);
        conns.erase(it);
        dirty.erase(id);
        if (kind == Kind::Room)
            rooms->OnClose(id); // may queue output for others
    }

    void Accept(const Listener& l)
    {
        for (;;) {
            const int fd = accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int32_t id = nextID++;
            Conn& c = conns[id];
            c.fd = fd;
            c.kind = l.kind;
            c.opened = MonotonicMs();
            if (l.kind == Kind::Login)
                c.login = std::make_unique<LoginSession>(*accounts, loginSettings);
            if (l.kind == Kind::Room)
                rooms->OnConnect(id);
        }
    }

    void Process(int32_t id, Conn& c)
    {
        switch (c.kind) {
        case Kind::Login: {
            std::string out;
            const bool ok = c.login->Feed(c.in, out);
            if (!out.empty())
                Queue(id, out);
            if (!ok)
                closing.insert(id);
            break;
        }
        case Kind::Room:
            for (;;) {
                const auto d = sdk::engine::DecodeFrame(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(),
                                                        sdk::engine::Dir::ToServer);
                if (d.status == sdk::engine::DecodeStatus::NeedMore)
                    break;
                if (d.status == sdk::engine::DecodeStatus::Bad) {
                    closing.insert(id);
                    break;
                }
                c.in.erase(0, d.consumed);
                rooms->OnMessage(id, d.message);
                if (closing.count(id) || !conns.count(id))
                    break;
            }
            break;
        case Kind::Http: {
            HttpRequest req;
            size_t head = 0;
            const HttpParse p = ParseHttpRequest(c.in, &req, &head);
            if (p == HttpParse::NeedMore)
                break;
            const HttpResponse resp = p == HttpParse::Ok ? http->Handle(req)
                                                         : HttpResponse{400, "text/plain", "bad request"};
            c.readDone = true;
            c.closeAfterFlush = true;
            c.in.clear();
            Queue(id, SerializeResponse(resp, req.Method == "HEAD"));
            break;
        }
        }
    }

    void Read(int32_t id)
    {
        auto it = conns.find(id);
        if (it == conns.end())
            return;
        Conn& c = it->second;
        char buf[65536];
        for (;;) {
            const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                if (!c.readDone) {
                    c.in.append(buf, static_cast<size_t>(n));
                    Process(id, c);
                    if (closing.count(id))
                        return;
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // Peer closed (or failed): whatever is still queued for an HTTP
            // answer is written first.
            if (c.closeAfterFlush && !c.out.empty()) {
                c.readDone = true;
                return;
            }
            closing.insert(id);
            return;
        }
    }

    void RunTasks()
    {
        uint64_t v;
        while (read(wake, &v, sizeof v) > 0) {
        }
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(taskMutex);
            run.swap(tasks);
        }
        for (auto& t : run)
            t();
    }

    void Loop()
    {
        int64_t nextBot = MonotonicMs() + options.BotIntervalMs;
        std::vector<pollfd> fds;
        std::vector<int32_t> ids;
        while (!stop.load()) {
            fds.clear();
            ids.clear();
            fds.push_back({wake, POLLIN, 0});
            ids.push_back(0);
            for (const Listener& l : listeners) {
                fds.push_back({l.fd, POLLIN, 0});
                ids.push_back(0);
            }
            for (auto& [id, c] : conns) {
                short ev = c.readDone ? 0 : POLLIN;
                if (!c.out.empty())
                    ev |= POLLOUT;
                fds.push_back({c.fd, ev, 0});
                ids.push_back(id);
            }
            int timeout = -1;
            if (options.BotIntervalMs > 0) {
                const int64_t left = nextBot - MonotonicMs();
                timeout = left < 0 ? 0 : static_cast<int>(left);
            }
            bool web = false;
            for (auto& [id, c] : conns)
                web |= c.kind == Kind::Http;
            if (web && (timeout < 0 || timeout > 100))
                timeout = 100;
            const int n = poll(fds.data(), fds.size(), timeout);
            if (n < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                RunTasks();
            for (size_t i = 1; i <= listeners.size(); ++i)
                if (fds[i].revents & POLLIN)
                    Accept(listeners[i - 1]);
            for (size_t i = 1 + listeners.size(); i < fds.size(); ++i) {
                const short re = fds[i].revents;
                if (!re)
                    continue;
                if (re & (POLLIN | POLLHUP | POLLERR))
                    Read(ids[i]);
                if (re & POLLOUT)
                    Flush(ids[i]);
            }
            if (options.BotIntervalMs > 0 && MonotonicMs() >= nextBot) {
                rooms->StepBots();
                nextBot = MonotonicMs() + options.BotIntervalMs;
            }
            const int64_t now = MonotonicMs();
            for (auto& [id, c] : conns)
                if (c.kind == Kind::Http && now - c.opened > options.HttpTimeoutMs)
                    closing.insert(id);
            Settle();
        }
        for (auto& [id, c] : conns)
            close(c.fd);
        conns.clear();
        for (const Listener& l : listeners)
            close(l.fd);
        listeners.clear();
    }

    // Writes what was queued and closes what must close, until both settle
    // (closing a room connection can queue output for others).
    void Settle()
    {
        while (!dirty.empty() || !closing.empty()) {
            const std::vector<int32_t> d(dirty.begin(), dirty.end());
            for (int32_t id : d)
                Flush(id);
            // Whatever could not be written waits for POLLOUT.
            for (int32_t id : d) {
                auto it = conns.find(id);
                if (it != conns.end() && !it->second.out.empty())
                    dirty.erase(id);
            }
            const std::vector<int32_t> c(closing.begin(), closing.end());
            closing.clear();
            for (int32_t id : c)
                CloseConn(id);
        }
    }
};

DemoServer::DemoServer() : impl_(std::make_unique<Impl>()) {}
DemoServer::~DemoServer() { Stop(); }

bool DemoServer::Start(const DemoServerOptions& options, std::string* error)
{
    std::string err;
    Impl& m = *impl_;
    if (m.thread.joinable()) {
        err = "already started";
    } else {
        m.options = options;
        m.data = LoadServerData(options.DataFolder, &err);
        if (err.empty() && m.data.Accounts.empty())
            err = "no accounts in " + options.DataFolder;
    }
    if (!err.empty()) {
        if (error)
            *error = err;
        return false;
    }
    if (!options.AccountStateFile.empty())
        ApplyAccountState(m.data.Accounts, options.AccountStateFile);
    m.accounts = std::make_unique<AccountStore>(m.data.Accounts);
    m.loginSettings.RequiredVersion = m.data.RequiredVersion;
    m.loginSettings.RoomServers = {"127.0.0.1,1"};
    RoomHooks hooks;
    hooks.Send = [&m](SessionID s, std::string_view frame) { m.Queue(s, frame); };
    // Without a relay the room still works; its mic holders are only not heard.
    m.relay.Start();
    hooks.MediaPort = [&m](int32_t holder) { return m.relay.OpenStream(holder); };
    hooks.MediaClosed = [&m](int32_t holder) { m.relay.CloseStream(holder); };
    if (!options.AccountStateFile.empty())
        hooks.AccountsChanged = [&m, file = options.AccountStateFile] { SaveAccountState(*m.accounts, file); };
    m.rooms = std::make_unique<RoomService>(*m.accounts, m.data, hooks, RoomOptions{options.MinChatIntervalMs});
    m.http = std::make_unique<HttpService>(*m.accounts, m.data, *m.rooms);

    auto fail = [&](const std::string& e) {
        for (const auto& l : m.listeners)
            close(l.fd);
        m.listeners.clear();
        if (error)
            *error = e;
        return false;
    };
    auto add = [&](uint16_t port, Kind kind) {
        uint16_t bound = 0;
        const int fd = Listen(port, &bound, &err);
        if (fd < 0)
            return false;
        m.listeners.push_back({fd, kind, bound});
        return true;
    };
    if (!add(options.LoginPort, Kind::Login) || !add(options.HttpPort, Kind::Http))
        return fail(err);
    std::vector<uint16_t> roomPorts = options.RoomPorts;
    if (roomPorts.empty())
        for (const RoomConfig& r : m.data.Rooms)
            roomPorts.push_back(static_cast<uint16_t>(r.RoomID + 30000));
    for (uint16_t p : roomPorts)
        if (!add(p, Kind::Room))
            return fail(err);
    m.wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m.wake < 0)
        return fail("eventfd failed");
    m.stop = false;
    m.thread = std::thread([&m] { m.Loop(); });
    return true;
}

void DemoServer::Stop()
{
    Impl& m = *impl_;
    if (!m.thread.joinable())
        return;
    {
        std::lock_guard lock(m.taskMutex);
        m.stop = true;
    }
    const uint64_t one = 1;
    (void)!write(m.wake, &one, sizeof one);
    m.thread.join();
    m.relay.Stop();
    close(m.wake);
    m.wake = -1;
    // Tasks queued after the loop ended are dropped; their waiters return.
    std::vector<std::function<void()>> left;
    {
        std::lock_guard lock(m.taskMutex);
        left.swap(m.tasks);
    }
    for (auto& t : left)
        t();
}

uint16_t DemoServer::LoginPort() const { return impl_->listeners.empty() ? 0 : impl_->listeners[0].port; }
uint16_t DemoServer::HttpPort() const { return impl_->listeners.size() < 2 ? 0 : impl_->listeners[1].port; }
std::vector<uint16_t> DemoServer::RoomPorts() const
{
    std::vector<uint16_t> out;
    for (size_t i = 2; i < impl_->listeners.size(); ++i)
        out.push_back(impl_->listeners[i].port);
    return out;
}

void DemoServer::Run(const std::function<void()>& fn)
{
    Impl& m = *impl_;
    if (!m.thread.joinable())
        return;
    std::mutex done;
    std::condition_variable cv;
    bool finished = false;
    {
        std::lock_guard lock(m.taskMutex);
        if (m.stop.load())
            return;
        m.tasks.push_back([&] {
            if (!m.stop.load())
                fn();
            m.Settle();
            std::lock_guard l(done);
            finished = true;
            cv.notify_one();
        });
    }
    const uint64_t one = 1;
    (void)!write(m.wake, &one, sizeof one);
    std::unique_lock l(done);
    cv.wait(l, [&] { return finished; });
}

void DemoServer::StepBots()
{
    Run([this] { impl_->rooms->StepBots(); });
}

int32_t DemoServer::MemberCount(int32_t roomID)
{
    int32_t n = 0;
    Run([&] { n = impl_->rooms->MemberCount(roomID); });
    return n;
}

} // namespace server
