#pragma once
// A login-server double on 127.0.0.1 for socket tests: it listens on an
// ephemeral port, accepts when told, and reads and writes raw bytes, so a
// test can refuse, stall, or cut a packet in the middle.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace linktest {

class ScriptedPeer {
public:
    explicit ScriptedPeer(int backlog = 16)
    {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, backlog) != 0)
            return;
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~ScriptedPeer()
    {
        for (int fd : accepted_)
            ::close(fd);
        if (listen_ >= 0)
            ::close(listen_);
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    uint16_t Port() const { return port_; }

    // The next connection, or -1 when none came in time.
    int Accept(int timeoutMs = 3000)
    {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return -1;
        const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            accepted_.push_back(fd);
        return fd;
    }

    static bool ReadExact(int fd, size_t n, std::string* out, int timeoutMs = 3000)
    {
        out->clear();
        char buf[1024];
        while (out->size() < n) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t r = ::recv(fd, buf, std::min(sizeof buf, n - out->size()), 0);
            if (r <= 0)
                return false;
            out->append(buf, static_cast<size_t>(r));
        }
        return true;
    }

    // True when the other side closed within the time (data before the
    // close is skipped).
    static bool WaitClosed(int fd, int timeoutMs = 3000)
    {
        char buf[1024];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r <= 0)
                return true;
        }
    }

    static bool Write(int fd, std::string_view bytes)
    {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

private:
    int listen_ = -1;
    uint16_t port_ = 0;
    std::vector<int> accepted_;
};

// A loopback port where nothing listens.
inline uint16_t RefusingPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Little-endian packet bytes by offset.
inline void PutLE(std::string& b, size_t at, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline uint32_t GetLE(std::string_view b, size_t at, int width)
{
    uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}
// A packet of the given size with the login header.
inline std::string LoginPacket(uint32_t msgId, size_t size, uint32_t tag = 0x1112)
{
    std::string b(size, '\0');
    PutLE(b, 0, tag, 4);
    PutLE(b, 4, msgId, 4);
    return b;
}

} // namespace linktest
