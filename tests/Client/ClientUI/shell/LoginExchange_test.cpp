/*
 * Drives a TLoginExchange with no real window: one object plays both the login window and the hall
 * and records the calls it gets as text. A fixture gives the exchange a server list in a temporary
 * folder and pumps messages and timers in place of a program's main loop. The other end is a
 * scripted socket, a running DemoServer, or a hand-built reply passed straight to OnReceive. A
 * typical test writes the list, calls Make, connects, pumps until the trace is long enough and
 * compares the trace in order. The plain tests need no fixture and check packet parsing, version
 * packing and the shipped files.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Client/ClientUI/shell/LoginExchange.h"
#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/MD5.h"
#include "support/ScriptedPeer.h"
#include "platform/win/Clock.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"
#include "server/DemoServer.h"

using namespace std::chrono_literals;
using linktest::GetLE;
using linktest::LoginPacket;
using linktest::PutLE;
using linktest::ScriptedPeer;

namespace {

// Expected both when the listed servers refuse the connection and when a server accepts it but
// never answers.
constexpr const char* kTimeoutText = "与服务器连接超时！请检查网络状况！";

// The login window and the hall as doubles: every call lands in one trace.
struct Windows : ILoginWindow, IHallWindow {
    std::string AccountText() override { return account; }
    std::string PasswordText() override { return password; }
    void ShowLoginError(const std::string& AText) override { trace.push_back("error:" + AText); }
    // The return value decides whether the login goes on. A result other than 0 gives true
    // whatever allowLogin says; with result 0 and allowLogin false the exchange must stop, leaving
    // "finished:0" as the last entry.
    bool LoginFinished(int AResult) override
    {
        trace.push_back("finished:" + std::to_string(AResult));
        return AResult != 0 || allowLogin;
    }
    bool AskYesNo(const std::string& AText, const std::string& ACaption) override
    {
        trace.push_back("ask:" + AText + "|" + ACaption);
        return answerYes;
    }
    void HideLoginWindow() override { trace.push_back("hide"); }
    // Returning false plays an installer that was downloaded but did not start, the one case in
    // which the hall must stay open.
    bool OpenUpdate() override
    {
        trace.push_back("update");
        return updateStarted;
    }
    void ShowError(const std::string& AText, const std::string& ACaption) override
    {
        trace.push_back("box:" + AText + "|" + ACaption);
    }
    void NavigateHall(const std::string& AURL) override { trace.push_back("navigate:" + AURL); }
    // The trace gets just the caption, which keeps the expected lists short; the remaining fields
    // are checked through the stored view. Clearing the trace does not reset that view.
    void ShowLoggedIn(const THallLoginView& AView) override
    {
        trace.push_back("shown:" + AView.Caption);
        view = AView;
    }
    void CloseHall() override { trace.push_back("close"); }

    std::string account = "10001";
    std::string password = "demo123";
    bool allowLogin = true;
    bool answerYes = false;
    bool updateStarted = true;
    // Order matters, since tests compare the whole list. Clear it before a further attempt,
    // because PumpUntilTrace counts entries from the start of the list, not from the call.
    std::vector<std::string> trace;
    THallLoginView view;
};

class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs on the thread that later pumps, and before an exchange exists.
        win::SetUiThread();
        // The test's own name keeps the folders of different tests apart. The final slash is
        // needed because file paths are made by plain concatenation, as in folder + "loginsl.dat".
        folder = ::testing::TempDir() + "login_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // An aborted run may have left a list behind, and the test that expects no list at all
        // would then find one.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // Destroying the exchange first closes its sockets, so the pump that follows can drain the
        // events this leaves in the queue.
        exchange.reset();
        Pump([] { return false; }, 20ms); // queued events of closed sockets
        std::filesystem::remove_all(folder);
    }
    // Entries are numbered from 1: two servers give ServerCount=2, Server1 and Server2. An empty
    // vector writes ServerCount=0 and no entries, which the exchange reports as a damaged
    // installation. The stream closes on return, so the exchange can read the file straight away,
    // and a second call replaces the earlier content.
    void WriteServerList(const std::vector<std::string>& servers, uint16_t port)
    {
        std::ofstream f(folder + "loginsl.dat");
        f << "[server]\r\nServerCount=" << servers.size() << "\r\nServerPort=" << port << "\r\n";
        for (size_t i = 0; i < servers.size(); ++i)
            f << "Server" << i + 1 << "=" << servers[i] << "\r\n";
        // Written without a final slash, while WebURL() is expected to return the address with
        // one.
        f << "[Other]\r\nPromotionID=7\r\nWebURL=http://127.0.0.1:7480\r\n";
    }
    // Write the server list before calling this, as a missing or empty list brings up the error
    // box during creation. An empty argument selects the library in the build folder, whose
    // environment variable must be set; a path to a file that does not exist tests life without
    // sockets.
    void Make(std::string library = {})
    {
        if (library.empty())
            library = std::string(std::getenv("QUENLO_BIN_DIR")) + "/libLinkHost.so";
        // When called again, the new exchange is constructed before the assignment destroys the
        // old one, so both exist for a moment. A test that must not have this resets the pointer
        // first.
        exchange = std::make_unique<TLoginExchange>(w, w, folder, library);
        exchange->Start();
    }
    // Runs posted calls and timers until pred holds.
    static bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            win::MSG m;
            // The queue is emptied before the predicate is looked at, so several calls may land in
            // the trace between two checks.
            while (win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE))
                win::DispatchMessage(&m);
            win::CheckSynchronize();
            if (pred())
                return true;
            // Tested after the predicate, so a result that arrives in the last round still counts,
            // and the predicate is evaluated at least once even with a tiny time-out.
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    // Waits for at least n entries and says nothing about what follows them. Comparing the whole
    // trace afterwards catches extra entries that have arrived by then.
    bool PumpUntilTrace(size_t n, std::chrono::milliseconds timeout = 5s)
    {
        return Pump([&] { return w.trace.size() >= n; }, timeout);
    }
    static std::string DemoData() { return std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/"; }

    std::string folder;
    Windows w;
    // Declared after w, which it is given at construction, so that it is destroyed first even
    // without the reset in TearDown.
    std::unique_ptr<TLoginExchange> exchange;
};

// ---------------------------------------------------------------- requests

TEST_F(LoginFixture, RequestsAreByteExact)
{
    ScriptedPeer peer;
    WriteServerList({"127.0.0.1"}, peer.Port());
    Make();
    // Packs to 0x01020304, the same value the scripted reply carries at offset 26. The version
    // check therefore passes and the login request follows; a different text would end in the
    // update question.
    exchange->SetVersionTextForTests("1.2.3.4");
    struct Case {
        std::string typed;
        // Taken from the text as typed, while the login packet uses the trimmed text. " 12345 "
        // therefore sends 0 here but 12345 as loginUserID, and "-1" sends -1 here but goes by name
        // later.
        int32_t versionUserID;
        // 1 means the login packet carries a name and a zero ID, 0 the reverse. "99999999999"
        // consists of digits but does not fit 32 bits, so it goes by name.
        uint16_t byName;
        int32_t loginUserID;
        std::string name;
    } cases[] = {
        {"12345", 12345, 0, 12345, ""},
        {"abc", 0, 1, 0, "abc"},
        {"-1", -1, 1, 0, "-1"},
        {" 12345 ", 0, 0, 12345, ""},
        {"  Alice Smith ", 0, 1, 0, "Alice Smith"},
        {std::string(40, 'n'), 0, 1, 0, std::string(31, 'n')},
        // A cut never splits a double-byte character: 30 bytes then a
        // character that would need bytes 31 and 32.
        {std::string(30, 'a') + "演示", 0, 1, 0, std::string(30, 'a')},
        {"99999999999", 0, 1, 0, "99999999999"},
    };
    // The client's socket from the case before, or -1 in the first round when there is nothing to
    // be closed.
    int previous = -1;
    for (const Case& c : cases) {
        w.account = c.typed;
        w.password = "secret";
        w.trace.clear();
        exchange->ConnectLoginServer(1);
        if (previous >= 0) {
            EXPECT_TRUE(ScriptedPeer::WaitClosed(previous)) << "a new attempt closes the last connection";
        }
        const int fd = peer.Accept();
        ASSERT_GE(fd, 0) << c.typed;
        previous = fd;
        std::string got;
        // The read is polled with a short wait inside the pump, because the client's own events
        // are handled on this same thread and would stall behind one long blocking read.
        ASSERT_TRUE(Pump([&] { return ScriptedPeer::ReadExact(fd, 18, &got, 1); })) << c.typed;

        std::string want = LoginPacket(0x1113, 18);
        // The server's address goes in as four bytes in reading order, 127.0.0.1. The port follows
        // in two little-endian bytes at 12 and the user ID in four at 14, which ends the packet at
        // 18.
        want[8] = 127, want[9] = 0, want[10] = 0, want[11] = 1;
        PutLE(want, 12, peer.Port(), 2);
        PutLE(want, 14, static_cast<uint32_t>(c.versionUserID), 4);
        EXPECT_EQ(got, want) << c.typed;

        std::string reply = LoginPacket(0x1114, 30);
        PutLE(reply, 26, 0x01020304, 4);
        ASSERT_TRUE(ScriptedPeer::Write(fd, reply));
        // Taken before the pump that lets the client handle the reply, so the tick in the login
        // packet should not be earlier than this.
        const uint32_t before = win::GetTickCount();
        ASSERT_TRUE(Pump([&] { return ScriptedPeer::ReadExact(fd, 100, &got, 1); })) << c.typed;

        // Texts are a length byte followed by a fixed field. The name's length is at 30 and its
        // field runs from 31 to 61, hence the cut at 31 bytes; the tick count sits at 62. The
        // password's length is at 66, followed by 32 hex digits of its MD5 from 67 to 98.
        std::string login = LoginPacket(0x111F, 100);
        PutLE(login, 24, c.byName, 2);
        PutLE(login, 26, static_cast<uint32_t>(c.loginUserID), 4);
        login[30] = static_cast<char>(c.name.size());
        login.replace(31, c.name.size(), c.name);
        login[66] = 32;
        login.replace(67, 32, MD5Hex("secret"));
        // The tick cannot be predicted, so it is read from the received packet, checked for range
        // and copied into the expected one; the remaining bytes can then be compared exactly.
        // Unsigned subtraction survives a wrap of the counter: 0x10 - 0xFFFFFFF0 is 32. A tick
        // before the start would give a huge value and fail.
        const uint32_t tick = GetLE(got, 62, 4);
        EXPECT_LE(tick - before, 5000u) << "the tick count when the packet was built";
        PutLE(login, 62, tick, 4);
        EXPECT_EQ(got, login) << c.typed;
        // A matching version is silent: the windows hear nothing until the login itself is
        // answered.
        EXPECT_TRUE(w.trace.empty()) << c.typed;
    }
}

// ---------------------------------------------------------------- the real service

TEST_F(LoginFixture, FallsBackDownTheListAndLogsIn)
{
    // A local of the test body, so the service is gone before TearDown destroys the exchange.
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = DemoData();
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    // Nothing listens on the first two addresses at that port.
    WriteServerList({"127.0.0.2", "127.0.0.3", "127.0.0.1"}, srv.LoginPort());
    Make();
    EXPECT_EQ(exchange->Servers().size(), 3u);
    EXPECT_EQ(exchange->PromotionID(), 7);
    w.account = "demo";
    exchange->ConnectLoginServer(1);
    ASSERT_TRUE(PumpUntilTrace(3)) << ::testing::PrintToString(w.trace);

    // Addresses that failed are dropped from the list, so the three read from the file shrink to
    // the one that answered.
    EXPECT_EQ(exchange->Servers(), std::vector<std::string>{"127.0.0.1"});
    // The account was typed as "demo", yet the address carries the numeric ID from the reply, and
    // the password travels as its MD5 text.
    const std::vector<std::string> want{
        "finished:0",
        "navigate:http://127.0.0.1:7480/right.jsp?UserID=10001&UserPass=" + MD5Hex("demo123"),
        "shown:大厅(演示用户)",
    };
    EXPECT_EQ(w.trace, want);
    EXPECT_TRUE(exchange->LoggedIn());
    EXPECT_EQ(exchange->UserID(), 10001);
    EXPECT_EQ(w.view.NameText, "演示用户(10001)");
    EXPECT_EQ(w.view.FaceIndex, 1);
    EXPECT_EQ(w.view.GoldText, "5000");
    EXPECT_EQ(w.view.PointsText, "200");
    // The folder is named after the user ID, not the typed account, so logging in by name or by
    // number leads to the same settings.
    EXPECT_EQ(exchange->ConfigFile(), UserDataFolder() + "Users\\10001\\Config.dat");
    EXPECT_FALSE(exchange->RoomServers().empty());
    EXPECT_EQ(exchange->PasswordMD5(), MD5Hex("demo123"));
}

// A refusal leaves only the error text, with no "finished" entry. The second attempt runs on the
// same exchange, which shows that a refusal leaves nothing behind that blocks a retry.
TEST_F(LoginFixture, ARefusedLoginShowsTheServersTextAndTheNextAttemptGoesThrough)
{
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = DemoData();
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    WriteServerList({"127.0.0.1"}, srv.LoginPort());
    Make();
    w.password = "wrong";
    exchange->ConnectLoginServer(1);
    ASSERT_TRUE(PumpUntilTrace(1));
    EXPECT_EQ(w.trace, std::vector<std::string>{"error:用户名或密码错误，请重新输入！"});
    EXPECT_FALSE(exchange->LoggedIn());

    w.password = "demo123";
    w.trace.clear();
    exchange->ConnectLoginServer(1);
    ASSERT_TRUE(PumpUntilTrace(3));
    EXPECT_EQ(w.trace.front(), "finished:0");
    EXPECT_TRUE(exchange->LoggedIn());
}

// Two refused addresses must give one error, not one for each address.
TEST_F(LoginFixture, EveryServerFailingEndsWithTheTimeOutTextAndTheListIsReadAgain)
{
    WriteServerList({"127.0.0.2", "127.0.0.3"}, linktest::RefusingPort());
    Make();
    exchange->ConnectLoginServer(1);
    ASSERT_TRUE(PumpUntilTrace(1));
    EXPECT_EQ(w.trace, std::vector<std::string>{std::string("error:") + kTimeoutText});
    EXPECT_TRUE(exchange->Servers().empty());
    // The next attempt reads the file again and walks the whole list.
    w.trace.clear();
    exchange->ConnectLoginServer(1);
    // Checked before any pumping: the file is read again inside ConnectLoginServer, and the
    // refusals that shrink the list are handled later.
    EXPECT_EQ(exchange->Servers().size(), 2u);
    ASSERT_TRUE(PumpUntilTrace(1));
    EXPECT_EQ(w.trace, std::vector<std::string>{std::string("error:") + kTimeoutText});
}

TEST_F(LoginFixture, AVersionMismatchOffersTheUpdateAndEndsTheProgramUnlessItsInstallerCouldNotStart)
{
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = DemoData();
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    WriteServerList({"127.0.0.1"}, srv.LoginPort());
    // Declined, or its installer started: the program ends. Downloaded but
    // not started: the program stays (the user was told where it is).
    for (const bool yes : {true, false}) {
        for (const bool started : {true, false}) {
            // OpenUpdate is not called after a "no", so its result makes no difference there and
            // the combination would repeat another one.
            if (!yes && !started)
                continue;
            SCOPED_TRACE(testing::Message() << "yes " << yes << " started " << started);
            Make();
            exchange->SetVersionTextForTests("9.9.9.9");
            w.trace.clear();
            w.answerYes = yes;
            w.updateStarted = started;
            exchange->ConnectLoginServer(1);
            // Three is the shortest of the expected traces: finished, ask, close. Accepting gives
            // four or five entries, so the fixed wait below lets the rest, or an unwanted extra
            // one, arrive before the comparison.
            ASSERT_TRUE(PumpUntilTrace(3));
            Pump([] { return false; }, 50ms);
            std::vector<std::string> want{"finished:1", "ask:您的软件需要更新才能够正常登录，请选择“是”|提示"};
            if (yes)
                want.insert(want.end(), {"hide", "update"});
            if (started)
                want.push_back("close");
            EXPECT_EQ(w.trace, want);
            EXPECT_FALSE(exchange->LoggedIn());
        }
    }
}

// The peer accepts and then says nothing, so neither a refusal nor a hang-up can end the attempt,
// only the timer, shortened here to 200 ms.
TEST_F(LoginFixture, ASilentServerTimesOutAndTheConnectionIsClosed)
{
    ScriptedPeer peer;
    WriteServerList({"127.0.0.1"}, peer.Port());
    Make();
    exchange->SetLoginTimeoutMs(200);
    exchange->ConnectLoginServer(1);
    const int fd = peer.Accept();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(PumpUntilTrace(1));
    EXPECT_EQ(w.trace, std::vector<std::string>{std::string("error:") + kTimeoutText});
    EXPECT_TRUE(ScriptedPeer::WaitClosed(fd));
}

// The traces are compared without pumping, so these errors must be raised inside Make and
// ConnectLoginServer themselves.
TEST_F(LoginFixture, WithoutAServerListOrASocketNoLoginStarts)
{
    // No "loginsl.dat": the box at creation, then "no server" at login.
    Make();
    EXPECT_EQ(w.trace, std::vector<std::string>{"box:安装文件被损坏，请重新下载安装！|错误"});
    w.trace.clear();
    exchange->ConnectLoginServer(1);
    EXPECT_EQ(w.trace, std::vector<std::string>{"error:连接服务器失败！"});

    // A file that lists no server counts as damaged too.
    WriteServerList({}, 7400);
    w.trace.clear();
    Make();
    EXPECT_EQ(w.trace, std::vector<std::string>{"box:安装文件被损坏，请重新下载安装！|错误"});

    // Servers but no socket library: the hall still works, no login starts.
    WriteServerList({"127.0.0.1"}, 7400);
    w.trace.clear();
    Make(folder + "libMissing.so");
    exchange->ConnectLoginServer(1);
    // No box appears, because the list is in order; the missing library first shows when a login
    // is tried.
    EXPECT_EQ(w.trace, std::vector<std::string>{"error:连接服务器失败！"});
}

// ---------------------------------------------------------------- packets as the sink sees them

std::string Reply(int32_t userID, std::string_view error, std::string_view nick, int16_t netLine,
                  const std::vector<std::string>& servers, int16_t face = 3)
{
    // Lays out a login reply by offset: error length at 24 and text from 25, nickname length at
    // 176 and a 31-byte field up to 207, then the numbers. The 12 at 212 is shown as points and
    // the 34 at 216 as gold. The callers' texts must fit their fields, since replace would
    // overwrite what comes next.
    std::string b = LoginPacket(0x1120, 648);
    PutLE(b, 20, static_cast<uint32_t>(userID), 4);
    b[24] = static_cast<char>(error.size());
    b.replace(25, error.size(), error);
    b[176] = static_cast<char>(nick.size());
    b.replace(177, nick.size(), nick);
    PutLE(b, 208, static_cast<uint16_t>(face), 2);
    PutLE(b, 212, 12, 4);
    PutLE(b, 216, 34, 4);
    PutLE(b, 220, 1, 2);
    PutLE(b, 222, 100, 2);
    PutLE(b, 226, static_cast<uint16_t>(netLine), 2);
    for (size_t i = 0; i < servers.size(); ++i) {
        // An entry takes 21 bytes, a length and up to 20 bytes of "address,line"; entry 1 starts
        // at 249. Twenty entries end exactly at 228 + 420 = 648, the packet's size, so pass no
        // more than that.
        b[228 + 21 * i] = static_cast<char>(servers[i].size());
        b.replace(228 + 21 * i + 1, servers[i].size(), servers[i]);
    }
    return b;
}

std::vector<std::string> Addresses(const TLoginExchange& e)
{
    std::vector<std::string> out;
    for (const sdk::TRoomServerRec& r : e.RoomServers()) {
        // Reads the address in memory order, so the text does not depend on the machine's byte
        // order.
        const auto* b = reinterpret_cast<const uint8_t*>(&r.IP);
        out.push_back(std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                      std::to_string(b[3]) + "," + std::to_string(r.Line));
    }
    return out;
}

TEST_F(LoginFixture, RoomServersOfTheOwnLineComeFirst)
{
    WriteServerList({"127.0.0.1"}, 7400);
    Make();
    const std::string reply =
        Reply(10001, "", "Nick", 2,
              {"10.0.0.1,2", "10.0.0.2,1", "", "   ", "10.0.0.3,2", "no comma", "10.0.0.9,x", " 10.0.0.4 , 1 ",
               "10.0.0.5,99999"});
    exchange->OnReceive(reply.data(), 0, nullptr);
    EXPECT_EQ(Addresses(*exchange),
              (std::vector<std::string>{"10.0.0.3,2", "10.0.0.1,2", "10.0.0.2,1", "10.0.0.4,1"}));
    EXPECT_EQ(exchange->NetLine(), 2);
    EXPECT_EQ(w.view.NameText, "Nick(10001)");
    EXPECT_EQ(w.view.FaceIndex, 3);
    EXPECT_EQ(w.view.GoldText, "34");
    EXPECT_EQ(w.view.PointsText, "12");

    // A second login replaces the list instead of appending to it; a face
    // outside the avatar list shows none.
    const std::string again = Reply(10001, "", "Nick", 1, std::vector<std::string>(20, ""), 99);
    exchange->OnReceive(again.data(), 0, nullptr);
    EXPECT_TRUE(exchange->RoomServers().empty());
    EXPECT_EQ(w.view.FaceIndex, -1);
}

TEST_F(LoginFixture, HostNamesAreLookedUpAwayFromTheWindow)
{
    // Addresses apply at once; a name comes back through the message queue.
    WriteServerList({"127.0.0.1"}, 7400);
    Make();
    const std::string reply = Reply(10001, "", "Nick", 1, {"10.0.0.1,2", "localhost,1"});
    exchange->OnReceive(reply.data(), 0, nullptr);
    EXPECT_EQ(Addresses(*exchange), std::vector<std::string>{"10.0.0.1,2"}) << "nothing waited for the resolver";
    ASSERT_TRUE(Pump([&] { return exchange->RoomServers().size() == 2; }));
    EXPECT_EQ(Addresses(*exchange), (std::vector<std::string>{"127.0.0.1,1", "10.0.0.1,2"}));

    // A server list by name: the login starts once the name resolved.
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = DemoData();
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    WriteServerList({"localhost"}, srv.LoginPort());
    // Releases the old exchange before the list's new content is used, so that two never overlap
    // here.
    exchange.reset();
    Make();
    // A name is not listed until it has resolved. Connecting in the meantime holds the attempt
    // back instead of reporting that there is no server.
    EXPECT_TRUE(exchange->Servers().empty());
    w.trace.clear();
    w.account = "demo";
    exchange->ConnectLoginServer(1);
    EXPECT_TRUE(w.trace.empty()) << "no error while the name is looked up";
    ASSERT_TRUE(PumpUntilTrace(3)) << ::testing::PrintToString(w.trace);
    EXPECT_EQ(exchange->Servers(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_TRUE(exchange->LoggedIn());
}

// Covers two ways to stop. An error text is shown without asking the login window at all; a good
// reply is stopped by LoginFinished returning false, before the hall is navigated and before the
// room servers are stored.
TEST_F(LoginFixture, ARefusalOfTheLoginWindowOrAnErrorTextAppliesNothing)
{
    WriteServerList({"127.0.0.1"}, 7400);
    Make();
    const std::string refused = Reply(0, "密码错误", "", 0, {});
    exchange->OnReceive(refused.data(), 0, nullptr);
    EXPECT_EQ(w.trace, std::vector<std::string>{"error:密码错误"});

    w.trace.clear();
    w.allowLogin = false; // the account is logged in on this machine already
    const std::string good = Reply(10001, "", "Nick", 1, {"10.0.0.1,1"});
    exchange->OnReceive(good.data(), 0, nullptr);
    EXPECT_EQ(w.trace, std::vector<std::string>{"finished:0"});
    EXPECT_FALSE(exchange->LoggedIn());
    EXPECT_TRUE(exchange->RoomServers().empty());
}

// No login was started, so the version reply has no attempt to belong to. Its 0x09090909 would
// otherwise count as a mismatch and bring up the update question.
TEST_F(LoginFixture, DispatchIgnoresOtherIdsAndVersionRepliesNobodyWaitsFor)
{
    WriteServerList({"127.0.0.1"}, 7400);
    Make();
    const std::string other = LoginPacket(0x1113, 18);
    const std::string unknown = LoginPacket(0x4242, 8);
    std::string version = LoginPacket(0x1114, 30);
    PutLE(version, 26, 0x09090909, 4);
    for (const std::string& p : {other, unknown, version})
        exchange->OnReceive(p.data(), 0, nullptr);
    EXPECT_TRUE(w.trace.empty()) << ::testing::PrintToString(w.trace);
    EXPECT_EQ(exchange->LoginPending(), 0);
}

// A login reply that cannot be read is said at once, not as the time-out
// a quarter of a minute later: a text past its field, a packet the library
// cannot frame (it hangs up), the server hanging up before it answers.
TEST_F(LoginFixture, AnUnreadableLoginReplyIsSaidAtOnce)
{
    std::string longNick = Reply(1, "", "n", 0, {});
    longNick[176] = 32; // a field of 31 bytes
    std::string badTag = Reply(1, "", "n", 0, {});
    // Flipping bits in the first byte is enough to spoil the header while the length stays right.
    badTag[0] ^= 0x55;
    const struct {
        const char* what;
        std::string bytes; // empty: hang up
    } cases[] = {
        {"nickname longer than its field", longNick},
        {"a damaged header", badTag},
        {"no answer, the server hangs up", ""},
    };
    ScriptedPeer peer;
    WriteServerList({"127.0.0.1"}, peer.Port());
    Make();
    exchange->SetVersionTextForTests("1.2.3.4");
    // Far longer than the five seconds the test waits, so an error seen in that time must come
    // from the reply or the hang-up and not from the timer.
    exchange->SetLoginTimeoutMs(60000);
    for (const auto& c : cases) {
        w.trace.clear();
        exchange->ConnectLoginServer(1);
        const int fd = peer.Accept();
        ASSERT_GE(fd, 0) << c.what;
        std::string got;
        ASSERT_TRUE(Pump([&] { return ScriptedPeer::ReadExact(fd, 18, &got, 1); })) << c.what;
        std::string version = LoginPacket(0x1114, 30);
        PutLE(version, 26, 0x01020304, 4);
        ASSERT_TRUE(ScriptedPeer::Write(fd, version));
        ASSERT_TRUE(Pump([&] { return ScriptedPeer::ReadExact(fd, 100, &got, 1); })) << c.what;
        if (c.bytes.empty())
            ::shutdown(fd, SHUT_RDWR);
        else
            ASSERT_TRUE(ScriptedPeer::Write(fd, c.bytes));
        ASSERT_TRUE(PumpUntilTrace(1, 5s)) << c.what;
        EXPECT_EQ(w.trace, std::vector<std::string>{"error:无法读取服务器的回复！请稍后再试！"}) << c.what;
        EXPECT_FALSE(exchange->LoggedIn());
        // For a bad reply the client must close the connection itself. In the hang-up case the
        // test has already shut it down, so there is nothing to learn from it.
        if (!c.bytes.empty()) {
            EXPECT_TRUE(ScriptedPeer::WaitClosed(fd)) << c.what;
        }
        // Nothing more comes: no time-out later.
        Pump([] { return false; }, 100ms);
        EXPECT_EQ(w.trace.size(), 1u) << c.what;
    }
}

// Each known reply has one exact size, 30 or 648 bytes, and a single byte more or less is refused.
// A request such as 0x111F is refused even at its full size, because only the server's packets are
// accepted.
TEST(LoginPacketChecks, ShortLongAndDamagedPacketsAreRefused)
{
    std::string longNick = Reply(1, "", "n", 0, {});
    longNick[176] = 32; // a field of 31 bytes
    std::string longEntry = Reply(1, "", "n", 0, {"1.2.3.4,1"});
    // The last entry's length is at 627, leaving exactly 20 bytes up to the end of the packet. A
    // length of 21 would read one byte past it.
    longEntry[228 + 21 * 19] = 21;
    const std::string version = LoginPacket(0x1114, 30);
    const std::string reply = Reply(1, "", "n", 0, {});
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"version reply", version, true},
        {"login reply", reply, true},
        {"header cut", version.substr(0, 7), false},
        {"version reply short", version.substr(0, 29), false},
        {"version reply long", version + "x", false},
        {"login reply short", reply.substr(0, 647), false},
        {"login reply long", reply + "x", false},
        {"a request id", LoginPacket(0x111F, 100), false},
        {"unknown id", LoginPacket(0x9999, 30), false},
        {"nickname longer than its field", longNick, false},
        {"server entry longer than its field", longEntry, false},
    };
    for (const Case& c : cases) {
        TLoginServerPacket p;
        std::string why;
        EXPECT_EQ(ParseLoginServerPacket(c.bytes.data(), c.bytes.size(), p, why), c.ok) << c.what;
        // A reason is given exactly when the packet is refused. Both outputs are fresh in each
        // round, so no earlier reason can slip through.
        EXPECT_EQ(why.empty(), c.ok) << c.what;
    }
}

TEST(LoginVersion, PacksFourDecimalParts)
{
    EXPECT_EQ(PackVersion("1.0.0.0"), 0x01000000u);
    EXPECT_EQ(PackVersion("1.2.3.4"), 0x01020304u);
    EXPECT_EQ(PackVersion("0.0.0.0"), 0u);
    EXPECT_EQ(PackVersion("1.2.3"), 0u);
    EXPECT_EQ(PackVersion("1.2.3.256"), 0u);
    EXPECT_EQ(PackVersion(GetFileVersionText("")), 0x00010000u) << "the project version 0.1 as 0.1.0.0";
}

// ---------------------------------------------------------------- single login

TEST_F(LoginFixture, OneLoginPerAccountTextAsTyped)
{
    WriteServerList({"127.0.0.1"}, 7400);
    Make();
    Windows w2;
    TLoginExchange other(w2, w2, folder, folder + "libMissing.so");
    // The lock's name includes the web address from the list, so the list must be read before
    // CheckSingleLogin. Start is not needed for that, nor is a working socket library.
    other.ReadServerList();
    EXPECT_TRUE(exchange->CheckSingleLogin("demo"));
    EXPECT_FALSE(other.CheckSingleLogin("demo"));
    EXPECT_TRUE(other.CheckSingleLogin("Demo")) << "another letter case is another account text";
    // Frees "Demo" on this exchange; the next line frees "demo" on the first, after which the
    // second one can take it.
    other.ReleaseLoginMutex();
    exchange->ReleaseLoginMutex();
    EXPECT_TRUE(other.CheckSingleLogin("demo"));
    EXPECT_EQ(exchange->WebURL(), "http://127.0.0.1:7480/") << "the name's web address, as read from loginsl.dat";

    // Another process with the same account text is refused, another text
    // is not.
    ASSERT_TRUE(exchange->CheckSingleLogin("10001"));
    // The child reports through its exit code: 0 for a lock obtained, 1 for a refusal; -1 means it
    // did not exit normally. The parent keeps holding "10001" meanwhile.
    const auto inChild = [&](const char* account) {
        const pid_t pid = fork();
        if (pid == 0) {
            Windows cw;
            TLoginExchange child(cw, cw, folder, folder + "libMissing.so");
            child.ReadServerList();
            // Leaves without running exit handlers or the fixture's TearDown, which would delete
            // the folder the parent is still using.
            _exit(child.CheckSingleLogin(account) ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(inChild("10001"), 1);
    EXPECT_EQ(inChild("10002"), 0);
}

} // namespace

namespace {

// The program folder's "loginsl.dat" points at the demo service, whose
// login server asks for the version the program carries.
TEST(LoginShippedFiles, TheProgramFolderPointsAtTheDemoService)
{
    Windows w;
    // Neither a socket library nor Start is needed, as only the list and the version are read.
    TLoginExchange e(w, w, std::string(std::getenv("QUENLO_BIN_DIR")) + "/", "/nonexistent/libLinkHost.so");
    ASSERT_TRUE(e.ReadServerList());
    EXPECT_EQ(e.Servers(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(e.ServerPort(), 7400);
    EXPECT_EQ(e.WebURL(), "http://127.0.0.1:7480/");
    std::ifstream rooms(std::string(std::getenv("QUENLO_BIN_DIR")) + "/server/rooms.ini");
    std::string line, version;
    // Takes the text after the eight characters of "Version="; if several lines match, the last
    // one counts.
    while (std::getline(rooms, line))
        if (line.rfind("Version=", 0) == 0)
            version = line.substr(8);
    // Compared in packed form, the form in which the version is checked at login. If the two drift
    // apart, a freshly built client would be told to update.
    EXPECT_EQ(PackVersion(version), e.GetPackedVersion());
}

} // namespace
