// One room connection driven directly: a server that never answers the
// entry, leaving that sends what is queued before closing, and servers tried
// in order.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "libs/EngineHost/RoomConnection.h"

using namespace enginehost;
using namespace sdk::engine;

namespace {

// Accepts one connection and collects what arrives until the peer closes.
class Listener {
public:
    // Binding with port 0 lets the kernel pick a free port, and getsockname reads it back for the
    // test to use. The socket listens before the thread starts, so a client can connect before
    // accept has run.
    Listener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            char buf[4096];
            ssize_t n;
            // Zero means the peer closed and a negative value means an error; either one ends the
            // collecting.
            while ((n = recv(c, buf, sizeof buf, 0)) > 0) {
                std::lock_guard l(m_);
                got_.append(buf, static_cast<size_t>(n));
            }
            close(c);
            std::lock_guard l(m_);
            closed_ = true;
            cv_.notify_all();
        });
    }
    ~Listener()
    {
        // Shutting down the listening socket wakes an accept that is still waiting. It does not
        // touch a connection already accepted, so join then returns only once the peer has closed
        // that one.
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    // What arrived, once the peer closed (nullopt when it did not in time).
    std::optional<std::string> WaitClosed()
    {
        std::unique_lock l(m_);
        // The predicate covers a close that came before the wait began, as well as spurious
        // wakeups.
        if (!cv_.wait_for(l, std::chrono::seconds(5), [&] { return closed_; }))
            return std::nullopt;
        return got_;
    }
    uint16_t port = 0;

private:
    int fd_ = -1;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    std::string got_;
    bool closed_ = false;
};

// Collects the connection's callbacks.
struct Events {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Message> messages;
    std::optional<ConnEnd> end;

    // The callback captures this object's address, so the Events must outlive the connection.
    // Declaring it before the connection ensures that.
    RoomConnection::MessageFn OnMessage()
    {
        return [this](Message msg) {
            std::lock_guard l(m);
            messages.push_back(std::move(msg));
        };
    }
    RoomConnection::EndFn OnEnd()
    {
        return [this](ConnEnd e) {
            std::lock_guard l(m);
            end = e;
            cv.notify_all();
        };
    }
    std::optional<ConnEnd> WaitEnd(int ms = 5000)
    {
        std::unique_lock l(m);
        // The result of the wait is not checked: on a timeout end is still empty, and the caller
        // gets nullopt.
        cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return end.has_value(); });
        return end;
    }
};

constexpr uint32_t kLoopback = 0x0100007F;

} // namespace

TEST(RoomConnection, AnEntryNeverAnsweredEndsWithNoAnswer)
{
    Listener silent;
    Events ev;
    RoomConnectionConfig cfg;
    cfg.Servers = {kLoopback};
    cfg.Port = silent.port;
    cfg.Hello = EncodeFrame(EnterRoom{1001, 10001, "", "x", 31001, 0});
    cfg.EntryTimeoutMs = 200;
    RoomConnection c(cfg, ev.OnMessage(), ev.OnEnd());
    // A timed-out wait gives nullopt, which differs from NoAnswer, so a missing end fails here
    // too.
    EXPECT_EQ(ev.WaitEnd(), ConnEnd::NoAnswer);
    c.Stop();
    // The entry request went out whole before the time ran out.
    const auto got = silent.WaitClosed();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, cfg.Hello);
}

TEST(RoomConnection, LeavingSendsWhatIsQueuedThenClosesQuietly)
{
    Listener server;
    Events ev;
    RoomConnectionConfig cfg;
    cfg.Servers = {kLoopback};
    cfg.Port = server.port;
    cfg.Hello = EncodeFrame(EnterRoom{1001, 10001, "", "x", 31001, 0});
    RoomConnection c(cfg, ev.OnMessage(), ev.OnEnd());
    const std::string chat = EncodeFrame(SendChat{0, "", 0, 0, "last words"});
    const std::string leave = EncodeFrame(LeaveRoom{});
    c.Send(chat);
    c.Send(leave);
    c.CloseAfterSend();
    // Queued after the close was asked for, so these bytes must not show up at the server.
    c.Send(EncodeFrame(SendChat{0, "", 0, 0, "too late"}));
    const auto got = server.WaitClosed();
    ASSERT_TRUE(got);
    // Comparing the whole stream checks three things at once: the hello goes first, the queued
    // frames keep their order, and the late one is absent.
    EXPECT_EQ(*got, cfg.Hello + chat + leave);
    c.Stop();
    // A close the caller asked for is not reported through the end callback.
    EXPECT_FALSE(ev.end.has_value());
}

TEST(RoomConnection, ServersAreTriedInOrder)
{
    // 127.0.0.2 refuses: the listener is bound to 127.0.0.1 alone.
    Listener server;
    Events ev;
    RoomConnectionConfig cfg;
    cfg.Servers = {0x0200007F, kLoopback};
    cfg.Port = server.port;
    cfg.Hello = "x";
    {
        RoomConnection c(cfg, ev.OnMessage(), ev.OnEnd());
        // The close is asked for straight after construction, perhaps before any server has
        // accepted, and the hello must still arrive.
        c.CloseAfterSend();
        const auto got = server.WaitClosed();
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, "x");
    }
    // The block above has destroyed the connection, so this also shows that the refusal by the
    // first server was not reported as an end.
    EXPECT_FALSE(ev.end.has_value());
}
