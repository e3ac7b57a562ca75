#pragma once
// A listening socket on the loopback for targets whose code under test
// dials out (the engines, the login socket library): the target answers the
// dialled connection with the input's bytes.

#include "libs/sdk/HostApplication.h"
#include "platform/win/Synchronize.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzzloop {

// Listens on an ephemeral port of 127.0.0.1; aborts when it cannot.
inline int Listen(uint16_t* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    *port = ntohs(a.sin_port);
    return fd;
}

// Listen, with the calling thread as the program's UI thread (where the
// code under test posts what it heard) and the program's log silent (the
// refused streams it reports are the point of these targets).
inline int ListenAsTheProgram(uint16_t* port)
{
    const int fd = Listen(port);
    win::SetUiThread();
    sdk::SetHostLog([](const char*) {});
    return fd;
}

// The connection the code under test made. Waits for it however long it
// takes: code that never dials is a hang, which the fuzzer's time-out
// reports (a busy machine may keep a dialling thread waiting for seconds).
inline int Accept(int listener)
{
    pollfd p{listener, POLLIN, 0};
    while (poll(&p, 1, -1) != 1) {
    }
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) std::abort();
    return fd;
}

// Sends bytes in writes of piece bytes (as the network may cut them), then
// ends the sending side.
inline void SendInPieces(int fd, const std::string& bytes, size_t piece)
{
    piece = std::max<size_t>(piece, 1);
    for (size_t at = 0; at < bytes.size(); at += piece)
        (void)send(fd, bytes.data() + at, std::min(piece, bytes.size() - at), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
}

} // namespace fuzzloop
