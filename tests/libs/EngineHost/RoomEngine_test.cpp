// The room engine against the real demo service on loopback: entering,
// chatting, gifts and leaving between two engines; the server going away
// and coming back; the engine released from inside its own callback; and
// what a broken server sends.
#include "support/PendingCalls.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "support/EngineTest.h"
#include "libs/sdk/HostApplication.h"
#include "libs/sdk/EngineProtocol.h"

using namespace enginetest;

namespace {

class RoomEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.createEngine);
        svc = std::make_unique<Service>(data.Path());
        ASSERT_TRUE(svc->ok);
        lib.SetRoomPort(svc->roomPort);
    }
    void TearDown() override
    {
        for (sdk::IClientEngine* e : engines)
            if (e) {
                e->CloseEngine();
                e->Release();
            }
        Pump(50);
    }
    sdk::IClientEngine* Enter(RecordingSink& sink, int32_t user, const std::string& pw)
    {
        engines.push_back(EnterAs(lib, sink, user, pw));
        return engines.back();
    }

    DataFolder data;
    Library lib;
    std::unique_ptr<Service> svc;
    std::vector<sdk::IClientEngine*> engines;
};

// A listener on an ephemeral port that hands each accepted connection to fn
// on a thread of its own.
class FakeServer {
public:
    explicit FakeServer(std::function<void(int fd)> fn) : fn_(std::move(fn))
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            const int c = accept(fd_, nullptr, nullptr);
            if (c >= 0) {
                fn_(c);
                close(c);
            }
        });
    }
    ~FakeServer()
    {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    uint16_t port = 0;

private:
    int fd_ = -1;
    std::function<void(int)> fn_;
    std::thread thread_;
};

void SendBytes(int fd, const std::string& s) { (void)!send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

// Reads until the peer closes (or a second passes).
void Drain(int fd)
{
    timeval tv{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[4096];
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
}

} // namespace

TEST_F(RoomEngine, TwoEnginesMeetChatGiveAndLeave)
{
    RecordingSink alice, bob;
    sdk::IClientEngine* a = Enter(alice, 10001, "pw1");
    ASSERT_TRUE(alice.WaitFor("Enter 1001 Open 100 5"));
    // The own record and the room's are in place by the time of entry.
    EXPECT_EQ(+a->GetMyInfo()->UserID, 10001);
    EXPECT_EQ(a->GetMyInfo()->NickName.Get(), "Alice");
    EXPECT_EQ(+a->GetMyInfo()->Gold, 100);
    EXPECT_EQ(+a->GetRoomInfo()->RoomID, 1001);
    EXPECT_EQ(+a->GetRoomInfo()->MasterID, 10003);
    EXPECT_EQ(a->GetRoomInfo()->RoomName.Get(), "Open");
    EXPECT_TRUE(alice.Has("UserEnter 10001 Alice"));
    EXPECT_TRUE(alice.Has("UserEnter 20001 Bot"));

    sdk::IClientEngine* b = Enter(bob, 10002, "pw2");
    ASSERT_TRUE(bob.WaitFor("Enter 1001 Open 50 0"));
    EXPECT_TRUE(bob.Has("UserEnter 10001 Alice"));
    EXPECT_TRUE(alice.WaitFor("UserEnter 10002 Bob"));

    const size_t ma = alice.Count(), mb = bob.Count();
    a->SendChat(0, "", 0, 0, "hello bob");
    EXPECT_TRUE(bob.WaitFor("Chat 1 1 ", 5000, mb));
    EXPECT_TRUE(bob.Has("hello bob", mb));
    EXPECT_TRUE(alice.WaitFor("hello bob", 5000, ma));
    b->SendChat(10001, "Alice", 1, 0, "psst alice");
    EXPECT_TRUE(alice.WaitFor("psst alice", 5000, ma));
    EXPECT_TRUE(alice.Has("Chat 0 2 ", ma));
    EXPECT_TRUE(alice.WaitFor("AutoReply 10002 Bob", 5000, ma));

    // Two roses at 10 gold: Alice pays 20, Bob earns 10 points.
    a->SendGift(10002, 101, 2, "");
    EXPECT_TRUE(alice.WaitFor("Money 80 5", 5000, ma));
    EXPECT_TRUE(bob.WaitFor("Money 50 10", 5000, mb));
    EXPECT_TRUE(alice.WaitFor("Gift 10001 10002 101 2 20 10", 5000, ma));
    EXPECT_TRUE(bob.WaitFor("Gift 10001 10002 101 2 20 10", 5000, mb));
    EXPECT_EQ(+a->GetMyInfo()->Gold, 80);
    EXPECT_EQ(+b->GetMyInfo()->Points, 10);

    // The own record follows what the server says of the own user.
    a->TakeMic(1);
    EXPECT_TRUE(alice.WaitFor("OpenVideo 1 10001 1 0", 5000, ma));
    EXPECT_TRUE(bob.WaitFor("OpenVideo 0 10001 1 0", 5000, mb));
    EXPECT_EQ(+a->GetMyInfo()->MicKind, 1);

    const size_t beforeLeave = bob.Count();
    b->LeaveRoom();
    EXPECT_TRUE(alice.WaitFor("UserLeave 10002", 5000, ma));
    Pump(100);
    // Leaving is quiet: no disconnection, no further lines.
    EXPECT_EQ(bob.Count(), beforeLeave);
}

TEST_F(RoomEngine, EntryFailuresReachTheSink)
{
    RecordingSink wrong, none, unreachable;
    Enter(wrong, 10001, "not the password");
    EXPECT_TRUE(wrong.WaitFor("EnterFailed "));
    EXPECT_FALSE(wrong.Has("Enter 1001"));

    sdk::IClientEngine* e = lib.NewEngine();
    engines.push_back(e);
    e->SetViewSink(&none);
    e->EnterRoom(1001, 10001, "", Md5Hex("pw1").c_str(), 31001, 0); // no server added
    EXPECT_TRUE(none.WaitFor("EnterFailed "));

    // A port nobody listens on.
    uint16_t closedPort;
    {
        FakeServer gone([](int) {});
        closedPort = gone.port;
    }
    lib.SetRoomPort(closedPort);
    Enter(unreachable, 10001, "pw1");
    EXPECT_TRUE(unreachable.WaitFor("EnterFailed "));
}

TEST_F(RoomEngine, ServerLossGivesReconnectKindToBothAndTheyReturn)
{
    // Each side acts as the room window does: on a loss of kind 1 it closes
    // and releases its engine inside the callback, makes a new one and keeps
    // trying to enter until the server is back.
    struct Room {
        const Library* lib;
        RecordingSink sink;
        sdk::IClientEngine* engine = nullptr;
        int32_t user;
        std::string pw;
        bool reconnecting = false;
        void Connect()
        {
            engine->ClearServers();
            engine->AddServer(kLoopback);
            engine->EnterRoom(1001, user, "", Md5Hex(pw).c_str(), 31001, 0);
        }
    };
    Room rooms[2] = {{&lib, {}, nullptr, 10001, "pw1"}, {&lib, {}, nullptr, 10002, "pw2"}};
    for (Room& r : rooms) {
        r.engine = lib.NewEngine();
        r.engine->SetViewSink(&r.sink);
        r.sink.onDisconnect = [&r](const char*, int32_t kind) {
            if (kind != 1)
                return;
            r.engine->CloseEngine();
            r.engine->Release();
            r.engine = r.lib->NewEngine();
            r.engine->SetViewSink(&r.sink);
            r.reconnecting = true;
        };
        r.Connect();
    }
    ASSERT_TRUE(rooms[0].sink.WaitFor("Enter 1001"));
    ASSERT_TRUE(rooms[1].sink.WaitFor("Enter 1001"));
    rooms[0].engine->SendChat(0, "", 0, 0, "before the fall");
    ASSERT_TRUE(rooms[1].sink.WaitFor("before the fall"));

    const uint16_t port = svc->roomPort;
    svc.reset(); // the room server goes away while both are inside
    ASSERT_TRUE(rooms[0].sink.WaitFor("Disconnect 1 "));
    ASSERT_TRUE(rooms[1].sink.WaitFor("Disconnect 1 "));
    EXPECT_TRUE(rooms[0].reconnecting && rooms[1].reconnecting);

    // Attempts while it is away fail and are tried again.
    const size_t mark0 = rooms[0].sink.Count();
    rooms[0].Connect();
    EXPECT_TRUE(rooms[0].sink.WaitFor("EnterFailed ", 5000, mark0));

    svc = std::make_unique<Service>(data.Path(), port);
    ASSERT_TRUE(svc->ok);
    size_t marks[2] = {rooms[0].sink.Count(), rooms[1].sink.Count()};
    for (Room& r : rooms)
        r.Connect(); // the reconnect timer's tick
    EXPECT_TRUE(PumpUntil(
        [&] {
            bool all = true;
            for (int i = 0; i < 2; ++i) {
                if (rooms[i].sink.Has("Enter 1001", marks[i]))
                    continue;
                all = false;
                if (rooms[i].sink.Has("EnterFailed", marks[i])) {
                    marks[i] = rooms[i].sink.Count();
                    rooms[i].Connect(); // the next tick
                }
            }
            return all;
        },
        10000));
    for (int i = 0; i < 2; ++i)
        marks[i] = rooms[i].sink.Count();
    rooms[1].engine->SendChat(0, "", 0, 0, "after the return");
    EXPECT_TRUE(rooms[0].sink.WaitFor("after the return", 5000, marks[0]));
    for (Room& r : rooms) {
        r.engine->CloseEngine();
        r.engine->Release();
    }
}

TEST_F(RoomEngine, ReleasedInsideItsOwnCallback)
{
    RecordingSink sink;
    sdk::IClientEngine* e = lib.NewEngine();
    int calls = 0;
    sink.onUserEnter = [&](int32_t) {
        if (calls++ == 0) {
            e->CloseEngine();
            e->Release();
            sink.forbidden = true; // nothing more may arrive
        }
    };
    e->SetViewSink(&sink);
    e->AddServer(kLoopback);
    e->EnterRoom(1001, 10001, "", Md5Hex("pw1").c_str(), 31001, 0);
    EXPECT_TRUE(PumpUntil([&] { return calls > 0; }));
    Pump(300);
    EXPECT_EQ(calls, 1);
}

TEST_F(RoomEngine, NoSinkCallAfterClose)
{
    RecordingSink alice, bob;
    sdk::IClientEngine* a = lib.NewEngine();
    a->SetViewSink(&alice);
    a->AddServer(kLoopback);
    a->EnterRoom(1001, 10001, "", Md5Hex("pw1").c_str(), 31001, 0);
    ASSERT_TRUE(alice.WaitFor("Enter 1001"));
    sdk::IClientEngine* b = Enter(bob, 10002, "pw2");
    ASSERT_TRUE(bob.WaitFor("Enter 1001"));
    ASSERT_TRUE(alice.WaitFor("UserEnter 10002"));
    for (int i = 0; i < 20; ++i)
        b->SendChat(0, "", 0, 0, ("line " + std::to_string(i)).c_str());
    // Bob's lines reach Alice's engine and wait in the queue, unpumped: each
    // line is one call for Alice and one for Bob's own echo.
    ASSERT_TRUE(testutil::WaitForPendingCalls(40, std::chrono::seconds(10))) << "the lines never reached the engines";
    a->CloseEngine();
    alice.forbidden = true;
    Pump(300);
    a->Release();
    EXPECT_TRUE(bob.WaitFor("line 19"));
}

TEST_F(RoomEngine, BrokenServersAreReportedNotTrusted)
{
    using namespace sdk::engine;
    // Garbage before the entry is answered: the entry fails.
    {
        FakeServer garbage([](int fd) {
            SendBytes(fd, std::string("\xff\xff\xff\x7f\x01\x00junk", 10));
            Drain(fd);
        });
        lib.SetRoomPort(garbage.port);
        RecordingSink sink;
        Enter(sink, 10001, "pw1");
        EXPECT_TRUE(sink.WaitFor("EnterFailed "));
    }
    // An own record with an impossible name length, the entry, then a frame
    // of an operation (servers never send those): the record is cut to its
    // field and the connection counts as lost.
    {
        FakeServer bad([](int fd) {
            sdk::TMyUserRec rec{};
            rec.UserID = 4242;
            rec.NickName.Set("Alice");
            rec.NickName.Length = 250;
            MyInfo mi;
            std::memcpy(mi.Record.data(), &rec, sizeof rec);
            SendBytes(fd, EncodeFrame(mi) + EncodeFrame(OnEnterRoom{"Fake", 1001, 1, 2, 3}));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            SendBytes(fd, EncodeFrame(SendChat{0, "", 0, 0, "not from a server"}));
            Drain(fd);
        });
        lib.SetRoomPort(bad.port);
        RecordingSink sink;
        sdk::IClientEngine* e = Enter(sink, 10001, "pw1");
        ASSERT_TRUE(sink.WaitFor("Enter 1001 Fake"));
        EXPECT_EQ(+e->GetMyInfo()->NickName.Length, 99);
        EXPECT_EQ(+e->GetMyInfo()->UserID, 10001);
        EXPECT_TRUE(sink.WaitFor("Disconnect 1 "));
    }
}

// What the connection of an earlier entry delivered and the view has not
// seen yet is dropped once the engine enters again.
TEST_F(RoomEngine, AnEarlierEntrysNewsIsDroppedByANewEntry)
{
    using namespace sdk::engine;
    FakeServer old([](int fd) {
        SendBytes(fd, EncodeFrame(OnEnterRoom{"OldRoom", 4242, 1, 2, 3}) +
                          EncodeFrame(OnChatMessage{"old line", 1, sdk::cmtPublic}));
        Drain(fd);
    });
    lib.SetRoomPort(old.port);
    RecordingSink sink;
    sdk::IClientEngine* e = Enter(sink, 10001, "pw1");
    ASSERT_TRUE(testutil::WaitForPendingCalls(2, std::chrono::seconds(10))) << "the old room's news never came";
    lib.SetRoomPort(svc->roomPort);
    e->EnterRoom(1001, 10001, "", Md5Hex("pw1").c_str(), 31001, 0);
    ASSERT_TRUE(sink.WaitFor("Enter 1001 "));
    EXPECT_FALSE(sink.Has("OldRoom"));
    EXPECT_FALSE(sink.Has("old line"));
}

TEST_F(RoomEngine, OverlongTextIsNotSentAndCostsNothing)
{
    RecordingSink alice, bob;
    sdk::IClientEngine* a = Enter(alice, 10001, "pw1");
    Enter(bob, 10002, "pw2");
    ASSERT_TRUE(alice.WaitFor("Enter 1001"));
    ASSERT_TRUE(bob.WaitFor("Enter 1001"));
    const std::string huge(sdk::engine::kMaxText + 1, 'x');
    a->SendChat(0, "", 0, 0, huge.c_str());
    a->SendChat(0, "", 0, 0, "still here");
    EXPECT_TRUE(bob.WaitFor("still here"));
    EXPECT_FALSE(alice.Has("Disconnect"));
}

TEST_F(RoomEngine, KickIsFinalAndOperationsAfterCloseAreHarmless)
{
    RecordingSink boss, bob;
    sdk::IClientEngine* master = Enter(boss, 10003, "pw3");
    sdk::IClientEngine* b = Enter(bob, 10002, "pw2");
    ASSERT_TRUE(boss.WaitFor("Enter 1001"));
    ASSERT_TRUE(bob.WaitFor("Enter 1001"));
    ASSERT_TRUE(boss.WaitFor("UserEnter 10002"));
    master->KickUser(1, 10002);
    EXPECT_TRUE(bob.WaitFor("Disconnect 0 "));
    Pump(200);
    // The server said it was over: no reconnecting loss follows.
    EXPECT_FALSE(bob.Has("Disconnect 1"));

    b->CloseEngine();
    bob.forbidden = true;
    b->SendChat(0, "", 0, 0, "ghost");
    b->AddServer(kLoopback);
    b->EnterRoom(1001, 10002, "", Md5Hex("pw2").c_str(), 31001, 0);
    EXPECT_NE(b->GetMyInfo(), nullptr);
    Pump(200);
    EXPECT_FALSE(boss.Has("ghost"));
}

TEST_F(RoomEngine, EverySinkEventIsRaisedFromItsMessage)
{
    using namespace sdk::engine;
    std::string frames;
    frames += EncodeFrame(OnEnterRoom{"R", 1001, 7, 8, 9});
    frames += EncodeFrame(OnChatMessage{"hi", 1, 1});
    frames += EncodeFrame(OnMoneyChanged{11, 12});
    frames += EncodeFrame(OnRollingTip{"tip"});
    frames += EncodeFrame(OnRoomNote{"note"});
    frames += EncodeFrame(OnHornMessage{"horn"});
    frames += EncodeFrame(OnUserEnter{5, "Eve", 1, 2, 3, 4, 0, 1, 0, 0, 6});
    frames += EncodeFrame(OnUserMicState{5, 3});
    frames += EncodeFrame(OnUserRoleChanged{5, 29});
    frames += EncodeFrame(OnUserRenamed{5, "Eva", 4});
    frames += EncodeFrame(OnUserDetail{5, 13, 14, 15});
    frames += EncodeFrame(OnRoomNameChanged{1001, "New"});
    frames += EncodeFrame(OnOpenVideo{1, 5, "Eva", 2, sdk::kFloatingFrameBit, kLoopback, kLoopback, 3});
    frames += EncodeFrame(OnCloseVideo{5, 2});
    frames += EncodeFrame(OnPrivateMicCut{5, "Eva"});
    frames += EncodeFrame(OnAutoReply{5, "Eva"});
    frames += EncodeFrame(OnColorWordMessage{"a", "b", "\\ColorWord3", 5, 6, 1, 2, 3, 4, 0, 0});
    frames += EncodeFrame(OnUserChatBanned{5, 1});
    frames += EncodeFrame(OnGiftRecord{5, 6, "a", "b", 101, 1, 2, "Rose", 20, 10});
    frames += EncodeFrame(OnPersonMicChanged{5, "Eva", 1, 2, 1});
    frames += EncodeFrame(OnUserSealChanged{5, 17});
    frames += EncodeFrame(OnShake{});
    frames += EncodeFrame(OnHideStealthRoles{});
    frames += EncodeFrame(OnUserLeave{5});
    frames += EncodeFrame(OnDisconnect{"bye", 0});
    FakeServer fake([&](int fd) {
        SendBytes(fd, frames);
        Drain(fd);
    });
    lib.SetRoomPort(fake.port);
    RecordingSink sink;
    Enter(sink, 10001, "pw1");
    ASSERT_TRUE(sink.WaitFor("Disconnect 0 bye"));
    const std::vector<std::string> expected = {
        "Enter 1001 R 7 8 9",   "Chat 1 1 hi",         "Money 11 12",        "Tip tip",
        "Note note",            "Horn horn",           "UserEnter 5 Eve 2",  "Mic 5 3",
        "Role 5 29",            "Renamed 5 Eva 4",     "Detail 5 13 14 15",  "RoomName 1001 New",
        "OpenVideo 1 5 2 -32768", "CloseVideo 5 2",    "MicCut 5 Eva",       "AutoReply 5 Eva",
        "ColorWord 5 \\ColorWord3", "ChatBanned 5 1",  "Gift 5 6 101 2 20 10", "PersonMic 5 1",
        "Seal 5 17",            "Shake",               "HideStealth",        "UserLeave 5",
        "Disconnect 0 bye",
    };
    EXPECT_EQ(sink.lines, expected);
}

namespace {

std::mutex gLogLock;
std::vector<std::string> gLogLines;
void KeepLogLine(const char* text)
{
    std::lock_guard g(gLogLock);
    gLogLines.push_back(text);
}

} // namespace

// The AV control connects its UDP socket to the address a stream is at and
// sends there: a room may name only its own server. A stream anywhere else
// (a third party, no address, or a second line's address elsewhere) never
// reaches the view, so no socket is pointed at it; the log says why.
TEST_F(RoomEngine, AStreamAtAnAddressNotTheRoomsIsRefusedAndLogged)
{
    using namespace sdk::engine;
    const uint32_t elsewhere = inet_addr("192.0.2.7");
    std::string frames;
    frames += EncodeFrame(OnEnterRoom{"R", 1001, 7, 8, 9});
    frames += EncodeFrame(OnOpenVideo{0, 5, "ours", 1, 0, kLoopback, 0, 4000, 1});
    frames += EncodeFrame(OnOpenVideo{0, 6, "third", 1, 1, elsewhere, 0, 4000, 1});
    frames += EncodeFrame(OnOpenVideo{0, 7, "line 2", 1, 2, kLoopback, elsewhere, 4000, 1});
    frames += EncodeFrame(OnOpenVideo{0, 8, "none", 2, sdk::kFloatingFrameBit, 0, 0, 4000, 1});
    frames += EncodeFrame(OnOpenVideo{0, 9, "both ours", 2, sdk::kFloatingFrameBit, kLoopback, kLoopback, 4000, 1});
    frames += EncodeFrame(OnDisconnect{"bye", 0});
    FakeServer fake([&](int fd) {
        SendBytes(fd, frames);
        Drain(fd);
    });
    lib.SetRoomPort(fake.port);
    {
        std::lock_guard g(gLogLock);
        gLogLines.clear();
    }
    sdk::SetHostLog(&KeepLogLine);
    RecordingSink sink;
    Enter(sink, 10001, "pw1");
    const bool ended = sink.WaitFor("Disconnect 0 bye");
    sdk::SetHostLog(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"Enter 1001 R 7 8 9", "OpenVideo 0 5 1 0",
                                                    "OpenVideo 0 9 2 -32768", "Disconnect 0 bye"}));
    std::lock_guard g(gLogLock);
    std::vector<std::string> refused;
    for (const std::string& line : gLogLines)
        if (line.find("refused") != std::string::npos)
            refused.push_back(line);
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_NE(refused[0].find("192.0.2.7"), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find(" 6 "), std::string::npos) << refused[0];
}
