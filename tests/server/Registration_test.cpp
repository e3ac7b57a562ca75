// The registration page against hostile registrants: what it makes is kept
// across a restart, forges no other account, gives no gold away, and comes
// at a pace a person keeps, not a script.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "support/CrowdClients.h"
#include "support/TestClient.h"
#include "server/DemoServer.h"
#include "server/HttpService.h"
#include "server/RoomService.h"
#include "server/WebServer.h"

using namespace sdk::engine;

namespace {

// A GET from the given loopback address (127.0.0.x); the answer's body.
std::string GetFrom(uint16_t port, const std::string& target, const char* from = "127.0.0.1")
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_in src{}, dst{};
    src.sin_family = dst.sin_family = AF_INET;
    inet_pton(AF_INET, from, &src.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    dst.sin_port = htons(port);
    std::string resp;
    if (bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) == 0) {
        const std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size())) {
            char buf[4096];
            pollfd p{fd, POLLIN, 0};
            while (poll(&p, 1, 5000) > 0) {
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                resp.append(buf, static_cast<size_t>(n));
            }
        }
    }
    close(fd);
    const size_t body = resp.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : resp.substr(body + 4);
}

bool Registered(const std::string& page) { return page.find("<span id=\"Account\">") != std::string::npos; }

// Enters the room as the member; what the room told him of his money, or
// nothing when he was refused.
std::optional<OnEnterRoom> EnterAs(servertest::EngineClient& c, uint16_t port, int32_t room, int32_t user,
                                   const std::string& password)
{
    EnterRoom e;
    e.RoomID = room;
    e.UserID = user;
    e.PasswordMD5 = servertest::Md5(password);
    e.RoomPort = static_cast<uint16_t>(room + 30000);
    if (!c.Connect(port) || !c.Send(e))
        return std::nullopt;
    const Message* m = c.WaitFor([](const Message& x) {
        return std::holds_alternative<OnEnterRoom>(x) || std::holds_alternative<OnEnterRoomFailed>(x) ||
               std::holds_alternative<OnDisconnect>(x);
    });
    if (!m || !std::holds_alternative<OnEnterRoom>(*m))
        return std::nullopt;
    return std::get<OnEnterRoom>(*m);
}

std::optional<OnEnterRoom> EnterAs(uint16_t port, int32_t room, int32_t user, const std::string& password)
{
    servertest::EngineClient c;
    return EnterAs(c, port, room, user, password);
}

// The in-process service over a fixture folder, keeping its state there;
// it can be stopped and started again over the same files.
class KeptService {
public:
    KeptService() { Start(); }
    void Start()
    {
        srv = std::make_unique<server::DemoServer>();
        server::DemoServerOptions o;
        o.DataFolder = data.Folder();
        o.CatalogueFolder = data.Folder(); // a rose at 10 gold
        o.AccountStateFile = data.Folder() + "accounts.state";
        o.Log = [this](const std::string& s) { log.push_back(s); };
        std::string err;
        ASSERT_TRUE(srv->Start(o, &err)) << err;
    }
    void Restart()
    {
        srv->Stop();
        Start();
    }
    uint16_t Room() const { return srv->RoomPorts().at(0); }
    uint16_t Http() const { return srv->HttpPort(); }

    servertest::FixtureData data;
    std::unique_ptr<server::DemoServer> srv;
    std::vector<std::string> log;
};

} // namespace

// A nickname with a line break once wrote sections of its own into the
// kept accounts: after a restart they replaced another member's password
// and a VIP's gold. Nothing of it may survive the restart.
TEST(Registration, AHostileNicknameTakesOverNoAccountAcrossARestart)
{
    KeptService svc;
    const std::string md5 = servertest::Md5("pw");
    const char* hostile[] = {
        "%0D%0A%5B10002%5D",                                 // Bob's section again: his password becomes "pw"
        "%0D%0A%5B10001%5D%0D%0AGold%3D2000000000",          // alice's gold
        "x%0AGold%3D2000000000",                             // the registrant's own gold
        "x%0D%5B10002%5D%0DPasswordMD5%3D",                  // CR alone
    };
    int n = 0;
    for (const char* nick : hostile) {
        SCOPED_TRACE(nick);
        const std::string page = GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=n" + std::to_string(++n) +
                                                         "&NewPassword=pw&NickName=" + nick);
        EXPECT_FALSE(Registered(page)) << page;
        EXPECT_NE(page.find("id=\"error\""), std::string::npos);
    }
    // A change of money so that the state is written.
    servertest::EngineClient alice, bob;
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    ASSERT_TRUE(alice.Send(SendGift{10002, 101, 1, ""}));
    ASSERT_TRUE(alice.WaitFor<OnMoneyChanged>());
    svc.Restart();

    EXPECT_TRUE(EnterAs(svc.Room(), 1001, 10002, "pw2")) << "Bob keeps his password";
    EXPECT_FALSE(EnterAs(svc.Room(), 1001, 10002, "pw")) << "the registrant's password is not Bob's";
    const auto back = EnterAs(svc.Room(), 1001, 10001, "pw1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Gold, 90) << "her 100 less a rose";
    for (int id = 90000; id < 90004; ++id)
        EXPECT_FALSE(EnterAs(svc.Room(), 1001, id, "pw")) << id;
}

// A registered account comes back after a restart with its password,
// nickname and what it was given, and starts with nothing to give away.
TEST(Registration, ARegisteredAccountSurvivesARestartAndStartsWithNoGold)
{
    KeptService svc;
    const std::string page =
        GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=carol&NewPassword=c%26pw&NickName=Carol");
    ASSERT_TRUE(Registered(page)) << page;
    const int32_t carolID = 90000; // the first id of registered accounts
    servertest::EngineClient carol;
    const auto fresh = EnterAs(carol, svc.Room(), 1001, carolID, "c&pw");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Gold, 0) << "registration makes no gold";
    EXPECT_EQ(fresh->Points, 0);
    servertest::EngineClient alice;
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    // The cheapest gift is beyond her: nothing to hand over to another account.
    ASSERT_TRUE(carol.Send(SendGift{10001, 101, 1, ""}));
    ASSERT_TRUE(carol.WaitFor<OnChatMessage>(
        [](const OnChatMessage& m) { return m.Html.find("金币不足") != std::string::npos; }));
    ASSERT_TRUE(alice.Send(SendGift{carolID, 101, 3, ""}));
    ASSERT_TRUE(carol.WaitFor<OnGiftRecord>());
    const auto aliceMoney = alice.WaitFor<OnMoneyChanged>();
    ASSERT_TRUE(aliceMoney);
    EXPECT_EQ(aliceMoney->Gold, 70) << "alice's 100 less three roses";
    ASSERT_TRUE(carol.Send(ModifyMyInfo{servertest::Md5("c&pw"), "Caroline", servertest::Md5("new pw"), 6}));
    ASSERT_TRUE(carol.WaitFor<OnUserRenamed>());
    svc.Restart();

    EXPECT_FALSE(EnterAs(svc.Room(), 1001, carolID, "c&pw")) << "the old password is gone";
    servertest::EngineClient again;
    const auto back = EnterAs(again, svc.Room(), 1001, carolID, "new pw");
    ASSERT_TRUE(back) << "a registered account signs in after a restart";
    EXPECT_EQ(back->Gold, 0);
    EXPECT_EQ(back->Points, 15) << "half of three roses of 10";
    const auto alice2 = EnterAs(svc.Room(), 1001, 10001, "pw1");
    ASSERT_TRUE(alice2);
    EXPECT_EQ(alice2->Gold, 70);
    // Her name is taken still, and the next account gets the next id.
    EXPECT_FALSE(Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=CAROL&NewPassword=x")));
    ASSERT_TRUE(Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=dave&NewPassword=dpw")));
    EXPECT_TRUE(EnterAs(svc.Room(), 1001, carolID + 1, "dpw"));
}

// One address makes a few accounts, registered or visitor, and then waits;
// all addresses together make a few dozen. What was refused makes nothing.
TEST(Registration, RegistrationIsPacedPerAddressAndInAll)
{
    KeptService svc;
    auto reg = [&](const std::string& name, const char* from) {
        return Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=" + name + "&NewPassword=pw",
                                  from));
    };
    auto visitor = [&](const char* from) {
        return GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=2", from).find("id=\"Label2\"") != std::string::npos;
    };
    const server::RegistrationLimits limits;
    ASSERT_EQ(limits.PerAddressBurst, 3);
    EXPECT_TRUE(reg("one", "127.0.0.1"));
    EXPECT_TRUE(reg("two", "127.0.0.1"));
    EXPECT_FALSE(reg("two", "127.0.0.1")) << "a refused name counts for nothing";
    EXPECT_TRUE(visitor("127.0.0.1"));
    EXPECT_FALSE(reg("four", "127.0.0.1"));
    EXPECT_FALSE(visitor("127.0.0.1"));
    const std::string refused = GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=five&NewPassword=pw");
    EXPECT_NE(refused.find("id=\"error\""), std::string::npos) << refused;
    EXPECT_NE(refused.find("name=\"NewAccount\""), std::string::npos) << "the form comes again";
    EXPECT_TRUE(reg("other", "127.0.0.2")) << "another address is not held up";

    // In all: the burst of every address together.
    int made = 4;
    for (int host = 3; made < limits.AllBurst; ++host) {
        const std::string from = "127.0.0." + std::to_string(host);
        for (int i = 0; i < limits.PerAddressBurst && made < limits.AllBurst; ++i, ++made)
            ASSERT_TRUE(reg("u" + std::to_string(made), from.c_str())) << made;
    }
    EXPECT_FALSE(reg("late", "127.0.0.200"));
    EXPECT_FALSE(visitor("127.0.0.201"));
    EXPECT_FALSE(EnterAs(svc.Room(), 1001, 90000 + limits.AllBurst, "pw")) << "nothing was made";
}

// The caps on standing accounts hold at their number: with room for two,
// the third registered account and the third visitor are refused, whatever
// the addresses.
TEST(Registration, NoMoreAccountsStandThanTheirCaps)
{
    server::RegistrationLimits limits;
    limits.PerAddressBurst = limits.AllBurst = 100;
    limits.MaxRegistered = limits.MaxVisitors = 2;
    server::AccountStore accounts(std::vector<server::Account>{});
    server::ServerData data;
    server::RoomService rooms(accounts, data, server::RoomHooks{}, server::RoomOptions{});
    server::HttpService pages(accounts, data, rooms, limits);
    auto get = [&](std::vector<std::pair<std::string, std::string>> query, int from) {
        server::HttpRequest req = server::MakeRequest("GET", "/SoftReg.jsp", query);
        req.Peer = "10.0.0." + std::to_string(from);
        return pages.Handle(req).Body;
    };
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Registered(get({{"RegisterType", "0"}, {"NewAccount", "user" + std::to_string(i)}, {"NewPassword", "pw"}}, i)),
                  i <= 2);
        EXPECT_EQ(get({{"RegisterType", "2"}}, 100 + i).find("id=\"Label2\"") != std::string::npos, i <= 2);
    }
    EXPECT_EQ(accounts.RegisteredCount(), 2u);
    EXPECT_EQ(accounts.VisitorCount(), 2u);
}

// Room names, passwords, notes and notices follow the rule of every kept
// text: no control characters; a note or notice may hold line breaks.
TEST(Registration, RoomTextsFollowTheRuleOfEveryKeptText)
{
    KeptService svc;
    servertest::EngineClient boss, member;
    ASSERT_TRUE(EnterAs(boss, svc.Room(), 1001, 10003, "pw3")); // the room's master
    ASSERT_TRUE(EnterAs(member, svc.Room(), 1001, 10002, "pw2"));
    auto save = [&](const char* name, const char* note, const char* notice) {
        sdk::TRoomInfoRec rec;
        std::memset(&rec, 0, sizeof rec);
        rec.RoomName.Set(name);
        rec.Note.Set(note);
        SaveRoomInfo s;
        std::memcpy(s.Room.data(), &rec, sizeof rec);
        std::memcpy(s.Notices.data() + 501, notice, std::strlen(notice) + 1);
        return boss.Send(s);
    };
    ASSERT_TRUE(save("Two\r\nLines", "", ""));
    ASSERT_TRUE(save("Bell\a", "", ""));
    ASSERT_TRUE(save("Fine", "note\x01", ""));
    ASSERT_TRUE(save("Fine", "", "notice\x1b[0m"));
    ASSERT_TRUE(boss.Send(SendRoomNotice{"hello\x7f"}));
    ASSERT_TRUE(save("Renamed", "first line\r\nsecond", "one\r\n\ttwo"));
    const auto renamed = member.WaitFor<OnRoomNameChanged>();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->RoomName, "Renamed") << "the refused saves changed nothing";
    const auto note = member.WaitFor<OnRoomNote>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Html, "first line\r\nsecond");
    // Past the pace of room notes, which the saved settings marked.
    usleep(400000);
    ASSERT_TRUE(boss.Send(SendRoomNotice{"line one\r\nline two"}));
    const auto notice = member.WaitFor<OnRoomNote>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Html, "line one\r\nline two");
    EXPECT_FALSE(member.WaitFor<OnRoomNote>({}, 200)) << "no other note came";
    for (int refusal = 0; refusal < 5; ++refusal)
        EXPECT_TRUE(boss.WaitFor<OnChatMessage>(
            [](const OnChatMessage& m) { return m.Html.find("无效") != std::string::npos; }))
            << refusal;
}

// The built program: a hostile registrant's nickname, a change of money, a
// restart: the staff account and the demo account are as they were.
TEST(RegistrationExecutable, AHostileRegistrantTakesOverNoAccountAcrossARestart)
{
    servertest::FixtureData tmp;
    const std::string folder = tmp.Folder() + "data/";
    std::filesystem::create_directory(folder);
    for (const char* name : {"accounts.ini", "rooms.ini"})
        std::filesystem::copy_file(servertest::SourceDir() + "data/server/" + name, folder + name);
    const std::string exe = servertest::BinDir() + "quenlo-server";
    int32_t demoGold = 0;
    {
        servertest::crowd::ServerProcess srv;
        ASSERT_TRUE(srv.Start(exe, folder, tmp.Folder() + "ports"));
        EXPECT_FALSE(Registered(GetFrom(srv.Port("http"),
                                        "/SoftReg.jsp?NewAccount=n1&NewPassword=pw&NickName=%0D%0A%5B10004%5D")));
        EXPECT_FALSE(Registered(GetFrom(srv.Port("http"), "/SoftReg.jsp?NewAccount=n2&NewPassword=pw&NickName="
                                                          "%0D%0A%5B10001%5D%0D%0AGold%3D2000000000")));
        servertest::EngineClient demo, friendly;
        ASSERT_TRUE(EnterAs(demo, srv.Port("room"), 1001, 10001, "demo123"));
        ASSERT_TRUE(EnterAs(friendly, srv.Port("room"), 1001, 10002, "friend123"));
        ASSERT_TRUE(demo.Send(SendGift{10002, 101, 1, ""})); // a rose
        const auto money = demo.WaitFor<OnMoneyChanged>();
        ASSERT_TRUE(money);
        demoGold = money->Gold;
        EXPECT_EQ(srv.Stop(SIGTERM), 0);
    }
    servertest::crowd::ServerProcess srv;
    ASSERT_TRUE(srv.Start(exe, folder, tmp.Folder() + "ports2"));
    const auto admin = EnterAs(srv.Port("room"), 1001, 10004, "admin123");
    ASSERT_TRUE(admin) << "the staff account keeps its password";
    EXPECT_EQ(admin->MyRole, 255);
    EXPECT_FALSE(EnterAs(srv.Port("room"), 1001, 10004, "pw"));
    const auto demo = EnterAs(srv.Port("room"), 1001, 10001, "demo123");
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->Gold, demoGold);
    EXPECT_EQ(srv.Stop(SIGTERM), 0);
}
