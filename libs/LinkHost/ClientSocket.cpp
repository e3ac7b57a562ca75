// libLinkHost.so: the login-server connection.
//
// Each socket object runs one worker thread per connection: it makes the
// connection (non-blocking, under a time-out), frames the received bytes into
// whole login packets by the size of their MsgID, and writes what Send
// queued. Everything the sink hears is posted to the program's UI thread
// through the program's table (SetHostApplication). A call the program drops
// unrun still frees its event and its reference to the socket.
//
// Generations keep old news away: Connect and Close start a new generation on
// the UI thread, and an event posted by an earlier one is dropped when it
// arrives, so nothing of a closed connection reaches the sink after Close or
// a new Connect returns. A posted event holds a reference to its socket, so
// the sink may release the socket from inside its own callback.
//
// The library is linked with -z nodelete: an event still queued when the
// program unloads the library runs code that stays mapped.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "libs/sdk/ClientSocket.h"
#include "libs/sdk/LoginPackets.h"
#include "libs/sdk/HostApplication.h"

namespace {

constexpr uint32_t kDefaultConnectTimeoutMs = 10000;
// The largest packet the program sends is 100 bytes; anything far beyond is a
// caller's mistake, not a packet.
constexpr int32_t kMaxSendLength = 64 * 1024;

// What the socket needs of the program's table, copied when it is handed
// over: the program may hand a table on its stack.
struct TServices {
    void (*PostCall)(void (*fn)(void* ctx, int32_t run), void* ctx) = nullptr;
    void (*Log)(const char* text) = nullptr;
    uint32_t ConnectTimeoutMs = 0;
};

std::mutex gServicesLock;
TServices gServices{};

TServices Services()
{
    std::lock_guard<std::mutex> lock(gServicesLock);
    return gServices;
}

// An older program sends a shorter table: its later fields are left at none.
TServices ServicesOf(const sdk::THostApplication* host)
{
    TServices s;
    if (!host || host->Size < sdk::kHostApplicationBaseSize)
        return s;
    s.PostCall = host->PostCall;
    if (host->Size >= offsetof(sdk::THostApplication, Log) + sizeof host->Log)
        s.Log = host->Log;
    if (host->Size >= offsetof(sdk::THostApplication, ConnectTimeoutMs) + sizeof host->ConnectTimeoutMs)
        s.ConnectTimeoutMs = host->ConnectTimeoutMs;
    return s;
}

enum class EventKind { Connect, Receive, Close };

class TLinkSocket;

struct TEvent {
    TLinkSocket* socket; // one counted reference, dropped after delivery
    uint64_t generation;
    EventKind kind;
    int32_t error;
    std::string packet;
};

class TLinkSocket final : public sdk::IClientSocket {
public:
    explicit TLinkSocket(const TServices& services) : services_(services)
    {
        if (services_.ConnectTimeoutMs == 0)
            services_.ConnectTimeoutMs = kDefaultConnectTimeoutMs;
    }

    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override
    {
        if (!obj)
            return sdk::E_POINTER;
        if (iid == sdk::IID_IInterface || iid == sdk::IID_IClientSocket) {
            AddRef();
            *obj = static_cast<sdk::IClientSocket*>(this);
            return sdk::S_OK;
        }
        *obj = nullptr;
        return sdk::E_NOINTERFACE;
    }
    int32_t AddRef() override { return ++refs_; }
    int32_t Release() override
    {
        const int32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    void SetSink(sdk::IInterface* ASink) override
    {
        sdk::IClientSocketSink* next = nullptr;
        if (ASink && ASink->QueryInterface(sdk::IID_IClientSocketSink, reinterpret_cast<void**>(&next)) != sdk::S_OK)
            next = nullptr;
        sdk::IClientSocketSink* old = sink_;
        sink_ = next;
        if (old)
            old->Release();
    }
    void Unused2() override {}
    void Unused3() override {}
    void Unused4() override {}
    void Unused5() override {}
    void Unused6() override {}
    void Unused8() override {}

    void Connect(const char* AHost, uint16_t APort) override
    {
        StopWorker();
        ++generation_;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(APort);
        if (!AHost || inet_pton(AF_INET, AHost, &addr.sin_addr) != 1) {
            Log("LinkHost: not a dotted IPv4 address: \"" + std::string(AHost ? AHost : "") + "\"");
            Post(EventKind::Connect, generation_, EINVAL, {});
            return;
        }
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            Post(EventKind::Connect, generation_, errno, {});
            return;
        }
        running_ = true;
        worker_ = std::thread(&TLinkSocket::Run, this, addr, generation_);
    }

    void Send(const void* ABuffer, int32_t ALength) override
    {
        if (!ABuffer || ALength <= 0 || ALength > kMaxSendLength) {
            Log("LinkHost: send of " + std::to_string(ALength) + " bytes refused");
            return;
        }
        if (!running_) {
            Log("LinkHost: send without a connection dropped");
            return;
        }
        {
            std::lock_guard<std::mutex> lock(outLock_);
            outbox_.append(static_cast<const char*>(ABuffer), static_cast<size_t>(ALength));
        }
        Wake();
    }

    void Close(int32_t) override
    {
        StopWorker();
        ++generation_;
    }

    // UI thread: hands one event to the sink unless its connection is gone.
    // A dropped call (run 0: the program's queue went away first) only frees.
    static void Deliver(void* ctx, int32_t run)
    {
        TEvent* ev = static_cast<TEvent*>(ctx);
        TLinkSocket* self = ev->socket;
        if (run && ev->generation == self->generation_ && self->sink_) {
            // The sink may drop its reference to us, or set another sink,
            // while it runs: hold both across the call.
            sdk::IClientSocketSink* sink = self->sink_;
            sink->AddRef();
            switch (ev->kind) {
            case EventKind::Connect:
                sink->OnConnect(ev->error, 0, self);
                break;
            case EventKind::Receive:
                sink->OnReceive(ev->packet.data(), 0, self);
                break;
            case EventKind::Close:
                sink->OnClose(self, 0);
                break;
            }
            sink->Release();
        }
        delete ev;
        self->Release();
    }

private:
    ~TLinkSocket()
    {
        StopWorker();
        if (sink_)
            sink_->Release();
    }

    void Log(const std::string& text) const
    {
        if (services_.Log)
            services_.Log(text.c_str());
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }

    void Post(EventKind kind, uint64_t generation, int32_t error, std::string packet)
    {
        AddRef();
        services_.PostCall(&TLinkSocket::Deliver, new TEvent{this, generation, kind, error, std::move(packet)});
    }

    void Wake()
    {
        const uint64_t one = 1;
        if (wake_ >= 0) {
            [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
        }
    }

    // UI thread: ends the current connection, if any, without a callback.
    void StopWorker()
    {
        if (worker_.joinable()) {
            stop_ = true;
            Wake();
            worker_.join();
        }
        stop_ = false;
        running_ = false;
        if (wake_ >= 0) {
            ::close(wake_);
            wake_ = -1;
        }
        std::lock_guard<std::mutex> lock(outLock_);
        outbox_.clear();
    }

    static std::string Peer(const sockaddr_in& addr)
    {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(addr.sin_port));
    }

    // Worker: waits for fd to be ready for events, or for a wake-up.
    // Returns the fd's revents, 0 on time-out, -1 when told to stop.
    int Wait(int fd, short events, int timeoutMs)
    {
        for (;;) {
            pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
            const int n = poll(fds, 2, timeoutMs);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return POLLERR;
            if (fds[1].revents) {
                uint64_t v;
                [[maybe_unused]] ssize_t r = read(wake_, &v, sizeof v);
                if (stop_)
                    return -1;
                if (!fds[0].revents)
                    return 0; // woken for output: the caller looks again
            }
            return n == 0 ? 0 : fds[0].revents;
        }
    }

    void Run(sockaddr_in addr, uint64_t generation)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            Post(EventKind::Connect, generation, errno, {});
            running_ = false;
            return;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        int err = 0;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                err = ConnectWait(fd);
                if (err < 0) { // stopped
                    ::close(fd);
                    return;
                }
            }
        }
        if (err != 0) {
            ::close(fd);
            running_ = false;
            Post(EventKind::Connect, generation, err, {});
            return;
        }
        Post(EventKind::Connect, generation, 0, {});
        Serve(fd, addr, generation);
        ::close(fd);
        running_ = false;
    }

    // 0 when connected, an errno value when not, -1 when stopped.
    int ConnectWait(int fd)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(services_.ConnectTimeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return ETIMEDOUT;
            const int r = Wait(fd, POLLOUT, static_cast<int>(left));
            if (r < 0)
                return -1;
            if (r == 0)
                continue; // a wake-up for queued output, or the time-out: the loop decides
            int soError = 0;
            socklen_t len = sizeof soError;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
                return errno;
            return soError;
        }
    }

    void Serve(int fd, const sockaddr_in& addr, uint64_t generation)
    {
        // Never holds a whole packet: whole ones leave at once, so at most
        // the largest packet's size less one byte waits here.
        std::string in;
        std::string out;
        char buf[4096];
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(outLock_);
                out += outbox_;
                outbox_.clear();
            }
            while (!out.empty()) {
                const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
                if (n > 0) {
                    out.erase(0, static_cast<size_t>(n));
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    break;
                Log("LinkHost: send to " + Peer(addr) + " failed: " + std::strerror(errno));
                Post(EventKind::Close, generation, errno, {});
                return;
            }
            const int r = Wait(fd, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), -1);
            if (r < 0)
                return;
            if (!(r & (POLLIN | POLLERR | POLLHUP)))
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                if (!in.empty())
                    Log("LinkHost: " + Peer(addr) + " closed inside a packet (" + std::to_string(in.size()) +
                        " bytes of it dropped)");
                Post(EventKind::Close, generation, n < 0 ? errno : 0, {});
                return;
            }
            in.append(buf, static_cast<size_t>(n));
            size_t at = 0;
            for (;;) {
                const sdk::Frame f =
                    sdk::FrameLoginPacket(reinterpret_cast<const uint8_t*>(in.data()) + at, in.size() - at);
                if (f.result == sdk::FrameResult::NeedMore)
                    break;
                if (f.result == sdk::FrameResult::Bad) {
                    char id[16];
                    std::snprintf(id, sizeof id, "0x%X", f.msgId);
                    Log("LinkHost: packet with unknown message id " + std::string(id) + " or tag from " + Peer(addr) +
                        ", connection closed");
                    Post(EventKind::Close, generation, EPROTO, {});
                    return;
                }
                Post(EventKind::Receive, generation, 0, in.substr(at, f.size));
                at += f.size;
            }
            in.erase(0, at);
        }
    }

    std::atomic<int32_t> refs_{0};
    TServices services_;
    // UI thread only.
    sdk::IClientSocketSink* sink_ = nullptr;
    uint64_t generation_ = 0;
    std::thread worker_;
    // Shared with the worker.
    int wake_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::mutex outLock_;
    std::string outbox_;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) void SetHostApplication(const sdk::THostApplication* AApplication)
{
    const TServices services = ServicesOf(AApplication);
    std::lock_guard<std::mutex> lock(gServicesLock);
    gServices = services;
}

__attribute__((visibility("default"))) sdk::IClientSocket* CreateClientSocket()
{
    const TServices services = Services();
    if (!services.PostCall) {
        std::fprintf(stderr, "LinkHost: no UI-thread poster was handed over; no socket made\n");
        return nullptr;
    }
    return new TLinkSocket(services);
}

} // extern "C"
