// The hub that receives every watched stream: each stream's datagrams reach
// that stream, and a stream added while the hub sleeps opens at once (its
// Hello goes out), not when the hub's sleep ends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <memory>

#include "libs/AVEngine/ReceiveHub.h"
#include "libs/sdk/MediaWire.h"

namespace {

// A UDP socket on the loopback with the relay's side of the talk: it reads
// Hellos and sends datagrams back to whoever said one.
struct FakeRelay {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    FakeRelay()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
        port = ntohs(a.sin_port);
    }
    ~FakeRelay() { close(fd); }
    // The pass of the next Hello within ms, and where it came from; 0 when none came.
    uint64_t NextHello(int ms, sockaddr_in* from = nullptr)
    {
        pollfd p{fd, POLLIN, 0};
        uint8_t buf[2000];
        while (poll(&p, 1, ms) > 0) {
            sockaddr_in a{};
            socklen_t len = sizeof a;
            const ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&a), &len);
            const auto h = sdk::ReadMediaHeader(buf, size_t(n > 0 ? n : 0));
            if (h && h->Kind == uint8_t(sdk::TMediaKind::Hello)) {
                if (from)
                    *from = a;
                return h->Pass;
            }
        }
        return 0;
    }
};

// A watched stream as the AV control's session is one: a socket connected to
// the relay, a Hello with its pass when its timed work first falls due, and
// then nothing due for an hour.
class Stream : public av::ReceiveHub::Member {
public:
    Stream(uint16_t relayPort, uint64_t pass) : pass_(pass)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(relayPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    }
    ~Stream() override { close(fd); }
    void Datagram(const uint8_t* data, size_t size) override
    {
        if (const auto h = sdk::ReadMediaHeader(data, size))
            lastSeq = h->Seq;
        ++datagrams;
    }
    int64_t Due(int64_t now) override
    {
        if (!helloSent_) {
            const sdk::TMediaHeader h = sdk::WithPass(sdk::MakeMediaHeader(sdk::TMediaKind::Hello), pass_);
            (void)!send(fd, &h, sizeof h, 0);
            helloSent_ = true;
        }
        return now + 3600 * 1000;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::atomic<int> datagrams{0};
    std::atomic<uint32_t> lastSeq{0};

private:
    const uint64_t pass_;
    bool helloSent_ = false;
};

// Until done() holds, for as long as a busy machine takes (10 s at most).
template <class Pred>
bool SettleUntil(Pred done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// The hub sleeps a minute here when nothing is due. The second stream's
// Hello must come long before: a stream added to a sleeping hub would
// otherwise start only when the sleep ends (its picture a second late at
// the real hub's longest sleep).
TEST(ReceiveHub, AStreamAddedWhileTheHubSleepsSaysHelloAtOnce)
{
    constexpr int kSleepMs = 60000;
    av::ReceiveHub hub(kSleepMs);
    FakeRelay relay;
    Stream first(relay.port, 1), second(relay.port, 2);
    ASSERT_TRUE(hub.Add(&first, first.fd));
    EXPECT_EQ(relay.NextHello(10000), 1u);
    // The hub now waits for its sockets or its minute.
    const auto added = std::chrono::steady_clock::now();
    ASSERT_TRUE(hub.Add(&second, second.fd));
    EXPECT_EQ(relay.NextHello(kSleepMs / 3), 2u);
    EXPECT_LT(std::chrono::steady_clock::now() - added, std::chrono::milliseconds(kSleepMs / 3));
    hub.Remove(&first);
    hub.Remove(&second);
    EXPECT_EQ(hub.MemberCount(), 0u);
}

// Each stream's datagrams reach that stream alone; a removed stream is
// called no more, and the others go on.
TEST(ReceiveHub, EachStreamGetsItsOwnDatagramsUntilRemoved)
{
    av::ReceiveHub hub;
    FakeRelay relay;
    Stream a(relay.port, 1), b(relay.port, 2);
    ASSERT_TRUE(hub.Add(&a, a.fd));
    ASSERT_TRUE(hub.Add(&b, b.fd));
    sockaddr_in at[3]{};
    for (int i = 0; i < 2; ++i) {
        sockaddr_in from{};
        const uint64_t pass = relay.NextHello(10000, &from);
        ASSERT_TRUE(pass == 1 || pass == 2);
        at[pass] = from;
    }
    auto sendTo = [&](int which, uint32_t seq) {
        const sdk::TMediaHeader h = sdk::MakeMediaHeader(sdk::TMediaKind::Audio, seq);
        sendto(relay.fd, &h, sizeof h, 0, reinterpret_cast<const sockaddr*>(&at[which]), sizeof at[which]);
    };
    for (uint32_t seq = 1; seq <= 3; ++seq)
        sendTo(1, seq);
    sendTo(2, 100);
    ASSERT_TRUE(SettleUntil([&] { return a.datagrams == 3 && b.datagrams == 1; }));
    EXPECT_EQ(a.lastSeq, 3u);
    EXPECT_EQ(b.lastSeq, 100u);

    hub.Remove(&a);
    EXPECT_EQ(hub.MemberCount(), 1u);
    sendTo(1, 4);
    sendTo(2, 101);
    ASSERT_TRUE(SettleUntil([&] { return b.datagrams == 2; }));
    EXPECT_EQ(a.datagrams, 3);
    hub.Remove(&b);
}

} // namespace
