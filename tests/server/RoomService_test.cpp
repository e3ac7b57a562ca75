// The room logic without sockets: each session's frames are decoded as the
// engine would see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "support/TestClient.h"
#include "libs/sdk/AutoReplyPace.h"
#include "libs/sdk/ChatWire.h"
#include "libs/sdk/EntryRules.h"
#include "libs/sdk/ShopRules.h"
#include "server/RoomService.h"

using namespace sdk::engine;
using server::RoomService;

namespace {

server::Account Acc(int32_t id, const char* name, uint16_t role, uint16_t level, int32_t gold)
{
    server::Account a;
    a.UserID = id;
    a.Name = name;
    a.NickName = name;
    a.PasswordMD5 = server::Md5Hex("pw");
    a.Role = role;
    a.Level = level;
    a.Gold = gold;
    return a;
}

class Room : public ::testing::Test {
protected:
    Room()
        : accounts({Acc(1, "master", 1, 100, 0), Acc(2, "vip", 1, 1010, 1000), Acc(3, "plain", 1, 100, 0),
                    Acc(4, "fourth", 1, 100, 0), Acc(5, "fifth", 1, 100, 0), Acc(9, "staff", 255, 1060, 0)})
    {
        server::RoomConfig r;
        r.RoomID = 1001;
        r.Name = "Room";
        r.MasterID = 1;
        data.Rooms.push_back(r);
        data.Gifts.push_back({101, "Rose", 1, 10});
        data.Seals.push_back({5, "Free", 0});
        rooms = std::make_unique<RoomService>(accounts, data,
                                              server::RoomHooks{[this](server::SessionID s, std::string_view f) {
                                                  inbox[s] += std::string(f);
                                              }},
                                              server::RoomOptions{0});
    }
    // Session s enters as user id from the address; what he was refused
    // with, or "" when let in.
    std::string EnterFrom(int32_t s, int32_t id, const std::string& address)
    {
        rooms->OnConnect(s, address);
        Do(s, EnterRoom{1001, id, "", server::Md5Hex("pw"), 31001, 0});
        const auto failed = Last<OnEnterRoomFailed>(s);
        return failed ? failed->Reason : std::string();
    }
    // Session s enters as user id (session = id for readability).
    void Enter(int32_t id)
    {
        rooms->OnConnect(id);
        rooms->OnMessage(id, EnterRoom{1001, id, "", server::Md5Hex("pw"), 31001, 0});
        ASSERT_TRUE(Last<OnEnterRoom>(id)) << id;
        Drain();
    }
    template <class M>
    void Do(int32_t id, const M& m) { rooms->OnMessage(id, Message(m)); }
    // A fresh service over the data as it stands now, with nothing received;
    // its clock is clockMs.
    void Remake(int minChatIntervalMs)
    {
        inbox.clear();
        got.clear();
        rooms = std::make_unique<RoomService>(accounts, data,
                                              server::RoomHooks{[this](server::SessionID s, std::string_view f) {
                                                  inbox[s] += std::string(f);
                                              }},
                                              server::RoomOptions{minChatIntervalMs, [this] { return clockMs; }});
    }
    // The last notice a member was sent, or "".
    std::string LastNotice(int32_t s)
    {
        for (auto m = All<OnChatMessage>(s); !m.empty(); m.pop_back())
            if (m.back().MsgType == sdk::cmtNotice)
                return m.back().Html;
        return {};
    }

    std::vector<Message> Take(int32_t s)
    {
        std::string& b = inbox[s];
        size_t pos = 0;
        std::vector<Message> out = servertest::DecodeFrames(b, &pos);
        b.erase(0, pos);
        got[s].insert(got[s].end(), out.begin(), out.end());
        return out;
    }
    template <class M>
    std::vector<M> All(int32_t s)
    {
        Take(s);
        std::vector<M> r;
        for (const Message& m : got[s])
            if (auto* p = std::get_if<M>(&m))
                r.push_back(*p);
        return r;
    }
    template <class M>
    std::optional<M> Last(int32_t s)
    {
        auto v = All<M>(s);
        if (v.empty())
            return std::nullopt;
        return v.back();
    }
    // Members 2 (with the gold given, 10 points) and 3 (nothing) in a fresh
    // service of that pace.
    void GiverAndReceiver(int32_t gold, int minChatIntervalMs)
    {
        accounts.Edit(2)->Gold = gold;
        accounts.Edit(2)->Points = 10;
        accounts.Edit(3)->Gold = 0;
        accounts.Edit(3)->Points = 0;
        Remake(minChatIntervalMs);
        Enter(2);
        Enter(3);
    }
    void Drain()
    {
        for (auto& [s, b] : inbox)
            Take(s);
        got.clear();
    }

    server::ServerData data;
    server::AccountStore accounts;
    int64_t clockMs = 1000000; // the service's clock after Remake
    std::unique_ptr<RoomService> rooms;
    std::map<int32_t, std::string> inbox;
    std::map<int32_t, std::vector<Message>> got;
};

} // namespace

TEST_F(Room, PublicMicsFillThreeFramesThenQueue)
{
    for (int32_t id : {1, 2, 3, 4, 5})
        Enter(id);
    for (int32_t id : {2, 3, 4, 5})
        Do(id, TakeMic{1});
    // Frames 0, 1, 2 in order; everybody sees them, the holder as itself.
    auto opened = All<OnOpenVideo>(1);
    ASSERT_EQ(opened.size(), 3u);
    for (int16_t f = 0; f < 3; ++f) {
        EXPECT_EQ(opened[f].UserID, f + 2);
        EXPECT_EQ(opened[f].FrameIndex, f);
        EXPECT_EQ(opened[f].IsSelf, 0);
    }
    EXPECT_EQ(All<OnOpenVideo>(3).at(1).IsSelf, 1); // member 3 on frame 1
    EXPECT_TRUE(All<OnOpenVideo>(5).size() == 3u); // the fourth waits in the queue
    Drain();
    // Frame 1 frees up and the queued member takes it.
    Do(3, DropMic{});
    auto closed = Last<OnCloseVideo>(1);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->UserID, 3);
    EXPECT_EQ(closed->FrameIndex, 1);
    auto next = Last<OnOpenVideo>(5);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->UserID, 5);
    EXPECT_EQ(next->FrameIndex, 1);
    EXPECT_EQ(next->IsSelf, 1);
}

TEST_F(Room, PrivateMicWithConsent)
{
    Enter(2);
    Enter(3);
    Do(2, TakeMic{4});
    auto own = Last<OnOpenVideo>(2);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->FrameIndex, sdk::kFloatingFrameBit);
    Drain();
    Do(3, RequestPrivateVideo{2});
    auto ask = Last<OnChatMessage>(2);
    ASSERT_TRUE(ask);
    EXPECT_NE(ask->Html.find("rm:agree_3"), std::string::npos);
    EXPECT_NE(ask->Html.find("action_3"), std::string::npos);
    EXPECT_FALSE(Last<OnOpenVideo>(3));
    // A reply for a request that was never made does nothing.
    Do(2, ReplyMicRequest{4, 1});
    Do(2, ReplyMicRequest{3, 1});
    auto view = Last<OnOpenVideo>(3);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->UserID, 2);
    EXPECT_EQ(view->MicKind, 4);
    auto viewer = Last<OnPersonMicChanged>(2);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->UserID, 3);
    EXPECT_EQ(viewer->Operation, 1);
    Drain();
    // The holder cuts the viewer off.
    Do(2, CutPersonMic{3});
    EXPECT_TRUE(Last<OnPrivateMicCut>(3));
    EXPECT_EQ(Last<OnCloseVideo>(3)->UserID, 2);
    EXPECT_EQ(Last<OnPersonMicChanged>(2)->Operation, 0);
}

TEST_F(Room, ManagementNeedsAHigherRole)
{
    Enter(1); // master, role 50
    Enter(2);
    Enter(3);
    // An ordinary member kicks nobody.
    Do(2, KickUser{1, 3});
    EXPECT_FALSE(Last<OnUserLeave>(3));
    EXPECT_FALSE(Last<OnDisconnect>(3));
    // The master bans from chat, then kicks and blacklists.
    Do(1, BanChat{3, 2, 86400000, 1});
    EXPECT_EQ(Last<OnUserChatBanned>(2)->Banned, 1);
    Drain();
    Do(3, SendChat{0, "", 0, 0, "let me talk"});
    EXPECT_TRUE(All<OnChatMessage>(2).empty());
    EXPECT_EQ(Last<OnChatMessage>(3)->MsgType, sdk::cmtNotice);
    Do(1, KickUser{2, 3});
    EXPECT_EQ(Last<OnDisconnect>(3)->Kind, 0);
    EXPECT_EQ(Last<OnUserLeave>(2)->UserID, 3);
    EXPECT_EQ(rooms->MemberCount(1001), 2);
    Drain();
    Do(3, EnterRoom{1001, 3, "", server::Md5Hex("pw"), 31001, 0});
    EXPECT_TRUE(Last<OnEnterRoomFailed>(3));
    // A temporary manager can act on plain members but not on the master.
    Do(1, AddTempManager{2});
    EXPECT_EQ(Last<OnUserRoleChanged>(1)->Role, 29);
    Do(2, KickUser{1, 1});
    EXPECT_FALSE(Last<OnDisconnect>(1));
}

TEST_F(Room, SavedSettingsReachEveryMember)
{
    Remake(0);
    Enter(1);
    Enter(3);
    sdk::TRoomInfoRec rec;
    sdk::engine::SaveRoomInfo save;
    // A plain member cannot change the room.
    std::memset(&rec, 0, sizeof rec);
    rec.RoomName.Set("Renamed");
    std::memcpy(save.Room.data(), &rec, sizeof rec);
    Do(3, save);
    EXPECT_FALSE(Last<OnRoomNameChanged>(1));
    rec.HasPassword = 1;
    rec.Password.Set("pwd");
    rec.EntryRight = 10;
    std::memcpy(save.Room.data(), &rec, sizeof rec);
    std::memcpy(save.Notices.data(), "welcome", 8);
    Do(1, save);
    auto renamed = Last<OnRoomNameChanged>(3);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->RoomName, "Renamed");
    auto again = Last<RoomInfo>(3);
    ASSERT_TRUE(again);
    sdk::TRoomInfoRec now;
    std::memcpy(&now, again->Room.data(), sizeof now);
    EXPECT_EQ(now.RoomName.Get(), "Renamed");
    EXPECT_EQ(+now.EntryRight, 10);
    EXPECT_EQ(+now.RoomID, 1001);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again->Notices.data())), "welcome");
    // The password is the master's to see, not the key handed to everyone
    // present, nor to whoever enters later.
    EXPECT_EQ(now.HasPassword, 1);
    EXPECT_EQ(now.Password.Get(), "");
    std::memcpy(&now, Last<RoomInfo>(1)->Room.data(), sizeof now);
    EXPECT_EQ(now.Password.Get(), "pwd");
    rooms->OnConnect(2);
    Do(2, EnterRoom{1001, 2, "pwd", server::Md5Hex("pw"), 31001, 0});
    ASSERT_TRUE(Last<OnEnterRoom>(2));
    std::memcpy(&now, Last<RoomInfo>(2)->Room.data(), sizeof now);
    EXPECT_EQ(now.HasPassword, 1);
    EXPECT_EQ(now.Password.Get(), "");
}

TEST_F(Room, StaffOfLevel1060ChangeOnlyTheSpeedAndNotices)
{
    Enter(9);
    Enter(3);
    sdk::TRoomInfoRec rec;
    std::memset(&rec, 0, sizeof rec);
    rec.RoomName.Set("Taken over");
    rec.HasPassword = 1;
    rec.Password.Set("locked");
    rec.EntryRight = 10;
    rec.GiftSpeed = 40;
    sdk::engine::SaveRoomInfo save;
    std::memcpy(save.Room.data(), &rec, sizeof rec);
    std::memcpy(save.Notices.data() + 501, "notice", 7);
    Do(9, save);
    EXPECT_FALSE(Last<OnRoomNameChanged>(3));
    auto info = Last<RoomInfo>(3);
    ASSERT_TRUE(info);
    sdk::TRoomInfoRec now;
    std::memcpy(&now, info->Room.data(), sizeof now);
    EXPECT_EQ(now.RoomName.Get(), "Room");
    EXPECT_EQ(now.HasPassword, 0);
    EXPECT_EQ(+now.EntryRight, 1);
    const uint32_t speed = now.GiftSpeed; // a packed field: read by value
    EXPECT_EQ(speed, 40u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info->Notices.data() + 501)), "notice");
}

TEST_F(Room, ChatPaceIsEnforced)
{
    rooms = std::make_unique<RoomService>(accounts, data,
                                          server::RoomHooks{[this](server::SessionID s, std::string_view f) {
                                              inbox[s] += std::string(f);
                                          }},
                                          server::RoomOptions{60000});
    Enter(2);
    Enter(3);
    Do(2, SendChat{0, "", 0, 0, "one"});
    Do(2, SendChat{0, "", 0, 0, "two"});
    auto lines = All<OnChatMessage>(3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].Html.find("one"), std::string::npos);
    EXPECT_EQ(Last<OnChatMessage>(2)->MsgType, sdk::cmtNotice);
}

TEST_F(Room, ProfileChangeNeedsTheOldPassword)
{
    Enter(2);
    Enter(3);
    Do(2, ModifyMyInfo{server::Md5Hex("wrong"), "New", "", 3});
    EXPECT_FALSE(Last<OnUserRenamed>(3));
    Do(2, ModifyMyInfo{server::Md5Hex("pw"), "New", server::Md5Hex("pw2"), 3});
    auto r = Last<OnUserRenamed>(3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->NickName, "New");
    EXPECT_EQ(r->FaceIndex, 3);
    EXPECT_TRUE(server::AccountStore::PasswordMatches(*accounts.FindByID(2), server::Md5Hex("pw2")));
}

// The service refuses what the room's user menu does not offer the role, so
// a forged request changes nothing.
TEST_F(Room, CommandsFollowTheUserMenusRights)
{
    const std::string refused = "您没有权限进行此操作。";
    struct Case {
        const char* name;
        bool tempManager; // user 2 is made temporary manager (role 29) first
        int32_t actor;
        Message command;
        bool done; // else refused with the notice
    };
    const Case cases[] = {
        {"temporary manager kicks", true, 2, KickUser{1, 3}, true},
        {"temporary manager may not blacklist", true, 2, KickUser{4, 3}, false},
        {"temporary manager may not kick and blacklist", true, 2, KickUser{2, 3}, false},
        {"temporary manager may not invite to the mic", true, 2, InviteToMic{1, 3}, false},
        {"master invites to the mic", false, 1, InviteToMic{1, 3}, true},
        {"master may not ban an address", false, 1, KickUser{3, 3}, false},
        {"staff bans an address", false, 9, KickUser{3, 3}, true},
        {"master looks up an address", false, 1, QueryUserIP{3}, true},
        {"a member may not look up an address", false, 3, QueryUserIP{2}, false},
        {"master may not read details", false, 1, QueryUserInfo{3}, false},
        {"staff read details", false, 9, QueryUserInfo{3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rooms = std::make_unique<RoomService>(accounts, data,
                                              server::RoomHooks{[this](server::SessionID s, std::string_view f) {
                                                  inbox[s] += std::string(f);
                                              }},
                                              server::RoomOptions{0});
        inbox.clear();
        got.clear();
        for (int32_t id : {1, 2, 3, 9})
            Enter(id);
        if (c.tempManager)
            Do(1, AddTempManager{2});
        Drain();
        rooms->OnMessage(c.actor, c.command);
        const auto notices = All<OnChatMessage>(c.actor);
        const bool refusedNotice = !notices.empty() && notices.back().Html.find(refused) != std::string::npos;
        EXPECT_EQ(refusedNotice, !c.done);
        if (c.done) {
            const auto asked = All<OnChatMessage>(3);
            const bool invited = !asked.empty() && asked.back().Html.find("rm:agree_1") != std::string::npos;
            const bool effect = Last<OnDisconnect>(3) || invited || Last<OnUserDetail>(c.actor) ||
                                (!notices.empty() && notices.back().Html.find("IP") != std::string::npos);
            EXPECT_TRUE(effect);
        }
    }
}

TEST_F(Room, AProfileChangeIsKeptAndAControlCharacterRefused)
{
    int saved = 0;
    rooms = std::make_unique<RoomService>(accounts, data,
                                          server::RoomHooks{.Send = [this](server::SessionID s,
                                                                           std::string_view f) { inbox[s] += std::string(f); },
                                                            .AccountsChanged = [&] { ++saved; }},
                                          server::RoomOptions{0});
    Enter(2);
    for (const char* bad : {"Bad\nName", "Two\r\nLines", "Tab\tName"})
        Do(2, ModifyMyInfo{server::Md5Hex("pw"), bad, "", 3});
    EXPECT_EQ(accounts.FindByID(2)->NickName, "vip");
    EXPECT_EQ(saved, 0);
    Do(2, ModifyMyInfo{server::Md5Hex("pw"), "Kept", "", 7});
    EXPECT_EQ(accounts.FindByID(2)->NickName, "Kept");
    EXPECT_EQ(accounts.FindByID(2)->FaceIndex, 7);
    EXPECT_EQ(saved, 1);
}

// A nickname is one line of at most 31 bytes with something to see in it
// and no blank at either end.
TEST_F(Room, ANicknameIsUpTo31BytesAndNotBlank)
{
    struct Case {
        std::string nick;
        bool kept;
    };
    const Case cases[] = {
        {std::string(30, 'a'), true},
        {std::string(31, 'b'), true},
        {std::string(32, 'c'), false},
        {std::string(30, '\xB0') + "a", true}, // double-byte text up to the last byte
        {"   ", false},
        {" ", false},
        {"", false},
        {" x ", false}, // a blank at either end could not be kept
        {"x y", true},
        {"。。。", false},        // reads as nothing
        {"x\xAA\xA1", false},    // the code page's user-defined area shows as nothing a reader knows
        {"x\x81", false},        // a lone lead byte would show as "?"
        {"x\x81\x30", false},    // so would a four-byte sequence cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.nick + "\"");
        Remake(0);
        accounts.Edit(2)->NickName = "vip";
        Enter(2);
        Enter(3);
        Do(2, ModifyMyInfo{server::Md5Hex("pw"), c.nick, "", 3});
        EXPECT_EQ(accounts.FindByID(2)->NickName, c.kept ? c.nick : "vip");
        const auto renamed = Last<OnUserRenamed>(3);
        EXPECT_EQ(renamed.has_value(), c.kept);
        if (renamed) {
            EXPECT_EQ(renamed->NickName, c.nick);
        }
        if (!c.kept) {
            EXPECT_EQ(LastNotice(2), "昵称或头像无效，修改失败。");
        }
    }
}

// Only site staff, roles 70 and 235 up, and members of role 10 from level
// 1050 enter unseen: the others see whoever else enters as he is.
TEST_F(Room, OnlyStaffAndSeniorMembersEnterHidden)
{
    struct Case {
        uint16_t role, level;
        bool hidden;
    };
    const Case cases[] = {
        {10, 1050, true}, {10, 1049, false}, {1, 1050, false}, {1, 1060, false}, {11, 1060, false},
        {70, 100, true},  {69, 100, false},  {235, 100, true}, {234, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.role) + "/" + std::to_string(c.level));
        accounts.Edit(4)->Role = c.role;
        accounts.Edit(4)->Level = c.level;
        Remake(0);
        Enter(3);
        rooms->OnConnect(4);
        Do(4, EnterRoom{1001, 4, "", server::Md5Hex("pw"), 31001, 1});
        ASSERT_TRUE(Last<OnEnterRoom>(4));
        const auto seen = Last<OnUserEnter>(3);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->UserID, 4);
        EXPECT_EQ(seen->Hidden, c.hidden ? 1 : 0);
        bool announced = false;
        for (const auto& line : All<OnChatMessage>(3))
            announced |= line.Html.find("进入房间") != std::string::npos;
        EXPECT_EQ(announced, !c.hidden);
    }
}

// Staff blacklist a member who is away, and his entry is refused; the
// room's master is never blacklisted from his own room.
TEST_F(Room, TheMasterIsNeverBlacklistedFromHisOwnRoom)
{
    struct Case {
        int32_t away;
        bool enters;
    };
    for (const Case& c : {Case{3, false}, Case{1, true}}) {
        SCOPED_TRACE(c.away);
        Remake(0);
        Enter(9);
        Do(9, KickUser{4, c.away});
        rooms->OnConnect(c.away);
        Do(c.away, EnterRoom{1001, c.away, "", server::Md5Hex("pw"), 31001, 0});
        EXPECT_EQ(Last<OnEnterRoom>(c.away).has_value(), c.enters);
        EXPECT_EQ(Last<OnEnterRoomFailed>(c.away).has_value(), !c.enters);
    }
}

// A holder who leaves his private mic and takes it again is watched anew:
// his former viewers are no longer counted as watching.
TEST_F(Room, APrivateMicTakenAgainIsWatchedAnew)
{
    Enter(2);
    Enter(3);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Do(3, TakeMic{2});
        Drain();
        Do(2, RequestPrivateVideo{3});
        const auto view = Last<OnOpenVideo>(2);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->UserID, 3);
        Do(3, DropMic{});
        EXPECT_TRUE(Last<OnCloseVideo>(2));
    }
}

// A room configured with a crowd is busy from the start: whoever enters is
// told of every scripted member, managers and levels mixed.
TEST(RoomCrowd, ACrowdedRoomListsItsScriptedMembersToWhoeverEnters)
{
    server::AccountStore accounts({Acc(1, "visitor", 1, 100, 0)});
    server::ServerData data;
    server::RoomConfig r;
    r.RoomID = 1001;
    r.Crowd = 300;
    data.Rooms.push_back(r);
    std::string frames;
    RoomService rooms(accounts, data,
                      server::RoomHooks{[&](server::SessionID, std::string_view f) { frames += std::string(f); }},
                      server::RoomOptions{0});
    rooms.OnConnect(1);
    rooms.OnMessage(1, EnterRoom{1001, 1, "", server::Md5Hex("pw"), 31001, 0});
    std::set<int32_t> ids;
    std::set<int16_t> roles, levels;
    for (const Message& m : servertest::DecodeFrames(frames))
        if (auto* e = std::get_if<OnUserEnter>(&m); e && e->UserID >= 900000) {
            ids.insert(e->UserID);
            roles.insert(e->Role);
            levels.insert(e->Level);
        }
    EXPECT_EQ(ids.size(), 300u);
    EXPECT_GE(roles.size(), 3u) << "members, temporary and room managers";
    EXPECT_GE(levels.size(), 5u);
}

// The member list of a newcomer is made as his connection drains: who leaves
// or enters meanwhile is told once, in order, and the newcomer ends up with
// the room as it is.
TEST(RoomList, AListMadeLateStillAddsUpToTheRoom)
{
    server::AccountStore accounts({Acc(1, "a", 1, 100, 0), Acc(2, "b", 1, 100, 0), Acc(3, "c", 1, 100, 0),
                                   Acc(4, "d", 1, 100, 0), Acc(5, "e", 1, 100, 0)});
    server::ServerData data;
    server::RoomConfig cfg;
    cfg.RoomID = 1001;
    data.Rooms.push_back(cfg);
    std::map<int32_t, std::string> ready, held;
    std::set<int32_t> listing;
    server::RoomHooks hooks{[&](server::SessionID s, std::string_view f) {
        (listing.count(s) ? held[s] : ready[s]) += std::string(f);
    }};
    hooks.BeginList = [&](server::SessionID s) { listing.insert(s); };
    RoomService rooms(accounts, data, hooks, server::RoomOptions{0});
    // The list of a session, one record a call, then what was held behind it.
    auto finish = [&](int32_t s) {
        for (bool done = false; !done;) {
            std::string chunk;
            done = rooms.ListMore(s, chunk, 1);
            ready[s] += chunk;
        }
        listing.erase(s);
        ready[s] += held[s];
        held[s].clear();
    };
    for (int32_t id : {1, 2, 3}) {
        rooms.OnConnect(id);
        rooms.OnMessage(id, EnterRoom{1001, id, "", server::Md5Hex("pw"), 31001, 0});
        finish(id);
    }
    rooms.OnConnect(4);
    rooms.OnMessage(4, EnterRoom{1001, 4, "", server::Md5Hex("pw"), 31001, 0});
    // Before his list is made, 2 leaves and 5 enters.
    rooms.OnClose(2);
    rooms.OnConnect(5);
    rooms.OnMessage(5, EnterRoom{1001, 5, "", server::Md5Hex("pw"), 31001, 0});
    finish(4);

    std::map<int32_t, int> entries;
    std::set<int32_t> present;
    for (const Message& m : servertest::DecodeFrames(ready[4])) {
        if (auto* e = std::get_if<OnUserEnter>(&m)) {
            ++entries[e->UserID];
            present.insert(e->UserID);
        } else if (auto* l = std::get_if<OnUserLeave>(&m)) {
            present.erase(l->UserID);
        }
    }
    EXPECT_EQ(present, (std::set<int32_t>{1, 3, 4, 5}));
    for (auto [id, n] : entries)
        EXPECT_EQ(n, 1) << "entries of " << id;
    EXPECT_EQ(entries.count(2), 0u) << "gone before the list reached him";
}

namespace {

// A full room turns the next newcomer away, but never staff or a member who
// comes back on a new connection.
TEST_F(Room, AFullRoomAdmitsNoOneMore)
{
    data.Rooms[0].MaxUsers = 2;
    rooms = std::make_unique<RoomService>(accounts, data,
                                          server::RoomHooks{.Send = [this](server::SessionID s, std::string_view f) {
                                              inbox[s] += std::string(f);
                                          }},
                                          server::RoomOptions{0});
    Enter(1);
    Enter(2);
    rooms->OnConnect(3);
    Do(3, EnterRoom{1001, 3, "", server::Md5Hex("pw"), 31001, 0});
    ASSERT_TRUE(Last<OnEnterRoomFailed>(3));
    EXPECT_EQ(Last<OnEnterRoomFailed>(3)->Reason, "房间人数已满！");
    EXPECT_FALSE(Last<OnEnterRoom>(3));
    Enter(9); // staff
    // The same member again, on another connection, replaces the first.
    rooms->OnConnect(102);
    Do(102, EnterRoom{1001, 2, "", server::Md5Hex("pw"), 31001, 0});
    EXPECT_TRUE(Last<OnEnterRoom>(102));
}

} // namespace

namespace {

// A seal comes off for whoever pays the price the confirmation names (10,000
// gold, all of it if that is what he has); without the gold it stays and the
// member is told why.
TEST_F(Room, ClearingASealCostsItsPrice)
{
    accounts.Edit(3)->Gold = 10000;
    accounts.Edit(4)->Gold = 9999;
    Enter(1);
    Enter(2);
    Enter(3);
    Enter(4);
    Do(1, PutSeal{2, 5, "vip"});
    Drain();
    for (int32_t poor : {1, 4}) { // the master has no gold, the fourth one short
        SCOPED_TRACE(poor);
        Do(poor, ClearSeal{2, "vip"});
        EXPECT_FALSE(Last<OnUserSealChanged>(2));
        EXPECT_NE(LastNotice(poor).find("金币不足"), std::string::npos);
    }
    EXPECT_EQ(accounts.FindByID(4)->Gold, 9999);
    Do(3, ClearSeal{2, "vip"});
    ASSERT_TRUE(Last<OnUserSealChanged>(2));
    EXPECT_EQ(Last<OnUserSealChanged>(2)->SealKey, 0);
    EXPECT_EQ(accounts.FindByID(3)->Gold, 0);
    ASSERT_TRUE(Last<OnMoneyChanged>(3));
    EXPECT_EQ(Last<OnMoneyChanged>(3)->Gold, 0);
}

// Taking off a seal that is not there, or off a member who is not there,
// costs nothing and tells no one anything.
TEST_F(Room, ClearingNoSealCostsNothingAndSendsNothing)
{
    accounts.Edit(3)->Gold = 20000;
    Enter(1);
    Enter(2);
    Enter(3);
    Do(3, ClearSeal{2, "vip"});
    Do(3, ClearSeal{5, "fifth"}); // not in the room
    EXPECT_EQ(accounts.FindByID(3)->Gold, 20000);
    for (int32_t id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Take(id).empty());
    }
}

// Whatever costs gold costs what the catalogue says: a horn its price, a
// seal its own, a cheque its amount in ten thousands (50 to 5000), a gift
// its price per piece; types 3 and 5 pay the receiver gold, the others half
// the price in points. Without the gold, or for what is not sold, nothing
// moves and the payer is told.
TEST_F(Room, PaidThingsCostWhatTheCatalogueSays)
{
    data.Gifts.push_back({501, "Coin", 3, 100});
    data.Gifts.push_back({503, "Cheque", 5, 10000});
    data.Gifts.push_back({502, "Car", 1, 50000});
    data.Seals.push_back({1101, "Smile", 500});
    data.HornPrice = 5000;
    struct Case {
        const char* name;
        int32_t gold; // the payer's before
        std::function<void()> act;
        int32_t goldAfter, receiverGold, receiverPoints;
        const char* refusal; // part of the notice, or nothing
    };
    const std::vector<Case> cases = {
        {"a horn", 6000, [this] { Do(2, SendHorn{"hello"}); }, 1000, 0, 0, nullptr},
        {"a horn with exactly its price", 5000, [this] { Do(2, SendHorn{"hello"}); }, 0, 0, 0, nullptr},
        {"a horn without the gold", 4999, [this] { Do(2, SendHorn{"hello"}); }, 4999, 0, 0, "金币不足"},
        {"a seal", 600, [this] { Do(2, PutSeal{3, 1101, "plain"}); }, 100, 0, 0, nullptr},
        {"a seal with exactly its price", 500, [this] { Do(2, PutSeal{3, 1101, "plain"}); }, 0, 0, 0, nullptr},
        {"a seal without the gold", 499, [this] { Do(2, PutSeal{3, 1101, "plain"}); }, 499, 0, 0, "金币不足"},
        {"a seal not sold", 600, [this] { Do(2, PutSeal{3, 1102, "plain"}); }, 600, 0, 0, "印章不存在"},
        {"a cheque of 50", 500000, [this] { Do(2, GiveCheque{3, 503, 50, "plain"}); }, 0, 500000, 0, nullptr},
        {"a cheque of 49", 500000, [this] { Do(2, GiveCheque{3, 503, 49, "plain"}); }, 500000, 0, 0, "无效"},
        {"a cheque of 5000 with exactly its amount", 50000000,
         [this] { Do(2, GiveCheque{3, 503, 5000, "plain"}); }, 0, 50000000, 0, nullptr},
        {"a cheque of 50 short of one gold", 499999,
         [this] { Do(2, GiveCheque{3, 503, 50, "plain"}); }, 499999, 0, 0, "金币不足"},
        {"a cheque of 5001", 60000000, [this] { Do(2, GiveCheque{3, 503, 5001, "plain"}); }, 60000000, 0, 0, "无效"},
        {"coins", 1000, [this] { Do(2, SendGift{3, 501, 2, ""}); }, 800, 100, 0, nullptr},
        {"coins with exactly their price", 200, [this] { Do(2, SendGift{3, 501, 2, ""}); }, 0, 100, 0, nullptr},
        {"coins one gold short", 199, [this] { Do(2, SendGift{3, 501, 2, ""}); }, 199, 0, 0, "金币不足"},
        {"9999 roses", 99990, [this] { Do(2, SendGift{3, 101, 9999, ""}); }, 0, 0, 49995, nullptr},
        {"10000 roses", 200000, [this] { Do(2, SendGift{3, 101, 10000, ""}); }, 100000, 0, 50000, nullptr},
        // The shelf's largest count, priced in full.
        {"999999 roses with exactly their price", 9999990, [this] { Do(2, SendGift{3, 101, 999999, ""}); }, 0, 0,
         4999995, nullptr},
        {"1000000 roses", 20000000, [this] { Do(2, SendGift{3, 101, 1000000, ""}); }, 20000000, 0, 0, "无效"},
        // 999999 x 50000 leaves 32 bits: refused for the gold, not wrapped.
        {"999999 cars", INT32_MAX, [this] { Do(2, SendGift{3, 502, 999999, ""}); }, INT32_MAX, 0, 0, "金币不足"},
        {"a negative count", 1000, [this] { Do(2, SendGift{3, 101, -1, ""}); }, 1000, 0, 0, "无效"},
        {"no rose", 1000, [this] { Do(2, SendGift{3, 101, 0, ""}); }, 1000, 0, 0, "无效"},
        {"roses", 1000, [this] { Do(2, SendGift{3, 101, 3, ""}); }, 970, 0, 15, nullptr},
        {"a rose to oneself", 1000, [this] { Do(2, SendGift{2, 101, 1, ""}); }, 1000, 0, 0, "自己"},
        {"a cheque to oneself", 500000, [this] { Do(2, GiveCheque{2, 503, 50, "vip"}); }, 500000, 0, 0, "自己"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiverAndReceiver(c.gold, 0);
        c.act();
        EXPECT_EQ(accounts.FindByID(2)->Gold, c.goldAfter);
        EXPECT_EQ(accounts.FindByID(3)->Gold, c.receiverGold);
        EXPECT_EQ(accounts.FindByID(3)->Points, c.receiverPoints);
        const auto notice = Last<OnChatMessage>(2);
        if (c.refusal) {
            ASSERT_TRUE(notice);
            EXPECT_NE(notice->Html.find(c.refusal), std::string::npos) << notice->Html;
            EXPECT_EQ(accounts.FindByID(2)->Points, 10);
            EXPECT_TRUE(All<OnChatMessage>(3).empty()) << "no public line";
        } else {
            EXPECT_EQ(Last<OnMoneyChanged>(2).value_or(OnMoneyChanged{}).Gold, c.goldAfter) << "the payer is told";
        }
    }
}

// The payer and the receiver sit in a second room as well (another program
// of theirs, or another room window): that connection is told the figures a
// payment left, as the room where it happened is; a member of neither is not.
TEST_F(Room, AnAccountsEveryRoomIsToldItsNewFigures)
{
    server::RoomConfig second;
    second.RoomID = 1002;
    second.Name = "Second";
    second.MasterID = 1;
    data.Rooms.push_back(second);
    accounts.Edit(2)->Gold = 1000;
    Remake(0);
    Enter(2);
    Enter(3);
    Enter(4);
    for (int32_t id : {2, 3, 4}) {
        rooms->OnConnect(id + 10);
        rooms->OnMessage(id + 10, EnterRoom{1002, id, "", server::Md5Hex("pw"), 31002, 0});
        ASSERT_TRUE(Last<OnEnterRoom>(id + 10)) << id;
    }
    Drain();
    Do(2, SendGift{3, 101, 5, ""});
    EXPECT_EQ(accounts.FindByID(2)->Gold, 950);
    for (const auto& [session, gold, points] : {std::tuple{2, 950, 0}, {12, 950, 0}, {3, 0, 25}, {13, 0, 25}}) {
        SCOPED_TRACE(session);
        const auto money = Last<OnMoneyChanged>(session);
        ASSERT_TRUE(money);
        EXPECT_EQ(money->Gold, gold);
        EXPECT_EQ(money->Points, points);
    }
    EXPECT_FALSE(Last<OnMoneyChanged>(14)) << "a member of neither";
}

// A member does each kind of thing at most once a chat interval: a second
// try within it is refused with a notice and changes nothing. Gifts and
// cheques make public lines, so they keep the pace of the member's chat.
TEST_F(Room, GiftsRenamesExchangesAndMicTakingKeepThePaceOfChat)
{
    const std::string tooFast = "对不起，您说话太快了，请坐下来休息会！";
    const std::string tooOften = "您的操作太频繁，请稍后再试！";
    data.Gifts.push_back({102, "Cheque", 5, 10000});
    struct Case {
        const char* name;
        std::function<void()> first, second;
        std::string refusal;
        std::function<void()> check; // what the first did and the second did not
    };
    const std::vector<Case> cases = {
        {"rename", [this] { Do(2, ModifyMyInfo{server::Md5Hex("pw"), "One", "", 1}); },
         [this] { Do(2, ModifyMyInfo{server::Md5Hex("pw"), "Two", "", 2}); }, tooOften,
         [this] {
             EXPECT_EQ(All<OnUserRenamed>(3).size(), 1u);
             EXPECT_EQ(accounts.FindByID(2)->NickName, "One");
         }},
        // Wrong old passwords count too, or they could be tried at full speed.
        {"a rename with a wrong password", [this] { Do(2, ModifyMyInfo{server::Md5Hex("guess1"), "One", "", 1}); },
         [this] { Do(2, ModifyMyInfo{server::Md5Hex("guess2"), "Two", "", 2}); }, tooOften,
         [this] { EXPECT_EQ(accounts.FindByID(2)->NickName, "vip"); }},
        {"a rename with the password after a wrong one",
         [this] { Do(2, ModifyMyInfo{server::Md5Hex("guess"), "One", "", 1}); },
         [this] { Do(2, ModifyMyInfo{server::Md5Hex("pw"), "Two", "", 2}); }, tooOften,
         [this] {
             EXPECT_TRUE(All<OnUserRenamed>(3).empty());
             EXPECT_EQ(accounts.FindByID(2)->NickName, "vip");
         }},
        {"gift", [this] { Do(2, SendGift{3, 101, 1, "hi"}); },
         [this] { Do(2, SendGift{3, 101, 1, "again"}); }, tooFast,
         [this] {
             EXPECT_EQ(All<OnGiftRecord>(3).size(), 1u);
             EXPECT_EQ(accounts.FindByID(2)->Gold, 990);
         }},
        {"cheque",
         [this] {
             accounts.Edit(2)->Gold = 1000000;
             Do(2, GiveCheque{3, 102, 50, "plain"});
         },
         [this] { Do(2, GiveCheque{3, 102, 50, "plain"}); }, tooFast,
         [this] { EXPECT_EQ(accounts.FindByID(3)->Gold, 500000); }},
        {"a gift right after a line", [this] { Do(2, SendChat{0, "", 0, 0, "line"}); },
         [this] { Do(2, SendGift{3, 101, 1, ""}); }, tooFast,
         [this] { EXPECT_TRUE(All<OnGiftRecord>(3).empty()); }},
        {"exchange",
         [this] {
             accounts.Edit(2)->Points = 2500;
             Do(2, ExchangePoints{1000});
         },
         [this] { Do(2, ExchangePoints{1000}); }, tooOften,
         [this] { EXPECT_EQ(accounts.FindByID(2)->Points, 1500); }},
        {"taking the mic again", [this] { Do(2, TakeMic{1}); Do(2, DropMic{}); },
         [this] { Do(2, TakeMic{1}); }, tooOften,
         [this] {
             EXPECT_EQ(All<OnOpenVideo>(3).size(), 1u);
             EXPECT_EQ(Last<OnUserMicState>(3)->MicState, 0) << "leaving the mic is never refused";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts.Edit(2)->NickName = "vip";
        GiverAndReceiver(1000, 60000);
        c.first();
        ASSERT_NE(Last<OnChatMessage>(2).value_or(OnChatMessage{}).Html, c.refusal) << "the first is done";
        c.second();
        ASSERT_TRUE(Last<OnChatMessage>(2));
        EXPECT_EQ(Last<OnChatMessage>(2)->Html, c.refusal);
        c.check();
    }
    // Kinds keep their own pace: a rename and an exchange go together.
    Do(3, ModifyMyInfo{server::Md5Hex("pw"), "Three", "", 1});
    Do(3, TakeMic{1});
    EXPECT_EQ(accounts.FindByID(3)->NickName, "Three");
    EXPECT_EQ(Last<OnUserMicState>(2)->MicState, 1);
}

// A member's paces are his account's, not one entry's: what he did in one
// room holds him back in another he is in on another connection, and
// entering, acting once and leaving in a loop gives no fresh start; entering
// a room again waits too. Horns keep a pace of their own.
TEST_F(Room, PacesBelongToTheAccountNotToOneEntry)
{
    const std::string tooFast = "对不起，您说话太快了，请坐下来休息会！";
    const std::string tooOften = "您的操作太频繁，请稍后再试！";
    data.Gifts.push_back({102, "Cheque", 5, 10000});
    data.HornPrice = 100;
    server::RoomConfig second = data.Rooms[0];
    second.RoomID = 1003;
    data.Rooms.push_back(second);
    // Session id: user id in the first room, user id + 100 in the second.
    auto enterAs = [this](int32_t s, int32_t user, int32_t room) {
        rooms->OnConnect(s);
        Do(s, EnterRoom{room, user, "", server::Md5Hex("pw"), static_cast<uint16_t>(room + 30000), 0});
    };
    struct Case {
        const char* name;
        std::function<void(int32_t s)> act;
        std::string refusal;
        std::function<void()> check; // the act was done once
    };
    const std::vector<Case> cases = {
        {"line", [this](int32_t s) { Do(s, SendChat{0, "", 0, 0, "line"}); }, tooFast,
         [this] { EXPECT_TRUE(All<OnChatMessage>(103).empty()); }},
        {"gift", [this](int32_t s) { Do(s, SendGift{3, 101, 1, "hi"}); }, tooFast,
         [this] { EXPECT_EQ(accounts.FindByID(2)->Gold, 999990); }},
        {"cheque", [this](int32_t s) { Do(s, GiveCheque{3, 102, 50, "plain"}); }, tooFast,
         [this] { EXPECT_EQ(accounts.FindByID(3)->Gold, 500000); }},
        {"rename", [this](int32_t s) { Do(s, ModifyMyInfo{server::Md5Hex("pw"), "N" + std::to_string(s), "", 1}); },
         tooOften, [this] { EXPECT_EQ(accounts.FindByID(2)->NickName, "N2"); }},
        {"exchange", [this](int32_t s) { Do(s, ExchangePoints{1000}); }, tooOften,
         [this] { EXPECT_EQ(accounts.FindByID(2)->Points, 1500); }},
        {"mic", [this](int32_t s) { Do(s, TakeMic{1}); }, tooOften,
         [this] { EXPECT_TRUE(All<OnOpenVideo>(103).empty()); }},
        {"dice", [this](int32_t s) { Do(s, RollDice{1}); }, tooFast,
         [this] {
             size_t n = 0;
             for (int32_t listener : {3, 103})
                 for (const OnChatMessage& m : All<OnChatMessage>(listener))
                     n += m.Html.find("掷骰子") != std::string::npos;
             EXPECT_EQ(n, 1u);
         }},
        {"seal", [this](int32_t s) { Do(s, PutSeal{3, 5, "plain"}); }, tooOften,
         [this] { EXPECT_EQ(All<OnUserSealChanged>(3).size() + All<OnUserSealChanged>(103).size(), 1u); }},
        {"horn", [this](int32_t s) { Do(s, SendHorn{"hear me"}); }, tooOften,
         [this] {
             EXPECT_EQ(All<OnHornMessage>(3).size(), 1u);
             EXPECT_EQ(accounts.FindByID(2)->Gold, 999900);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts.Edit(2)->Gold = 1000000; // a cheque is at least 500,000
        accounts.Edit(2)->Points = 2500;
        accounts.Edit(2)->NickName = "vip";
        accounts.Edit(3)->Gold = 0;
        Remake(60000);
        for (int32_t user : {2, 3})
            for (int32_t room : {1001, 1003}) {
                enterAs(room == 1001 ? user : user + 100, user, room);
                ASSERT_TRUE(Last<OnEnterRoom>(room == 1001 ? user : user + 100)) << "rooms entered at once";
            }
        Drain();
        c.act(2);
        ASSERT_NE(Last<OnChatMessage>(2).value_or(OnChatMessage{}).Html, c.refusal) << "the first is done";
        c.act(102);
        ASSERT_TRUE(Last<OnChatMessage>(102));
        EXPECT_EQ(Last<OnChatMessage>(102)->Html, c.refusal);
        c.check();
    }

    // Entering, giving a gift and leaving, five times over, on a fresh
    // connection each time: one gift, one entry, one leave.
    accounts.Edit(2)->Gold = 1000;
    Remake(60000);
    Enter(3);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t s = 200 + i;
        enterAs(s, 2, 1001);
        Do(s, SendGift{3, 101, 1, "again"});
        if (i % 2)
            Do(s, LeaveRoom{});
        else
            rooms->OnClose(s);
        if (i > 0) {
            ASSERT_TRUE(Last<OnEnterRoomFailed>(s)) << i;
            EXPECT_EQ(Last<OnEnterRoomFailed>(s)->Reason, tooOften);
        }
    }
    size_t gifts = 0, entries = 0, leaves = 0;
    for (const OnChatMessage& m : All<OnChatMessage>(3)) {
        gifts += m.MsgType == sdk::cmtGift;
        entries += m.Html.find("进入房间") != std::string::npos;
        leaves += m.Html.find("离开房间") != std::string::npos;
    }
    EXPECT_EQ(gifts, 1u);
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(leaves, 1u);
    EXPECT_EQ(accounts.FindByID(2)->Gold, 990);
}

// A gift's message is held to its box's length, and one over it moves no
// money.
TEST_F(Room, AGiftsMessageIsNoLongerThanItsBox)
{
    Enter(2);
    Enter(3);
    for (const size_t n : {sdk::kMaxGiftMessageBytes, sdk::kMaxGiftMessageBytes + 1, size_t(7000)}) {
        SCOPED_TRACE(n);
        const bool fits = n <= sdk::kMaxGiftMessageBytes;
        accounts.Edit(2)->Gold = 1000;
        Drain();
        Do(2, SendGift{3, 101, 1, std::string(n, 'm')});
        const auto lines = All<OnChatMessage>(3);
        EXPECT_EQ(lines.size(), fits ? 1u : 0u);
        EXPECT_EQ(accounts.FindByID(2)->Gold, fits ? 990 : 1000);
        if (!fits) {
            EXPECT_EQ(Last<OnChatMessage>(2)->Html, "您输入的字数超过最大字符限制！");
        }
    }
    // The message is the plain text its box held: no markup of the sender's.
    Drain();
    clockMs += 1000;
    Do(2, SendGift{3, 101, 1, "<b>x</b>&"});
    const auto line = Last<OnChatMessage>(3);
    ASSERT_TRUE(line);
    EXPECT_NE(line->Html.find("：&lt;b&gt;x&lt;/b&gt;&amp;"), std::string::npos) << line->Html;
}

// In a members-only room a plain member may not speak; a VIP may, and so may
// any manager, of a VIP level or not. The public and the private rule are
// each their own.
TEST_F(Room, MembersOnlyChatLetsVipsAndManagersSpeak)
{
    data.Rooms[0].Managers = {4}; // a room manager of level 100
    struct Case {
        const char* name;
        int16_t publicRight, privateRight;
        int32_t speaker;
        bool stealthily;
        const char* refusal; // nullptr: the line is heard
    };
    const Case cases[] = {
        {"plain member, public, members only", 10, 1, 3, false, "本房间只允许会员公聊。"},
        {"VIP, public, members only", 10, 1, 2, false, nullptr},
        {"room manager below VIP, public", 10, 1, 4, false, nullptr},
        {"master below VIP, public", 10, 1, 1, false, nullptr},
        {"plain member, private, members only", 1, 10, 3, true, "本房间只允许会员私聊。"},
        {"room manager below VIP, private", 1, 10, 4, true, nullptr},
        {"plain member, public, private rule only", 1, 10, 3, false, nullptr},
        {"plain member, private, public rule only", 10, 1, 3, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.Rooms[0].PublicChatRight = c.publicRight;
        data.Rooms[0].PrivateChatRight = c.privateRight;
        Remake(0);
        for (int32_t id : {1, 2, 3, 4, 5})
            Enter(id);
        Do(c.speaker, SendChat{5, "fifth", uint8_t(c.stealthily ? 1 : 0), 0, "secret-words"});
        const auto heard = Last<OnChatMessage>(5);
        if (c.refusal) {
            EXPECT_FALSE(heard && heard->Html.find("secret-words") != std::string::npos);
            ASSERT_TRUE(Last<OnChatMessage>(c.speaker));
            EXPECT_EQ(Last<OnChatMessage>(c.speaker)->Html, c.refusal);
        } else {
            ASSERT_TRUE(heard);
            EXPECT_NE(heard->Html.find("secret-words"), std::string::npos);
        }
    }
}

// Points go to gold at the rate the exchange dialog names, rounded down:
// 1000 points (the least) give 900 gold, 1001 give 900 too, all of one's
// points may go; below the least, or one more than one has, is refused and
// moves nothing. Both balances reach the member.
TEST_F(Room, PointsBuyGoldAtTheDialogsRateRoundedDown)
{
    EXPECT_EQ(sdk::ExchangeRateText(), "兑换率为90%");
    struct Case {
        int32_t points, amount;
        int32_t goldAfter, pointsAfter; // gold before: 1000
        const char* refusal;
    };
    const Case cases[] = {
        {5000, 1000, 1900, 4000, nullptr},
        {5000, 1001, 1900, 3999, nullptr},
        {5000, 1011, 1909, 3989, nullptr},
        {1999, 1999, 2799, 0, nullptr}, // all of them: 1799.1 gold
        {5000, 999, 1000, 5000, "积分不少于1000才能兑换！"},
        {1999, 2000, 1000, 1999, "积分不足，兑换失败。"},
        {5000, 0, 1000, 5000, "积分不足，兑换失败。"},
        {5000, -1000, 1000, 5000, "积分不足，兑换失败。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.amount) + " asked");
        accounts.Edit(2)->Gold = 1000;
        accounts.Edit(2)->Points = c.points;
        Remake(0);
        Enter(2);
        Do(2, ExchangePoints{c.amount});
        EXPECT_EQ(accounts.FindByID(2)->Gold, c.goldAfter);
        EXPECT_EQ(accounts.FindByID(2)->Points, c.pointsAfter);
        if (c.refusal) {
            EXPECT_EQ(LastNotice(2), c.refusal);
            EXPECT_FALSE(Last<OnMoneyChanged>(2));
        } else {
            ASSERT_TRUE(Last<OnMoneyChanged>(2));
            EXPECT_EQ(Last<OnMoneyChanged>(2)->Gold, c.goldAfter);
            EXPECT_EQ(Last<OnMoneyChanged>(2)->Points, c.pointsAfter);
        }
    }
    // The gold stops at the most an account holds; the points still go.
    accounts.Edit(2)->Gold = INT32_MAX - 899;
    accounts.Edit(2)->Points = 2000;
    Remake(0);
    Enter(2);
    Do(2, ExchangePoints{1000});
    EXPECT_EQ(accounts.FindByID(2)->Gold, INT32_MAX);
    EXPECT_EQ(accounts.FindByID(2)->Points, 1000);
}

// Whatever others see or are asked about keeps a pace: a second time within
// the interval is refused with a notice and nobody hears of it; a moment
// short of the interval is still too soon, the interval itself is not.
TEST_F(Room, EveryActOthersSeeKeepsAPace)
{
    const std::string tooFast = "对不起，您说话太快了，请坐下来休息会！";
    const std::string tooOften = "您的操作太频繁，请稍后再试！";
    const int32_t others[] = {3, 4, 5};
    struct Case {
        const char* name;
        int32_t actor;
        std::function<void()> setup;
        std::function<void(int i)> act; // the i-th try, on a member of its own where it needs one
        std::string refusal;
        std::function<size_t()> seen; // what the others saw of it so far
    };
    auto lines = [this](int32_t s, const char* part, int32_t type) {
        size_t n = 0;
        for (const OnChatMessage& m : All<OnChatMessage>(s))
            n += m.MsgType == type && m.Html.find(part) != std::string::npos;
        return n;
    };
    const std::vector<Case> cases = {
        {"dice", 2, [] {}, [this](int) { Do(2, RollDice{2}); }, tooFast,
         [&] { return lines(5, "掷骰子", sdk::cmtPublic); }},
        {"a seal", 2, [] {}, [&](int i) { Do(2, PutSeal{others[i], 5, ""}); }, tooOften,
         [this] { return All<OnUserSealChanged>(1).size(); }},
        {"taking seals off",
         2,
         [this] {
             Do(3, PutSeal{4, 5, ""});
             Do(4, PutSeal{5, 5, ""});
             Do(5, PutSeal{3, 5, ""});
         },
         [&](int i) { Do(2, ClearSeal{others[i], ""}); }, tooOften,
         [this] { return All<OnUserSealChanged>(1).size(); }},
        {"asking to watch private mics",
         2,
         [&] {
             for (int32_t holder : others)
                 Do(holder, TakeMic{4});
         },
         [&](int i) { Do(2, RequestPrivateVideo{others[i]}); }, tooOften,
         [&] {
             size_t n = 0;
             for (int32_t holder : others)
                 n += lines(holder, "请求连接您的私麦", sdk::cmtPrivate);
             return n;
         }},
        {"inviting to the mic", 1, [] {}, [&](int i) { Do(1, InviteToMic{1, others[i]}); }, tooOften,
         [&] {
             size_t n = 0;
             for (int32_t member : others)
                 n += lines(member, "rm:agree_1", sdk::cmtPrivate);
             return n;
         }},
        {"temporary managers", 1, [] {}, [&](int i) { Do(1, AddTempManager{others[i]}); }, tooOften,
         [this] { return All<OnUserRoleChanged>(2).size(); }},
        {"room managers", 1, [] {}, [&](int i) { Do(1, AddRoomManager{others[i]}); }, tooOften,
         [this] { return All<OnUserRoleChanged>(2).size(); }},
        {"chat bans", 1, [] {}, [&](int i) { Do(1, BanChat{others[i], 0, 1000, 1}); }, tooOften,
         [this] { return All<OnUserChatBanned>(2).size(); }},
        {"room notices", 1, [] {}, [this](int i) { Do(1, SendRoomNotice{"note " + std::to_string(i)}); },
         tooOften, [this] { return All<OnRoomNote>(2).size(); }},
        {"room settings", 1, [] {}, [this](int) { Do(1, SaveRoomInfo{}); }, tooOften,
         [this] { return All<RoomInfo>(2).size(); }},
        {"system notices", 9, [] {}, [this](int) { Do(9, SendSystemNotice{"sys-words"}); }, tooOften,
         [&] { return lines(2, "sys-words", sdk::cmtNotice); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts.Edit(2)->Gold = 1000000;
        clockMs = 1000000;
        Remake(60000);
        for (int32_t id : {1, 2, 3, 4, 5, 9})
            Enter(id);
        c.setup();
        Drain();
        c.act(0);
        ASSERT_EQ(c.seen(), 1u) << "the first is done";
        clockMs += 59999;
        c.act(1);
        EXPECT_EQ(c.seen(), 1u);
        EXPECT_EQ(LastNotice(c.actor), c.refusal);
        clockMs += 1;
        c.act(2);
        EXPECT_EQ(c.seen(), 2u) << "a whole interval later";
    }
}

// A member's request to watch a consenting holder's private mic asks the
// holder once: asking again while it waits only reminds the member. An
// answer, or his leaving the room, lets him ask anew.
TEST_F(Room, OneRequestToWatchWaitsForTheHoldersAnswer)
{
    const std::string waiting = "已向对方发出私麦连接请求，请等待对方确认。";
    size_t asked = 0; // prompts the holder got so far
    auto prompts = [&] {
        for (const Message& m : Take(3))
            if (const auto* line = std::get_if<OnChatMessage>(&m))
                asked += line->Html.find("请求连接您的私麦") != std::string::npos;
        return asked;
    };
    Enter(2);
    Enter(3);
    Do(3, TakeMic{4});
    Drain();
    for (int i = 0; i < 5; ++i)
        Do(2, RequestPrivateVideo{3});
    EXPECT_EQ(prompts(), 1u);
    EXPECT_EQ(LastNotice(2), waiting);
    Do(3, ReplyMicRequest{2, 0});
    EXPECT_NE(LastNotice(2).find("拒绝了您的私麦连接请求"), std::string::npos);
    Do(2, RequestPrivateVideo{3});
    EXPECT_EQ(prompts(), 2u) << "asked anew after the answer";
    Do(2, LeaveRoom{});
    Enter(2);
    Do(2, RequestPrivateVideo{3});
    EXPECT_EQ(prompts(), 3u) << "asked anew after leaving";
    Do(3, ReplyMicRequest{2, 1});
    EXPECT_TRUE(Last<OnOpenVideo>(2));
}

// A pace counts what was done: a try refused for another reason (gold, a
// rule, the target) holds back nothing of the same kind.
TEST_F(Room, ARefusedActHoldsBackNothing)
{
    data.HornPrice = 100;
    data.Seals.push_back({1101, "Smile", 500});
    struct Case {
        const char* name;
        std::function<void()> refused, done;
        std::function<bool()> heard; // by member 5
    };
    const std::vector<Case> cases = {
        {"a gift refused for gold, then a line",
         [this] { Do(2, SendGift{3, 101, 1, "too dear"}); },
         [this] { Do(2, SendChat{0, "", 0, 0, "still-here"}); },
         [this] { return All<OnChatMessage>(5).size() == 1 && All<OnChatMessage>(5)[0].Html.find("still-here") != std::string::npos; }},
        {"a horn refused for gold, then a horn",
         [this] { Do(2, SendHorn{"poor"}); },
         [this] {
             accounts.Edit(2)->Gold = 100;
             Do(2, SendHorn{"paid"});
         },
         [this] { return All<OnHornMessage>(5).size() == 1; }},
        {"a seal refused for gold, then a seal",
         [this] { Do(2, PutSeal{3, 1101, ""}); },
         [this] {
             accounts.Edit(2)->Gold = 500;
             Do(2, PutSeal{3, 1101, ""});
         },
         [this] { return All<OnUserSealChanged>(5).size() == 1; }},
        {"no seal taken off, then a seal", [this] { Do(2, ClearSeal{3, ""}); },
         [this] { Do(2, PutSeal{3, 5, ""}); }, [this] { return All<OnUserSealChanged>(5).size() == 1; }},
        {"an exchange below the least, then one",
         [this] {
             accounts.Edit(2)->Points = 1000;
             Do(2, ExchangePoints{999});
         },
         [this] { Do(2, ExchangePoints{1000}); }, [this] { return accounts.FindByID(2)->Points == 0; }},
        {"a mic of no kind, then the mic", [this] { Do(2, TakeMic{9}); }, [this] { Do(2, TakeMic{1}); },
         [this] { return All<OnUserMicState>(5).size() == 1; }},
        {"asking to watch no private mic, then one",
         [this] { Do(2, RequestPrivateVideo{3}); },
         [this] {
             Do(3, TakeMic{2});
             Do(2, RequestPrivateVideo{3});
         },
         [this] { return Last<OnOpenVideo>(2).has_value(); }},
        {"inviting one on the mic already, then another",
         [this] {
             Do(3, TakeMic{1});
             Do(1, InviteToMic{1, 3});
         },
         [this] {
             Do(1, InviteToMic{1, 4});
             Do(4, ReplyMicRequest{1, 1});
         },
         [this] {
             auto states = All<OnUserMicState>(5);
             return states.size() == 2 && states.back().UserID == 4;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts.Edit(2)->Gold = 0;
        Remake(60000);
        for (int32_t id : {1, 2, 3, 4, 5})
            Enter(id);
        c.refused();
        c.done();
        EXPECT_TRUE(c.heard());
        EXPECT_NE(LastNotice(2), "您的操作太频繁，请稍后再试！");
        EXPECT_NE(LastNotice(2), "对不起，您说话太快了，请坐下来休息会！");
    }
}

// Entering a room again waits a whole interval after the account last
// entered it or left it: a member who stayed long and left (or whose
// connection closed) waits from his leaving.
TEST_F(Room, LeavingStartsTheWaitToEnterAgain)
{
    const std::string tooOften = "您的操作太频繁，请稍后再试！";
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "the connection closed" : "left the room");
        clockMs = 1000000;
        Remake(1000);
        Enter(3);
        Enter(2);
        clockMs += 5000; // long after the entry
        if (close)
            rooms->OnClose(2);
        else
            Do(2, LeaveRoom{});
        auto again = [this](int32_t s) {
            rooms->OnConnect(s);
            Do(s, EnterRoom{1001, 2, "", server::Md5Hex("pw"), 31001, 0});
        };
        again(20);
        ASSERT_TRUE(Last<OnEnterRoomFailed>(20));
        EXPECT_EQ(Last<OnEnterRoomFailed>(20)->Reason, tooOften);
        clockMs += 999;
        again(21);
        ASSERT_TRUE(Last<OnEnterRoomFailed>(21));
        clockMs += 1;
        again(22);
        EXPECT_TRUE(Last<OnEnterRoom>(22)) << "a whole interval after leaving";
    }
}

// VIP rules start at level 1010: a member of 1009 may not roll dice, blow
// the horn, watch a VIP private mic or enter a members-only room; one of
// 1010 may. Dice come 1 to 5 at a time, whatever is asked.
TEST_F(Room, VipRulesStartAtLevel1010AndDiceComeOneToFive)
{
    data.HornPrice = 0;
    for (const int16_t level : {int16_t(1009), int16_t(1010)}) {
        SCOPED_TRACE(level);
        const bool vip = level >= 1010;
        accounts.Edit(2)->Level = level;
        data.Rooms[0].EntryRight = 1;
        Remake(0);
        Enter(2);
        Enter(3);
        Do(3, TakeMic{3}); // a VIP private mic: the plain member may hold one
        Drain();
        Do(2, RollDice{1});
        EXPECT_EQ(All<OnChatMessage>(3).size(), vip ? 1u : 0u) << "dice";
        Do(2, SendHorn{"horn"});
        EXPECT_EQ(All<OnHornMessage>(3).size(), vip ? 1u : 0u) << "horn";
        Do(2, RequestPrivateVideo{3});
        EXPECT_EQ(Last<OnOpenVideo>(2).has_value(), vip) << "VIP private mic";
        data.Rooms[0].EntryRight = 10;
        Remake(0);
        rooms->OnConnect(2);
        Do(2, EnterRoom{1001, 2, "", server::Md5Hex("pw"), 31001, 0});
        EXPECT_EQ(Last<OnEnterRoom>(2).has_value(), vip) << "members-only room";
    }
    accounts.Edit(2)->Level = 1010;
    data.Rooms[0].EntryRight = 1;
    Remake(0);
    Enter(2);
    Enter(3);
    for (const auto& [asked, rolled] : {std::pair{0, 1}, {1, 1}, {5, 5}, {6, 5}, {-3, 1}}) {
        SCOPED_TRACE(asked);
        Do(2, RollDice{asked});
        const std::string line = Last<OnChatMessage>(3).value_or(OnChatMessage{}).Html;
        const size_t from = line.find("掷骰子：");
        ASSERT_NE(from, std::string::npos) << line;
        const std::string points = line.substr(from + std::string("掷骰子：").size());
        EXPECT_EQ(std::count(points.begin(), points.end(), ' '), rolled) << points; // "n n n 点"
    }
}

// Whispers ask a member's client for an automatic reply once a while for
// each sender, and his replies keep a pace of their own: while two members
// whisper to him as fast as they may, every line he types reaches the room,
// and each is answered once.
// A line marked as a reply that nobody asked for keeps the line pace.
TEST_F(Room, WhispersNeitherSilenceAMemberWithAutoReplyNorMakeHimFlood)
{
    clockMs = 1000000;
    Remake(300);
    for (int32_t id : {2, 3, 4, 5})
        Enter(id);
    size_t asked = 0, typed = 0;
    auto whisperAndAnswer = [&] {
        Do(3, SendChat{2, "", 1, 0, "psst"});
        Do(4, SendChat{2, "", 1, 0, "psst"});
        // Member 2's client answers each ask as the client does: a public line to the sender.
        for (const Message& m : Take(2))
            if (const auto* a = std::get_if<OnAutoReply>(&m)) {
                ++asked;
                Do(2, SendChat{a->FromUserID, a->FromNickName, 0, 1, "<FONT STYLE=\"x\">away</FONT>"});
            }
    };
    for (int step = 0; step < 64; ++step) { // 20 s
        clockMs += 310;
        whisperAndAnswer();
        if (step % 7 == 0) {
            Do(2, SendChat{0, "", 0, 0, "typed-" + std::to_string(step)});
            ++typed;
        }
    }
    auto heard = [this](const char* part) {
        size_t n = 0;
        for (const OnChatMessage& m : All<OnChatMessage>(5))
            n += m.Html.find(part) != std::string::npos;
        return n;
    };
    EXPECT_EQ(heard("typed-"), typed);
    EXPECT_EQ(asked, 2u) << "one ask for each sender";
    EXPECT_EQ(heard("away"), 2u);
    clockMs += sdk::kAutoReplyAskerMs;
    whisperAndAnswer();
    EXPECT_EQ(asked, 3u) << "asked again a while later";

    // 200 senders whispering over a minute, each once, in turn: his client
    // is asked at the pace it answers, so even one that answers every ask
    // is no flood.
    clockMs += sdk::kAutoReplyAskerMs;
    Take(2);
    size_t asks = 0;
    for (int i = 0; i < 200; ++i) {
        const int32_t sender = accounts.Register("whisperer" + std::to_string(i), "pw", "")->UserID;
        rooms->OnConnect(sender);
        Do(sender, EnterRoom{1001, sender, "", server::Md5Hex("pw"), 31001, 0});
        Do(sender, SendChat{2, "", 1, 0, "psst"});
        for (const Message& m : Take(2))
            asks += std::holds_alternative<OnAutoReply>(m);
        clockMs += 60000 / 200;
    }
    EXPECT_LE(asks, 60000 / sdk::kAutoReplyGapMs + 1);
    EXPECT_GE(asks, 60000 / sdk::kAutoReplyGapMs) << "yet asked at the pace";

    clockMs += 1000;
    Do(3, SendChat{0, "", 0, 1, "forged-1"});
    Do(3, SendChat{0, "", 0, 1, "forged-2"});
    EXPECT_EQ(heard("forged-"), 1u);
    EXPECT_EQ(LastNotice(3), "对不起，您说话太快了，请坐下来休息会！");
}

// A sender's whispers ask for the member's automatic reply again only once
// the program would answer him again (sdk::kAutoReplyAskerMs), and another
// sender's only after the program's gap: not a millisecond before, at it.
TEST_F(Room, AWhisperAsksForAnAutomaticReplyAtThePaceTheProgramAnswers)
{
    clockMs = 1000000;
    Remake(0);
    Enter(2);
    Enter(3);
    Enter(4);
    auto asks = [this] {
        size_t n = 0;
        for (const Message& m : Take(2))
            n += std::holds_alternative<OnAutoReply>(m);
        return n;
    };
    Do(3, SendChat{2, "", 1, 0, "psst"});
    ASSERT_EQ(asks(), 1u);
    clockMs += sdk::kAutoReplyGapMs - 1;
    Do(4, SendChat{2, "", 1, 0, "psst"});
    EXPECT_EQ(asks(), 0u) << "another sender just before the gap";
    clockMs += 1;
    Do(4, SendChat{2, "", 1, 0, "psst"});
    EXPECT_EQ(asks(), 1u) << "another sender at the gap";
    clockMs += sdk::kAutoReplyAskerMs - sdk::kAutoReplyGapMs - 1;
    Do(3, SendChat{2, "", 1, 0, "psst"});
    EXPECT_EQ(asks(), 0u) << "the same sender just before his period";
    clockMs += 1;
    Do(3, SendChat{2, "", 1, 0, "psst"});
    EXPECT_EQ(asks(), 1u) << "the same sender at his period";
}

// An invitation to the mic asks the member: nothing opens until he says yes,
// however long he waits; a no tells the inviter; inviting again while one
// waits only reminds the inviter. A yes to no invitation opens nothing.
TEST_F(Room, AnInvitationToTheMicOpensItOnTheMembersYesAlone)
{
    clockMs = 1000000;
    Remake(300);
    for (int32_t id : {1, 3, 4, 5})
        Enter(id);
    auto asks = [this] {
        size_t n = 0;
        for (const OnChatMessage& m : All<OnChatMessage>(3))
            n += m.MsgType == sdk::cmtPrivate && m.Html.find("rm:agree_1") != std::string::npos &&
                 m.Html.find("rm:refuse_1") != std::string::npos;
        return n;
    };
    auto nothingOpened = [this] {
        return All<OnUserMicState>(5).empty() && All<OnOpenVideo>(5).empty() && All<OnOpenVideo>(3).empty();
    };
    Do(1, InviteToMic{1, 3});
    EXPECT_EQ(asks(), 1u);
    clockMs += 1000;
    Do(1, InviteToMic{1, 3});
    EXPECT_EQ(asks(), 1u) << "asked once while it waits";
    clockMs += 3600 * 1000;
    EXPECT_TRUE(nothingOpened());
    Do(4, ReplyMicRequest{1, 1});
    EXPECT_TRUE(nothingOpened()) << "a yes to no invitation";
    Do(3, ReplyMicRequest{1, 0});
    EXPECT_NE(LastNotice(1).find("拒绝了您的上麦邀请"), std::string::npos);
    Do(3, ReplyMicRequest{1, 1});
    EXPECT_TRUE(nothingOpened()) << "the invitation was answered";

    clockMs += 1000;
    Do(1, InviteToMic{1, 3});
    EXPECT_EQ(asks(), 2u);
    Do(3, ReplyMicRequest{1, 1});
    const auto states = All<OnUserMicState>(5);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].UserID, 3);
    EXPECT_EQ(states[0].MicState, 1);
    EXPECT_EQ(All<OnOpenVideo>(5).size(), 1u);
}

// The service holds lines and horns to the lengths of their inputs, counted
// as the client counts them (the bytes of the text within the sender's font)
// and refuses longer ones with the client's words.
TEST_F(Room, LinesAndHornsLongerThanTheirInputsAreRefused)
{
    data.HornPrice = 0;
    const std::string font = "<FONT STYLE=\"font:10pt 宋体; color:#000000\">", end = "</FONT>";
    auto text = [](size_t n, const std::string& unit = "a") {
        std::string t;
        while (t.size() < n)
            t += unit;
        return t;
    };
    auto wrap = [&](const std::string& t) { return font + t + end; };
    struct Case {
        const char* name;
        Message sent; // by member 2
        bool relayed;
    };
    const Case cases[] = {
        {"a line of 700", SendChat{0, "", 0, 0, wrap(text(700))}, true},
        {"a line of 350 two-byte characters", SendChat{0, "", 0, 0, wrap(text(700, "字"))}, true},
        {"a line of 701", SendChat{0, "", 0, 0, wrap(text(701))}, false},
        {"a line of 351 two-byte characters", SendChat{0, "", 0, 0, wrap(text(702, "字"))}, false},
        {"a bare line of 701", SendChat{0, "", 0, 0, text(701)}, false},
        {"a whisper of 8000", SendChat{5, "", 1, 0, wrap(text(8000))}, false},
        {"a line to one of 8000", SendChat{5, "", 0, 0, wrap(text(8000))}, false},
        {"a short line in a style of 8000", SendChat{0, "", 0, 0, "<FONT STYLE=\"" + text(8000) + "\">a" + end}, false},
        {"a horn of 200", SendHorn{wrap(text(200))}, true},
        {"a horn of 201", SendHorn{wrap(text(201))}, false},
        {"a horn of 8000", SendHorn{wrap(text(8000))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Remake(0);
        Enter(2);
        Enter(5);
        rooms->OnMessage(2, c.sent);
        const bool relayed = !All<OnChatMessage>(5).empty() || !All<OnHornMessage>(5).empty();
        EXPECT_EQ(relayed, c.relayed);
        if (!c.relayed) {
            EXPECT_EQ(LastNotice(2), "您输入的字数超过最大字符限制！");
        }
    }
}

// Comings and goings reach the room no faster than lines: a member who
// enters and leaves as fast as the service lets him shows the others no more
// entry and leave lines, nor list changes, than another member's lines in
// the same time.
TEST_F(Room, ComingsAndGoingsAreNoFasterThanLines)
{
    clockMs = 1000000;
    Remake(300);
    Enter(5);
    Enter(2);
    rooms->OnConnect(3);
    bool in = false;
    for (int t = 0; t < 5000; t += 10) {
        clockMs += 10;
        Do(2, SendChat{0, "", 0, 0, "a line"});
        if (in) {
            Do(3, LeaveRoom{});
            in = false;
        } else {
            Do(3, EnterRoom{1001, 3, "", server::Md5Hex("pw"), 31001, 0});
            for (const Message& m : Take(3))
                in = in || std::holds_alternative<OnEnterRoom>(m);
        }
    }
    size_t lines = 0, comings = 0;
    for (const OnChatMessage& m : All<OnChatMessage>(5)) {
        lines += m.Html.find("a line") != std::string::npos;
        comings += m.MsgType == sdk::cmtInOut && m.Html.find("id:3:") != std::string::npos;
    }
    const size_t listed = All<OnUserEnter>(5).size() + All<OnUserLeave>(5).size();
    std::printf("in 5 s: %zu lines, %zu entry and leave lines, %zu list changes\n", lines, comings, listed);
    ASSERT_GE(comings, 10u) << "he came and went";
    EXPECT_LE(comings, lines + 1);
    EXPECT_LE(listed, lines + 1);
}

} // namespace

// A blacklist takes only accounts there are, at a manager's pace: a manager
// cannot grow the service's memory with made-up ids, and the list is never
// full while there is an account to keep out.
TEST_F(Room, ABlacklistTakesExistingAccountsAtAPaceAsManyAsThereAre)
{
    Remake(60000);
    Enter(9);
    Do(9, KickUser{4, 3});
    EXPECT_EQ(LastNotice(9), "已将该用户加入黑名单。");
    Do(9, KickUser{4, 4});
    EXPECT_EQ(LastNotice(9), "您的操作太频繁，请稍后再试！");
    clockMs += 60000;
    Do(9, KickUser{4, 123456});
    EXPECT_EQ(LastNotice(9), "该用户不存在。");
    Do(9, KickUser{4, 4});
    EXPECT_EQ(LastNotice(9), "已将该用户加入黑名单。") << "a refused id spent no pace";

    Remake(0);
    Enter(9);
    std::vector<int32_t> ids;
    for (int i = 0; i < 1500; ++i)
        ids.push_back(accounts.Register("listed" + std::to_string(i), "pw", "")->UserID);
    for (int32_t id : ids) {
        Do(9, KickUser{4, id});
        ASSERT_EQ(LastNotice(9), "已将该用户加入黑名单。") << id;
    }
    EXPECT_EQ(EnterFrom(30, ids.back(), "10.0.0.30"), sdk::kEntryBlacklistText);
    EXPECT_EQ(EnterFrom(31, ids.front(), "10.0.0.31"), sdk::kEntryBlacklistText);
}

// The room's address bans are bounded. At the bound a manager's ban of a member and his address, from an address
// not banned yet, is refused whole: the member stays, neither he nor his
// address is listed. A blacklisting without an address still goes through.
TEST_F(Room, AddressBansAreBounded)
{
    server::KeptRoom& kept = data.Kept.Rooms[1001];
    kept.Cfg.RoomID = 1001;
    for (size_t i = 0; i + 1 < RoomService::kMaxAddressBans; ++i)
        kept.AddressBans.insert("10.1." + std::to_string(i / 200) + "." + std::to_string(i % 200));
    Remake(0);
    Enter(9);
    ASSERT_EQ(EnterFrom(3, 3, "10.0.0.3"), "");
    ASSERT_EQ(EnterFrom(4, 4, "10.0.0.4"), "");
    Do(9, KickUser{3, 3});
    EXPECT_TRUE(Last<OnDisconnect>(3)) << "the last place";
    EXPECT_EQ(EnterFrom(30, 5, "10.0.0.3"), sdk::kEntryAddressBanText) << "his address is banned";
    Do(9, KickUser{3, 4});
    EXPECT_EQ(LastNotice(9), "本房间封IP名单已满，请联系站长。");
    EXPECT_FALSE(Last<OnDisconnect>(4));
    Do(4, LeaveRoom{});
    EXPECT_EQ(EnterFrom(40, 4, "10.0.0.4"), "") << "neither he nor his address was listed";
    Do(9, KickUser{4, 5});
    EXPECT_EQ(LastNotice(9), "已将该用户加入黑名单。");
}

// An entry waits twice the interval of lines after the account's last
// entry to the room, whether it left in between or enters again on the
// same connection: refused a millisecond before, let in at it.
TEST_F(Room, AnEntryWaitsTwiceTheIntervalAfterTheLastEntry)
{
    const std::string tooOften = "您的操作太频繁，请稍后再试！";
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left at once" : "entered again on the connection");
        clockMs = 1000000;
        Remake(300);
        Enter(3);
        const int64_t entered = clockMs;
        if (leave)
            Do(3, LeaveRoom{});
        Drain();
        clockMs = entered + 599;
        Do(3, EnterRoom{1001, 3, "", server::Md5Hex("pw"), 31001, 0});
        ASSERT_TRUE(Last<OnEnterRoomFailed>(3));
        EXPECT_EQ(Last<OnEnterRoomFailed>(3)->Reason, tooOften);
        Drain();
        clockMs = entered + 600;
        Do(3, EnterRoom{1001, 3, "", server::Md5Hex("pw"), 31001, 0});
        EXPECT_TRUE(Last<OnEnterRoom>(3));
    }
}

// A manager's act on a member is judged by the member's rank whether he is
// in the room or not: away, he keeps the role the room's kept roles (owner,
// vice-owners, managers) and his account (site staff) give him. Each case
// is tried with the target present and away.
TEST_F(Room, ARankIsCheckedAgainstTheTargetHereOrAway)
{
    data.Rooms[0].Owner1ID = 4;
    data.Rooms[0].Owner2ID = 5;
    data.Rooms[0].Managers = {2};
    struct Case {
        int32_t actor, target;
        uint8_t op;
        bool listed;
    };
    const Case cases[] = {
        {4, 9, 4, false}, // a vice-owner lists no site staff
        {4, 9, 2, false},
        {4, 5, 4, false}, // nor the other vice-owner
        {4, 1, 2, false}, // nor the master
        {4, 2, 4, true},  // a room manager is below him
        {4, 3, 2, true},
        {1, 5, 4, true},  // the master lists his vice-owner
        {1, 9, 4, false}, // not the site staff
        {9, 5, 3, true},  // site staff list and ban anyone below
        {9, 1, 4, false}, // but the master of the room
    };
    for (const Case& c : cases) {
        for (const bool present : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.actor << " lists " << c.target << " by " << int(c.op)
                                              << (present ? " present" : " away"));
            Remake(0);
            Enter(c.actor);
            if (present)
                Enter(c.target);
            Drain();
            Do(c.actor, KickUser{c.op, c.target});
            EXPECT_EQ(LastNotice(c.actor) == "您没有权限进行此操作。", !c.listed);
            if (present)
                Do(c.target, LeaveRoom{});
            clockMs += 60000;
            const int32_t s = 100 + c.target;
            rooms->OnConnect(s);
            Do(s, EnterRoom{1001, c.target, "", server::Md5Hex("pw"), 31001, 0});
            EXPECT_EQ(Last<OnEnterRoomFailed>(s).has_value(), c.listed);
        }
    }
}

// The room's password goes to those who may change it, on entry and with
// every saved change, and to no one else however high his role.
TEST_F(Room, OnlyThoseWhoMayChangeTheRoomReceiveItsPassword)
{
    data.Rooms[0].Password = "key";
    data.Rooms[0].Owner1ID = 4;
    data.Rooms[0].Managers = {2};
    accounts.Edit(5)->Role = 100;
    struct Case {
        int32_t id;
        uint16_t level;
        const char* who;
        bool sees;
    };
    const Case cases[] = {
        {3, 100, "member", false},
        {2, 1010, "room manager", false},
        {5, 100, "staff of role 100, notices only", false},
        {9, 1060, "site staff of level 1060, notices only", false},
        {4, 100, "vice-owner", true},
        {1, 100, "master", true},
        {9, 100, "site staff", true},
    };
    auto password = [](const RoomInfo& info) {
        sdk::TRoomInfoRec rec;
        std::memcpy(&rec, info.Room.data(), sizeof rec);
        EXPECT_EQ(rec.HasPassword, 1);
        return rec.Password.Get();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        accounts.Edit(c.id)->Level = c.level;
        Remake(0);
        for (const int32_t id : {1, c.id}) {
            rooms->OnConnect(id);
            Do(id, EnterRoom{1001, id, "key", server::Md5Hex("pw"), 31001, 0});
        }
        ASSERT_TRUE(Last<OnEnterRoom>(c.id));
        EXPECT_EQ(password(*Last<RoomInfo>(c.id)), c.sees ? "key" : "") << "on entry";
        SaveRoomInfo save;
        save.Room = Last<RoomInfo>(1)->Room;
        save.Notices = Last<RoomInfo>(1)->Notices;
        Drain();
        Do(1, save);
        ASSERT_TRUE(Last<RoomInfo>(c.id));
        EXPECT_EQ(password(*Last<RoomInfo>(c.id)), c.sees ? "key" : "") << "with a saved change";
    }
}

// Every text a member sends for others to read is held to the bound of the
// input it came from and carries no control character (line breaks only
// where the input holds several lines): refused with a notice, it reaches
// no one.
TEST_F(Room, EveryRelayedTextKeepsItsInputsBoundAndCharacters)
{
    data.HornPrice = 0;
    const std::string font = "<FONT STYLE=\"font:10pt 宋体; color:#000000\">", end = "</FONT>";
    auto wrap = [&](const std::string& t) { return font + t + end; };
    auto text = [](size_t n) { return std::string(n, 'a'); };
    const std::string tooLong = "您输入的字数超过最大字符限制！", bad = "您输入的内容含有无效字符，发送失败。";
    struct Case {
        const char* name;
        Message sent; // by member 9, site staff of a VIP level
        const char* refusal; // nullptr: relayed
    };
    const Case cases[] = {
        {"a room notice of 800", SendRoomNotice{wrap(text(800))}, nullptr},
        {"a room notice of 801", SendRoomNotice{wrap(text(801))}, tooLong.c_str()},
        {"a bare room notice of 5000", SendRoomNotice{text(5000)}, tooLong.c_str()},
        {"a room notice of two lines", SendRoomNotice{"one\r\ntwo"}, nullptr},
        {"a room notice with a bell", SendRoomNotice{wrap("ding\a")}, bad.c_str()},
        {"a system notice of 200", SendSystemNotice{text(200)}, nullptr},
        {"a system notice of 201", SendSystemNotice{text(201)}, tooLong.c_str()},
        {"a system notice of 6020", SendSystemNotice{text(6020)}, tooLong.c_str()},
        {"a system notice of two lines", SendSystemNotice{"one\r\ntwo\tthree"}, nullptr},
        {"a system notice with 0x01", SendSystemNotice{"a\x01z"}, bad.c_str()},
        {"a line with a bell", SendChat{0, "", 0, 0, wrap("ding\a")}, bad.c_str()},
        {"a line of two lines", SendChat{0, "", 0, 0, wrap("one\r\ntwo")}, bad.c_str()},
        {"a whisper with an escape", SendChat{5, "", 1, 0, wrap("\x1b[0m")}, bad.c_str()},
        {"a horn with 0x01", SendHorn{wrap("a\x01z")}, bad.c_str()},
        {"a gift's message of 40", SendGift{5, 101, 1, text(40)}, nullptr},
        {"a gift's message with a line break", SendGift{5, 101, 1, "one\ntwo"}, bad.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts.Edit(9)->Gold = 1000;
        Remake(0);
        Enter(9);
        Enter(5);
        rooms->OnMessage(9, c.sent);
        const bool relayed = !All<OnChatMessage>(5).empty() || !All<OnHornMessage>(5).empty() ||
                             !All<OnRoomNote>(5).empty();
        EXPECT_EQ(relayed, c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(LastNotice(9), c.refusal);
        }
    }
}

// What a manager may do to a member, and how long it lasts, fits the
// manager's role. A room manager (a kept role) blacklists members here and
// away, and his acts outlast him; a temporary manager (临时管理) acts on
// members here only, and his blacklist entries and chat bans go with him.
// Every act, the target here and away.
TEST_F(Room, AManagersActsAndTheirLengthFitHisRole)
{
    data.Rooms[0].Managers = {2};
    accounts.Edit(2)->Level = 1060; // a VIP of 1060 may blacklist
    accounts.Edit(4)->Level = 1060;
    enum class Act { Kick, Blacklist, KickAndBlacklist, ChatBan, MicCut };
    struct Case {
        int32_t actor; // 2 a room manager, 4 made a temporary one
        Act act;
        bool present, done, lasts;
    };
    const Case cases[] = {
        {2, Act::Kick, true, true, false},
        {2, Act::Kick, false, false, false},
        {2, Act::Blacklist, true, true, true},
        {2, Act::Blacklist, false, true, true},
        {2, Act::KickAndBlacklist, true, true, true},
        {2, Act::KickAndBlacklist, false, true, true},
        {2, Act::ChatBan, true, true, true},
        {2, Act::ChatBan, false, false, false},
        {2, Act::MicCut, true, true, false},
        {2, Act::MicCut, false, false, false},
        {4, Act::Kick, true, true, false},
        {4, Act::Kick, false, false, false},
        {4, Act::Blacklist, true, true, false},
        {4, Act::Blacklist, false, false, false},
        {4, Act::KickAndBlacklist, true, true, false},
        {4, Act::KickAndBlacklist, false, false, false},
        {4, Act::ChatBan, true, true, false},
        {4, Act::ChatBan, false, false, false},
        {4, Act::MicCut, true, false, false}, // a public mic takes a room manager
        {4, Act::MicCut, false, false, false},
    };
    const int32_t target = 3;
    int32_t session = 100;
    // The target comes in on a new connection: its session, or 0 when refused.
    auto enters = [&] {
        const int32_t s = ++session;
        rooms->OnConnect(s);
        Do(s, EnterRoom{1001, target, "", server::Md5Hex("pw"), 31001, 0});
        return Last<OnEnterRoom>(s) ? s : 0;
    };
    auto chatBanned = [&](int32_t s) {
        Do(s, SendChat{0, "", 0, 0, "hello"});
        return LastNotice(s).find("禁止发言") != std::string::npos;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "actor " << c.actor << " act " << int(c.act)
                                          << (c.present ? " present" : " away"));
        Remake(0);
        Enter(1);
        Enter(c.actor);
        if (c.actor == 4) {
            Do(1, AddTempManager{4});
            ASSERT_EQ(Last<OnUserRoleChanged>(4)->Role, 29);
        }
        int32_t here = 0;
        if (c.present) {
            here = enters();
            ASSERT_NE(here, 0);
            if (c.act == Act::MicCut)
                Do(here, TakeMic{1});
        }
        Drain();
        bool done = false;
        switch (c.act) {
        case Act::Kick:
        case Act::Blacklist:
        case Act::KickAndBlacklist: {
            const uint8_t op = c.act == Act::Kick ? 1 : c.act == Act::Blacklist ? 4 : 2;
            Do(c.actor, KickUser{op, target});
            const bool kicked = here && Last<OnDisconnect>(here).has_value();
            if (here && !kicked)
                Do(here, LeaveRoom{});
            const int32_t back = enters();
            done = c.act == Act::Kick ? kicked : back == 0;
            if (back)
                Do(back, LeaveRoom{});
            break;
        }
        case Act::ChatBan:
            Do(c.actor, BanChat{target, 2, 86400000, 1});
            done = here && chatBanned(here);
            if (here)
                Do(here, LeaveRoom{});
            break;
        case Act::MicCut:
            Do(c.actor, CancelMic{target});
            done = here && Last<OnCloseVideo>(c.actor).has_value();
            if (here)
                Do(here, LeaveRoom{});
            break;
        }
        EXPECT_EQ(done, c.done);
        // Once the manager has gone, what outlasts him.
        Do(c.actor, LeaveRoom{});
        const int32_t back = enters();
        const bool lasts = c.act == Act::ChatBan ? back && chatBanned(back) : back == 0;
        EXPECT_EQ(lasts, c.lasts);
    }
}

// The service refuses an entry, and tells a member it puts out for good, in
// the words the program sorts its retries by (sdk::ClassifyEntryRefusal): a
// blacklist, an address ban and a members-only room end every retry.
TEST_F(Room, EntryRefusalsAndBansAreInTheWordsTheProgramSortsBy)
{
    Remake(0);
    Enter(9);
    ASSERT_EQ(EnterFrom(3, 3, "10.0.0.3"), "");
    ASSERT_EQ(EnterFrom(4, 4, "10.0.0.4"), "");
    Do(9, KickUser{3, 3}); // 踢出房间并封IP
    Do(9, KickUser{2, 4}); // 踢出并拉黑房间
    const auto put3 = Last<OnDisconnect>(3), put4 = Last<OnDisconnect>(4);
    ASSERT_TRUE(put3 && put4);
    EXPECT_NE(put3->Text.find(sdk::kEntryAddressBanText), std::string::npos) << "told he is banned: " << put3->Text;
    EXPECT_NE(put4->Text.find(sdk::kEntryBlacklistText), std::string::npos) << "told he is listed: " << put4->Text;
    const struct {
        const char* name;
        std::string said;
        std::string_view words;
    } cases[] = {
        {"a listed member's entry", EnterFrom(40, 4, "10.0.0.40"), sdk::kEntryBlacklistText},
        {"another account from a banned address", EnterFrom(50, 5, "10.0.0.3"), sdk::kEntryAddressBanText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.said, c.words);
        EXPECT_EQ(sdk::ClassifyEntryRefusal(c.said), sdk::TEntryRefusal::Lasting);
    }
    data.Rooms[0].EntryRight = 10;
    Remake(0);
    const std::string membersOnly = EnterFrom(60, 5, "10.0.0.5");
    EXPECT_EQ(membersOnly, sdk::kEntryMembersOnlyText);
    EXPECT_EQ(sdk::ClassifyEntryRefusal(membersOnly), sdk::TEntryRefusal::Lasting);
}

// Every program of this machine comes from 127.0.0.1: 踢出房间并封IP of a
// member there lists his account but bans no address, and a ban of it kept
// from before shuts nobody out, or one act would close the room to all of
// the machine's users until the operator lifted it.
TEST_F(Room, NoBanTakesTheAddressEveryProgramOfTheMachineShares)
{
    data.Kept.Rooms[1001].Cfg.RoomID = 1001;
    data.Kept.Rooms[1001].AddressBans.insert("127.0.0.1");
    Remake(0);
    Enter(9);
    ASSERT_EQ(EnterFrom(3, 3, "127.0.0.1"), "") << "a ban kept from before";
    Do(9, KickUser{3, 3}); // 踢出房间并封IP
    const auto put = Last<OnDisconnect>(3);
    ASSERT_TRUE(put);
    EXPECT_NE(put->Text.find(sdk::kEntryBlacklistText), std::string::npos) << put->Text;
    EXPECT_EQ(EnterFrom(30, 3, "127.0.0.1"), sdk::kEntryBlacklistText) << "his account is listed";
    EXPECT_EQ(EnterFrom(40, 4, "127.0.0.1"), "") << "another of the machine's users";
}
