/*
 * Runs a DemoServer on real connections and checks what each member's client is told. Most tests
 * take a fresh server from the fixture, enter one or more EngineClients, send engine messages and
 * wait for the messages the server pushes back. Absence is checked by waiting a short bounded time
 * for a message that must not come. The flood test sets up its own server, because it needs other
 * accounts, a seal catalogue and a long chat interval before Start. Clients must have entered
 * before a test relies on what they hear.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "libs/sdk/EntryRules.h"
#include "support/TestClient.h"
#include "libs/sdk/ClientEngine.h"
#include "server/DemoServer.h"

using namespace sdk::engine;
using servertest::EngineClient;

namespace {

// Gives each test its own data folder and running server, so gold spent or members entered in one
// test cannot show up in the next.
class RoomServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server::DemoServerOptions o;
        o.DataFolder = data.Folder();
        o.CatalogueFolder = data.Folder();
        // No pause is asked between lines here; with an interval, the tests that send two lines or
        // a line and a gift in a row would be refused for pace.
        o.MinChatIntervalMs = 0;
        std::string err;
        ASSERT_TRUE(srv.Start(o, &err)) << err;
        // One listening port serves the tests of both rooms 1001 and 1002. at(0) throws instead of
        // reading past the end if the server reports no port.
        port = srv.RoomPorts().at(0);
    }
    // Both the type and the text must match, so a notice quoting the same words does not count as
    // the public line. A wait that runs out gives false.
    bool HasLine(EngineClient& c, const std::string& part, int type)
    {
        return c.WaitFor<OnChatMessage>([&](const OnChatMessage& m) {
                   return m.MsgType == type && m.Html.find(part) != std::string::npos;
               }).has_value();
    }
    // Declared before srv, so it is destroyed after it: the server is gone before the object that
    // owns its folder.
    servertest::FixtureData data;
    server::DemoServer srv;
    uint16_t port = 0;
};

sdk::TMyUserRec Record(const MyInfo& m)
{
    sdk::TMyUserRec r;
    // Copied out of the message's bytes rather than cast, which avoids reading a packed record
    // through a wrongly typed or misaligned pointer.
    std::memcpy(&r, m.Record.data(), sizeof r);
    return r;
}

} // namespace

TEST_F(RoomServer, TwoMembersSeeEachOtherChatGiveAndLeave)
{
    EngineClient alice, bob;
    ASSERT_TRUE(alice.Enter(port, 1001, 10001, "pw1"));
    // Alice learnt her own record, the room and the bot already inside.
    auto me = alice.WaitFor<MyInfo>();
    ASSERT_TRUE(me);
    // Packed fields are read as values (+x): a reference would be misaligned.
    EXPECT_EQ(+Record(*me).UserID, 10001);
    EXPECT_EQ(Record(*me).NickName.Get(), "Alice");
    EXPECT_EQ(+Record(*me).Gold, 100);
    EXPECT_TRUE(alice.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 20001; }));
    EXPECT_TRUE(alice.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 10001; }));

    ASSERT_TRUE(bob.Enter(port, 1001, 10002, "pw2"));
    // A newcomer is told of those already inside, while those inside are told of the newcomer; the
    // next check is the other half.
    EXPECT_TRUE(bob.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 10001; }));
    EXPECT_TRUE(alice.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 10002 && e.NickName == "Bob"; }));
    EXPECT_TRUE(HasLine(alice, "Bob", sdk::cmtInOut));
    // Alice, Bob and the bot 20001.
    EXPECT_EQ(srv.MemberCount(1001), 3);

    // Public chat both ways.
    SendChat hi;
    hi.Html = "hello bob";
    ASSERT_TRUE(alice.Send(hi));
    EXPECT_TRUE(HasLine(bob, "hello bob", sdk::cmtPublic));
    EXPECT_TRUE(HasLine(alice, "hello bob", sdk::cmtPublic));
    SendChat back;
    back.Html = "hi alice";
    ASSERT_TRUE(bob.Send(back));
    EXPECT_TRUE(HasLine(alice, "hi alice", sdk::cmtPublic));

    // A private line reaches the two of them only, and asks the receiver for an
    // automatic reply unless it is one.
    SendChat whisper;
    whisper.ToUserID = 10002;
    whisper.ToNickName = "Bob";
    whisper.Stealthily = 1;
    whisper.Html = "secret";
    ASSERT_TRUE(alice.Send(whisper));
    auto got = bob.WaitFor<OnChatMessage>([](const OnChatMessage& m) { return m.Html.find("secret") != std::string::npos; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Public, 0);
    EXPECT_EQ(got->MsgType, sdk::cmtPrivate);
    EXPECT_TRUE(bob.WaitFor<OnAutoReply>([](const OnAutoReply& a) { return a.FromUserID == 10001; }));
    // The copy keeps Stealthily = 1, so the answer is private as well; only the receiver, the text
    // and the AutoReply mark change.
    SendChat reply = whisper;
    reply.ToUserID = 10001;
    reply.AutoReply = 1;
    reply.Html = "away";
    ASSERT_TRUE(bob.Send(reply));
    EXPECT_TRUE(HasLine(alice, "away", sdk::cmtPrivate));
    // Were a marked reply to ask for a reply in turn, two members who are both away would answer
    // each other without end.
    EXPECT_FALSE(alice.WaitFor<OnAutoReply>({}, 200));

    // A gift of 3 roses (10 gold each) moves money: 30 gold off Alice, half as points to Bob.
    ASSERT_TRUE(alice.Send(SendGift{10002, 101, 3, ""}));
    auto money = alice.WaitFor<OnMoneyChanged>();
    ASSERT_TRUE(money);
    // 100 at the start less 3 x 10.
    EXPECT_EQ(money->Gold, 70);
    auto bobMoney = bob.WaitFor<OnMoneyChanged>();
    ASSERT_TRUE(bobMoney);
    // The rose pays its receiver in points only, 30 / 2 = 15, so Bob's gold stays at his account's
    // 50.
    EXPECT_EQ(bobMoney->Gold, 50);
    EXPECT_EQ(bobMoney->Points, 15);
    auto rec = bob.WaitFor<OnGiftRecord>();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->FromUserID, 10001);
    EXPECT_EQ(rec->Count, 3);
    EXPECT_EQ(rec->Cost, 30);
    EXPECT_TRUE(HasLine(bob, "Rose", sdk::cmtGift));
    // More than she has: refused, nothing moves.
    ASSERT_TRUE(alice.Send(SendGift{10002, 101, 8, ""}));
    // Eight roses cost 80 against the 70 left. Bob's earlier OnMoneyChanged was already taken by
    // the wait above, so the next check looks for a new one.
    EXPECT_TRUE(alice.WaitFor<OnChatMessage>([](const OnChatMessage& m) { return m.MsgType == sdk::cmtNotice; }));
    EXPECT_FALSE(bob.WaitFor<OnMoneyChanged>({}, 200));

    // Bob leaves; Alice sees it.
    ASSERT_TRUE(bob.Send(LeaveRoom{}));
    EXPECT_TRUE(alice.WaitFor<OnUserLeave>([](const OnUserLeave& l) { return l.UserID == 10002; }));
    EXPECT_EQ(srv.MemberCount(1001), 2);
}

// Each case spoils one thing about an entry and expects a refusal with a reason that ends the
// client's retries.
TEST_F(RoomServer, EntryIsRefusedWithAReason)
{
    // The port here is the one the client claims in its message, not the one it connects to: 31001
    // goes with room 1001 and 31002 with 1002, so the fifth case names a real port that belongs to
    // the other room.
    struct Case {
        const char* what;
        int32_t room, user;
        std::string password, roomPassword;
        uint16_t port;
    } cases[] = {
        {"unknown room", 4242, 10001, "pw1", "", 34242},
        {"wrong login password", 1001, 10001, "nope", "", 31001},
        {"locked room, no password", 1002, 10001, "pw1", "", 31002},
        {"locked room, wrong password", 1002, 10001, "pw1", "guess", 31002},
        {"port of another room", 1001, 10001, "pw1", "", 31002},
        {"a bot's account", 1001, 20001, "nologin", "", 31001},
    };
    for (const Case& c : cases) {
        EngineClient cl;
        ASSERT_TRUE(cl.Connect(port));
        // Built by hand so that the claimed port and either password can be wrong; the login
        // password travels as its MD5 and the room's as plain text.
        EnterRoom e{c.room, c.user, c.roomPassword, servertest::Md5(c.password), c.port, 0};
        ASSERT_TRUE(cl.Send(e));
        auto failed = cl.WaitFor<OnEnterRoomFailed>();
        ASSERT_TRUE(failed) << c.what;
        EXPECT_FALSE(failed->Reason.empty());
        // In the words the client knows no retry changes: its reconnect ends there.
        EXPECT_EQ(sdk::ClassifyEntryRefusal(failed->Reason), sdk::TEntryRefusal::Lasting) << c.what;
        EXPECT_FALSE(cl.WaitFor<OnEnterRoom>({}, 100)) << c.what;
    }
    EngineClient ok;
    // The same account and room as in the locked cases, now with the right password, which shows
    // that the password alone caused those refusals.
    EXPECT_TRUE(ok.Enter(port, 1002, 10001, "pw1", "secret"));
    // The room's master needs no room password.
    EngineClient master;
    EXPECT_TRUE(master.Enter(port, 1002, 10003, "pw3"));
}

// A member whose socket just closes must leave the room as one who sends LeaveRoom does, and a
// frame the server cannot accept must end its connection.
TEST_F(RoomServer, ClosedConnectionLeavesAndBadFramesClose)
{
    EngineClient alice;
    ASSERT_TRUE(alice.Enter(port, 1001, 10001, "pw1"));
    {
        EngineClient bob;
        ASSERT_TRUE(bob.Enter(port, 1001, 10002, "pw2"));
        ASSERT_TRUE(alice.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 10002; }));
    } // Bob's socket closes
    EXPECT_TRUE(alice.WaitFor<OnUserLeave>([](const OnUserLeave& l) { return l.UserID == 10002; }));

    // The explicit length of 6 keeps the zero bytes: built from the bare literal, the second
    // string would stop after its first byte.
    const std::string bad[] = {
        EncodeFrame(OnShake{}),                     // a server message from a client
        std::string("\x02\x00\x00\x00\x63\x00", 6), // unknown id
        std::string("\xFF\xFF\xFF\x7F\x01\x00", 6), // absurd length
    };
    // Each frame gets a connection of its own, since the one before it is expected to be closed.
    for (const std::string& b : bad) {
        EngineClient c;
        ASSERT_TRUE(c.Connect(port));
        ASSERT_TRUE(c.SendRaw(b));
        EXPECT_TRUE(c.Closed());
    }
}

// A text of exactly the frame's limit is a good frame: the line is refused
// as too long for chat, the connection stays.
TEST_F(RoomServer, ATextAtTheFramesLimitKeepsTheConnection)
{
    EngineClient alice, bob;
    ASSERT_TRUE(alice.Enter(port, 1001, 10001, "pw1"));
    ASSERT_TRUE(bob.Enter(port, 1001, 10002, "pw2"));
    SendChat full;
    full.Html = std::string(kMaxText, 'a');
    // Guards the test itself: if encoding cut the text short, the frame would be under the limit
    // and the rest would prove nothing.
    ASSERT_EQ(EncodeFrame(full).size(), EncodeFrame(SendChat{}).size() + kMaxText) << "sent whole";
    ASSERT_TRUE(alice.Send(full));
    SendChat after;
    after.Html = "after the long one";
    ASSERT_TRUE(alice.Send(after));
    // A line sent after the long one on the same connection arrives, so the server neither closed
    // it nor lost its place in the stream.
    EXPECT_TRUE(HasLine(bob, "after the long one", sdk::cmtPublic));
    EXPECT_TRUE(HasLine(alice, "after the long one", sdk::cmtPublic));
}

// One account holds one place in a room: the later connection takes it and the earlier one is told
// it is disconnected.
TEST_F(RoomServer, SecondEntryOfTheSameUserReplacesTheFirst)
{
    EngineClient first, second;
    ASSERT_TRUE(first.Enter(port, 1001, 10001, "pw1"));
    ASSERT_TRUE(second.Enter(port, 1001, 10001, "pw1"));
    auto d = first.WaitFor<OnDisconnect>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Kind, 0);
    // The bot and a single Alice; 3 would mean that the replaced entry was still counted.
    EXPECT_EQ(srv.MemberCount(1001), 2);
}

// Each StepBots call plays the next step of the script, so the test waits for one step's effect
// before it asks for the next. The fourth call brings the bot back after its leave.
TEST_F(RoomServer, BotsFollowTheirScriptStepByStep)
{
    EngineClient alice;
    ASSERT_TRUE(alice.Enter(port, 1001, 10001, "pw1"));
    srv.StepBots(); // say
    EXPECT_TRUE(HasLine(alice, "hello from bot", sdk::cmtPublic));
    srv.StepBots(); // a rose for Alice
    auto rec = alice.WaitFor<OnGiftRecord>();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->FromUserID, 20001);
    EXPECT_EQ(rec->ToUserID, 10001);
    srv.StepBots(); // leave
    EXPECT_TRUE(alice.WaitFor<OnUserLeave>([](const OnUserLeave& l) { return l.UserID == 20001; }));
    srv.StepBots(); // enter again
    EXPECT_TRUE(alice.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 20001; }));
}

// A VIP member floods dice, seals on and off, and requests to watch a
// consenting holder's private mic, while the holder listens: each kind
// reaches the holder once an interval, however much is sent, and the holder
// stays connected and heard.
TEST(RoomServerFlood, DiceSealsAndRequestsReachTheListenerAtTheirPace)
{
    servertest::FixtureData data;
    // Written before Start, over the fixture's own accounts. Level 1010 lets Alice roll dice, and
    // her million gold covers the seals, so what holds her back is the pace and not a rule or the
    // price.
    std::ofstream(data.Folder() + "accounts.ini") << "[10001]\nName=alice\nPassword=pw1\nNickName=Alice\nRole=1\n"
                                                     "Level=1010\nGold=1000000\n\n"
                                                     "[10002]\nName=bob\nPassword=pw2\nNickName=Bob\nRole=1\n"
                                                     "Level=100\nGold=0\n";
    std::filesystem::create_directory(data.Folder() + "Seal");
    std::ofstream(data.Folder() + "Seal/seal.ini") << "[Count]\nCount=1\n[1]\nID=101\nType=1\nName=Smile\nValue=100\n";
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.CatalogueFolder = data.Folder();
    // A full minute, so that a run shorter than that can let through just one act of each kind.
    o.MinChatIntervalMs = 60000;
    server::DemoServer srv;
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    const uint16_t port = srv.RoomPorts().at(0);

    EngineClient alice, bob;
    ASSERT_TRUE(bob.Enter(port, 1001, 10002, "pw2"));
    ASSERT_TRUE(alice.Enter(port, 1001, 10001, "pw1"));
    ASSERT_TRUE(bob.Send(TakeMic{4})); // a private mic that asks before it is watched
    // Waits until the mic is known to be open; a request sent earlier would find no private mic
    // and be refused for that instead.
    ASSERT_TRUE(alice.WaitFor<OnUserMicState>([](const OnUserMicState& m) { return m.UserID == 10002; }));

    // 5 x 100 gives 500 of each of the four kinds, 2000 frames besides the markers.
    constexpr int kRounds = 5, kEach = 100;
    for (int round = 0; round < kRounds; ++round) {
        std::string batch;
        for (int i = 0; i < kEach; ++i) {
            batch += EncodeFrame(RollDice{3});
            batch += EncodeFrame(PutSeal{10002, 1101, "Bob"});
            batch += EncodeFrame(ClearSeal{10002, "Bob"});
            batch += EncodeFrame(RequestPrivateVideo{10002});
        }
        batch += EncodeFrame(AddFavorite{}); // answered to her alone, after the rest
        ASSERT_TRUE(alice.SendRaw(batch));
        // The answer to the marker shows that the server has worked through the whole batch, so
        // rounds do not pile up. The wait is long because Alice's own refusals may come first.
        ASSERT_TRUE(alice.WaitFor<OnChatMessage>(
            [](const OnChatMessage& m) { return m.Html == "已将本房间加入收藏。"; }, 20000))
            << "round " << round;
    }
    // Bob's own line comes back after all that reached him.
    SendChat line;
    // Bob's first line in this room, so the minute's interval does not refuse it.
    line.Html = "bob-still-here";
    ASSERT_TRUE(bob.Send(line));
    ASSERT_TRUE(bob.WaitFor<OnChatMessage>(
        [](const OnChatMessage& m) { return m.Html.find("bob-still-here") != std::string::npos; }, 20000))
        << "the listener is still served";
    size_t dice = 0, seals = 0, prompts = 0;
    // Counts over everything Bob received, not just what the waits above picked out. It must
    // follow the wait for his own line, or late messages would be missed.
    for (const Message& m : bob.Seen()) {
        if (const auto* c = std::get_if<OnChatMessage>(&m)) {
            dice += c->Html.find("掷骰子") != std::string::npos;
            prompts += c->Html.find("请求连接您的私麦") != std::string::npos;
        }
        seals += std::holds_alternative<OnUserSealChanged>(m);
    }
    std::printf("flood: %d dice, %d seals, %d seal removals, %d requests sent; the listener got %zu dice lines, "
                "%zu seal changes, %zu requests\n",
                kRounds * kEach, kRounds * kEach, kRounds * kEach, kRounds * kEach, dice, seals, prompts);
    EXPECT_EQ(dice, 1u);
    // One for 500 seals and 500 removals together: putting on and taking off share a pace, so the
    // first seal holds back the removal right after it.
    EXPECT_EQ(seals, 1u);
    // The first request also stays unanswered, and a member with a request waiting does not prompt
    // the holder again.
    EXPECT_EQ(prompts, 1u);
}
