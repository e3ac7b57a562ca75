// The media relay's datagrams, as they come from the network: the relay runs
// on the loopback as the service runs it, and five sockets send it what the
// input says. Socket 0 is the mic holder (with his publishing pass), 1 and 2
// are members the room service admitted (each has its pass), 3 and 4 are
// strangers. Each step of the input is a byte (the sender and what header of
// ours to lay over the bytes, so the fuzzer need not find the magic and the
// passes), a length and the bytes. Whatever arrives, only media the holder
// sent with his pass (the pass cleared) and the relay's own key requests come
// out, and only to sockets that showed a valid pass. A step byte of 240 or
// more revokes member 1's or 2's pass (as the room service does when a stream
// is closed to him): no media sent after that reaches him by his old pass.

#include "libs/sdk/MediaWire.h"
#include "server/MediaRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr int kSockets = 5;

int OpenSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        std::abort();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static server::MediaRelay relay;
    static const bool started = relay.Start();
    if (!started)
        std::abort();
    // A stream of its own per input; holders are never one of the members
    // below (99, 101, 102), who could then not be admitted.
    static int32_t nextHolder = 1000;
    const int32_t holder = nextHolder++;
    const uint16_t port = relay.OpenStream(holder);
    if (port == 0)
        std::abort();
    const uint64_t passes[kSockets] = {relay.Publish(holder), relay.Admit(holder, 101), relay.Admit(holder, 102),
                                       0x5eed, 0};

    int fds[kSockets];
    for (int& fd : fds)
        fd = OpenSocket();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);

    // The watcher, a member of its own, takes its place before the input
    // runs: it hears every copy the relay makes, the mark at the end too.
    const int watcher = OpenSocket();
    {
        const sdk::TMediaHeader hello = sdk::WithPass(sdk::MakeMediaHeader(sdk::TMediaKind::Hello), relay.Admit(holder, 99));
        (void)sendto(watcher, &hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    std::set<std::string> media; // every media datagram sent
    bool mayReceive[kSockets] = {};
    // Per member socket, once its pass was revoked: media it may still get
    // (sent before) and media it must not (unless it showed the other
    // member's pass, whose place it may then hold).
    bool revoked[kSockets] = {};
    bool otherPass[kSockets] = {};
    std::set<std::string> before[kSockets], after[kSockets];
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t op = data[at];
        if (op >= 240) { // the room service takes member 1's or 2's pass back
            const int m = 1 + (op & 1);
            relay.Revoke(holder, 100 + m);
            if (!revoked[m]) before[m] = media;
            revoked[m] = true;
            ++at;
            continue;
        }
        const size_t len = std::min<size_t>(data[at + 1] * 8u, size - at - 2);
        std::string d(reinterpret_cast<const char*>(data + at + 2), len);
        at += 2 + len;
        const int from = op % kSockets;
        const int header = op / kSockets % 8;
        if (header != 0) {
            static const sdk::TMediaKind kKinds[] = {sdk::TMediaKind::Publish, sdk::TMediaKind::Video,
                                                     sdk::TMediaKind::Audio,   sdk::TMediaKind::Hello,
                                                     sdk::TMediaKind::KeyRequest, sdk::TMediaKind::Bye,
                                                     sdk::TMediaKind::Hello};
            const sdk::TMediaKind kind = kKinds[header - 1];
            // Kind 7: a Hello with the pass of the next socket (a stolen one).
            const uint64_t pass = header == 7 ? passes[(from + 1) % kSockets] : passes[from];
            const sdk::TMediaHeader h = sdk::WithPass(sdk::MakeMediaHeader(kind, uint32_t(d.size())), pass);
            if (d.size() < sizeof h)
                d.resize(sizeof h);
            std::memcpy(d.data(), &h, sizeof h);
        }
        if (const auto h = sdk::ReadMediaHeader(reinterpret_cast<const uint8_t*>(d.data()), d.size())) {
            const auto kind = static_cast<sdk::TMediaKind>(h->Kind);
            const bool holderPass = h->Pass == passes[0];
            if ((kind == sdk::TMediaKind::Video || kind == sdk::TMediaKind::Audio) && holderPass) {
                std::string copy = d;
                std::memset(copy.data() + offsetof(sdk::TMediaHeader, Pass), 0, sizeof h->Pass);
                media.insert(copy);
                for (int i = 0; i < kSockets; ++i)
                    if (revoked[i] && !before[i].count(copy)) after[i].insert(copy);
            }
            if (kind == sdk::TMediaKind::Hello &&
                ((h->Pass == passes[1] && !revoked[1]) || (h->Pass == passes[2] && !revoked[2])))
                mayReceive[from] = true;
            if (kind == sdk::TMediaKind::Hello && h->Pass != passes[from] &&
                (h->Pass == passes[1] || h->Pass == passes[2]))
                otherPass[from] = true;
            if ((kind == sdk::TMediaKind::Publish || kind == sdk::TMediaKind::Video ||
                 kind == sdk::TMediaKind::Audio) && holderPass)
                mayReceive[from] = true; // a publisher hears key requests
        }
        (void)sendto(fds[from], d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    // What came back, once the relay has handled every datagram above: the
    // holder then sends a mark, which the relay forwards only after all that
    // came before on the stream's port (one socket, read in order), so once
    // the watcher has the mark every copy and key request is in the sockets.
    // A mark lost to a full buffer is sent again.
    const sdk::TMediaHeader keyRequest = sdk::MakeMediaHeader(sdk::TMediaKind::KeyRequest);
    const std::string key(reinterpret_cast<const char*>(&keyRequest), sizeof keyRequest);
    auto check = [&](int i, const std::string& got) {
        if (!mayReceive[i] || (got != key && !media.count(got)) || (after[i].count(got) && !otherPass[i]))
            std::abort();
    };
    auto drain = [&](int fd, auto&& each) {
        char buf[2048];
        ssize_t n;
        while ((n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) >= 0)
            each(std::string(buf, size_t(n)));
    };
    for (uint32_t round = 0;; ++round) {
        std::string mark(sizeof(sdk::TMediaHeader) + sizeof round, '\0');
        const sdk::TMediaHeader h = sdk::WithPass(sdk::MakeMediaHeader(sdk::TMediaKind::Video, uint32_t(mark.size())),
                                                  passes[0]);
        std::memcpy(mark.data(), &h, sizeof h);
        std::memcpy(mark.data() + sizeof h, &round, sizeof round);
        std::string copy = mark;
        std::memset(copy.data() + offsetof(sdk::TMediaHeader, Pass), 0, sizeof h.Pass);
        media.insert(copy);
        for (int i = 0; i < kSockets; ++i)
            if (revoked[i] && !before[i].count(copy)) after[i].insert(copy);
        mayReceive[0] = true;
        (void)sendto(fds[0], mark.data(), mark.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        bool marked = false;
        pollfd p{watcher, POLLIN, 0};
        while (!marked && poll(&p, 1, 200) == 1)
            drain(watcher, [&](const std::string& got) {
                if (!media.count(got)) std::abort(); // it never publishes: no key requests
                marked = marked || got == copy;
            });
        for (int i = 0; i < kSockets; ++i)
            drain(fds[i], [&](const std::string& got) { check(i, got); });
        if (marked)
            break;
    }
    close(watcher);
    for (int fd : fds)
        close(fd);
    relay.CloseStream(holder);
    return 0;
}
