// The registration page against hostile registrants: what it makes is kept
// across a restart, forges no other account, gives no gold away, and comes
// at a pace a person keeps, not a script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "support/CrowdClients.h"
#include "support/KeptService.h"
#include "support/TestClient.h"
#include "platform/win/Encoding.h"
#include "server/AccountState.h"
#include "server/DemoServer.h"
#include "server/KeptStore.h"
#include "server/HttpService.h"
#include "server/RoomService.h"
#include "server/WebServer.h"
#include "libs/sdk/TextRules.h"

using namespace sdk::engine;
using servertest::EnterAs;
using servertest::GetFrom;
using servertest::KeptService;
using servertest::NoPace;
using servertest::Registered;
using servertest::Told;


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

// All addresses together make a few dozen accounts, registered or visitor,
// and then wait; one address has no pace of its own, since every program of
// this machine comes from 127.0.0.1. What was refused makes nothing.
TEST(Registration, RegistrationIsPacedInAllNotPerAddress)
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
    EXPECT_TRUE(reg("one", "127.0.0.1"));
    EXPECT_TRUE(reg("two", "127.0.0.1"));
    EXPECT_FALSE(reg("two", "127.0.0.1")) << "a refused name counts for nothing";
    for (int made = 2; made < limits.AllBurst; ++made)
        ASSERT_TRUE(made % 2 ? visitor("127.0.0.1") : reg("u" + std::to_string(made), "127.0.0.1")) << made;
    // Beyond, an ask is held and told when to come back.
    const std::string held =
        GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=again&NewPassword=pw", "127.0.0.2");
    EXPECT_FALSE(Registered(held));
    EXPECT_NE(held.find(win::Utf8Bytes(u8"注册太频繁，请1分钟后再试")), std::string::npos) << held;
    EXPECT_NE(held.find("name=\"NewAccount\""), std::string::npos) << "the form comes again";
    EXPECT_NE(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=2", "127.1.0.1").find(win::Utf8Bytes(u8"游客登录太频繁")),
              std::string::npos)
        << "the shared allowance is all there is, and a paced visitor is told why";
    EXPECT_FALSE(EnterAs(svc.Room(), 1001, 90000 + limits.AllBurst, "pw")) << "nothing was made";
}

// Once the shared allowance is spent, the next account goes to the wide
// network (/16, /48), then network, then address that made fewest lately,
// whoever asks first: one who asks from a new /24 (or /64) at every try of
// his /16 (or /48) keeps no newcomer out. An ask that cannot be answered is
// held for its wide network and told when to come back; a hold its asker
// leaves lapses, and nobody waits for it.
TEST(Registration, TheAllowanceGoesFirstToTheNetworksThatMadeFewest)
{
    struct Case {
        const char* name;
        std::vector<std::string> busy; // new networks of one wide network
        std::string newcomer;          // of another wide network
    };
    const Case cases[] = {
        {"IPv4", {"10.1.2.3", "10.1.3.3", "10.1.4.3", "10.1.5.3"}, "10.2.0.1"},
        {"IPv6", {"2001:db8:1:2::1", "2001:db8:1:3::1", "2001:db8:1:4::1", "2001:db8:1:5::1"}, "2001:db8:2::1"},
        {"IPv4 written as IPv6", {"::ffff:10.1.2.3", "::ffff:10.1.3.3", "10.1.4.3", "::ffff:10.1.5.3"}, "::ffff:10.2.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server::RegistrationLimits limits;
        limits.AllBurst = 1;
        server::RegistrationPace pace(limits);
        const int64_t step = limits.AllEveryMs;
        ASSERT_TRUE(pace.Take(c.busy[0], 0).Made) << "the shared allowance";
        EXPECT_FALSE(pace.Take(c.busy[1], 0).Made) << "held";
        const auto held = pace.Take(c.newcomer, 1);
        EXPECT_FALSE(held.Made);
        EXPECT_GT(held.ComeBackMs, 0);
        EXPECT_LE(held.ComeBackMs, step) << "told to come back when his turn comes";
        EXPECT_FALSE(pace.Take(c.busy[2], step).Made) << "the newcomer's network made fewer";
        EXPECT_TRUE(pace.Take(c.newcomer, step + 1).Made) << "the newcomer, back when told";
        // The newcomer served, the busy network's held try is next.
        EXPECT_TRUE(pace.Take(c.busy[1], 2 * step + 1).Made);
        EXPECT_FALSE(pace.Take(c.newcomer, 2 * step + 2).Made) << "held again";
        EXPECT_TRUE(pace.Take(c.busy[3], 5 * step + 3).Made) << "a hold its asker left lapses";
    }
}

// No number of accounts closes registration: one network (every program
// of a machine is one) registers past what once was its cap. A full visitor
// table gives a newcomer the place of the visitor used longest ago that
// holds nothing; when every visitor holds something, the newcomer is told
// the table is full.
TEST(Registration, NoCountClosesRegistrationAndAFullVisitorTableMakesRoom)
{
    server::RegistrationLimits limits;
    limits.AllBurst = 1000;
    limits.MaxVisitors = 3;
    server::AccountStore accounts(std::vector<server::Account>{});
    server::ServerData data;
    server::RoomService rooms(accounts, data, server::RoomHooks{}, server::RoomOptions{});
    server::HttpService pages(accounts, data, rooms, limits);
    auto get = [&](std::vector<std::pair<std::string, std::string>> query, int from) {
        server::HttpRequest req = server::MakeRequest("GET", "/SoftReg.jsp", query);
        req.Peer = "10.0.0." + std::to_string(from % 250);
        return pages.Handle(req).Body;
    };
    for (int i = 1; i <= 101; ++i)
        ASSERT_TRUE(Registered(get({{"RegisterType", "0"}, {"NewAccount", "user" + std::to_string(i)}, {"NewPassword", "pw"}}, i)))
            << i;
    // A visitor's id, or 0 with what the page said.
    auto visitor = [&](std::string* said = nullptr) {
        const std::string page = get({{"RegisterType", "2"}}, 7);
        const size_t at = page.find("<span id=\"Label1\">");
        if (said)
            *said = page;
        if (at == std::string::npos)
            return 0;
        const size_t from = at + std::strlen("<span id=\"Label1\">");
        return accounts.FindByName(page.substr(from, page.find('<', from) - from))->UserID;
    };
    const int32_t first = visitor(), second = visitor(), third = visitor();
    ASSERT_TRUE(first && second && third);
    accounts.Edit(first)->LastUsed = 2000;
    accounts.Edit(second)->LastUsed = 1000; // used longest ago, but holds gold
    accounts.Edit(second)->Gold = 1;
    accounts.Edit(third)->LastUsed = 3000;
    const int32_t fourth = visitor();
    EXPECT_NE(fourth, 0) << "a newcomer to a full table";
    EXPECT_EQ(accounts.FindByID(first), nullptr) << "took the place of the one used longest ago holding nothing";
    EXPECT_NE(accounts.FindByID(second), nullptr) << "what holds gold stays";
    EXPECT_NE(accounts.FindByID(third), nullptr) << "one used later stays";
    accounts.Edit(third)->Points = 1;
    accounts.Edit(fourth)->Points = 1;
    std::string said;
    EXPECT_EQ(visitor(&said), 0);
    EXPECT_NE(said.find(win::Utf8Bytes(u8"游客帐号已满")), std::string::npos) << "the refusal says why";
    EXPECT_EQ(accounts.VisitorCount(), 3u);
}

// A refused registration says its real reason, and the form comes again
// with what was typed, so that only the field named needs typing again.
TEST(Registration, ARefusalSaysItsReasonAndKeepsWhatWasTyped)
{
    server::Account demo;
    demo.UserID = 10001;
    demo.Name = "demo";
    demo.NickName = win::Utf8ToAnsi(win::Utf8Bytes(u8"演示用户"));
    server::AccountStore accounts(std::vector<server::Account>{demo});
    server::ServerData data;
    server::RoomService rooms(accounts, data, server::RoomHooks{}, server::RoomOptions{});
    server::HttpService pages(accounts, data, rooms);
    const struct {
        const char* name;
        std::string account, password;
        const char8_t* nick;
        const char8_t* reason;
    } cases[] = {
        {"an account name of digits", "12345", "pw", u8"新人", u8"不能全是数字"},
        {"an account name taken", "DEMO", "pw", u8"新人", u8"该帐号已被使用"},
        {"a visitor's account name", "guest123", "pw", u8"新人", u8"留给游客"},
        {"no password", "fresh", "", u8"新人", u8"密码不能为空"},
        {"a nickname of punctuation", "fresh", "pw", u8"...", u8"不能只有空格或标点"},
        {"a nickname out of the code page", "fresh", "pw", u8"新​人", u8"无法显示的字符"},
        {"a look-alike nickname", "fresh", "pw", u8"演示用戸", u8"看起来相同"},
        {"a nickname with a blank at its end", "fresh", "pw", u8"新人 ", u8"首尾不能有空格"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string nick(win::Utf8Bytes(c.nick));
        const std::string page = pages.Handle(server::MakeRequest("GET", "/SoftReg.jsp",
                                                                {{"RegisterType", "0"},
                                                                 {"Charset", "utf-8"},
                                                                 {"NewAccount", c.account},
                                                                 {"NewPassword", c.password},
                                                                 {"NickName", nick}}))
                                     .Body; // UTF-8, as it leaves
        EXPECT_FALSE(Registered(page));
        EXPECT_NE(page.find(win::Utf8Bytes(c.reason)), std::string::npos) << page;
        EXPECT_NE(page.find("name=\"NewAccount\" value=\"" + c.account + "\""), std::string::npos) << page;
        EXPECT_NE(page.find("name=\"NewPassword\" value=\"" + c.password + "\""), std::string::npos) << page;
    }
}

// At the last id the pages refuse naming it, not a disk that cannot be
// written, and make nothing.
TEST(Registration, AtTheLastIdTheRefusalNamesIt)
{
    server::Account last;
    last.UserID = INT32_MAX;
    last.Name = "last";
    server::AccountStore accounts(std::vector<server::Account>{last});
    server::ServerData data;
    server::RoomService rooms(accounts, data, server::RoomHooks{}, server::RoomOptions{});
    server::HttpService pages(accounts, data, rooms);
    pages.SetCannotKeep([] { return false; });
    for (const auto& query : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {{"RegisterType", "2"}}, {{"RegisterType", "0"}, {"NewAccount", "late"}, {"NewPassword", "pw"}}}) {
        const std::string page = pages.Handle(server::MakeRequest("GET", "/SoftReg.jsp", query)).Body;
        EXPECT_NE(page.find(win::Utf8Bytes(u8"帐号编号已用尽")), std::string::npos) << page;
        EXPECT_EQ(page.find(win::Utf8Bytes(u8"无法保存")), std::string::npos) << page;
    }
    EXPECT_EQ(accounts.Count(), 1u);
}

// An account kept by an older version, without the network it was made
// from, still loads, and registration goes on.
TEST(Registration, AnAccountKeptWithoutItsNetworkLoads)
{
    KeptService svc([](server::DemoServerOptions& o) {
        o.Registration.AllBurst = 100;
    });
    auto reg = [&](const std::string& name, const char* from) {
        return GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=" + name + "&NewPassword=pw", from);
    };
    svc.srv->Stop();
    for (const char* db : {"kept.db", "kept.db-wal", "kept.db-shm"})
        std::filesystem::remove(svc.data.Folder() + db);
    std::ofstream(svc.data.Folder() + "accounts.state", std::ios::app)
        << "\r\n[95000]\r\nName=old\r\nRegistered=1\r\nPasswordMD5=" << servertest::Md5("opw")
        << "\r\nLastUsed=" << ::time(nullptr) << "\r\n";
    svc.Start();
    EXPECT_TRUE(EnterAs(svc.Room(), 1001, 95000, "opw")) << "an account kept without its network loads";
    EXPECT_TRUE(Registered(reg("c1", "127.0.0.5")));
    EXPECT_TRUE(Registered(reg("c2", "127.0.0.6")));
}

// The registration page holds its fields where the service holds them
// everywhere: an account name of 31 letters, a password of 32 and a
// nickname of 31 bytes are taken, one more is not; a nickname another
// account holds is refused in full-width forms too.
TEST(Registration, TheFormsFieldsHoldAtTheirLimits)
{
    KeptService svc([](server::DemoServerOptions& o) {
        o.Registration.AllBurst = 100;
    });
    const std::string wide = "字"; // two bytes in the service's code page
    auto repeat = [](const std::string& unit, size_t n) {
        std::string t;
        for (size_t i = 0; i < n; ++i)
            t += unit;
        return t;
    };
    struct Case {
        const char* name;
        std::string account, password, nick;
        bool made;
    };
    const Case cases[] = {
        {"an account name of 31", repeat("a", 31), "pw", "", true},
        {"an account name of 32", repeat("b", 32), "pw", "b32", false},
        {"a password of 32", "pw32", repeat("p", 32), "", true},
        {"a password of 33", "pw33", repeat("p", 33), "", false},
        {"a nickname of 31", "n31", "pw", repeat("n", 31), true},
        {"a nickname of 32", "n32", "pw", repeat("m", 32), false},
        {"a nickname of 15 two-byte characters and a letter", "w31", "pw", repeat(wide, 15) + "w", true},
        {"a nickname of 16 two-byte characters", "w32", "pw", repeat(wide, 16), false},
        {"another's nickname in full-width letters", "fw", "pw", "\xA3\xE2\xA3\xEF\xA3\xE2", false}, // ｂｏｂ
        {"another's nickname in upper case", "uc", "pw", "ALICE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string query = "/SoftReg.jsp?RegisterType=0&NewAccount=" + c.account +
                            "&NewPassword=" + sdk::PercentEncode(c.password);
        if (!c.nick.empty())
            query += "&NickName=" + sdk::PercentEncode(c.nick);
        EXPECT_EQ(Registered(GetFrom(svc.Http(), query)), c.made);
    }
}

// A registered account is its owner's: unused and holding nothing, it is
// never retired, so its name stays his, while a visitor holding nothing
// retires in the same sweep.
TEST(Registration, ARegisteredAccountIsNeverRetired)
{
    KeptService svc([](server::DemoServerOptions& o) {
        o.RetireEveryMs = 20;
        o.VisitorIdleSeconds = -3600; // every visitor not here and holding nothing is due
    });
    auto reg = [&](const std::string& name, const char* from) {
        return Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=" + name + "&NewPassword=pw", from));
    };
    EXPECT_TRUE(reg("first", "127.0.8.1"));
    ASSERT_NE(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=2", "127.0.9.9").find("id=\"Label2\""), std::string::npos);
    svc.Restart();
    ASSERT_TRUE(svc.WaitLogged("retired")) << "the sweep ran (the visitor went)";
    EXPECT_TRUE(EnterAs(svc.Room(), 1001, 90000, "pw")) << "the registered account signs in";
    EXPECT_FALSE(reg("FIRST", "127.0.9.1")) << "his name is his";
    EXPECT_TRUE(reg("second", "127.0.8.2")) << "his network registers on";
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

// A nickname that reads on screen as another account's is refused at every
// door that takes one (the registration page, a profile change), whatever
// the difference: traditional forms, blanks of any kind, punctuation,
// letters of other scripts, full-width forms, case, digits for letters. A
// character the service's code page cannot hold is refused, never kept as a
// "?". Two look-alike nicknames kept from before both keep working.
TEST(Registration, ANicknameThatReadsAsAnothersIsRefusedAtEveryDoor)
{
    const std::string others(win::Utf8Bytes(u8"\n[10010]\nName=admin\nPassword=pw\nNickName=站长\n"
                                            u8"\n[10011]\nName=host\nPassword=pw\nNickName=房主阿杰\n"
                                            u8"\n[10012]\nName=tom\nPassword=pw\nNickName=Tom\n"
                                            // a Cyrillic Т, kept from before
                                            u8"\n[10013]\nName=tom2\nPassword=pw\nNickName=Тom\n"));
    KeptService svc(
        [](server::DemoServerOptions& o) {
            NoPace(o);
        },
        others);
    struct Case {
        const char8_t* nick;
        bool free;
    };
    const Case cases[] = {
        {u8"站長", false},          // traditional
        {u8"房主阿傑", false},
        {u8"站長。", false},
        {u8"站 长", false},         // blanks
        {u8"站　长", false},        // ideographic
        {u8"站\u200B长", false},    // zero-width
        {u8"站\u00A0长", false},    // no-break
        {u8"站长\u2060", false},    // word joiner
        {u8"站长.", false},         // punctuation
        {u8"站长。", false},
        {u8"站长·", false},
        {u8"站长、", false},
        {u8"站-长", false},
        {u8"房主·阿杰", false},
        {u8"Аlice", false},         // Cyrillic А
        {u8"Alicе", false},         // Cyrillic е
        {u8"Τom", false},           // Greek Τ
        {u8"Tοm", false},           // Greek ο
        {u8"ＴＯＭ", false},        // full-width
        {u8"tOM", false},           // case
        {u8"T0m", false},           // a zero for an o
        {u8"AIice", false},         // a capital I for an l
        {u8"游客l2345", false},     // a visitor's name, an l for the 1
        {u8"新\u200B名字", false}, // no one's, but not kept as the "?" it would be
        {u8"站长2", true},          // distinct names stay free
        {u8"房主阿明", true},
        {u8"长站", true},
        {u8"Tim", true},
        {u8"Alicia", true},
        {u8"Tom Lee", true},
    };
    // The profile change: the service's code page on the wire.
    servertest::EngineClient bob;
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    for (const Case& c : cases) {
        const std::string_view utf8 = win::Utf8Bytes(c.nick);
        SCOPED_TRACE(std::string(utf8));
        bool dropped = false;
        const std::string ansi = win::Utf8ToAnsiDropping(utf8, &dropped);
        if (dropped)
            continue; // no client can send it
        ASSERT_TRUE(bob.Send(ModifyMyInfo{servertest::Md5("pw2"), ansi, "", 0}));
        if (c.free)
            EXPECT_TRUE(bob.WaitFor<OnUserRenamed>());
        else
            EXPECT_TRUE(Told(bob, "该昵称已被其他用户使用"));
    }
    ASSERT_TRUE(bob.Send(ModifyMyInfo{servertest::Md5("pw2"), "Bob", "", 0}));
    ASSERT_TRUE(bob.WaitFor<OnUserRenamed>());
    // The registration page, in UTF-8 as a browser sends it.
    int n = 0;
    for (const Case& c : cases) {
        const std::string_view utf8 = win::Utf8Bytes(c.nick);
        SCOPED_TRACE(std::string(utf8));
        const std::string page =
            GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&Charset=utf-8&NewPassword=pw&NewAccount=look" +
                                    std::to_string(++n) + "&NickName=" + sdk::PercentEncode(utf8));
        EXPECT_EQ(Registered(page), c.free) << page;
        if (c.free) {
            EXPECT_NE(page.find("<span id=\"NickName\">" + win::EscapeHtml(std::string(utf8)) + "</span>"),
                      std::string::npos)
                << "kept as typed";
        }
    }
    // Both of a look-alike pair kept from before enter, as they were, and
    // each keeps his own nickname through a change of face.
    for (const int32_t id : {10012, 10013}) {
        servertest::EngineClient c;
        ASSERT_TRUE(EnterAs(c, svc.Room(), 1001, id, "pw")) << id;
        const std::string own = id == 10012 ? "Tom" : win::Utf8ToAnsi(win::Utf8Bytes(u8"Тom"));
        ASSERT_TRUE(c.Send(ModifyMyInfo{servertest::Md5("pw"), own, "", 7}));
        const auto renamed = c.WaitFor<OnUserRenamed>();
        ASSERT_TRUE(renamed) << id;
        EXPECT_EQ(renamed->NickName, own);
        EXPECT_EQ(renamed->FaceIndex, 7);
    }
    // Every account whose nickname reads so holds it: "Tom" renamed, the
    // Cyrillic "Тom" still keeps "Tom" and "T0m" from a newcomer. A renamed
    // nickname is held as it reads, not as it was typed.
    servertest::EngineClient tom;
    ASSERT_TRUE(EnterAs(tom, svc.Room(), 1001, 10012, "pw"));
    ASSERT_TRUE(tom.Send(ModifyMyInfo{servertest::Md5("pw"), "Thomas", "", 0}));
    ASSERT_TRUE(tom.WaitFor<OnUserRenamed>());
    for (const char8_t* nick : {u8"Tom", u8"T0m", u8"thomas", u8"ＴＨＯＭＡＳ", u8"Bob", u8"B0B"}) {
        SCOPED_TRACE(std::string(win::Utf8Bytes(nick)));
        EXPECT_FALSE(Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&Charset=utf-8&NewPassword=pw&NewAccount=look" +
                                                        std::to_string(++n) + "&NickName=" +
                                                        sdk::PercentEncode(win::Utf8Bytes(nick)))));
    }
}

// The page that makes an account answers once the account is on disk; the
// service goes on meanwhile, and one whose commit fails is refused in words
// and makes nothing.
TEST(Registration, AMadeAccountIsAnsweredOnceKeptWhileTheServiceGoesOn)
{
    enum { Pass, Hold, Fail };
    auto disk = std::make_shared<std::atomic<int>>(Pass);
    KeptService svc([disk](server::DemoServerOptions& o) {
        NoPace(o);
        o.FailCommit = [disk] {
            while (disk->load() == Hold)
                poll(nullptr, 0, 5);
            return disk->load() == Fail;
        };
    });
    servertest::EngineClient alice, bob;
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    const auto chatHeard = [&](const std::string& line) {
        return alice.Send(SendChat{0, "", 0, 0, line}) &&
               bob.WaitFor<OnChatMessage>([&](const OnChatMessage& m) { return m.Html.find(line) != std::string::npos; });
    };
    const auto ask = [&](const std::string& target, const char* from = "127.0.0.1") {
        return std::async(std::launch::async, [port = svc.Http(), target, from] { return GetFrom(port, target, from); });
    };
    const std::string reg = "/SoftReg.jsp?RegisterType=0&NewAccount=slow&NewPassword=pw";

    for (const int outcome : {Fail, Pass}) {
        SCOPED_TRACE(outcome == Fail ? "the commit fails" : "the commit is made");
        disk->store(Hold);
        auto page = ask(reg);
        auto visitor = ask("/SoftReg.jsp?RegisterType=2", outcome == Fail ? "127.0.0.1" : "127.0.0.2");
        EXPECT_TRUE(chatHeard(outcome == Fail ? "while held" : "held again")) << "the loop waits for no disk";
        EXPECT_EQ(page.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << "answered before it was kept";
        disk->store(outcome);
        const std::string said = page.get(), visitorSaid = visitor.get();
        EXPECT_EQ(Registered(said), outcome == Pass) << said;
        EXPECT_EQ(visitorSaid.find("id=\"Label2\"") != std::string::npos, outcome == Pass) << visitorSaid;
        if (outcome == Fail) {
            EXPECT_NE(said.find(win::Utf8Bytes(u8"暂时无法保存")), std::string::npos) << said;
            disk->store(Pass);
            ASSERT_TRUE(svc.WaitLogged("again"));
        }
    }
    svc.Restart();
    EXPECT_FALSE(Registered(GetFrom(svc.Http(), reg))) << "made once, and kept";
}
