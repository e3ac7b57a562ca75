// The media relay on loopback: who gets copies, who is refused, and that a
// receiver which reads nothing costs the others nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "support/TestClient.h"
#include "libs/sdk/EngineProtocol.h"
#include "libs/sdk/MediaWire.h"
#include "server/AccountStore.h"
#include "server/DemoServer.h"
#include "server/MediaRelay.h"
#include "server/RoomService.h"

namespace {

// A UDP socket connected to the relay's port.
struct Peer {
    int fd = -1;
    explicit Peer(uint16_t port, int rcvbuf = 0)
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (rcvbuf)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Peer() { close(fd); }
    void Send(sdk::TMediaKind kind, uint32_t seq = 0, size_t payload = 0)
    {
        std::string d(sizeof(sdk::TMediaHeader) + payload, 'x');
        const auto h = sdk::MakeMediaHeader(kind, seq);
        std::memcpy(d.data(), &h, sizeof h);
        send(fd, d.data(), d.size(), 0);
    }
    void SendRaw(std::string_view d) { send(fd, d.data(), d.size(), 0); }
    // The kinds and sequence numbers received within `ms`.
    std::vector<std::pair<uint8_t, uint32_t>> Receive(int ms = 150)
    {
        std::vector<std::pair<uint8_t, uint32_t>> got;
        uint8_t buf[2000];
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (auto h = sdk::ReadMediaHeader(buf, size_t(n)))
                got.push_back({h->Kind, h->Seq});
        }
        return got;
    }
};

// Sends until the relay has seen the Hello (it is served on its own thread).
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

constexpr uint8_t kVideo = uint8_t(sdk::TMediaKind::Video), kKey = uint8_t(sdk::TMediaKind::KeyRequest);

TEST(MediaRelay, ForwardsTheHoldersMediaToReceiversOnlyAndRefusesStrangers)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    const uint16_t port = relay.OpenStream(7);
    ASSERT_NE(port, 0);
    EXPECT_EQ(relay.OpenStream(7), port); // one port per holder
    EXPECT_NE(relay.OpenStream(8), port);

    Peer holder(port), a(port), b(port), stranger(port), idle(port);
    holder.Send(sdk::TMediaKind::Publish);
    a.Send(sdk::TMediaKind::Hello, relay.Admit(7, 101));
    b.Send(sdk::TMediaKind::Hello, relay.Admit(7, 102));
    Settle();
    // Each newcomer asked the holder for a key frame.
    EXPECT_EQ(holder.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kKey, 0}, {kKey, 0}}));
    EXPECT_EQ(relay.Receivers(7), 2u);

    holder.Send(sdk::TMediaKind::Video, 1, 100);
    stranger.Send(sdk::TMediaKind::Video, 99, 100); // the stream has its holder
    stranger.SendRaw("not a media datagram at all");
    holder.Send(sdk::TMediaKind::Audio, 2, 50);
    const std::vector<std::pair<uint8_t, uint32_t>> want{{kVideo, 1}, {uint8_t(sdk::TMediaKind::Audio), 2}};
    EXPECT_EQ(a.Receive(), want);
    EXPECT_EQ(b.Receive(), want);
    EXPECT_TRUE(idle.Receive(50).empty()); // never said Hello
    EXPECT_TRUE(holder.Receive(50).empty());
    EXPECT_GE(relay.GetStats().Refused, 2u);

    // A receiver's key request reaches the holder; Bye ends its copies.
    a.Send(sdk::TMediaKind::KeyRequest);
    EXPECT_EQ(holder.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kKey, 0}}));
    a.Send(sdk::TMediaKind::Bye);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 3, 10);
    EXPECT_TRUE(a.Receive(80).empty());
    EXPECT_EQ(b.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kVideo, 3}}));

    // A closed stream forwards nothing more.
    relay.CloseStream(7);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 4, 10);
    EXPECT_TRUE(b.Receive(80).empty());
}

// Only a member the room admitted may open a stream: a Hello without his
// token, with a made-up one, one of another stream or one taken back gets
// nothing and holds no place; an address holds one member's place only.
TEST(MediaRelay, HellosWithoutAValidTokenAreRefused)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    const uint16_t port = relay.OpenStream(7);
    const uint32_t member = relay.Admit(7, 101);
    const uint32_t other = relay.Admit(8, 101);
    const uint32_t revoked = relay.Admit(7, 102);
    relay.Revoke(7, 102);
    ASSERT_NE(member, 0u);
    EXPECT_EQ(relay.Admit(7, 101), member) << "the same member keeps his token";
    struct Case {
        const char* name;
        uint32_t token;
    };
    const Case cases[] = {{"no token", 0},
                          {"a made-up token", member ^ 0x5A5A5A5Au},
                          {"another stream's token", other},
                          {"a token taken back", revoked}};
    Peer holder(port);
    holder.Send(sdk::TMediaKind::Publish);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer knocker(port);
        const uint64_t refused = relay.GetStats().Refused;
        knocker.Send(sdk::TMediaKind::Hello, c.token);
        Settle();
        EXPECT_EQ(relay.Receivers(7), 0u);
        EXPECT_EQ(relay.GetStats().Refused, refused + 1);
        holder.Send(sdk::TMediaKind::Audio, 1, 20);
        EXPECT_TRUE(knocker.Receive(60).empty());
    }

    // The member's address is his: another member's token from it is refused.
    Peer mine(port);
    mine.Send(sdk::TMediaKind::Hello, member);
    Settle();
    mine.Send(sdk::TMediaKind::Hello, relay.Admit(7, 103));
    Settle();
    EXPECT_EQ(relay.Receivers(7), 1u);
    // A member who comes back from another address takes his place with him.
    Peer again(port);
    again.Send(sdk::TMediaKind::Hello, member);
    Settle();
    EXPECT_EQ(relay.Receivers(7), 1u);
    (void)holder.Receive(20);
    holder.Send(sdk::TMediaKind::Audio, 2, 20);
    EXPECT_EQ(again.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{uint8_t(sdk::TMediaKind::Audio), 2}}));
    EXPECT_TRUE(mine.Receive(50).empty());
}

// Strangers knocking from many addresses fill no place: a member still
// comes in and hears the stream.
TEST(MediaRelay, AMemberJoinsWhileStrangersKnock)
{
    server::MediaRelay relay;
    server::MediaRelayOptions o;
    o.MaxReceivers = 8;
    ASSERT_TRUE(relay.Start(o));
    const uint16_t port = relay.OpenStream(7);
    Peer holder(port);
    holder.Send(sdk::TMediaKind::Publish);
    std::vector<std::unique_ptr<Peer>> strangers;
    for (uint32_t i = 0; i < 40; ++i) {
        strangers.push_back(std::make_unique<Peer>(port));
        for (uint32_t k = 0; k < 3; ++k)
            strangers.back()->Send(sdk::TMediaKind::Hello, i * 7919u + k);
    }
    Settle();
    EXPECT_EQ(relay.Receivers(7), 0u);
    Peer member(port);
    member.Send(sdk::TMediaKind::Hello, relay.Admit(7, 101));
    for (auto& s : strangers)
        s->Send(sdk::TMediaKind::Hello, 12345);
    Settle();
    EXPECT_EQ(relay.Receivers(7), 1u);
    (void)holder.Receive(20);
    holder.Send(sdk::TMediaKind::Video, 5, 100);
    EXPECT_EQ(member.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kVideo, 5}}));
    for (auto& s : strangers)
        EXPECT_TRUE(s->Receive(0).empty());
}

// The stream belongs to the address that sends; once it fell silent, a
// restarted sender on a new address takes the stream over, and the old one
// is then the stranger.
TEST(MediaRelay, ARestartedSenderTakesItsStreamOverOnceTheOldFellSilent)
{
    server::MediaRelay relay;
    server::MediaRelayOptions o;
    o.PublisherTimeoutMs = 150;
    ASSERT_TRUE(relay.Start(o));
    const uint16_t port = relay.OpenStream(7);
    Peer first(port), restarted(port), viewer(port);
    first.Send(sdk::TMediaKind::Publish);
    viewer.Send(sdk::TMediaKind::Hello, relay.Admit(7, 101));
    Settle();
    EXPECT_EQ(first.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kKey, 0}})) << "the newcomer's key request";
    first.Send(sdk::TMediaKind::Video, 1, 10);
    restarted.Send(sdk::TMediaKind::Video, 100, 10); // the first still sends
    EXPECT_EQ(viewer.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kVideo, 1}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    restarted.Send(sdk::TMediaKind::Video, 101, 10);
    Settle();
    first.Send(sdk::TMediaKind::Video, 2, 10);
    restarted.Send(sdk::TMediaKind::Video, 102, 10);
    EXPECT_EQ(viewer.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kVideo, 101}, {kVideo, 102}}));
    // Key requests now reach the new sender.
    viewer.Send(sdk::TMediaKind::KeyRequest);
    EXPECT_EQ(restarted.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kKey, 0}}));
    EXPECT_TRUE(first.Receive(30).empty());
}

TEST(MediaRelay, AReceiverThatReadsNothingStallsNeitherSenderNorOthers)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    const uint16_t port = relay.OpenStream(1);
    Peer holder(port), stalled(port, 4096), live(port);
    holder.Send(sdk::TMediaKind::Publish);
    stalled.Send(sdk::TMediaKind::Hello, relay.Admit(1, 2));
    live.Send(sdk::TMediaKind::Hello, relay.Admit(1, 3));
    Settle();
    (void)holder.Receive(20);
    // Far more than the stalled socket holds; the live one reads as it goes.
    size_t got = 0;
    uint32_t last = 0;
    for (uint32_t seq = 1; seq <= 600; ++seq) {
        holder.Send(sdk::TMediaKind::Video, seq, 1000);
        if (seq % 20 == 0)
            for (auto& [kind, s] : live.Receive(5)) {
                ++got;
                last = s;
            }
    }
    for (auto& [kind, s] : live.Receive(100)) {
        ++got;
        last = s;
    }
    EXPECT_EQ(last, 600u);
    EXPECT_GT(got, 500u);
    // The stalled socket kept only what fits in it; nobody waited for it.
    EXPECT_LT(stalled.Receive(20).size(), 100u);
}

TEST(MediaRelay, TheRoomHandsOutEachHoldersRelayPortAndClosesItWithTheMic)
{
    using namespace sdk::engine;
    std::vector<int32_t> closed;
    std::map<int32_t, std::string> inbox;
    server::RoomHooks hooks;
    hooks.Send = [&](server::SessionID s, std::string_view f) { inbox[int32_t(s)] += std::string(f); };
    hooks.MediaAdmit = [](int32_t holder, int32_t member) {
        return server::MediaPass{uint16_t(40000 + holder), uint32_t(holder * 1000 + member)};
    };
    hooks.MediaClosed = [&](int32_t holder) { closed.push_back(holder); };
    std::vector<server::Account> accounts;
    for (int32_t id : {1, 2}) {
        server::Account a;
        a.UserID = id;
        a.Name = a.NickName = "user" + std::to_string(id);
        a.PasswordMD5 = server::Md5Hex("pw");
        a.Role = 1;
        a.Level = 100;
        accounts.push_back(a);
    }
    server::AccountStore store(accounts);
    server::ServerData data;
    server::RoomConfig r;
    r.RoomID = 1001;
    r.Name = "Room";
    data.Rooms.push_back(r);
    server::RoomService rooms(store, data, hooks, server::RoomOptions{0});
    for (int32_t id : {1, 2}) {
        rooms.OnConnect(id);
        rooms.OnMessage(id, Message(EnterRoom{1001, id, "", server::Md5Hex("pw"), 31001, 0}));
    }
    auto opened = [&](int32_t s) {
        std::vector<OnOpenVideo> out;
        const std::string& b = inbox[s];
        for (size_t pos = 0;;) {
            auto d = DecodeFrame(reinterpret_cast<const uint8_t*>(b.data()) + pos, b.size() - pos, Dir::ToClient);
            if (d.status != DecodeStatus::Ok)
                break;
            if (auto* o = std::get_if<OnOpenVideo>(&d.message))
                out.push_back(*o);
            pos += d.consumed;
        }
        return out;
    };
    rooms.OnMessage(2, Message(TakeMic{1}));
    for (int32_t s : {1, 2}) {
        ASSERT_EQ(opened(s).size(), 1u) << s;
        EXPECT_EQ(opened(s)[0].Port, 40002) << s;
        EXPECT_EQ(opened(s)[0].Token, uint32_t(2000 + s)) << s; // each member his own
    }
    EXPECT_TRUE(closed.empty());
    rooms.OnMessage(2, Message(DropMic{}));
    EXPECT_EQ(closed, std::vector<int32_t>{2});
}

TEST(MediaRelay, TheDemoServiceRelaysAMicHoldersStreamAtThePortItHandsOut)
{
    using namespace sdk::engine;
    servertest::FixtureData data;
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    const uint16_t roomPort = srv.RoomPorts().at(0);
    servertest::EngineClient alice, bob;
    ASSERT_TRUE(alice.Enter(roomPort, 1001, 10001, "pw1"));
    ASSERT_TRUE(bob.Enter(roomPort, 1001, 10002, "pw2"));
    ASSERT_TRUE(bob.Send(TakeMic{1}));
    auto mine = bob.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10002; });
    auto theirs = alice.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10002; });
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->IsSelf, 1);
    EXPECT_EQ(theirs->Port, mine->Port);
    ASSERT_NE(mine->Port, roomPort);

    // A member who comes in later is handed the stream with his own token.
    servertest::EngineClient boss;
    ASSERT_TRUE(boss.Enter(roomPort, 1001, 10003, "pw3"));
    auto his = boss.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10002; });
    ASSERT_TRUE(his);
    EXPECT_NE(his->Token, theirs->Token);

    Peer holder(mine->Port), viewer(theirs->Port), leaver(his->Port);
    holder.Send(sdk::TMediaKind::Publish);
    viewer.Send(sdk::TMediaKind::Hello, theirs->Token);
    leaver.Send(sdk::TMediaKind::Hello, his->Token);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 1, 500);
    EXPECT_EQ(viewer.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kVideo, 1}}));
    EXPECT_EQ(leaver.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kVideo, 1}}));

    // Once he left the room his token is void: he hears no more.
    ASSERT_TRUE(boss.Send(LeaveRoom{}));
    ASSERT_TRUE(alice.WaitFor<OnUserLeave>([](const OnUserLeave& v) { return v.UserID == 10003; }));
    leaver.Send(sdk::TMediaKind::Hello, his->Token);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 2, 500);
    EXPECT_EQ(viewer.Receive(), (std::vector<std::pair<uint8_t, uint32_t>>{{kVideo, 2}}));
    EXPECT_TRUE(leaver.Receive(50).empty());

    // Off the mic, the stream's port forwards nothing more.
    ASSERT_TRUE(bob.Send(DropMic{}));
    ASSERT_TRUE(alice.WaitFor<OnCloseVideo>([](const OnCloseVideo& v) { return v.UserID == 10002; }));
    Settle();
    holder.Send(sdk::TMediaKind::Video, 3, 500);
    EXPECT_TRUE(viewer.Receive(100).empty());
}

} // namespace
