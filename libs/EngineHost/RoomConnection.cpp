/*
 * Runs one TCP connection on its own thread: Run dials, then Serve loops over collecting queued
 * output, writing, polling and decoding. Other threads never touch the socket. They change
 * pending_, overflow_ and closeAfterSend_ under m_, or set stop_, and then write to the eventfd
 * wake_ so that a waiting poll returns and the loop looks again. An end that has to be reported
 * goes to onEnd_ once, after which the thread finishes.
 */
#include "libs/EngineHost/RoomConnection.h"

#include "libs/EngineHost/ServerStream.h"
#include "platform/win/Clock.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace enginehost {

using namespace sdk::engine;

namespace {

int64_t NowMs() { return win::MonotonicMs(); }

} // namespace

RoomConnection::RoomConnection(RoomConnectionConfig config, MessageFn onMessage, EndFn onEnd)
    : cfg_(std::move(config)), onMessage_(std::move(onMessage)), onEnd_(std::move(onEnd))
{
    // The eventfd must exist before the thread starts, because the thread polls it from its first
    // wait. It is non-blocking so that the drain loop in WaitWake ends once the counter is empty.
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { Run(); });
}

RoomConnection::~RoomConnection()
{
    // The thread has to be joined before wake_ is closed, or it could poll a closed descriptor.
    Stop();
    if (wake_ >= 0)
        close(wake_);
}

void RoomConnection::Send(std::string frame)
{
    {
        std::lock_guard lock(m_);
        if (closeAfterSend_)
            return;
        // A frame is never queued in part: past the limit it is dropped whole, and Serve then ends
        // the connection as Lost.
        if (pending_.size() + frame.size() > cfg_.MaxPendingOutput)
            overflow_ = true;
        else
            pending_ += frame;
    }
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
}

void RoomConnection::CloseAfterSend()
{
    {
        std::lock_guard lock(m_);
        closeAfterSend_ = true;
    }
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
}

void RoomConnection::Stop()
{
    // stop_ is set before the wake-up, so the woken thread is sure to see it. The join means Stop
    // must not be called from onMessage or onEnd, which run on that same thread. A second call
    // finds nothing to join.
    stop_ = true;
    const uint64_t one = 1;
    if (wake_ >= 0)
        (void)!write(wake_, &one, sizeof one);
    if (thread_.joinable())
        thread_.join();
}

// Polls fd and the wake-up together; false when stopping or on a poll error.
bool RoomConnection::WaitWake(int fd, short events, int timeoutMs, short* revents)
{
    pollfd p[2] = {{wake_, POLLIN, 0}, {fd, events, 0}};
    const int n = poll(p, 2, timeoutMs);
    if (n < 0 && errno != EINTR)
        return false;
    if (p[0].revents) {
        uint64_t v;
        // Reading resets the counter; left unread, it would make every later poll return at once.
        while (read(wake_, &v, sizeof v) > 0) {
        }
    }
    *revents = n > 0 ? p[1].revents : 0;
    // True also covers a timeout, an interrupted poll and a plain wake-up, all with revents 0, so
    // callers must check their own deadlines.
    return !stop_.load();
}

bool RoomConnection::Dial(int* fdOut)
{
    for (uint32_t ip : cfg_.Servers) {
        if (stop_.load())
            return false;
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(cfg_.Port);
        a.sin_addr.s_addr = ip; // already in network order
        int rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (rc != 0 && errno == EINPROGRESS) {
            // Each server gets the full timeout: with 5000 ms and two silent servers, NoServer
            // comes after about 10 seconds.
            const int64_t end = NowMs() + cfg_.ConnectTimeoutMs;
            for (;;) {
                // The time left is worked out anew each turn, because a Send during dialling ends
                // the wait early.
                const int64_t left = end - NowMs();
                short re = 0;
                if (left <= 0 || !WaitWake(fd, POLLOUT, static_cast<int>(left), &re))
                    break;
                if (re) {
                    // Writable only means that the attempt is over; SO_ERROR tells whether it
                    // succeeded.
                    int err = 0;
                    socklen_t len = sizeof err;
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                    rc = err == 0 ? 0 : -1;
                    break;
                }
            }
        }
        if (rc == 0) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            *fdOut = fd;
            return true;
        }
        close(fd);
    }
    return false;
}

void RoomConnection::Run()
{
    int fd = -1;
    if (!Dial(&fd)) {
        if (!stop_.load())
            onEnd_(ConnEnd::NoServer);
        return;
    }
    Serve(fd);
    close(fd);
}

void RoomConnection::Serve(int fd)
{
    // Starting with the entry request puts it ahead of anything queued while dialling.
    std::string out = cfg_.Hello;
    ServerStream stream;
    std::vector<Message> messages;
    bool answered = false; // the entry was answered (entered or refused)
    const int64_t entryDeadline = NowMs() + cfg_.EntryTimeoutMs;
    char buf[65536];
    for (;;) {
        bool closing;
        {
            std::lock_guard lock(m_);
            if (overflow_) {
                // onEnd_ runs with m_ held here, so it must not call Send or CloseAfterSend
                // directly.
                onEnd_(ConnEnd::Lost);
                return;
            }
            out += pending_;
            pending_.clear();
            closing = closeAfterSend_;
        }
        // Write what can be written now.
        while (!out.empty()) {
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE, which by default ends the process.
            const ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                out.erase(0, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (!closing)
                onEnd_(ConnEnd::Lost);
            return;
        }
        if (closing && out.empty()) {
            shutdown(fd, SHUT_RDWR);
            return;
        }
        int timeout = closing ? 1000 : -1;
        // Until the entry is answered, the wait is cut to what remains: 3 seconds after
        // connecting, 10000 - 3000 = 7000 ms.
        if (!answered) {
            const int64_t left = entryDeadline - NowMs();
            if (left <= 0) {
                onEnd_(ConnEnd::NoAnswer);
                return;
            }
            timeout = static_cast<int>(left);
        }
        short re = 0;
        // POLLOUT is asked for only with output left, since an idle socket is nearly always
        // writable and the loop would spin.
        if (!WaitWake(fd, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), timeout, &re))
            return; // stopping
        if (closing && re == 0)
            return; // the server does not take the rest: give up quietly
        // Hang-ups and errors go on to recv, which tells how the connection ended.
        if (!(re & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0) {
            if (!closing)
                onEnd_(ConnEnd::Lost);
            return;
        }
        if (closing)
            continue; // what arrives after leaving is of no interest
        messages.clear();
        // Messages decoded ahead of bad data are still delivered, and BadData is reported after
        // them.
        const bool good = stream.Feed(buf, static_cast<size_t>(n), messages);
        for (Message& m : messages) {
            const bool refused = std::holds_alternative<OnEnterRoomFailed>(m);
            const bool dropped = std::holds_alternative<OnDisconnect>(m);
            answered = answered || refused || std::holds_alternative<OnEnterRoom>(m);
            onMessage_(std::move(m));
            // The server said why it is done with us: nothing more to report.
            if (refused || dropped)
                return;
        }
        if (!good) {
            onEnd_(ConnEnd::BadData);
            return;
        }
    }
}

} // namespace enginehost
