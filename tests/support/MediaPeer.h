#pragma once
// A UDP socket connected to a media relay's port, as a holder, a member or an
// attacker uses it: it shows its pass in every datagram it sends and tells
// what came back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/sdk/MediaWire.h"

namespace servertest {

struct MediaPeer {
    int fd = -1;
    uint64_t pass = 0; // shown in every datagram sent

    // From `from`, a loopback address (127.0.0.1 unless told): another one
    // stands for another machine.
    explicit MediaPeer(uint16_t port, uint64_t pass_ = 0, int rcvbuf = 0, const char* from = nullptr) : pass(pass_)
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (rcvbuf)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        if (from) {
            sockaddr_in own{};
            own.sin_family = AF_INET;
            inet_pton(AF_INET, from, &own.sin_addr);
            EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own), 0) << from;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~MediaPeer() { close(fd); }
    MediaPeer(const MediaPeer&) = delete;
    MediaPeer& operator=(const MediaPeer&) = delete;

    void Send(sdk::TMediaKind kind, uint32_t seq = 0, size_t payload = 0)
    {
        std::string d(sizeof(sdk::TMediaHeader) + payload, 'x');
        const auto h = sdk::WithPass(sdk::MakeMediaHeader(kind, seq), pass);
        std::memcpy(d.data(), &h, sizeof h);
        send(fd, d.data(), d.size(), 0);
    }
    void SendRaw(std::string_view d) { send(fd, d.data(), d.size(), 0); }

    // The kinds and sequence numbers received until `ms` of quiet (long
    // enough for a busy machine where something is due). No copy
    // may carry a pass: the holder's is his alone.
    std::vector<std::pair<uint8_t, uint32_t>> Receive(int ms = 400)
    {
        std::vector<std::pair<uint8_t, uint32_t>> got;
        uint8_t buf[2000];
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (auto h = sdk::ReadMediaHeader(buf, size_t(n))) {
                EXPECT_EQ(h->Pass, 0u) << "a pass went out with a copy";
                got.push_back({h->Kind, h->Seq});
            }
        }
        return got;
    }
};

} // namespace servertest
