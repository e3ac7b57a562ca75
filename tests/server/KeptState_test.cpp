// What the service keeps outlives a restart, and what it cannot keep it
// neither does nor shows: bans, blacklists, settings, visitors' money and
// ids, acts whose commit fails, and the files of earlier versions.
#include <gtest/gtest.h>

#include <poll.h>

#include <cstring>
#include <ctime>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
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

#include <sqlite3.h>

#include <map>
#include <memory>

using namespace sdk::engine;
using servertest::EnterAs;
using servertest::GetFrom;
using servertest::KeptService;
using servertest::NoPace;
using servertest::Registered;
using servertest::Told;

namespace {

// A visitor account from the registration page: its id and password.
struct Visitor {
    int32_t id = 0;
    std::string password;
};

std::optional<Visitor> MakeVisitor(uint16_t http, const char* from = "127.0.0.1")
{
    const std::string page = GetFrom(http, "/SoftReg.jsp?RegisterType=2", from);
    auto span = [&](const std::string& id) {
        const std::string open = "<span id=\"" + id + "\">";
        const size_t b = page.find(open);
        if (b == std::string::npos)
            return std::string();
        const size_t e = page.find("</span>", b);
        return page.substr(b + open.size(), e - b - open.size());
    };
    const std::string name = span("Label1");
    if (name.rfind("guest", 0) != 0)
        return std::nullopt;
    return Visitor{std::atoi(name.c_str() + 5), span("Label2")};
}

const char* const kStaff = "\n[10004]\nName=staff\nPassword=pw4\nNickName=Staff\nRole=235\nLevel=100\n"
                           "\n[10005]\nName=carl\nPassword=pw5\nNickName=Carl\n";

} // namespace

// A visitor paid keeps what he was paid across a restart; one holding
// nothing and gone retires, and his id is never handed out again.
TEST(KeptState, AVisitorsMoneyAndIdOutliveARestart)
{
    KeptService svc([](server::DemoServerOptions& o) {
        NoPace(o);
        o.RetireEveryMs = 20;
        o.VisitorIdleSeconds = -3600; // every visitor not here and holding nothing is idle enough
    });
    const auto paid = MakeVisitor(svc.Http(), "127.0.0.11");
    ASSERT_TRUE(paid);
    servertest::EngineClient guest, alice;
    ASSERT_TRUE(EnterAs(guest, svc.Room(), 1001, paid->id, paid->password));
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    ASSERT_TRUE(alice.Send(SendGift{paid->id, 101, 1, ""}));
    ASSERT_TRUE(guest.WaitFor<OnMoneyChanged>([](const OnMoneyChanged& m) { return m.Points == 5; }));

    const auto idle = MakeVisitor(svc.Http(), "127.0.0.12");
    ASSERT_TRUE(idle);
    ASSERT_TRUE(svc.WaitLogged("retired")) << "a visitor with nothing, not here, retires";
    servertest::EngineClient gone;
    EXPECT_FALSE(EnterAs(gone, svc.Room(), 1003, idle->id, idle->password));

    svc.Restart();
    const auto back = EnterAs(svc.Room(), 1003, paid->id, paid->password);
    ASSERT_TRUE(back) << "the paid visitor is kept";
    EXPECT_EQ(back->Points, 5);
    const auto next = MakeVisitor(svc.Http(), "127.0.0.13");
    ASSERT_TRUE(next);
    EXPECT_GT(next->id, idle->id) << "no id is handed out twice";

}

// A chat ban lasts its time: leaving and entering again, or a restart, does
// not end it.
TEST(KeptState, AChatBanOutlivesReentryAndRestart)
{
    KeptService svc(NoPace);
    servertest::EngineClient boss, bob;
    ASSERT_TRUE(EnterAs(boss, svc.Room(), 1001, 10003, "pw3"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    ASSERT_TRUE(boss.Send(BanChat{10002, 2, 86400000, 1}));
    ASSERT_TRUE(bob.WaitFor<OnUserChatBanned>());
    const std::string banned = "禁止发言";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "entered again" : "after a restart");
        if (round == 1)
            svc.Restart();
        servertest::EngineClient again;
        ASSERT_TRUE(EnterAs(again, svc.Room(), 1001, 10002, "pw2"));
        ASSERT_TRUE(again.Send(SendChat{0, "", 0, 0, "again"}));
        EXPECT_TRUE(Told(again, banned));
    }
}

// 踢出房间并封IP bans the account and the address it came from; a blacklist
// takes only accounts there are; both outlive a restart.
TEST(KeptState, BlacklistsAndAddressBansOutliveARestart)
{
    KeptService svc(NoPace, kStaff);
    servertest::EngineClient staff, bob;
    ASSERT_TRUE(EnterAs(staff, svc.Room(), 1001, 10004, "pw4"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2", "127.0.0.21"));
    ASSERT_TRUE(staff.Send(KickUser{3, 10002}));
    ASSERT_TRUE(bob.WaitFor<OnDisconnect>());
    ASSERT_TRUE(staff.Send(KickUser{4, 123456789}));
    EXPECT_TRUE(Told(staff, "不存在"));
    ASSERT_TRUE(staff.Send(KickUser{4, 10005}));
    EXPECT_TRUE(Told(staff, "黑名单"));
    EXPECT_FALSE(EnterAs(svc.Room(), 1001, 10001, "pw1", "127.0.0.21")) << "his address is banned";
    EXPECT_TRUE(EnterAs(svc.Room(), 1003, 10001, "pw1", "127.0.0.21")) << "from that room only";
    svc.Restart();
    for (const auto& [user, password, from] : {std::tuple{10002, "pw2", "127.0.0.22"}, {10005, "pw5", "127.0.0.23"},
                                               {10001, "pw1", "127.0.0.21"}})
        EXPECT_FALSE(EnterAs(svc.Room(), 1001, user, password, from)) << user << " from " << from;
    EXPECT_TRUE(EnterAs(svc.Room(), 1001, 10001, "pw1", "127.0.0.24"));
}

// The vice-owners the master names are accounts, take their rights at once,
// and are kept with the rest of the settings across a restart.
TEST(KeptState, RoomSettingsWithViceOwnersOutliveARestart)
{
    KeptService svc(NoPace);
    servertest::EngineClient boss, bob;
    ASSERT_TRUE(EnterAs(boss, svc.Room(), 1001, 10003, "pw3"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    auto save = [&](int32_t owner1, const char* name) {
        sdk::TRoomInfoRec rec;
        std::memset(&rec, 0, sizeof rec);
        rec.RoomName.Set(name);
        rec.MasterID = 10003;
        rec.Owner1ID = owner1;
        rec.Note.Set(" note with blanks ");
        SaveRoomInfo s;
        std::memcpy(s.Room.data(), &rec, sizeof rec);
        return boss.Send(s);
    };
    ASSERT_TRUE(save(424242, "Nobody"));
    EXPECT_TRUE(Told(boss, "424242"));
    ASSERT_TRUE(save(10002, "Kept"));
    const auto role = bob.WaitFor<OnUserRoleChanged>();
    ASSERT_TRUE(role);
    EXPECT_EQ(role->Role, 49);
    svc.Restart();
    servertest::EngineClient again;
    const auto entered = EnterAs(again, svc.Room(), 1001, 10002, "pw2");
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->MyRole, 49);
    EXPECT_EQ(entered->RoomName, "Kept");
    const auto note = again.WaitFor<OnRoomNote>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Html, " note with blanks ");
}

// A rename made in one room reaches every room the member is in.
TEST(KeptState, ARenameReachesEveryRoomOfTheMember)
{
    KeptService svc(NoPace);
    servertest::EngineClient aliceHere, aliceThere, bobThere;
    ASSERT_TRUE(EnterAs(aliceHere, svc.Room(), 1001, 10001, "pw1"));
    ASSERT_TRUE(EnterAs(aliceThere, svc.Room(), 1003, 10001, "pw1"));
    ASSERT_TRUE(EnterAs(bobThere, svc.Room(), 1003, 10002, "pw2"));
    ASSERT_TRUE(aliceHere.Send(ModifyMyInfo{servertest::Md5("pw1"), "Alicia", "", 3}));
    const auto seen = bobThere.WaitFor<OnUserRenamed>();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->NickName, "Alicia");
    EXPECT_EQ(seen->FaceIndex, 3);
    EXPECT_TRUE(aliceThere.WaitFor<OnUserRenamed>());
}

// A nickname the service takes is one it keeps, and none is another
// account's, compared without letter case or full-width forms.
TEST(KeptState, NicknamesAreKeptAsTakenAndNoneIsAnothers)
{
    KeptService svc(NoPace);
    servertest::EngineClient alice;
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    struct Case {
        const char* nick;
        bool taken;
    } cases[] = {
        {" 演示", false}, {"演示 ", false}, {"BOB", false}, {"ｂｏｂ", false}, {"Ｂｏｓｓ", false}, {"游客90000", false},
        {"演 示", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick);
        ASSERT_TRUE(alice.Send(ModifyMyInfo{servertest::Md5("pw1"), c.nick, "", 0}));
        if (c.taken)
            EXPECT_TRUE(alice.WaitFor<OnUserRenamed>());
        else
            EXPECT_TRUE(Told(alice, "修改失败"));
    }
    auto nick = [](const char* n) { return std::string("/SoftReg.jsp?RegisterType=0&NewPassword=pw&NickName=") + n; };
    EXPECT_FALSE(Registered(GetFrom(svc.Http(), nick("x+") + "&NewAccount=blank")));
    EXPECT_FALSE(Registered(GetFrom(svc.Http(), nick("%A3%C2%A3%CF%A3%D3%A3%D3") + "&NewAccount=fw"))) << "ＢＯＳＳ";
    EXPECT_FALSE(Registered(GetFrom(svc.Http(), nick("x") + "&NewAccount=guest90007"))) << "a visitor's name";
    svc.Restart();
    servertest::EngineClient bob, again;
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    ASSERT_TRUE(EnterAs(again, svc.Room(), 1001, 10001, "pw1"));
    const auto shown = bob.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 10001; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->NickName, "演 示");
}

// While the state cannot be written the service makes no account and takes
// no payment, and says why; once it can, both go on.
TEST(KeptState, AStateThatCannotBeWrittenRefusesWhatItCannotKeep)
{
    KeptService svc(NoPace);
    servertest::EngineClient alice, bob;
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    // Nothing can be written; a change finds it out.
    ASSERT_TRUE(svc.BlockServiceState());
    ASSERT_TRUE(alice.Send(ModifyMyInfo{servertest::Md5("pw1"), "Alicia", "", 0}));
    ASSERT_TRUE(svc.WaitLogged("cannot write"));
    EXPECT_FALSE(Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=late&NewPassword=pw")));
    EXPECT_FALSE(MakeVisitor(svc.Http()));
    ASSERT_TRUE(alice.Send(SendGift{10002, 101, 1, ""}));
    EXPECT_TRUE(Told(alice, "无法保存"));
    EXPECT_FALSE(bob.WaitFor<OnGiftRecord>({}, 300));

    svc.Unblock();
    ASSERT_TRUE(svc.WaitLogged("again"));
    ASSERT_TRUE(alice.Send(SendGift{10002, 101, 1, ""}));
    EXPECT_TRUE(bob.WaitFor<OnGiftRecord>());
    EXPECT_TRUE(Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=late&NewPassword=pw")));
}

// ---------------------------------------------------------------- files of other versions

namespace {

// The accounts the service made, as its database holds them now (the
// service stopped).
std::vector<server::Account> MadeAccounts(const std::string& folder)
{
    std::vector<server::Account> made;
    server::KeptStore store;
    server::ServiceState kept;
    std::string err;
    EXPECT_TRUE(store.Open(folder, made, kept, &err)) << err;
    return made;
}

int32_t IdOf(const std::vector<server::Account>& accounts, const std::string& name)
{
    for (const server::Account& a : accounts)
        if (a.Name == name)
            return a.UserID;
    return 0;
}

// Visitors holding nothing retire at the first sweep: whatever an older
// file leaves unsaid must not make an account look like one of them.
void RetireAtOnce(server::DemoServerOptions& o)
{
    NoPace(o);
    o.RetireEveryMs = 20;
    o.VisitorIdleSeconds = -3600;
}

// A sweep has run since the start: a fresh visitor holding nothing went.
bool SweptOnce(KeptService& svc)
{
    if (!MakeVisitor(svc.Http(), "127.0.0.50"))
        return false;
    return svc.WaitLogged("retired");
}

} // namespace

// Today's service over the state folder of every earlier format the
// project has had: after a sweep, nobody is lost, every sign-in works with
// the password last set, money and places are kept, and a new account
// takes an id no file had.
TEST(KeptState, TodaysServiceStartsOverEveryEarlierFormat)
{
    struct Member {
        int32_t id;
        const char* password;
        int32_t gold, points;
        int16_t role; // in room 1001; 0: not looked at
    };
    struct Format {
        const char* folder;
        std::vector<Member> members;
        std::vector<int32_t> blacklisted; // from room 1001
        int32_t lowestNewID;
    };
    const std::vector<Member> v4members = {{90000, "cpw", 0, 0, 49}, {90001, "gpw", 500000, 0, 0}, {90002, "hpw", 0, 30, 0},
                                           {10001, "pw1", 4321, 7, 0}};
    const Format formats[] = {
        {"state-v1", {{10001, "pw1", 4321, 7, 0}, {10002, "pw2", 60, 3, 0}}, {}, 90000},
        {"state-v2", {{10001, "newpw1", 4321, 7, 0}, {10002, "pw2", 60, 3, 0}}, {}, 90000},
        {"state-v3", {{10001, "pw1", 4321, 7, 0}, {90000, "cpw", 0, 0, 0}, {90001, "dpw", 0, 12, 0}}, {}, 90002},
        {"state-v4", v4members, {10002}, 90003},
        {"state-v5", v4members, {10002}, 90003},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.folder);
        KeptService svc(RetireAtOnce, "", f.folder);
        ASSERT_TRUE(SweptOnce(svc));
        for (const Member& m : f.members) {
            SCOPED_TRACE(m.id);
            const auto in = EnterAs(svc.Room(), 1001, m.id, m.password);
            ASSERT_TRUE(in) << "signs in with the password last set";
            EXPECT_EQ(in->Gold, m.gold);
            EXPECT_EQ(in->Points, m.points);
            if (m.role) {
                EXPECT_EQ(in->MyRole, m.role);
            }
        }
        for (int32_t id : f.blacklisted)
            EXPECT_FALSE(EnterAs(svc.Room(), 1001, id, "pw" + std::to_string(id - 10000)));
        ASSERT_TRUE(Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=newbie&NewPassword=pw")));
        svc.srv->Stop();
        EXPECT_GE(IdOf(MadeAccounts(svc.data.Folder()), "newbie"), f.lowestNewID);
    }
}

// Today's files, then the previous version ran over them (a rose and a
// registration, so it wrote accounts.state back: no mark, no visitor, no
// keys it did not know, and the visitor's id 90002 handed to its
// registrant). The two files disagree: the start is refused, saying so and
// naming the way on, and changes nothing; taken as the operator says, the
// older version's accounts stand, as it left them.
TEST(KeptState, AStartAfterAnOlderVersionWroteTheFilesBackIsRefusedUntilTheOperatorSays)
{
    servertest::FixtureData data;
    const std::string fixture = servertest::SourceDir() + "tests/server/fixtures/state-today-written-back-by-v3/";
    for (const auto& f : std::filesystem::directory_iterator(fixture))
        std::filesystem::copy_file(f.path(), data.Folder() + f.path().filename().string());
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.AccountStateFile = data.Folder() + "accounts.state";
    {
        server::DemoServer srv;
        std::string err;
        EXPECT_FALSE(srv.Start(o, &err));
        EXPECT_NE(err.find("written back by an older version"), std::string::npos) << err;
        EXPECT_NE(err.find("--import-files"), std::string::npos) << err;
    }
    for (const auto& f : std::filesystem::directory_iterator(fixture)) {
        std::ifstream a(f.path(), std::ios::binary), b(data.Folder() + f.path().filename().string(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}))
            << f.path().filename() << " is left as it was";
    }
    o.Files = server::KeptFiles::Import;
    server::DemoServer srv;
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    const auto alice = EnterAs(srv.RoomPorts().at(0), 1003, 10001, "pw1");
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->Gold, 90) << "what the previous version changed is kept";
    EXPECT_TRUE(EnterAs(srv.RoomPorts().at(0), 1003, 90002, "mpw")) << "its registrant is at the id it gave";
}

// Every act the service keeps asks whether it can be kept before it is
// done: while the state cannot be written, each is refused with the same
// notice, and none of them is found after the disk is back and a restart.
TEST(KeptState, EveryKeptActIsRefusedWhileTheStateCannotBeWritten)
{
    KeptService svc(NoPace, kStaff);
    servertest::EngineClient alice, bob, boss, staff;
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2", "127.0.0.31"));
    ASSERT_TRUE(EnterAs(boss, svc.Room(), 1001, 10003, "pw3"));
    ASSERT_TRUE(EnterAs(staff, svc.Room(), 1001, 10004, "pw4"));
    ASSERT_TRUE(svc.BlockServiceState());
    // A change finds it out (and is written once the disk is back).
    ASSERT_TRUE(alice.Send(ModifyMyInfo{servertest::Md5("pw1"), "Alice", "", 1}));
    ASSERT_TRUE(svc.WaitLogged("cannot write"));

    sdk::TRoomInfoRec rec;
    std::memset(&rec, 0, sizeof rec);
    rec.RoomName.Set("Never");
    rec.MasterID = 10003;
    rec.Owner1ID = 10002;
    SaveRoomInfo settings;
    std::memcpy(settings.Room.data(), &rec, sizeof rec);
    struct Act {
        const char* name;
        servertest::EngineClient& actor;
        Message message;
    } acts[] = {
        {"a password change and a rename", alice, ModifyMyInfo{servertest::Md5("pw1"), "Alicia", servertest::Md5("new"), 2}},
        {"room settings naming a vice-owner", boss, settings},
        {"a chat ban", boss, BanChat{10002, 2, 86400000, 1}},
        {"a blacklist entry", boss, KickUser{4, 10005}},
        {"a kick with the address banned", staff, KickUser{3, 10002}},
        {"a room manager", boss, AddRoomManager{10002}},
        {"a room notice", boss, SendRoomNotice{"never kept"}},
        {"a gift", alice, SendGift{10002, 101, 1, ""}},
    };
    for (Act& a : acts) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE(std::visit([&](const auto& m) { return a.actor.Send(m); }, a.message));
        EXPECT_TRUE(Told(a.actor, "无法保存"));
    }
    EXPECT_FALSE(Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=late&NewPassword=pw")));
    EXPECT_FALSE(MakeVisitor(svc.Http()));

    svc.Unblock();
    ASSERT_TRUE(svc.WaitLogged("again"));
    svc.Restart();
    EXPECT_FALSE(EnterAs(svc.Room(), 1003, 10001, "new")) << "the password is the old one";
    const auto a = EnterAs(svc.Room(), 1003, 10001, "pw1");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Gold, 100) << "no gift was paid";
    servertest::EngineClient listener, bobAgain;
    ASSERT_TRUE(EnterAs(listener, svc.Room(), 1001, 10003, "pw3"));
    const auto b = EnterAs(bobAgain, svc.Room(), 1001, 10002, "pw2", "127.0.0.31");
    ASSERT_TRUE(b) << "neither he nor his address is banned";
    EXPECT_EQ(b->MyRole, 1) << "neither vice-owner nor manager";
    EXPECT_NE(b->RoomName, "Never");
    ASSERT_TRUE(bobAgain.Send(SendChat{0, "", 0, 0, "not banned"}));
    EXPECT_TRUE(listener.WaitFor<OnChatMessage>(
        [](const OnChatMessage& m) { return m.Html.find("not banned") != std::string::npos; }));
    EXPECT_TRUE(EnterAs(svc.Room(), 1001, 10005, "pw5")) << "carl is on no blacklist";
    EXPECT_FALSE(bobAgain.WaitFor<OnRoomNote>([](const OnRoomNote& n) { return n.Html == "never kept"; }, 300));
}

// A room notice a manager sends is the room's note: newcomers see it, after
// a restart too.
TEST(KeptState, ARoomNoticeOutlivesARestart)
{
    KeptService svc(NoPace);
    servertest::EngineClient boss;
    ASSERT_TRUE(EnterAs(boss, svc.Room(), 1001, 10003, "pw3"));
    ASSERT_TRUE(boss.Send(SendRoomNotice{"welcome back"}));
    ASSERT_TRUE(boss.WaitFor<OnRoomNote>([](const OnRoomNote& n) { return n.Html == "welcome back"; }));
    svc.Restart();
    servertest::EngineClient bob;
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    const auto note = bob.WaitFor<OnRoomNote>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Html, "welcome back");
}

// Whatever a visitor holds keeps him: gold from a cheque, points from a
// gift, or both, each across the idle sweep and a restart.
TEST(KeptState, WhatAVisitorHoldsKeepsHimAcrossTheSweepAndARestart)
{
    KeptService svc(
        [](server::DemoServerOptions& o) {
            RetireAtOnce(o);
            std::ofstream(o.CatalogueFolder + "GiftItem/gift.xml")
                << R"(<gifts horn="100"><category id="1"><gift id="101" name="Rose" type="1" value="10"/>)"
                   R"(<gift id="503" name="Cheque" type="5" value="0"/></category></gifts>)";
        },
        "\n[10006]\nName=rich\nPassword=pw6\nNickName=Rich\nGold=2000000\n");
    struct Holding {
        const char* name;
        bool cheque, rose;
        int32_t gold, points;
        Visitor v;
    } holdings[] = {
        {"gold by cheque", true, false, 500000, 0, {}},
        {"points by gift", false, true, 0, 5, {}},
        {"both", true, true, 500000, 5, {}},
    };
    servertest::EngineClient rich;
    ASSERT_TRUE(EnterAs(rich, svc.Room(), 1001, 10006, "pw6"));
    int host = 60;
    for (Holding& h : holdings) {
        SCOPED_TRACE(h.name);
        const auto v = MakeVisitor(svc.Http(), ("127.0.0." + std::to_string(host++)).c_str());
        ASSERT_TRUE(v);
        h.v = *v;
        servertest::EngineClient guest;
        ASSERT_TRUE(EnterAs(guest, svc.Room(), 1001, v->id, v->password));
        if (h.cheque) {
            ASSERT_TRUE(rich.Send(GiveCheque{v->id, 503, 50, "guest"}));
        }
        if (h.rose) {
            ASSERT_TRUE(rich.Send(SendGift{v->id, 101, 1, ""}));
        }
        ASSERT_TRUE(guest.WaitFor<OnMoneyChanged>(
            [&](const OnMoneyChanged& m) { return m.Gold == h.gold && m.Points == h.points; }));
    } // each leaves: nothing but what he holds keeps him
    ASSERT_TRUE(SweptOnce(svc));
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            svc.Restart();
        for (const Holding& h : holdings) {
            SCOPED_TRACE(std::string(h.name) + (round ? " after a restart" : " after the sweep"));
            const auto back = EnterAs(svc.Room(), 1003, h.v.id, h.v.password);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->Gold, h.gold);
            EXPECT_EQ(back->Points, h.points);
        }
    }
}

// A scripted member of a busy room is no account: a ban on him is not kept,
// and his id does not push the next account's id into the scripted ones.
TEST(KeptState, ABanOnAScriptedMemberLeavesTheNextIdAlone)
{
    KeptService svc([](server::DemoServerOptions& o) {
        NoPace(o);
        const std::string rooms = o.DataFolder + "rooms.ini";
        std::ifstream in(rooms);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find("[Room1004]") == std::string::npos)
            std::ofstream(rooms, std::ios::app) << "\n[Room1004]\nName=Busy\nArea=1\nMaster=10003\nCrowd=5\n";
    });
    servertest::EngineClient boss;
    ASSERT_TRUE(EnterAs(boss, svc.Room(), 1004, 10003, "pw3"));
    ASSERT_TRUE(boss.Send(BanChat{900001, 2, 86400000, 1}));
    ASSERT_TRUE(boss.WaitFor<OnUserChatBanned>());
    svc.Restart();
    ASSERT_TRUE(Registered(GetFrom(svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=newbie&NewPassword=pw")));
    svc.srv->Stop();
    const int32_t id = IdOf(MadeAccounts(svc.data.Folder()), "newbie");
    EXPECT_GE(id, 90000);
    EXPECT_LT(id, 900000);
}

// An act done while the disk still took commits, whose own commit then
// fails: it is taken back, its actor is told it was refused, and nobody
// else is shown it, in memory or after a restart.
TEST(KeptState, AnActWhoseCommitFailsIsTakenBackAndShownToNobody)
{
    KeptService svc(NoPace);
    servertest::EngineClient alice, bob;
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    ASSERT_TRUE(svc.BlockServiceState()); // no commit failed yet: the gift is done, then not kept
    ASSERT_TRUE(alice.Send(SendGift{10002, 101, 1, ""}));
    EXPECT_TRUE(Told(alice, "无法保存"));
    EXPECT_FALSE(bob.WaitFor<OnGiftRecord>({}, 300)) << "nobody is shown it";
    const auto now = EnterAs(svc.Room(), 1003, 10001, "pw1");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->Gold, 100) << "taken back in memory";
    svc.Unblock();
    ASSERT_TRUE(svc.WaitLogged("again"));
    svc.Restart();
    const auto after = EnterAs(svc.Room(), 1003, 10001, "pw1");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Gold, 100);
}

// An answer goes out only once its act is committed, however its
// connection is woken: with lines still to be written to it, or right after
// a newcomer's entry was.
TEST(KeptState, AnAnswerWaitsForItsCommit)
{
    auto slow = std::make_shared<std::atomic<bool>>(false);
    KeptService svc([slow](server::DemoServerOptions& o) {
        NoPace(o);
        o.FailCommit = [slow] { // a commit that takes its time, then succeeds
            while (slow->load())
                poll(nullptr, 0, 1);
            return false;
        };
    });
    servertest::EngineClient alice, bob;
    ASSERT_TRUE(EnterAs(alice, svc.Room(), 1001, 10001, "pw1"));
    ASSERT_TRUE(EnterAs(bob, svc.Room(), 1001, 10002, "pw2"));
    ASSERT_TRUE(alice.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 10002; }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Lines he has not read yet keep his connection waiting to be written
        // to: his act comes as it can take more.
        const std::string last = "last of round " + std::to_string(round);
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(bob.Send(SendChat{0, "", 0, 0, i + 1 < 500 ? std::string(200, 'x') : last}));
        ASSERT_TRUE(bob.WaitFor<OnChatMessage>(
            [&](const OnChatMessage& m) { return m.Html.find(last) != std::string::npos; }));
        *slow = true;
        ASSERT_TRUE(alice.Send(SendGift{10002, 101, 1, ""}));
        EXPECT_FALSE(alice.WaitFor<OnGiftRecord>({}, 300)) << "answered before it was kept";
        *slow = false;
        EXPECT_TRUE(alice.WaitFor<OnGiftRecord>());
        // Others' comings and goings reach him between his acts.
        servertest::EngineClient carl;
        ASSERT_TRUE(EnterAs(carl, svc.Room(), 1001, 10003, "pw3"));
        ASSERT_TRUE(alice.WaitFor<OnUserEnter>([](const OnUserEnter& e) { return e.UserID == 10003; }));
    }
}

// An older build ran on the folder after the import and changed its files:
// the start is refused, saying what it found and the two ways on; each way
// starts, the one taking the files' word, the other the database's.
TEST(KeptState, FilesChangedAfterTheImportStopTheStartUntilTheOperatorSays)
{
    servertest::FixtureData data;
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.AccountStateFile = data.Folder() + "accounts.state";
    const auto goldAfterStart = [&](server::KeptFiles files, std::string* err) -> std::optional<int32_t> {
        o.Files = files;
        server::DemoServer srv;
        if (!srv.Start(o, err))
            return std::nullopt;
        const auto in = EnterAs(srv.RoomPorts().at(0), 1003, 10001, "pw1");
        return in ? std::optional<int32_t>(in->Gold) : std::nullopt;
    };
    std::string err;
    ASSERT_EQ(goldAfterStart(server::KeptFiles::Check, &err), 100) << err;
    std::ofstream(data.Folder() + "accounts.state", std::ios::binary) << "[10001]\r\nGold=777\r\n";
    EXPECT_EQ(goldAfterStart(server::KeptFiles::Check, &err), std::nullopt);
    for (const char* said : {"accounts.state was made", "--import-files", "--keep-database"})
        EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(goldAfterStart(server::KeptFiles::Keep, &err), 100) << err;
    EXPECT_EQ(goldAfterStart(server::KeptFiles::Check, &err), 100) << "the files as seen are recorded: " << err;
    std::ofstream(data.Folder() + "accounts.state", std::ios::binary | std::ios::app) << "Points=5\r\n";
    EXPECT_EQ(goldAfterStart(server::KeptFiles::Check, &err), std::nullopt) << "written again";
    EXPECT_EQ(goldAfterStart(server::KeptFiles::Import, &err), 777) << err;
    EXPECT_EQ(goldAfterStart(server::KeptFiles::Check, &err), 777) << err;
    // The operator tidies the old files away: the database holds them.
    std::filesystem::remove(data.Folder() + "accounts.state");
    EXPECT_EQ(goldAfterStart(server::KeptFiles::Check, &err), 777) << err;
}

// ---------------------------------------------------------------- every kept act, committed or not

// Names of their own: the table is shared with the test fixture, whose
// type may not come from an anonymous namespace.
namespace keptacts {

// Beside the fixture's: staff, an account to blacklist, a rich VIP who pays
// for cheques, exchanges, horns and seals, and one who only looks.
const char* const kActors = "\n[10004]\nName=staff\nPassword=pw4\nNickName=Staff\nRole=235\nLevel=100\n"
                            "\n[10005]\nName=carl\nPassword=pw5\nNickName=Carl\n"
                            "\n[10006]\nName=rich\nPassword=pw6\nNickName=Rich\nLevel=1010\nGold=2000000\nPoints=2000\n"
                            "\n[10007]\nName=watch\nPassword=pw7\nNickName=Watch\n";
constexpr int32_t kSmile = 1101; // the seal of the shop below
const char* const kBobsAddress = "127.0.0.31";

// A shop of roses, cheques, horns at 100 gold and one seal at 100 gold.
void Shop(server::DemoServerOptions& o)
{
    NoPace(o);
    std::ofstream(o.CatalogueFolder + "GiftItem/gift.xml")
        << R"(<gifts horn="100"><category id="1"><gift id="101" name="Rose" type="1" value="10"/>)"
           R"(<gift id="503" name="Cheque" type="5" value="0"/></category></gifts>)";
    std::filesystem::create_directories(o.CatalogueFolder + "Seal");
    std::ofstream(o.CatalogueFolder + "Seal/seal.ini") << "[Count]\nCount=1\n[1]\nID=101\nType=1\nName=Smile\nValue=100\n";
}

// The first value of what the service's database holds now (read beside it).
std::string KeptValue(const std::string& folder, const char* sql)
{
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(server::KeptDatabasePath(folder).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            if (const unsigned char* t = sqlite3_column_text(s, 0))
                value = reinterpret_cast<const char*>(t);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return value;
}

// The service of the table, and its members in room 1001, each entered once
// (Bob from an address of his own); a restart leaves none of them in.
struct World {
    // The actors are in before anything fails: an entry from an address
    // new to the account is itself kept (the address is its owner's).
    World()
    {
        for (int32_t user : {10001, 10002, 10003, 10004, 10006})
            In(user);
    }
    KeptService svc{Shop, kActors};
    std::map<int32_t, std::unique_ptr<servertest::EngineClient>> in;
    servertest::EngineClient& In(int32_t user)
    {
        auto& c = in[user];
        if (!c) {
            c = std::make_unique<servertest::EngineClient>();
            EXPECT_TRUE(EnterAs(*c, svc.Room(), 1001, user, "pw" + std::to_string(user % 10),
                                user == 10002 ? kBobsAddress : nullptr))
                << user;
        }
        return *c;
    }
    void Restart()
    {
        in.clear();
        svc.Restart();
    }
    // Gold and points, as a fresh entry to another room shows them.
    std::string Money(int32_t user)
    {
        const auto e = EnterAs(svc.Room(), 1003, user, "pw" + std::to_string(user % 10));
        return e ? std::to_string(e->Gold) + "/" + std::to_string(e->Points) : "absent";
    }
    // A member present in room 1001 as a newcomer sees him.
    std::string Seen(int32_t user)
    {
        In(user);
        servertest::EngineClient watcher;
        if (!EnterAs(watcher, svc.Room(), 1001, 10007, "pw7"))
            return "no watcher";
        const auto e = watcher.WaitFor<OnUserEnter>([&](const OnUserEnter& x) { return x.UserID == user; });
        return e ? e->NickName + " face " + std::to_string(e->FaceIndex) + " role " + std::to_string(e->Role) +
                       " seal " + std::to_string(e->SealKey)
                 : "not seen";
    }
    // Whether a member's line goes out or he is told he is banned.
    std::string Speaks(int32_t user)
    {
        servertest::EngineClient& c = In(user);
        const std::string line = "line " + std::to_string(++lines);
        if (!c.Send(SendChat{0, "", 0, 0, line}))
            return "gone";
        const auto m = c.WaitFor<OnChatMessage>([&](const OnChatMessage& x) {
            return x.Html.find(line) != std::string::npos || x.Html.find("禁止发言") != std::string::npos;
        });
        return !m ? "nothing" : m->Html.find(line) != std::string::npos ? "speaks" : "banned";
    }
    // Whether one enters room 1001 (from an address of the caller's).
    std::string Enters(int32_t user, const char* from = nullptr)
    {
        return EnterAs(svc.Room(), 1001, user, "pw" + std::to_string(user % 10), from) ? "enters" : "refused";
    }
    int lines = 0;
};

// A page's refusal while nothing can be kept (pages leave in UTF-8).
const std::string_view kCannotKeepPage = win::Utf8Bytes(u8"无法保存");

// What an act came to, as its actor was told.
enum class Answer { Done, Refused, Nothing };

// The actor's answer: done when he gets a message done holds for, refused
// when he is told his act cannot be kept.
Answer AnswerOf(servertest::EngineClient& c, const std::function<bool(const Message&)>& done)
{
    const auto refused = [](const Message& m) {
        const auto* n = std::get_if<OnChatMessage>(&m);
        return n && n->Html.find("无法保存") != std::string::npos;
    };
    const Message* m = c.WaitFor([&](const Message& m) { return done(m) || refused(m); });
    return !m ? Answer::Nothing : done(*m) ? Answer::Done : Answer::Refused;
}

template <class M>
std::function<bool(const Message&)> Sign(std::function<bool(const M&)> pred = {})
{
    return [pred](const Message& m) {
        const M* x = std::get_if<M>(&m);
        return x && (!pred || pred(*x));
    };
}

SaveRoomInfo Settings(const char* name, int32_t owner1)
{
    sdk::TRoomInfoRec rec;
    std::memset(&rec, 0, sizeof rec);
    rec.RoomName.Set(name);
    rec.MasterID = 10003;
    rec.Owner1ID = owner1;
    SaveRoomInfo s;
    std::memcpy(s.Room.data(), &rec, sizeof rec);
    return s;
}

// One act the service keeps: how it is done and how its effect is seen.
struct KeptAct {
    const char* name;
    std::function<void(World&)> before = {}; // committed as usual, before the act
    std::function<Answer(World&)> act = {};  // done through the protocol
    std::function<std::string(World&)> kept = {};  // what the act changes of the kept state, seen from outside
    std::function<std::string(World&)> shown = {}; // what else it showed members present (not kept by design)
};

// Its name is what a test's name shows of it.
inline void PrintTo(const KeptAct& a, std::ostream* os) { *os << a.name; }

class EveryKeptAct : public ::testing::TestWithParam<KeptAct> {};

const KeptAct kKeptActs[] = {
    {"PasswordChange", {},
     [](World& w) {
         w.In(10001).Send(ModifyMyInfo{servertest::Md5("pw1"), "Alice", servertest::Md5("new"), 0});
         return AnswerOf(w.In(10001), Sign<OnUserRenamed>());
     },
     [](World& w) {
         return std::string(EnterAs(w.svc.Room(), 1003, 10001, "new") ? "new" : "") +
                (EnterAs(w.svc.Room(), 1003, 10001, "pw1") ? "old" : "");
     }},
    {"RenameAndFace", {},
     [](World& w) {
         w.In(10001).Send(ModifyMyInfo{servertest::Md5("pw1"), "Alicia", "", 3});
         return AnswerOf(w.In(10001), Sign<OnUserRenamed>());
     },
     [](World& w) { return w.Seen(10001); }},
    {"Gift", {},
     [](World& w) {
         w.In(10002);
         w.In(10001).Send(SendGift{10002, 101, 1, ""});
         return AnswerOf(w.In(10001), Sign<OnGiftRecord>());
     },
     [](World& w) { return w.Money(10001) + " " + w.Money(10002); }},
    {"Cheque", {},
     [](World& w) {
         w.In(10002);
         w.In(10006).Send(GiveCheque{10002, 503, 50, "Bob"});
         return AnswerOf(w.In(10006), Sign<OnGiftRecord>());
     },
     [](World& w) { return w.Money(10006) + " " + w.Money(10002); }},
    {"PointsExchange", {},
     [](World& w) {
         w.In(10006).Send(ExchangePoints{1000});
         return AnswerOf(w.In(10006), Sign<OnMoneyChanged>([](const OnMoneyChanged& m) { return m.Points == 1000; }));
     },
     [](World& w) { return w.Money(10006); }},
    {"Horn", {},
     [](World& w) {
         w.In(10006).Send(SendHorn{"hear me"});
         return AnswerOf(w.In(10006), Sign<OnHornMessage>());
     },
     [](World& w) { return w.Money(10006); }},
    {"Seal", {},
     [](World& w) {
         w.In(10002);
         w.In(10006).Send(PutSeal{10002, kSmile, "Bob"});
         return AnswerOf(w.In(10006), Sign<OnUserSealChanged>());
     },
     [](World& w) { return w.Money(10006); }, [](World& w) { return w.Seen(10002); }},
    {"SealCleared",
     [](World& w) {
         w.In(10006).Send(PutSeal{10002, kSmile, "Bob"});
         EXPECT_EQ(AnswerOf(w.In(10006), Sign<OnUserSealChanged>()), Answer::Done);
     },
     [](World& w) {
         w.In(10006).Send(ClearSeal{10002, "Bob"});
         return AnswerOf(w.In(10006), Sign<OnUserSealChanged>([](const OnUserSealChanged& s) { return !s.SealKey; }));
     },
     [](World& w) { return w.Money(10006); }, [](World& w) { return w.Seen(10002); }},
    {"RoomNotice", {},
     [](World& w) {
         w.In(10003).Send(SendRoomNotice{"kept note"});
         return AnswerOf(w.In(10003), Sign<OnRoomNote>());
     },
     [](World& w) {
         servertest::EngineClient c;
         if (!EnterAs(c, w.svc.Room(), 1001, 10007, "pw7"))
             return std::string("refused");
         const auto n = c.WaitFor<OnRoomNote>();
         return n ? n->Html : std::string("none");
     }},
    {"RoomSettingsWithViceOwner", {},
     [](World& w) {
         w.In(10002);
         w.In(10003).Send(Settings("Kept", 10002));
         return AnswerOf(w.In(10003), Sign<OnRoomNameChanged>());
     },
     [](World& w) {
         const auto e = EnterAs(w.svc.Room(), 1001, 10005, "pw5");
         return (e ? e->RoomName : std::string("refused")) + " " + w.Seen(10002);
     }},
    {"RoomManager", {},
     [](World& w) {
         w.In(10002);
         w.In(10003).Send(AddRoomManager{10002});
         return AnswerOf(w.In(10003), Sign<OnUserRoleChanged>());
     },
     [](World& w) { return w.Seen(10002); }},
    {"BlacklistEntry", {},
     [](World& w) {
         w.In(10003).Send(KickUser{4, 10005});
         return AnswerOf(w.In(10003), Sign<OnChatMessage>([](const OnChatMessage& m) {
                             return m.Html.find("加入黑名单") != std::string::npos;
                         }));
     },
     [](World& w) { return w.Enters(10005); }},
    {"AddressBan", {},
     [](World& w) {
         w.In(10002);
         w.In(10004).Send(KickUser{3, 10002});
         return AnswerOf(w.In(10004), Sign<OnChatMessage>([](const OnChatMessage& m) {
                             return m.Html.find("踢出房间") != std::string::npos;
                         }));
     },
     [](World& w) { return w.Enters(10005, kBobsAddress); }},
    {"ChatBan", {},
     [](World& w) {
         w.In(10002);
         w.In(10003).Send(BanChat{10002, 2, 86400000, 1});
         return AnswerOf(w.In(10003), Sign<OnUserChatBanned>());
     },
     [](World& w) { return w.Speaks(10002); }},
    {"ChatBanLifted",
     [](World& w) {
         w.In(10002);
         w.In(10003).Send(BanChat{10002, 2, 86400000, 1});
         EXPECT_EQ(AnswerOf(w.In(10003), Sign<OnUserChatBanned>()), Answer::Done);
     },
     [](World& w) {
         w.In(10003).Send(BanChat{10002, 2, 0, 0});
         return AnswerOf(w.In(10003), Sign<OnUserChatBanned>([](const OnUserChatBanned& b) { return !b.Banned; }));
     },
     [](World& w) { return w.Speaks(10002); }},
    {"Registration", {},
     [](World& w) {
         const std::string page =
             GetFrom(w.svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=late&NewPassword=pw&NickName=Late");
         return Registered(page)                           ? Answer::Done
                : page.find(kCannotKeepPage) != std::string::npos ? Answer::Refused
                                                                  : Answer::Nothing;
     },
     [](World& w) {
         // Asked without a password, the page says whether the name is taken, and makes nothing.
         const bool taken = GetFrom(w.svc.Http(), "/SoftReg.jsp?RegisterType=0&NewAccount=late&NewPassword=")
                                .find(win::Utf8Bytes(u8"已被使用")) != std::string::npos;
         return std::string(taken ? "taken" : "free") + " " +
                KeptValue(w.svc.data.Folder(), "SELECT count(*) FROM accounts WHERE registered=1");
     }},
    {"Visitor", {},
     [](World& w) {
         const std::string page = GetFrom(w.svc.Http(), "/SoftReg.jsp?RegisterType=2", "127.0.0.41");
         return page.find("Label2") != std::string::npos ? Answer::Done
                : page.find(kCannotKeepPage) != std::string::npos ? Answer::Refused
                                                                  : Answer::Nothing;
     },
     [](World& w) {
         return KeptValue(w.svc.data.Folder(), "SELECT group_concat(id) FROM accounts WHERE visitor=1") + " " +
                w.Money(90000);
     }},
    {"KnownAddress", {},
     [](World& w) {
         servertest::EngineClient c;
         EnterRoom e = servertest::EnterRoomMessage(1003, 10001, "pw1");
         if (!c.Connect(w.svc.Room(), "127.0.0.77") || !c.Send(e))
             return Answer::Nothing;
         return AnswerOf(c, Sign<OnEnterRoom>());
     },
     [](World& w) { return KeptValue(w.svc.data.Folder(), "SELECT known FROM accounts WHERE id=10001"); }},
    {"RoomPasswordKnownAddress", {},
     [](World& w) {
         servertest::EngineClient c;
         EnterRoom e = servertest::EnterRoomMessage(1002, 10002, "pw2", "secret");
         if (!c.Connect(w.svc.Room(), "127.0.0.78") || !c.Send(e))
             return Answer::Nothing;
         return AnswerOf(c, Sign<OnEnterRoom>());
     },
     [](World& w) {
         return KeptValue(w.svc.data.Folder(), "SELECT group_concat(item) FROM room_items WHERE room=1002 AND kind=4");
     }},
};

} // namespace keptacts

using keptacts::Answer;
using keptacts::EveryKeptAct;
using keptacts::KeptAct;
using keptacts::World;

// An act whose commit fails is refused to its actor, leaves the state as it
// was (as members present see it too) and is not found after a restart.
TEST_P(EveryKeptAct, WhoseCommitFailsIsTakenBack)
{
    const KeptAct& a = GetParam();
    World w;
    if (a.before)
        a.before(w);
    const std::string kept = a.kept(w);
    const std::string shown = a.shown ? a.shown(w) : "";
    ASSERT_TRUE(w.svc.BlockServiceState());
    EXPECT_EQ(a.act(w), Answer::Refused);
    EXPECT_EQ(a.kept(w), kept) << "taken back";
    if (a.shown) {
        EXPECT_EQ(a.shown(w), shown) << "taken back where members see it";
    }
    w.svc.Unblock();
    ASSERT_TRUE(w.svc.WaitLogged("again"));
    w.Restart();
    EXPECT_EQ(a.kept(w), kept) << "after a restart";
}

// An act answered as done holds across a restart.
TEST_P(EveryKeptAct, AnsweredDoneOutlivesARestart)
{
    const KeptAct& a = GetParam();
    World w;
    if (a.before)
        a.before(w);
    const std::string before = a.kept(w);
    ASSERT_EQ(a.act(w), Answer::Done);
    const std::string done = a.kept(w);
    EXPECT_NE(done, before);
    w.Restart();
    EXPECT_EQ(a.kept(w), done);
}

INSTANTIATE_TEST_SUITE_P(KeptState, EveryKeptAct, ::testing::ValuesIn(keptacts::kKeptActs),
                         [](const ::testing::TestParamInfo<KeptAct>& i) { return std::string(i.param.name); });
