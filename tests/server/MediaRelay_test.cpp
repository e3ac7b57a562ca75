// The media relay on loopback: who gets copies, who is refused, and that a
// receiver which reads nothing costs the others nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "support/MediaPeer.h"
#include "support/TestClient.h"
#include "libs/sdk/EngineProtocol.h"
#include "libs/sdk/MediaWire.h"
#include "server/AccountStore.h"
#include "server/DemoServer.h"
#include "server/MediaRelay.h"
#include "server/RoomService.h"

namespace {

using Peer = servertest::MediaPeer;
using Got = std::vector<std::pair<uint8_t, uint32_t>>;

// Sends until the relay has seen the Hello (it is served on its own thread).
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// Until done() holds, for as long as a busy machine takes (10 s at most).
template <class Pred>
bool SettleUntil(Pred done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

constexpr uint8_t kVideo = uint8_t(sdk::TMediaKind::Video), kKey = uint8_t(sdk::TMediaKind::KeyRequest);

// The demo service over the fixture data; Start gives its error ("" when it runs).
struct DemoService {
    servertest::FixtureData data;
    server::DemoServer srv;
    std::string Start()
    {
        server::DemoServerOptions o;
        o.DataFolder = data.Folder();
        std::string err;
        return srv.Start(o, &err) ? std::string() : err + " ";
    }
    uint16_t RoomPort() const { return srv.RoomPorts().at(0); }
};

// Every key request of a receiver passes, for the tests of who may ask.
server::MediaRelayOptions EveryKeyRequest()
{
    server::MediaRelayOptions o;
    o.KeyRequestGapMs = 0;
    return o;
}

TEST(MediaRelay, ForwardsTheHoldersMediaToReceiversOnlyAndRefusesStrangers)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start(EveryKeyRequest()));
    const uint16_t port = relay.OpenStream(7);
    ASSERT_NE(port, 0);
    EXPECT_EQ(relay.OpenStream(7), port); // one port per holder
    EXPECT_NE(relay.OpenStream(8), port);

    Peer holder(port, relay.Publish(7)), a(port, relay.Admit(7, 101)), b(port, relay.Admit(7, 102)),
        stranger(port), idle(port);
    holder.Send(sdk::TMediaKind::Publish);
    a.Send(sdk::TMediaKind::Hello);
    b.Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 2; }));
    // Each newcomer asked the holder for a key frame.
    EXPECT_EQ(holder.Receive(), (Got{{kKey, 0}, {kKey, 0}}));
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
    EXPECT_EQ(holder.Receive(), (Got{{kKey, 0}}));
    a.Send(sdk::TMediaKind::Bye);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 1; }));
    holder.Send(sdk::TMediaKind::Video, 3, 10);
    EXPECT_TRUE(a.Receive(80).empty());
    EXPECT_EQ(b.Receive(), (Got{{kVideo, 3}}));

    // A closed stream forwards nothing more.
    relay.CloseStream(7);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 4, 10);
    EXPECT_TRUE(b.Receive(80).empty());
}

// Only a member the room admitted may open a stream: a Hello without his
// pass, with a made-up one, one of another stream, one taken back or the
// holder's own gets nothing and holds no place; an address holds one
// member's place only. The holder has no pass to receive his own stream.
TEST(MediaRelay, HellosWithoutAValidPassAreRefused)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    const uint16_t port = relay.OpenStream(7);
    const uint64_t publish = relay.Publish(7);
    const uint64_t member = relay.Admit(7, 101);
    const uint64_t other = relay.Admit(8, 101);
    const uint64_t revoked = relay.Admit(7, 102);
    relay.Revoke(7, 102);
    ASSERT_NE(member, 0u);
    EXPECT_EQ(relay.Admit(7, 101), member) << "the same member keeps his pass";
    EXPECT_EQ(relay.Admit(7, 7), 0u) << "the holder receives nothing of his own";
    struct Case {
        const char* name;
        uint64_t pass;
    };
    const Case cases[] = {{"no pass", 0},
                          {"a made-up pass", member ^ 0x5A5A5A5A00000001ull},
                          {"another stream's pass", other},
                          {"a pass taken back", revoked},
                          {"the holder's publishing pass", publish}};
    Peer holder(port, publish);
    holder.Send(sdk::TMediaKind::Publish);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer knocker(port, c.pass);
        const uint64_t refused = relay.GetStats().Refused;
        knocker.Send(sdk::TMediaKind::Hello);
        Settle();
        EXPECT_EQ(relay.Receivers(7), 0u);
        EXPECT_EQ(relay.GetStats().Refused, refused + 1);
        holder.Send(sdk::TMediaKind::Audio, 1, 20);
        EXPECT_TRUE(knocker.Receive(60).empty());
    }

    // The member's address is his: another member's pass from it is refused.
    Peer mine(port, member);
    mine.Send(sdk::TMediaKind::Hello);
    Settle();
    mine.pass = relay.Admit(7, 103);
    mine.Send(sdk::TMediaKind::Hello);
    Settle();
    EXPECT_EQ(relay.Receivers(7), 1u);
}

// A place is bound to the address that first showed its pass. A thief who
// re-sends a member's pass from elsewhere, far more often than the member,
// gets nothing and the member keeps every copy; the pass moves only once
// the member said Bye or his place fell silent (a restarted receiver).
// The relay's clock is the test's: the member's place lives while he says
// Hello within the time-out however slowly a busy machine runs the test,
// and falls silent only when the test moves the clock past it.
TEST(MediaRelay, AStolenPassTakesNobodysPlace)
{
    server::MediaRelay relay;
    server::MediaRelayOptions o;
    o.ReceiverTimeoutMs = 400;
    std::atomic<int64_t> clock{1000000};
    o.Clock = [&clock] { return clock.load(); };
    ASSERT_TRUE(relay.Start(o));
    const uint16_t port = relay.OpenStream(7);
    Peer holder(port, relay.Publish(7)), owner(port, relay.Admit(7, 101));
    Peer thief(port, owner.pass);
    holder.Send(sdk::TMediaKind::Publish);
    owner.Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 1; }));
    (void)holder.Receive(20);
    size_t toOwner = 0, toThief = 0;
    for (uint32_t seq = 1; seq <= 40; ++seq) {
        thief.Send(sdk::TMediaKind::Hello);
        if (seq % 10 == 0) {
            clock += 100; // his pace, well inside the time-out
            owner.Send(sdk::TMediaKind::Hello);
        }
        holder.Send(sdk::TMediaKind::Video, seq, 100);
        toOwner += owner.Receive(5).size();
        toThief += thief.Receive(0).size();
    }
    for (int i = 0; i < 100 && toOwner < 40; ++i)
        toOwner += owner.Receive(100).size();
    toThief += thief.Receive(0).size();
    EXPECT_EQ(toThief, 0u);
    EXPECT_EQ(toOwner, 40u);
    EXPECT_EQ(relay.Receivers(7), 1u);

    // Bye frees the place: the member's restarted receiver takes it at once.
    owner.Send(sdk::TMediaKind::Bye);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 0; }));
    Peer restarted(port, owner.pass);
    restarted.Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 1; }));
    holder.Send(sdk::TMediaKind::Video, 41, 10);
    EXPECT_EQ(restarted.Receive(), (Got{{kVideo, 41}}));
    // And a place that fell silent goes with its time-out (the relay looks
    // at least every half second).
    clock += o.ReceiverTimeoutMs + 1;
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 0; }));
    Peer later(port, owner.pass);
    later.Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 1; }));
    holder.Send(sdk::TMediaKind::Video, 42, 10);
    EXPECT_EQ(later.Receive(), (Got{{kVideo, 42}}));
}

// Passes come from a source no member can rebuild: a member who gathered
// hundreds of them (by leaving and entering again) cannot tell the next.
// The attack is checked on a real mt19937 first, so the test would see it
// succeed; then on the relay's passes, read as 32-bit outputs in every way a
// generator of that kind could have made them.
uint32_t Untemper(uint32_t y)
{
    y ^= y >> 18;
    y ^= (y << 15) & 0xEFC60000u;
    uint32_t x = y;
    for (int i = 0; i < 5; ++i)
        x = y ^ ((x << 7) & 0x9D2C5680u);
    y = x;
    for (int i = 0; i < 3; ++i)
        x = y ^ (x >> 11);
    return x;
}

// The output after 624 consecutive ones, from the generator's recurrence.
uint32_t PredictMt(const std::vector<uint32_t>& seen)
{
    std::vector<uint32_t> x(624);
    for (size_t i = 0; i < 624; ++i)
        x[i] = Untemper(seen[seen.size() - 624 + i]);
    const uint32_t joined = (x[0] & 0x80000000u) | (x[1] & 0x7FFFFFFFu);
    uint32_t y = x[397] ^ (joined >> 1) ^ ((joined & 1u) ? 0x9908B0DFu : 0u);
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

TEST(MediaRelay, PassesCannotBeForetoldFromEarlierOnes)
{
    std::mt19937 weak(12345);
    std::vector<uint32_t> outputs(700);
    for (uint32_t& v : outputs)
        v = weak();
    ASSERT_EQ(PredictMt({outputs.begin(), outputs.begin() + 624}), outputs[624]) << "the attack itself works";

    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    ASSERT_NE(relay.OpenStream(7), 0);
    std::vector<uint64_t> passes;
    for (int32_t member = 1000; member < 1000 + 700; ++member)
        passes.push_back(relay.Admit(7, member));
    std::vector<uint32_t> low, high, lowFirst, highFirst;
    for (uint64_t p : passes) {
        low.push_back(uint32_t(p));
        high.push_back(uint32_t(p >> 32));
        lowFirst.insert(lowFirst.end(), {uint32_t(p), uint32_t(p >> 32)});
        highFirst.insert(highFirst.end(), {uint32_t(p >> 32), uint32_t(p)});
    }
    for (const auto* words : {&low, &high, &lowFirst, &highFirst})
        for (size_t next = 624; next < 640; ++next)
            EXPECT_NE(PredictMt({words->begin(), words->begin() + long(next)}), (*words)[next]) << next;

    // Every one of the 64 bits varies: none is fixed or left empty.
    uint64_t ones = 0, zeros = 0;
    for (uint64_t p : passes) {
        ones |= p;
        zeros |= ~p;
    }
    EXPECT_EQ(ones, ~0ull);
    EXPECT_EQ(zeros, ~0ull);
    std::sort(passes.begin(), passes.end());
    EXPECT_EQ(std::adjacent_find(passes.begin(), passes.end()), passes.end()) << "no pass twice";
}

// Strangers knocking from many addresses fill no place: a member still
// comes in and hears the stream.
TEST(MediaRelay, AMemberJoinsWhileStrangersKnock)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    const uint16_t port = relay.OpenStream(7);
    Peer holder(port, relay.Publish(7));
    holder.Send(sdk::TMediaKind::Publish);
    std::vector<std::unique_ptr<Peer>> strangers;
    for (uint32_t i = 0; i < 40; ++i) {
        strangers.push_back(std::make_unique<Peer>(port));
        for (uint32_t k = 0; k < 3; ++k) {
            strangers.back()->pass = i * 7919u + k;
            strangers.back()->Send(sdk::TMediaKind::Hello);
        }
    }
    Settle();
    EXPECT_EQ(relay.Receivers(7), 0u);
    Peer member(port, relay.Admit(7, 101));
    member.Send(sdk::TMediaKind::Hello);
    for (auto& s : strangers)
        s->Send(sdk::TMediaKind::Hello);
    Settle();
    EXPECT_EQ(relay.Receivers(7), 1u);
    (void)holder.Receive(20);
    holder.Send(sdk::TMediaKind::Video, 5, 100);
    EXPECT_EQ(member.Receive(), (Got{{kVideo, 5}}));
    for (auto& s : strangers)
        EXPECT_TRUE(s->Receive(0).empty());
}

// The stream belongs to the address that publishes with the holder's pass;
// once it fell silent, a restarted sender with the same pass on a new
// address takes the stream over, and the old one is then refused.
TEST(MediaRelay, ARestartedSenderTakesItsStreamOverOnceTheOldFellSilent)
{
    server::MediaRelay relay;
    server::MediaRelayOptions o;
    o.PublisherTimeoutMs = 150;
    ASSERT_TRUE(relay.Start(o));
    const uint16_t port = relay.OpenStream(7);
    const uint64_t publish = relay.Publish(7);
    Peer first(port, publish), restarted(port, publish), viewer(port, relay.Admit(7, 101));
    first.Send(sdk::TMediaKind::Publish);
    viewer.Send(sdk::TMediaKind::Hello);
    Settle();
    EXPECT_EQ(first.Receive(), (Got{{kKey, 0}})) << "the newcomer's key request";
    first.Send(sdk::TMediaKind::Video, 1, 10);
    restarted.Send(sdk::TMediaKind::Video, 100, 10); // the first still sends
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 1}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    restarted.Send(sdk::TMediaKind::Video, 101, 10);
    Settle();
    first.Send(sdk::TMediaKind::Video, 2, 10);
    restarted.Send(sdk::TMediaKind::Video, 102, 10);
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 101}, {kVideo, 102}}));
    // Key requests now reach the new sender.
    viewer.Send(sdk::TMediaKind::KeyRequest);
    EXPECT_EQ(restarted.Receive(), (Got{{kKey, 0}}));
    EXPECT_TRUE(first.Receive(30).empty());
}

// Only the holder publishes. While he is quiet, datagrams from a stranger
// with no pass, a made-up one, a member's receiving pass or the holder's
// previous one reach no viewer, however long the silence; the holder then
// resumes at once.
TEST(MediaRelay, OnlyTheHoldersPassPublishes)
{
    server::MediaRelay relay;
    server::MediaRelayOptions o;
    o.PublisherTimeoutMs = 100;
    ASSERT_TRUE(relay.Start(o));
    const uint16_t port = relay.OpenStream(7);
    const uint64_t old = relay.Publish(7);
    Peer holder(port, relay.Publish(7)), viewer(port, relay.Admit(7, 101));
    holder.Send(sdk::TMediaKind::Publish);
    viewer.Send(sdk::TMediaKind::Hello);
    holder.Send(sdk::TMediaKind::Video, 1, 10);
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 1}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the holder is quiet

    const uint64_t strangerPasses[] = {0, holder.pass ^ 1, viewer.pass, old};
    for (uint64_t pass : strangerPasses) {
        SCOPED_TRACE(pass);
        Peer stranger(port, pass);
        stranger.Send(sdk::TMediaKind::Publish);
        for (uint32_t seq = 900; seq < 905; ++seq) {
            stranger.Send(sdk::TMediaKind::Video, seq, 10);
            stranger.Send(sdk::TMediaKind::Audio, seq, 10);
        }
        viewer.Send(sdk::TMediaKind::KeyRequest);
        EXPECT_TRUE(viewer.Receive(60).empty());
        EXPECT_TRUE(stranger.Receive(0).empty()) << "no key request goes to a stranger";
    }
    holder.Send(sdk::TMediaKind::Video, 2, 10);
    holder.Send(sdk::TMediaKind::Audio, 3, 10);
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 2}, {uint8_t(sdk::TMediaKind::Audio), 3}}));
}

// The mic given again (a restarted program) publishes at once from its new
// address, while the old sender has not yet fallen silent for the
// publisher's time-out (the default: a short one would run out while the
// test waits and hide a new publisher kept waiting); the old pass is void.
TEST(MediaRelay, TheMicGivenAgainPublishesAtOnce)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start(EveryKeyRequest()));
    const uint16_t port = relay.OpenStream(7);
    Peer holder(port, relay.Publish(7)), viewer(port, relay.Admit(7, 101));
    holder.Send(sdk::TMediaKind::Publish);
    viewer.Send(sdk::TMediaKind::Hello);
    holder.Send(sdk::TMediaKind::Video, 1, 10);
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 1}}));
    (void)holder.Receive(0);

    Peer again(port, relay.Publish(7));
    holder.Send(sdk::TMediaKind::Video, 2, 10);
    again.Send(sdk::TMediaKind::Video, 50, 10);
    holder.Send(sdk::TMediaKind::Video, 3, 10);
    again.Send(sdk::TMediaKind::Video, 51, 10);
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 50}, {kVideo, 51}}));
    viewer.Send(sdk::TMediaKind::KeyRequest);
    EXPECT_EQ(again.Receive(), (Got{{kKey, 0}}));
    EXPECT_TRUE(holder.Receive(50).empty());
}

// A key request reaches the holder only from a receiver in his place: not
// from a stranger, a member admitted who never said Hello, one who said Bye
// or one whose pass was taken back (each would make the holder send key
// frames, the largest, as often as it likes).
TEST(MediaRelay, KeyRequestsReachTheHolderFromReceiversOnly)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start(EveryKeyRequest()));
    const uint16_t port = relay.OpenStream(7);
    Peer holder(port, relay.Publish(7)), receiver(port, relay.Admit(7, 101)), silent(port, relay.Admit(7, 102)),
        left(port, relay.Admit(7, 103)), revoked(port, relay.Admit(7, 104)), stranger(port);
    holder.Send(sdk::TMediaKind::Publish);
    for (Peer* p : {&receiver, &left, &revoked})
        p->Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 3; }));
    left.Send(sdk::TMediaKind::Bye);
    relay.Revoke(7, 104);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == 1; }));
    (void)holder.Receive(); // the newcomers' own key requests

    const std::pair<const char*, Peer*> knockers[] = {
        {"a stranger", &stranger}, {"admitted, no Hello", &silent}, {"said Bye", &left}, {"pass taken back", &revoked}};
    for (const auto& [name, peer] : knockers) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 3; ++i)
            peer->Send(sdk::TMediaKind::KeyRequest);
        EXPECT_TRUE(holder.Receive(100).empty());
    }
    receiver.Send(sdk::TMediaKind::KeyRequest);
    EXPECT_EQ(holder.Receive(), (Got{{kKey, 0}}));
}

// The places follow the room's members: admitted puppets from a few
// addresses, and as many from the member's own address (one NAT), take
// no member's place. Every member admitted hears the stream.
TEST(MediaRelay, PuppetsFromAFewAddressesOrTheMembersOwnLeaveHimAPlace)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    const uint16_t port = relay.OpenStream(7);
    Peer holder(port, relay.Publish(7));
    holder.Send(sdk::TMediaKind::Publish);
    std::vector<std::unique_ptr<Peer>> puppets;
    const char* const from[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (int32_t i = 0; i < 80; ++i) {
        puppets.push_back(std::make_unique<Peer>(port, relay.Admit(7, 1000 + i), 0, from[i % 5]));
        puppets.back()->Send(sdk::TMediaKind::Hello);
    }
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == puppets.size(); }));
    Peer behindTheSameAddress(port, relay.Admit(7, 101), 0, "127.0.0.1"),
        elsewhere(port, relay.Admit(7, 102), 0, "127.0.0.6");
    behindTheSameAddress.Send(sdk::TMediaKind::Hello);
    elsewhere.Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(7) == puppets.size() + 2; }));
    (void)holder.Receive(50);
    for (uint32_t seq = 1; seq <= 3; ++seq)
        holder.Send(sdk::TMediaKind::Video, seq, 100);
    const Got all{{kVideo, 1}, {kVideo, 2}, {kVideo, 3}};
    EXPECT_EQ(behindTheSameAddress.Receive(), all);
    EXPECT_EQ(elsewhere.Receive(), all);
}

// However many receivers ask for a key frame, and however often, the holder
// is asked once in the gap: the key frame he sends serves them all.
TEST(MediaRelay, TheHolderIsAskedForAKeyFrameOnceInTheGap)
{
    server::MediaRelay relay;
    server::MediaRelayOptions o;
    o.KeyRequestGapMs = 3600 * 1000; // longer than the test
    ASSERT_TRUE(relay.Start(o));
    const uint16_t port = relay.OpenStream(7);
    Peer holder(port, relay.Publish(7)), a(port, relay.Admit(7, 101)), b(port, relay.Admit(7, 102)), stranger(port);
    holder.Send(sdk::TMediaKind::Publish);
    a.Send(sdk::TMediaKind::Hello);
    b.Send(sdk::TMediaKind::Hello);
    for (int i = 0; i < 300; ++i)
        (i % 2 ? a : b).Send(sdk::TMediaKind::KeyRequest);
    // Datagrams to one port are served in order: once the stranger's is
    // refused, every request before it was weighed.
    const uint64_t refused = relay.GetStats().Refused;
    stranger.SendRaw("end");
    ASSERT_TRUE(SettleUntil([&] { return relay.GetStats().Refused > refused; }));
    EXPECT_EQ(holder.Receive(), (Got{{kKey, 0}}));
}

// After the holder was asked for a key frame, the next request reaches him
// a whole gap later, not a millisecond before: with the relay's clock in
// the test's hand, requests at 299, 300, 599 and 601 ms after the asks.
TEST(MediaRelay, AKeyRequestPassesAgainAWholeGapAfterTheLastAsk)
{
    std::atomic<int64_t> now{1000000};
    server::MediaRelay relay;
    server::MediaRelayOptions o;
    o.Clock = [&now] { return now.load(); };
    ASSERT_TRUE(relay.Start(o));
    const uint16_t port = relay.OpenStream(7);
    Peer holder(port, relay.Publish(7)), a(port, relay.Admit(7, 101)), stranger(port);
    // Datagrams to one port are served in order: once the stranger's is
    // refused, what was sent before it was weighed at the clock's time.
    auto weigh = [&](Peer& p, sdk::TMediaKind kind) {
        const uint64_t refused = relay.GetStats().Refused;
        p.Send(kind);
        stranger.SendRaw("end");
        return SettleUntil([&] { return relay.GetStats().Refused > refused; });
    };
    const int64_t start = now;
    ASSERT_TRUE(weigh(holder, sdk::TMediaKind::Publish));
    ASSERT_TRUE(weigh(a, sdk::TMediaKind::Hello)); // a newcomer asks for one at once
    EXPECT_EQ(holder.Receive(), (Got{{kKey, 0}}));
    const struct {
        int64_t at; // ms after start
        bool asks;
    } requests[] = {{299, false}, {300, true}, {599, false}, {601, true}};
    for (const auto& r : requests) {
        SCOPED_TRACE(r.at);
        now = start + r.at;
        ASSERT_TRUE(weigh(a, sdk::TMediaKind::KeyRequest));
        EXPECT_EQ(holder.Receive(), (r.asks ? Got{{kKey, 0}} : Got{}));
    }
}

// A stream is one mic in one room. The account holding the public mic in
// one room and a private mic in another (two connections) has two streams:
// a member let in to the public one hears nothing of the private one. And
// a stream whose mic changes kind lets in none of those the old mic let in.
TEST(MediaRelay, AStreamCarriesOneMicInOneRoom)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    const server::MicID open{7, 1002, 1}, closed{7, 1001, 4};
    const uint16_t openPort = relay.OpenStream(open), closedPort = relay.OpenStream(closed);
    ASSERT_NE(openPort, 0);
    ASSERT_NE(closedPort, 0);
    EXPECT_NE(openPort, closedPort);
    const uint64_t pass = relay.Admit(open, 101);
    Peer onMic(openPort, relay.Publish(open)), privateMic(closedPort, relay.Publish(closed));
    Peer viewer(openPort, pass), intruder(closedPort, pass);
    onMic.Send(sdk::TMediaKind::Publish);
    privateMic.Send(sdk::TMediaKind::Publish);
    viewer.Send(sdk::TMediaKind::Hello);
    intruder.Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(open) == 1; }));
    Settle();
    EXPECT_EQ(relay.Receivers(closed), 0u);
    onMic.Send(sdk::TMediaKind::Video, 1, 100);
    privateMic.Send(sdk::TMediaKind::Video, 900, 100);
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 1}}));
    EXPECT_TRUE(intruder.Receive(50).empty());

    // The same holder's mic in a room changes kind: the receivers of the
    // public mic are out, their passes void, and no pass to it is handed out.
    const server::MicID privateNow{7, 1002, 2};
    Peer sender(openPort, relay.Publish(privateNow));
    EXPECT_EQ(relay.Receivers(open), 0u);
    EXPECT_EQ(relay.Admit(open, 102), 0u) << "a pass to a mic the stream no longer carries";
    viewer.Send(sdk::TMediaKind::Hello);
    Settle();
    sender.Send(sdk::TMediaKind::Video, 2, 100);
    EXPECT_TRUE(viewer.Receive(100).empty());
    EXPECT_EQ(relay.Receivers(open), 0u);
    // Let in anew to the new mic, he hears it.
    Peer letIn(openPort, relay.Admit(privateNow, 101));
    EXPECT_NE(letIn.pass, pass);
    letIn.Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(open) == 1; }));
    sender.Send(sdk::TMediaKind::Video, 3, 100);
    EXPECT_EQ(letIn.Receive(), (Got{{kVideo, 3}}));

    // Closing one room's stream leaves the other's.
    relay.CloseStream(privateNow);
    Settle();
    sender.Send(sdk::TMediaKind::Video, 4, 100);
    EXPECT_TRUE(letIn.Receive(100).empty());
    Peer closedViewer(closedPort, relay.Admit(closed, 103));
    closedViewer.Send(sdk::TMediaKind::Hello);
    ASSERT_TRUE(SettleUntil([&] { return relay.Receivers(closed) == 1; }));
    privateMic.Send(sdk::TMediaKind::Video, 902, 100);
    EXPECT_EQ(closedViewer.Receive(), (Got{{kVideo, 902}}));
}

TEST(MediaRelay, AReceiverThatReadsNothingStallsNeitherSenderNorOthers)
{
    server::MediaRelay relay;
    ASSERT_TRUE(relay.Start());
    const uint16_t port = relay.OpenStream(1);
    Peer holder(port, relay.Publish(1)), stalled(port, relay.Admit(1, 2), 4096), live(port, relay.Admit(1, 3));
    holder.Send(sdk::TMediaKind::Publish);
    stalled.Send(sdk::TMediaKind::Hello);
    live.Send(sdk::TMediaKind::Hello);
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
    std::vector<std::pair<int32_t, int32_t>> admitted;
    hooks.MediaAdmit = [&](const server::MicID& mic, int32_t member) {
        EXPECT_EQ(mic.Room, 1001);
        EXPECT_EQ(mic.Kind, 1);
        admitted.push_back({mic.Holder, member});
        return server::MediaPass{uint16_t(40000 + mic.Holder), uint64_t(mic.Holder * 1000 + member)};
    };
    hooks.MediaPublish = [](const server::MicID& mic) {
        EXPECT_EQ(mic.Room, 1001);
        EXPECT_EQ(mic.Kind, 1);
        return server::MediaPass{uint16_t(40000 + mic.Holder), 0xB0B0ull + mic.Holder};
    };
    hooks.MediaClosed = [&](const server::MicID& mic) {
        EXPECT_EQ(mic.Room, 1001);
        closed.push_back(mic.Holder);
    };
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
        for (const Message& m : servertest::DecodeFrames(inbox[s]))
            if (auto* o = std::get_if<OnOpenVideo>(&m))
                out.push_back(*o);
        return out;
    };
    rooms.OnMessage(2, Message(TakeMic{1}));
    for (int32_t s : {1, 2}) {
        ASSERT_EQ(opened(s).size(), 1u) << s;
        EXPECT_EQ(opened(s)[0].Port, 40002) << s;
    }
    EXPECT_EQ(opened(1)[0].Token, 2001u) << "the member's pass to receive";
    EXPECT_EQ(opened(2)[0].Token, 0xB0B2u) << "the holder's pass to publish";
    EXPECT_EQ(admitted, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}})) << "none for the holder himself";
    EXPECT_TRUE(closed.empty());
    rooms.OnMessage(2, Message(DropMic{}));
    EXPECT_EQ(closed, std::vector<int32_t>{2});
}

TEST(MediaRelay, TheDemoServiceRelaysAMicHoldersStreamAtThePortItHandsOut)
{
    using namespace sdk::engine;
    DemoService svc;
    ASSERT_EQ(svc.Start(), "");
    const uint16_t roomPort = svc.RoomPort();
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

    // A member who comes in later is handed the stream with his own pass.
    servertest::EngineClient boss;
    ASSERT_TRUE(boss.Enter(roomPort, 1001, 10003, "pw3"));
    auto his = boss.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10002; });
    ASSERT_TRUE(his);
    EXPECT_NE(his->Token, theirs->Token);

    Peer holder(mine->Port, mine->Token), viewer(theirs->Port, theirs->Token), leaver(his->Port, his->Token);
    Peer self(mine->Port, mine->Token); // the holder's pass opens no copy for him
    holder.Send(sdk::TMediaKind::Publish);
    viewer.Send(sdk::TMediaKind::Hello);
    leaver.Send(sdk::TMediaKind::Hello);
    self.Send(sdk::TMediaKind::Hello);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 1, 500);
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 1}}));
    EXPECT_EQ(leaver.Receive(), (Got{{kVideo, 1}}));
    EXPECT_TRUE(self.Receive(50).empty());

    // Once he left the room his pass is void: he hears no more.
    ASSERT_TRUE(boss.Send(LeaveRoom{}));
    ASSERT_TRUE(alice.WaitFor<OnUserLeave>([](const OnUserLeave& v) { return v.UserID == 10003; }));
    leaver.Send(sdk::TMediaKind::Hello);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 2, 500);
    EXPECT_EQ(viewer.Receive(), (Got{{kVideo, 2}}));
    EXPECT_TRUE(leaver.Receive(50).empty());

    // The holder's program restarts: the same account comes in on a new
    // connection and takes the mic again. His new pass publishes at once;
    // the old sender is a stranger now.
    servertest::EngineClient bob2;
    ASSERT_TRUE(bob2.Enter(roomPort, 1001, 10002, "pw2"));
    ASSERT_TRUE(bob2.Send(TakeMic{1}));
    auto mine2 = bob2.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10002; });
    auto theirs2 = alice.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10002; });
    ASSERT_TRUE(mine2 && theirs2);
    Peer holder2(mine2->Port, mine2->Token), viewer2(theirs2->Port, theirs2->Token);
    holder2.Send(sdk::TMediaKind::Publish);
    viewer2.Send(sdk::TMediaKind::Hello);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 3, 500);
    holder2.Send(sdk::TMediaKind::Video, 10, 500);
    EXPECT_EQ(viewer2.Receive(), (Got{{kVideo, 10}}));

    // Off the mic, the stream's port forwards nothing more.
    ASSERT_TRUE(bob2.Send(DropMic{}));
    ASSERT_TRUE(alice.WaitFor<OnCloseVideo>([](const OnCloseVideo& v) { return v.UserID == 10002; }));
    Settle();
    holder2.Send(sdk::TMediaKind::Video, 11, 500);
    EXPECT_TRUE(viewer2.Receive(100).empty());
}

// A viewer of a private mic the holder cuts off hears no more of it, while
// another viewer still does.
TEST(MediaRelay, AViewerCutOffAPrivateMicHearsNoMore)
{
    using namespace sdk::engine;
    DemoService svc;
    ASSERT_EQ(svc.Start(), "");
    const uint16_t roomPort = svc.RoomPort();
    servertest::EngineClient alice, bob, boss;
    ASSERT_TRUE(alice.Enter(roomPort, 1001, 10001, "pw1"));
    ASSERT_TRUE(bob.Enter(roomPort, 1001, 10002, "pw2"));
    ASSERT_TRUE(boss.Enter(roomPort, 1001, 10003, "pw3"));
    ASSERT_TRUE(bob.Send(TakeMic{2})); // private, no consent asked
    auto mine = bob.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10002; });
    ASSERT_TRUE(mine);
    auto watch = [&](servertest::EngineClient& c) {
        EXPECT_TRUE(c.Send(RequestPrivateVideo{10002}));
        return c.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10002; });
    };
    auto cut = watch(alice), kept = watch(boss);
    ASSERT_TRUE(cut && kept);
    Peer holder(mine->Port, mine->Token), cutViewer(cut->Port, cut->Token), keptViewer(kept->Port, kept->Token);
    holder.Send(sdk::TMediaKind::Publish);
    cutViewer.Send(sdk::TMediaKind::Hello);
    keptViewer.Send(sdk::TMediaKind::Hello);
    Settle();
    holder.Send(sdk::TMediaKind::Video, 1, 500);
    EXPECT_EQ(cutViewer.Receive(), (Got{{kVideo, 1}}));
    EXPECT_EQ(keptViewer.Receive(), (Got{{kVideo, 1}}));

    ASSERT_TRUE(bob.Send(CutPersonMic{10001}));
    ASSERT_TRUE(alice.WaitFor<OnPrivateMicCut>()) << "told after the relay forgot her";
    holder.Send(sdk::TMediaKind::Video, 2, 500);
    EXPECT_EQ(keptViewer.Receive(), (Got{{kVideo, 2}}));
    EXPECT_TRUE(cutViewer.Receive(50).empty());
    cutViewer.Send(sdk::TMediaKind::Hello); // her pass no longer opens a place
    Settle();
    holder.Send(sdk::TMediaKind::Video, 3, 500);
    EXPECT_EQ(keptViewer.Receive(), (Got{{kVideo, 3}}));
    EXPECT_TRUE(cutViewer.Receive(50).empty());
}

} // namespace
