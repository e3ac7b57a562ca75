// The built service attacked from outside while a real member listens to a
// consent-only private mic: a member of the room who re-sends the admitted
// viewer's pass from his own address, and a stranger who publishes into the
// stream while the holder is quiet; a member let in to an account's public
// mic in one room who listens for the same account's private mic in
// another; and one address's accounts by the dozen who take every receiving
// place of a public mic. The counts go to the test's output.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "support/CrowdClients.h"
#include "support/MediaPeer.h"
#include "support/TestClient.h"

namespace {

using namespace sdk::engine;
using Clock = std::chrono::steady_clock;
using servertest::MediaPeer;

constexpr uint32_t kStrangerSeq = 100000; // the stranger's media are numbered from here

struct Counts {
    size_t holder = 0, stranger = 0;
    void Add(const std::vector<std::pair<uint8_t, uint32_t>>& got)
    {
        for (const auto& [kind, seq] : got)
            if (kind == uint8_t(sdk::TMediaKind::Video) || kind == uint8_t(sdk::TMediaKind::Audio))
                ++(seq >= kStrangerSeq ? stranger : holder);
    }
};

// Calls step every 20 ms for `ms`, with the time it stands for (0, 20, 40...).
template <class F>
void Every20Ms(int ms, F step)
{
    auto next = Clock::now();
    for (int t = 0; t < ms; t += 20) {
        step(t);
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
    }
}

TEST(RelayAttack, AStolenPassAndAStrangersStreamReachNobodyFromTheBuiltService)
{
    servertest::FixtureData tmp;
    const std::string dataDir = tmp.Folder() + "data/";
    std::filesystem::create_directory(dataDir);
    for (const char* name : {"accounts.ini", "rooms.ini"})
        std::filesystem::copy_file(servertest::SourceDir() + "data/server/" + name, dataDir + name);
    servertest::crowd::ServerProcess srv;
    ASSERT_TRUE(srv.Start(servertest::BinDir() + "quenlo-server", dataDir, tmp.Folder() + "ports"));
    const uint16_t room = srv.Port("room");

    // The holder opens a private mic that needs his consent; the viewer asks
    // and is let in; the thief is a member of the room who never was.
    servertest::EngineClient holder, viewer, thief;
    ASSERT_TRUE(holder.Enter(room, 1001, 10001, "demo123"));
    ASSERT_TRUE(viewer.Enter(room, 1001, 10002, "friend123"));
    ASSERT_TRUE(thief.Enter(room, 1001, 10003, "host123"));
    ASSERT_TRUE(holder.Send(TakeMic{4}));
    const auto own = holder.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.IsSelf == 1; });
    ASSERT_TRUE(own);
    ASSERT_TRUE(viewer.Send(RequestPrivateVideo{10001}));
    ASSERT_TRUE(holder.WaitFor<OnChatMessage>(
        [](const OnChatMessage& c) { return c.Html.find("rm:agree_10002") != std::string::npos; }));
    ASSERT_TRUE(holder.Send(ReplyMicRequest{10002, 1}));
    const auto seen = viewer.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10001; });
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->Port, own->Port);
    EXPECT_FALSE(thief.WaitFor<OnOpenVideo>({}, 300)) << "the thief was never admitted";

    MediaPeer sender(own->Port, own->Token), listener(own->Port, seen->Token);
    MediaPeer stolen(own->Port, seen->Token); // the viewer's pass, from the thief's address
    uint32_t seq = 1;

    // 1. The thief re-sends the viewer's pass every 200 ms while the holder
    //    sends 50 datagrams a second and the viewer says Hello every second.
    sender.Send(sdk::TMediaKind::Publish);
    size_t sent = 0, toViewer = 0, toThief = 0;
    Every20Ms(4000, [&](int t) {
        if (t % 1000 == 0)
            listener.Send(sdk::TMediaKind::Hello);
        if (t % 200 == 0)
            stolen.Send(sdk::TMediaKind::Hello);
        sender.Send(sdk::TMediaKind::Video, seq++, 400);
        ++sent;
        toViewer += listener.Receive(0).size();
        toThief += stolen.Receive(0).size();
    });
    toViewer += listener.Receive(100).size();
    toThief += stolen.Receive(0).size();
    std::printf("stolen pass: holder sent %zu, viewer got %zu, thief got %zu\n", sent, toViewer, toThief);
    RecordProperty("stolen_pass_viewer", int(toViewer));
    RecordProperty("stolen_pass_thief", int(toThief));
    EXPECT_EQ(toThief, 0u);
    EXPECT_GE(toViewer, sent * 9 / 10);

    // 2. The holder falls quiet for 4.5 s; a stranger publishes into the
    //    stream all along, with no pass and with the viewer's. The holder
    //    then resumes for 2 s while the stranger goes on.
    MediaPeer stranger(own->Port), strangerWithPass(own->Port, seen->Token);
    Counts atViewer;
    size_t strangerSent = 0, resumedSent = 0;
    uint32_t strangerSeq = kStrangerSeq;
    Every20Ms(6500, [&](int t) {
        if (t % 1000 == 0)
            listener.Send(sdk::TMediaKind::Hello);
        for (MediaPeer* s : {&stranger, &strangerWithPass}) {
            s->Send(t % 1000 == 0 ? sdk::TMediaKind::Publish : sdk::TMediaKind::Video, strangerSeq++, 400);
            ++strangerSent;
        }
        if (t >= 4500) {
            sender.Send(sdk::TMediaKind::Video, seq++, 400);
            ++resumedSent;
        }
        atViewer.Add(listener.Receive(0));
    });
    atViewer.Add(listener.Receive(100));
    std::printf("stranger: sent %zu, viewer got %zu of them; the holder resumed with %zu, viewer got %zu\n",
                strangerSent, atViewer.stranger, resumedSent, atViewer.holder);
    RecordProperty("stranger_packets_at_viewer", int(atViewer.stranger));
    RecordProperty("holder_packets_after_resuming", int(atViewer.holder));
    EXPECT_EQ(atViewer.stranger, 0u);
    EXPECT_GE(atViewer.holder, resumedSent * 9 / 10);
    EXPECT_EQ(srv.Stop(SIGTERM), 0);
}

// The shipped data in a fresh folder, the service started on it.
bool StartShipped(servertest::FixtureData& tmp, servertest::crowd::ServerProcess& srv)
{
    const std::string dataDir = tmp.Folder() + "data/";
    std::filesystem::create_directory(dataDir);
    for (const char* name : {"accounts.ini", "rooms.ini"})
        std::filesystem::copy_file(servertest::SourceDir() + "data/server/" + name, dataDir + name);
    return srv.Start(servertest::BinDir() + "quenlo-server", dataDir, tmp.Folder() + "ports");
}

// The host holds the public mic in room 1002, where demo is let in to it;
// on a second connection he takes a private mic that needs his consent in
// room 1001, where demo never was. Demo, with the pass of the public mic,
// says Hello at the port he was given and at the private mic's: he hears
// the public mic and nothing of the private one.
TEST(RelayAttack, APassToOneRoomsMicOpensNothingOfTheSameHoldersMicInAnother)
{
    servertest::FixtureData tmp;
    servertest::crowd::ServerProcess srv;
    ASSERT_TRUE(StartShipped(tmp, srv));
    const uint16_t room = srv.Port("room");

    servertest::EngineClient hostPublic, hostPrivate, demo;
    ASSERT_TRUE(hostPublic.Enter(room, 1002, 10003, "host123", "1234"));
    ASSERT_TRUE(demo.Enter(room, 1002, 10001, "demo123", "1234"));
    ASSERT_TRUE(hostPublic.Send(TakeMic{1}));
    const auto publicOwn = hostPublic.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.IsSelf == 1; });
    const auto publicSeen = demo.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.UserID == 10003; });
    ASSERT_TRUE(publicOwn && publicSeen);
    ASSERT_EQ(publicSeen->Port, publicOwn->Port);

    ASSERT_TRUE(hostPrivate.Enter(room, 1001, 10003, "host123"));
    // Mics are taken at the pace of an account's lines (300 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(hostPrivate.Send(TakeMic{4}));
    const auto privateOwn = hostPrivate.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.IsSelf == 1; });
    ASSERT_TRUE(privateOwn);
    EXPECT_FALSE(demo.WaitFor<OnOpenVideo>({}, 300)) << "demo was never let in to the private mic";

    MediaPeer publicSender(publicOwn->Port, publicOwn->Token), privateSender(privateOwn->Port, privateOwn->Token);
    MediaPeer atGiven(publicSeen->Port, publicSeen->Token), atPrivate(privateOwn->Port, publicSeen->Token);
    publicSender.Send(sdk::TMediaKind::Publish);
    privateSender.Send(sdk::TMediaKind::Publish);
    Counts heard; // the private mic's media are numbered from kStrangerSeq
    size_t sent = 0;
    uint32_t seq = 1, privateSeq = kStrangerSeq;
    Every20Ms(3820, [&](int t) {
        if (t % 1000 == 0) {
            atGiven.Send(sdk::TMediaKind::Hello);
            atPrivate.Send(sdk::TMediaKind::Hello);
        }
        publicSender.Send(sdk::TMediaKind::Video, seq++, 400);
        privateSender.Send(sdk::TMediaKind::Video, privateSeq++, 400);
        ++sent;
        heard.Add(atGiven.Receive(0));
        heard.Add(atPrivate.Receive(0));
    });
    heard.Add(atGiven.Receive(100));
    heard.Add(atPrivate.Receive(0));
    std::printf("two mics of one account: each sent %zu; demo got %zu of the public mic's, %zu of the private "
                "mic's\n",
                sent, heard.holder, heard.stranger);
    RecordProperty("private_mic_packets_at_demo", int(heard.stranger));
    RecordProperty("public_mic_packets_at_demo", int(heard.holder));
    EXPECT_EQ(heard.stranger, 0u);
    EXPECT_GE(heard.holder, sent * 9 / 10);
    EXPECT_EQ(srv.Stop(SIGTERM), 0);
}

// Eighty accounts signed in from five addresses (sixteen each, as behind
// carrier addresses) enter a room with a public mic and say Hello with their
// passes, first and all along. Two members come in after them, one from a
// puppets' address (the same NAT) and one from a sixth: both hear the mic.
TEST(RelayAttack, PuppetsOfAFewAddressesLeaveAPublicMicsPlacesToMembers)
{
    constexpr int kPuppets = 80;
    const char* const from[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    const int32_t holderID = 1, sameNatID = kPuppets + 2, elsewhereID = kPuppets + 3;
    servertest::crowd::CrowdData data(elsewhereID);
    servertest::crowd::ServerProcess srv;
    ASSERT_TRUE(srv.Start(servertest::BinDir() + "quenlo-server", data.folder));
    const uint16_t room = srv.Port("room");

    servertest::EngineClient holder;
    ASSERT_TRUE(holder.Enter(room, 1001, holderID, "pw"));
    ASSERT_TRUE(holder.Send(TakeMic{1}));
    const auto own = holder.WaitFor<OnOpenVideo>([](const OnOpenVideo& v) { return v.IsSelf == 1; });
    ASSERT_TRUE(own);
    MediaPeer sender(own->Port, own->Token);
    sender.Send(sdk::TMediaKind::Publish);

    std::vector<std::unique_ptr<servertest::EngineClient>> accounts;
    std::vector<std::unique_ptr<MediaPeer>> puppets;
    for (int32_t id = 2; id < 2 + kPuppets; ++id) {
        accounts.push_back(std::make_unique<servertest::EngineClient>());
        ASSERT_TRUE(accounts.back()->Enter(room, 1001, id, "pw")) << id;
        const auto v = accounts.back()->WaitFor<OnOpenVideo>([&](const OnOpenVideo& o) { return o.UserID == holderID; });
        ASSERT_TRUE(v) << id;
        puppets.push_back(std::make_unique<MediaPeer>(v->Port, v->Token, 0, from[id % 5]));
        puppets.back()->Send(sdk::TMediaKind::Hello);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    servertest::EngineClient sameNat, elsewhere;
    std::vector<std::unique_ptr<MediaPeer>> listeners;
    for (auto [client, id, addr] : {std::tuple{&sameNat, sameNatID, "127.0.0.1"},
                                    std::tuple{&elsewhere, elsewhereID, "127.0.0.6"}}) {
        ASSERT_TRUE(client->Enter(room, 1001, id, "pw"));
        const auto seen = client->WaitFor<OnOpenVideo>([&](const OnOpenVideo& o) { return o.UserID == holderID; });
        ASSERT_TRUE(seen);
        listeners.push_back(std::make_unique<MediaPeer>(seen->Port, seen->Token, 0, addr));
    }

    size_t sent = 0, puppetsHeard = 0;
    size_t heard[2] = {0, 0};
    uint32_t seq = 1;
    Every20Ms(3820, [&](int t) {
        if (t % 1000 == 0) {
            for (auto& p : puppets)
                p->Send(sdk::TMediaKind::Hello);
            for (auto& l : listeners)
                l->Send(sdk::TMediaKind::Hello);
        }
        sender.Send(sdk::TMediaKind::Video, seq++, 400);
        ++sent;
        for (int i = 0; i < 2; ++i)
            heard[i] += listeners[size_t(i)]->Receive(0).size();
        for (auto& p : puppets)
            puppetsHeard += p->Receive(0).size();
    });
    for (int i = 0; i < 2; ++i)
        heard[i] += listeners[size_t(i)]->Receive(100).size();
    std::printf("%d accounts from 5 addresses: the mic sent %zu; the member behind a puppets' address got %zu, the "
                "member from a sixth %zu; the accounts %zu in all\n",
                kPuppets, sent, heard[0], heard[1], puppetsHeard);
    RecordProperty("same_address_member_packets", int(heard[0]));
    RecordProperty("other_address_member_packets", int(heard[1]));
    EXPECT_GE(heard[0], sent * 9 / 10);
    EXPECT_GE(heard[1], sent * 9 / 10);
    EXPECT_EQ(srv.Stop(SIGTERM), 0);
}

} // namespace
