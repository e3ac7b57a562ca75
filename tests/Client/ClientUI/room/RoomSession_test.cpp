// The room's session without a window: its send rules, rights, mic and
// connection over a scripted engine, on the program's virtual clock.
// Literals are GBK bytes.
#include "Client/ClientUI/room/RoomSession.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/room/UserListModel.h"
#include "Client/ClientUI/room/UserMenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "libs/sdk/EntryRules.h"
#include "support/RoomSessionKit.h"

namespace {

using testx::SessionRig;

TChatLine Line(std::string html, int32_t to = 0, bool whisper = false)
{
    TChatLine l;
    l.UserIDTo = to;
    l.NickNameTo = to == 0 ? "all" : "bob";
    l.Whisper = whisper;
    l.Length = static_cast<int32_t>(html.size());
    l.Html = std::move(html);
    return l;
}

// Each case: who the user is, when the room was entered and the last line
// went out, the line; what the engine gets and what the user is told.
TEST(RoomSession, TrySendAppliesTheRulesInTheirOrder)
{
    const std::string banned = "您在本房间被禁止发言，请联系房主或巡管申请解禁。";
    const std::string guestWait = "游客进房间十秒后才能发言!";
    const std::string tooFast = "对不起，您说话太快了，请坐下来休息会！";
    const std::string tooLong = "您输入的字数超过最大字符限制！";
    const std::string noTarget = "请选择聊天对象！";
    struct Case {
        const char* name;
        int16_t role;
        bool banned;
        uint32_t entry;      // clock at entry
        uint32_t sinceEntry; // ms from entry to the line
        int32_t gap;         // ms since an earlier line that went out; -1 none
        TChatLine line;
        TSendRefusal refusal;
        std::string told;    // reason shown
        std::string box;     // box caption; empty: a notice
        std::string sent;    // what the engine got; empty: nothing
    };
    const TChatLine enter701 = [] {
        TChatLine l = Line(std::string(701, 'a'));
        l.ByEnter = true;
        return l;
    }();
    const Case cases[] = {
        {"banned beats everything", 1, true, 5000, 0, -1, Line(std::string(701, 'a'), -1), TSendRefusal::ChatBanned,
         banned, "", ""},
        {"guest at 9999 ms", 1, false, 5000, 9999, -1, Line("hi"), TSendRefusal::GuestWait, guestWait, "", ""},
        {"guest at 10000 ms", 1, false, 5000, 10000, -1, Line("hi"), TSendRefusal::None, "", "", "0 all 0 0 hi"},
        {"role 0 waits too", 0, false, 5000, 100, -1, Line("hi"), TSendRefusal::GuestWait, guestWait, "", ""},
        {"guest across the wrap", 1, false, 0xFFFFF000u, 10000, -1, Line("hi"), TSendRefusal::None, "", "",
         "0 all 0 0 hi"},
        {"a member speaks at once", 2, false, 5000, 0, -1, Line("hi"), TSendRefusal::None, "", "", "0 all 0 0 hi"},
        {"299 ms after the last line", 2, false, 5000, 20000, 299, Line("hi"), TSendRefusal::TooFast, tooFast, "", ""},
        {"300 ms after the last line", 2, false, 5000, 20000, 300, Line("hi"), TSendRefusal::None, "", "",
         "0 all 0 0 hi"},
        {"a first line at tick 100", 2, false, 100, 0, -1, Line("hi"), TSendRefusal::None, "", "", "0 all 0 0 hi"},
        {"701 bytes by the button", 2, false, 5000, 20000, -1, Line(std::string(701, 'a')), TSendRefusal::TooLong,
         tooLong, "错误", ""},
        {"701 bytes by Enter", 2, false, 5000, 20000, -1, enter701, TSendRefusal::TooLong, tooLong, "提示", ""},
        {"700 bytes", 2, false, 5000, 20000, -1, Line(std::string(700, 'a')), TSendRefusal::None, "", "",
         "0 all 0 0 " + std::string(700, 'a')},
        {"no target", 2, false, 5000, 20000, -1, Line("hi", -1), TSendRefusal::NoTarget, noTarget, "", ""},
        {"empty line", 2, false, 5000, 20000, -1, Line(""), TSendRefusal::Empty, "", "", ""},
        {"a whisper to a member", 2, false, 5000, 20000, -1, Line("psst", 1234, true), TSendRefusal::None, "", "",
         "1234 bob 1 0 psst"},
        {"no whisper to everyone", 2, false, 5000, 20000, -1, Line("hi", 0, true), TSendRefusal::None, "", "",
         "0 all 0 0 hi"},
        {"a blank line is not sent", 2, false, 5000, 20000, -1, Line("  "), TSendRefusal::None, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::ScopedVirtualClock clock(c.entry);
        SessionRig rig(c.role);
        rig.Enter();
        if (c.gap >= 0) {
            clock->Advance(c.sinceEntry - static_cast<uint32_t>(c.gap));
            ASSERT_TRUE(rig.session.TrySend(Line("first")).Sent());
            rig.engine.calls.clear();
            clock->Advance(static_cast<uint32_t>(c.gap));
        } else {
            clock->Advance(c.sinceEntry);
        }
        rig.engine.me.ChatBanned = c.banned ? 1 : 0;
        const TSendResult r = rig.session.TrySend(c.line);
        EXPECT_EQ(r.Refusal, c.refusal);
        EXPECT_EQ(r.Reason, c.told);
        EXPECT_EQ(r.BoxCaption, c.box);
        EXPECT_EQ(rig.engine.calls,
                  c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{"SendChat " + c.sent});
        // A reason is shown once; silent outcomes raise nothing.
        EXPECT_EQ(rig.view.refusals.size(), c.told.empty() ? 0u : 1u);
    }
}

// A refused line does not count for the pace; a line that passed the rules
// does, even when it had no target.
TEST(RoomSession, ThePaceCountsLinesThatPassedTheRules)
{
    win::ScopedVirtualClock clock(5000);
    SessionRig rig(2);
    rig.Enter();
    TRoomSession& session = rig.session;
    EXPECT_EQ(session.TrySend(Line(std::string(701, 'a'))).Refusal, TSendRefusal::TooLong);
    EXPECT_TRUE(session.TrySend(Line("a")).Sent()) << "a refused line leaves the pace alone";
    clock->Advance(300);
    EXPECT_EQ(session.TrySend(Line("b", -1)).Refusal, TSendRefusal::NoTarget);
    clock->Advance(299);
    EXPECT_EQ(session.TrySend(Line("c")).Refusal, TSendRefusal::TooFast);
    EXPECT_EQ(rig.engine.calls, std::vector<std::string>{"SendChat 0 all 0 0 a"});
}

// Coloured words and automatic answers skip the rules; without an engine
// nothing is sent and nothing is said.
TEST(RoomSession, BareLinesSkipTheRulesAndNoEngineSendsNothing)
{
    win::ScopedVirtualClock clock(5000);
    SessionRig rig(1);
    rig.engine.me.ChatBanned = 1;
    rig.Enter();
    TRoomSession& session = rig.session;
    TChatLine word = Line("\\ColorWord3");
    word.Bare = true;
    EXPECT_TRUE(session.TrySend(word).Sent());
    session.SendUnchecked(77, "bob", false, true, "away");
    session.SendUnchecked(77, "bob", false, true, " ");
    EXPECT_EQ(rig.engine.calls, (std::vector<std::string>{"SendChat 0 all 0 0 \\ColorWord3", "SendChat 77 bob 0 1 away"}));

    testx::ScriptedEngineSource none(nullptr);
    testx::PlainMemberList members;
    testx::RecordingSessionView view;
    TRoomSession bare(none, members, view);
    EXPECT_FALSE(bare.Start());
    EXPECT_EQ(bare.TrySend(Line("hi")).Refusal, TSendRefusal::NoEngine);
    bare.SendUnchecked(77, "bob", false, true, "away");
    EXPECT_TRUE(view.refusals.empty());
}

// Automatic replies are lines others set off in the user's name: the room
// hears one per gap however many ask, an asker one per longer period; at
// each limit and its neighbour, across the clock's wrap, and against the
// many senders of a flood. The user's own lines keep their own pace.
TEST(RoomSession, AutomaticRepliesKeepTheirPaceWhoeverAsks)
{
    constexpr uint32_t gap = TRoomSession::kAutoReplyGapMs, asker = TRoomSession::kAutoReplyAskerMs;
    for (const uint32_t start : {5000u, 0xFFFFFFFFu - 3000u}) {
        SCOPED_TRACE(testing::Message() << "clock from " << start);
        win::ScopedVirtualClock clock(start);
        SessionRig rig(2);
        rig.Enter();
        TRoomSession& s = rig.session;
        const auto replies = [&] { return rig.engine.Calls("SendChat").size(); };

        EXPECT_TRUE(s.SendAutoReply(101, "a", "away"));
        EXPECT_FALSE(s.SendAutoReply(102, "b", "away")) << "a second asker at once";
        EXPECT_TRUE(s.TrySend(Line("mine")).Sent()) << "the user's own line is not held by the replies";
        clock->Advance(gap - 1);
        EXPECT_FALSE(s.SendAutoReply(102, "b", "away")) << "one ms before the gap";
        clock->Advance(1);
        EXPECT_FALSE(s.SendAutoReply(101, "a", "away")) << "the same asker again";
        EXPECT_TRUE(s.SendAutoReply(102, "b", "away")) << "at the gap";
        EXPECT_EQ(replies(), 3u);

        // The first asker again, just before and at his own period.
        clock->Advance(asker - gap - 1);
        EXPECT_FALSE(s.SendAutoReply(101, "a", "away"));
        clock->Advance(1);
        EXPECT_TRUE(s.SendAutoReply(101, "a", "away"));

        // 200 senders whispering over a minute, each once, in turn.
        rig.engine.calls.clear();
        clock->Advance(gap);
        const uint32_t minute = 60000;
        for (int i = 0; i < 200; ++i) {
            s.SendAutoReply(1000 + i, "x", "away");
            clock->Advance(minute / 200);
        }
        EXPECT_LE(replies(), minute / gap + 1) << "not felt as a flood";
        EXPECT_GE(replies(), minute / gap) << "yet answered at the pace";
        for (const testx::ScriptedEngine::Chat& c : rig.engine.chats)
            if (c.id >= 1000) {
                EXPECT_TRUE(c.autoReply && !c.whisper);
            }
    }
    SessionRig rig;
    EXPECT_FALSE(rig.session.SendAutoReply(101, "a", " ")) << "a blank reply takes no turn";
    EXPECT_TRUE(rig.session.SendAutoReply(101, "a", "away"));
}

// What the own record allows, at the edges of each rule.
TEST(RoomSession, RightsFollowTheOwnRecord)
{
    struct Case {
        int16_t role, level, micKind;
        TRoomRights rights; // Vip, MemberEmoticons, Notice, RoomSettings, Staff, SeesHidden, PersonMicViewers
    };
    const Case cases[] = {
        {1, 2000, 0, {true, false, false, false, false, false, false}},    // a guest keeps to the first emoticons
        {2, 100, 0, {false, false, false, false, false, false, false}},    // a plain member
        {2, 101, 0, {false, true, false, false, false, false, false}},
        {2, 1009, 0, {false, true, false, false, false, false, false}},
        {2, 1010, 0, {true, true, false, false, false, false, false}},     // the first VIP level
        {29, 100, 1, {false, false, false, false, false, false, false}},  // the public mic has no viewers
        {30, 100, 2, {false, false, true, false, false, false, true}},
        {48, 100, 0, {false, false, true, false, false, false, false}},
        {49, 100, 0, {false, false, true, true, false, false, false}},
        {234, 100, 0, {false, false, true, true, false, false, false}},
        {235, 100, 0, {false, false, true, true, true, true, false}},
        {236, 100, 0, {false, false, true, true, true, false, false}},     // staff that does not see hidden members
        {255, 100, 0, {false, false, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << " level " << c.level << " mic " << c.micKind);
        sdk::TMyUserRec me{};
        me.Role = c.role;
        me.Level = c.level;
        me.MicKind = c.micKind;
        EXPECT_EQ(RoomRights(me), c.rights);
    }
}

// Requests a right guards reach the engine only with the right; hidden
// members are listed only for those who see them.
TEST(RoomSession, GuardedRequestsNeedTheirRight)
{
    struct Case {
        int16_t role, level;
        std::vector<std::string> calls;
        bool hiddenListed;
    };
    const Case cases[] = {
        {2, 1009, {}, false},
        {2, 1010, {"RollDice 1"}, false},
        {30, 100, {"CancelMic 10002"}, false},
        {255, 1010, {"RollDice 1", "CancelMic 10002"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << " level " << c.level);
        SessionRig rig(c.role, c.level);
        rig.Enter();
        EXPECT_EQ(rig.session.RollDice(), c.level > 1009);
        rig.session.CancelMic(10002);
        EXPECT_EQ(rig.engine.calls, c.calls);
        rig.session.OnUserEnter(10009, "ghost", 0, 2, 100, 0, 0, 0, 1, 0, 0);
        EXPECT_EQ(rig.members.FindUser(10009) != nullptr, c.hiddenListed);
    }
}

// A member's details open only as the answer to the user's own request, once
// per request: a room server cannot pop the dialog up unasked.
TEST(RoomSession, DetailsShowOnlyForTheUsersOwnRequest)
{
    SessionRig rig(255, 1010);
    rig.Enter();
    rig.session.OnUserDetail(10002, 1, 2, 0);
    EXPECT_TRUE(rig.view.Take().empty()) << "unasked";
    TUserListRec bob{};
    bob.UserID = 10002;
    rig.session.RunUserMenu(TUserMenuItem::UserInfo, bob, TUserMenuHooks{});
    EXPECT_EQ(rig.engine.calls, std::vector<std::string>{"QueryUserInfo 10002"});
    rig.session.OnUserDetail(10003, 1, 2, 0);
    EXPECT_TRUE(rig.view.Take().empty()) << "another member than the one asked about";
    rig.session.OnUserDetail(10002, 7, 8, 0);
    rig.session.OnUserDetail(10002, 7, 8, 0);
    EXPECT_EQ(rig.view.Take(), std::vector<std::string>{"MemberDetail 10002 7 8"});
}

// The own mic: leaving it closes the own frame, fixed or floating; closing
// another's floating frame stops receiving it. Frames of a member who leaves
// close; a fourth fixed frame or an eleventh floating one is not opened.
TEST(RoomSession, MicAndFrames)
{
    SessionRig rig;
    rig.Enter();
    TRoomSession& s = rig.session;
    s.OnOpenVideo(1, 10001, "me", 1, 1, 0x0100007F, 0, 9000, 7);
    s.OnOpenVideo(0, 10002, "bob", 1, 0, 0x0100007F, 0, 9000, 8);
    s.OnOpenVideo(0, 10003, "eve", 1, 3, 0x0100007F, 0, 9000, 9);
    EXPECT_EQ(rig.view.Take(), (std::vector<std::string>{"VideoOpened 1 10001", "VideoOpened 0 10002"}));
    EXPECT_EQ(s.OwnVideoFrame(), 1);
    EXPECT_EQ(s.Frames()[1].Address, "127.0.0.1");
    EXPECT_EQ(s.Frames()[1].Token, 7u);

    s.RequestMic(0);
    EXPECT_EQ(rig.engine.calls, std::vector<std::string>{"DropMic"});
    EXPECT_EQ(rig.view.Take(), std::vector<std::string>{"VideoClosed 1 10001"});
    EXPECT_EQ(s.OwnVideoFrame(), -1);
    EXPECT_FALSE(s.Frames()[1].Playing);

    s.OnOpenVideo(1, 10001, "me", 3, 0, 0x0100007F, 0, 9000, 0);
    EXPECT_EQ(s.OwnVideoFrame(), kFloatingFrame);
    for (int32_t id = 20000; id < 20000 + kMaxFloatingFrames; ++id)
        s.OnOpenVideo(0, id, "x", 2, 0, 0x0100007F, 0, 9000, 0);
    s.OnOpenVideo(0, 10001, "me", 3, 0, 0x0100007F, 0, 9000, 0); // one per member
    EXPECT_EQ(s.FloatingFrames().size(), static_cast<size_t>(kMaxFloatingFrames));
    EXPECT_EQ(rig.view.Take().size(), static_cast<size_t>(kMaxFloatingFrames));
    rig.engine.calls.clear();

    s.CloseFloating(20000);
    EXPECT_EQ(rig.engine.calls, std::vector<std::string>{"ClosePrivateVideo 20000"});
    s.CloseFloating(10001);
    EXPECT_EQ(rig.engine.calls, (std::vector<std::string>{"ClosePrivateVideo 20000", "DropMic"}));
    EXPECT_EQ(rig.view.Take(), (std::vector<std::string>{"VideoClosed 3 20000", "VideoClosed 3 10001"}));
    EXPECT_EQ(s.OwnVideoFrame(), -1);

    s.OnUserLeave(10002);
    s.OnUserLeave(20001);
    EXPECT_EQ(rig.view.Take(), (std::vector<std::string>{"MemberLeft 10002", "VideoClosed 0 10002", "MemberLeft 20001",
                                                         "VideoClosed 3 20001"}));
    EXPECT_FALSE(s.Frames()[0].Playing);
}

// However another member's floating frame goes (the user closes it, the
// service closes it, the member leaves or cuts the mic), the own floating
// frame is still the own one: leaving the mic then closes it too.
TEST(RoomSession, TheOwnFloatingFrameOutlivesAnothersAndGoesWithTheMic)
{
    const struct {
        const char* how;
        std::function<void(TRoomSession&)> closeBobs;
    } cases[] = {
        {"closed by the user", [](TRoomSession& s) { s.CloseFloating(20002); }},
        {"closed by the service", [](TRoomSession& s) { s.OnCloseVideo(20002, sdk::kFloatingFrameBit); }},
        {"the member left", [](TRoomSession& s) { s.OnUserLeave(20002); }},
        {"the member cut the mic", [](TRoomSession& s) { s.OnPrivateMicCut(20002, "bob"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SessionRig rig;
        rig.Enter();
        TRoomSession& s = rig.session;
        s.OnOpenVideo(1, 10001, "me", 2, 0, 0x0100007F, 0, 9000, 0);
        s.OnOpenVideo(0, 20002, "bob", 2, 0, 0x0100007F, 0, 9000, 0);
        c.closeBobs(s);
        EXPECT_EQ(s.FloatingFrames().count(20002), 0u);
        EXPECT_EQ(s.OwnVideoFrame(), kFloatingFrame);
        rig.view.Take();
        s.RequestMic(0);
        EXPECT_EQ(rig.view.Take(), std::vector<std::string>{"VideoClosed 3 10001"});
        EXPECT_TRUE(s.FloatingFrames().empty());
        EXPECT_EQ(s.OwnVideoFrame(), -1);
    }
}

// The private-mic button is on while the own user holds a private mic (state
// 2 and above) and only then: not for the public mic, not for another
// member's, and not after the connection was lost and the room entered again.
TEST(RoomSession, ThePrivateMicButtonShowsOnlyTheOwnPrivateMic)
{
    auto reconnect = [](TRoomSession& s) {
        s.OnDisconnect("lost", 1);
        s.Reconnect();
        s.OnEnterRoom("room", 0, 1001, 100, 10, 2, 0);
    };
    const struct {
        const char* what;
        std::function<void(TRoomSession&)> act;
        bool on;
    } cases[] = {
        {"the own public mic", [](TRoomSession& s) { s.OnUserMicState(10001, 0, 0, 0, 1); }, false},
        {"the own private mic", [](TRoomSession& s) { s.OnUserMicState(10001, 0, 0, 0, 2); }, true},
        {"the own private mic of kind 3", [](TRoomSession& s) { s.OnUserMicState(10001, 0, 0, 0, 3); }, true},
        {"another member's private mic", [](TRoomSession& s) { s.OnUserMicState(20002, 0, 0, 0, 2); }, false},
        {"the private mic, then none",
         [](TRoomSession& s) {
             s.OnUserMicState(10001, 0, 0, 0, 2);
             s.OnUserMicState(10001, 0, 0, 0, -1);
         },
         false},
        {"the private mic, then a reconnect",
         [&](TRoomSession& s) {
             s.OnUserMicState(10001, 0, 0, 0, 2);
             reconnect(s);
         },
         false},
        {"a reconnect, then the private mic",
         [&](TRoomSession& s) {
             reconnect(s);
             s.OnUserMicState(10001, 0, 0, 0, 2);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionRig rig;
        rig.Enter();
        c.act(rig.session);
        EXPECT_EQ(rig.session.PersonMicButton(), c.on);
    }
}

// The connection's states: a lost connection makes the engine again and
// retries until entered; a refused retry waits for the next one; a final
// end leaves once and closes.
TEST(RoomSession, ReconnectIsAnExplicitState)
{
    SessionRig rig;
    TRoomSession& s = rig.session;
    EXPECT_EQ(s.State(), TRoomState::Idle);
    TRoomLoginInfo login;
    login.RoomID = 1001;
    login.UserID = 10001;
    login.PasswordMD5 = "old";
    login.RoomPort = 31001;
    s.SetLogin(login);
    s.AddServer(0x0100007F);
    s.Connect();
    EXPECT_EQ(s.State(), TRoomState::Connecting);
    EXPECT_EQ(rig.engine.calls, (std::vector<std::string>{"ClearServers", "AddServer 16777343",
                                                          "EnterRoom 1001 10001  old 31001 0"}));
    s.OnEnterRoom("room", 0, 1001, 5, 6, 2, 0);
    EXPECT_EQ(s.State(), TRoomState::Entered);
    EXPECT_EQ(rig.view.Take(), (std::vector<std::string>{"Money 5 6", "Buttons", "Entered 1001 room first"}));

    // The profile's new password counts once the service renames the own user.
    s.ModifyMyInfo("old", "me", "new", 3);
    s.OnUserRenamed(10001, "me", 3);
    rig.engine.calls.clear();

    s.OnDisconnect("lost", 1);
    EXPECT_EQ(s.State(), TRoomState::Reconnecting);
    EXPECT_EQ(rig.source.made, 2) << "the engine is made again";
    EXPECT_EQ(rig.view.Take(),
              (std::vector<std::string>{"MemberRenamed 10001 me", "Buttons", "Disconnected retry lost"}));
    s.Reconnect();
    s.OnEnterRoomFailed("busy");
    EXPECT_EQ(s.State(), TRoomState::Reconnecting);
    EXPECT_EQ(rig.view.Take(), std::vector<std::string>{"EntryRefused retry busy"});
    s.Reconnect();
    EXPECT_EQ(rig.engine.Calls("EnterRoom"),
              (std::vector<std::string>{"EnterRoom 1001 10001  new 31001 0", "EnterRoom 1001 10001  new 31001 0"}));
    s.OnEnterRoom("room", 0, 1001, 5, 6, 2, 0);
    EXPECT_EQ(s.State(), TRoomState::Entered);
    EXPECT_EQ(rig.view.Take().back(), "Entered 1001 room again");
    s.Reconnect();
    EXPECT_EQ(rig.engine.Calls("EnterRoom").size(), 2u) << "entered: no more tries";

    s.OnDisconnect("kicked", 0);
    s.Close();
    EXPECT_EQ(s.State(), TRoomState::Closed);
    EXPECT_EQ(rig.engine.Calls("LeaveRoom").size(), 1u);
    EXPECT_EQ(rig.view.Take(), std::vector<std::string>{"Disconnected final kicked"});
}

// While the room reconnects, the user is who the last entry said: a VIP
// keeps his rights (the engine made again knows nobody yet), and is off the
// private mic with the lost connection. Once entered again, the room's
// record counts.
TEST(RoomSession, WhileReconnectingTheUserKeepsWhatTheLastEntrySaid)
{
    SessionRig rig(49, 1010);
    TRoomSession& s = rig.session;
    rig.engine.me.NickName.Set("vip");
    rig.Enter();
    s.OnUserMicState(10001, 0, 0, 0, 2);
    ASSERT_TRUE(s.PersonMicButton());
    s.OnDisconnect("lost", 1);
    rig.engine.me = sdk::TMyUserRec{}; // as a new engine's, until it enters
    // Twice: a second loss while reconnecting keeps the first record.
    s.OnDisconnect("lost", 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(s.Rights().Vip);
        EXPECT_TRUE(s.Rights().RoomSettings);
        EXPECT_EQ(s.OwnNick(), "vip");
        EXPECT_EQ(s.OwnID(), 10001);
        EXPECT_FALSE(s.PersonMicButton());
        EXPECT_FALSE(s.SendHorn("<b>x</b>")) << "nothing goes out before the entry";
        s.Reconnect();
        s.OnEnterRoomFailed("busy");
    }
    rig.engine.me.UserID = 10001;
    rig.engine.me.Level = 100;
    s.OnEnterRoom("room", 0, 1001, 5, 6, 2, 0);
    EXPECT_FALSE(s.Rights().Vip) << "the room's record after the entry";
}

// The count of refusals that may pass is of refusals in a row: an entry
// between them starts it again.
TEST(RoomSession, AnEntryStartsTheCountOfPassingRefusalsAgain)
{
    SessionRig rig;
    TRoomSession& s = rig.session;
    rig.Enter();
    const std::string full(sdk::kEntryFullText);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.OnDisconnect("lost", 1);
        for (int i = 1; i < sdk::kMaxPassingRefusals; ++i) {
            s.Reconnect();
            s.OnEnterRoomFailed(full.c_str());
            ASSERT_EQ(s.State(), TRoomState::Reconnecting) << "refusal " << i;
        }
        s.Reconnect();
        s.OnEnterRoom("room", 0, 1001, 5, 6, 2, 0);
        ASSERT_EQ(s.State(), TRoomState::Entered);
    }
    s.OnDisconnect("lost", 1);
    for (int i = 1; i <= sdk::kMaxPassingRefusals; ++i)
        s.OnEnterRoomFailed(full.c_str());
    EXPECT_EQ(s.State(), TRoomState::Closed) << "as many in a row end it";
}

// A refused first entry closes the room; nothing connects again, and news
// of the connection still on its way neither enters nor reconnects it.
TEST(RoomSession, ARefusedFirstEntryIsFinal)
{
    SessionRig rig;
    TRoomSession& s = rig.session;
    s.Connect();
    s.OnEnterRoomFailed("wrong password");
    EXPECT_EQ(s.State(), TRoomState::Closed);
    EXPECT_EQ(rig.view.Take(), std::vector<std::string>{"EntryRefused final wrong password"});
    rig.engine.calls.clear();
    s.Connect();
    s.Reconnect();
    s.OnEnterRoom("room", 0, 1001, 5, 6, 2, 0);
    s.OnDisconnect("lost", 1);
    s.OnEnterRoomFailed("again");
    EXPECT_EQ(s.State(), TRoomState::Closed);
    EXPECT_TRUE(rig.engine.calls.empty());
    EXPECT_EQ(rig.source.made, 1) << "no engine is made for a closed room";
    EXPECT_TRUE(rig.view.Take().empty());
}

// A paid act, a profile change, the room's settings and notices go out over
// an entered connection only. Before the entry, while reconnecting and after
// the room closed, nothing reaches the engine (which would drop it, or send it
// unasked after a later entry) and the user is told, in a box, what was not
// sent (and for a paid act that nothing was charged); the caller learns it
// failed. A chat line stays in the input and the pane says why, without
// taking a turn of the pace.
TEST(RoomSession, RequestsGoOnlyOverAnEnteredConnectionAndSayWhatWasNotSent)
{
    struct Act {
        const char* what; // in the reason
        const char* call;
        std::function<bool(TRoomSession&)> run;
        bool paid = true;
    };
    TUserListRec bob{};
    bob.UserID = 10002;
    std::strcpy(bob.NickName, "bob");
    TUserMenuHooks hooks;
    hooks.ConfirmClearSeal = [](int32_t, const std::string&) { return true; };
    const Act acts[] = {
        {"5个礼物没有送出", "SendGift 10002 7 5 ", [](TRoomSession& s) { return s.SendGift(10002, 7, 5); }},
        {"1个礼物没有送出", "SendGift 10002 7 1 hi", [](TRoomSession& s) { return s.SendGift(10002, 7, 1, "hi"); }},
        {"支票没有送出", "GiveCheque 10002 8 50 bob", [](TRoomSession& s) { return s.GiveCheque(10002, 8, 50, "bob"); }},
        {"积分没有兑换", "ExchangePoints 1000", [](TRoomSession& s) { return s.ExchangePoints(1000); }},
        {"印章没有盖上", "PutSeal 10002 3 bob", [](TRoomSession& s) { return s.PutSeal(10002, 3, "bob"); }},
        {"小喇叭没有发出", "SendHorn <b>x</b>", [](TRoomSession& s) { return s.SendHorn("<b>x</b>"); }},
        {"印章没有清除", "ClearSeal 10002 bob",
         [&](TRoomSession& s) {
             s.RunUserMenu(TUserMenuItem::ClearSeal, bob, hooks);
             return false;
         }},
        {"资料没有修改", "ModifyMyInfo old me  3", [](TRoomSession& s) { return s.ModifyMyInfo("old", "me", "", 3); },
         false},
        {"房间设置没有保存", "SaveRoomInfo ", [](TRoomSession& s) { return s.SaveRoomInfo({}, {}); }, false},
        {"公告没有发出", "SendRoomNotice n", [](TRoomSession& s) { return s.SendRoomNotice("n"); }, false},
        {"系统公告没有发出", "SendSystemNotice n", [](TRoomSession& s) { return s.SendSystemNotice("n"); }, false},
        {"上麦请求没有发出", "TakeMic 1",
         [](TRoomSession& s) {
             s.RequestMic(1);
             return false;
         },
         false},
        {"房间没有收藏", "AddFavorite",
         [](TRoomSession& s) {
             s.AddFavorite();
             return false;
         },
         false},
        {"骰子没有掷出", "RollDice 1",
         [](TRoomSession& s) {
             s.RollDice();
             return false;
         },
         false},
        {"操作没有执行", "KickUser 1 10002",
         [&](TRoomSession& s) {
             s.RunUserMenu(TUserMenuItem::DropUser, bob, hooks);
             return false;
         },
         false},
    };
    enum Stage { Entering, Entered, Reconnecting, ReEntering, Closed };
    for (const Act& a : acts) {
        for (Stage stage : {Entering, Entered, Reconnecting, ReEntering, Closed}) {
            SCOPED_TRACE(testing::Message() << a.call << " at stage " << stage);
            SessionRig rig(2, 1010);
            TRoomSession& s = rig.session;
            s.Connect();
            if (stage != Entering)
                s.OnEnterRoom("room", 0, 1001, 5000, 6000, 2, 0);
            if (stage == Reconnecting || stage == ReEntering)
                s.OnDisconnect("lost", 1);
            if (stage == ReEntering)
                s.Reconnect();
            if (stage == Closed)
                s.Close();
            rig.engine.calls.clear();
            const bool sent = a.run(s);
            if (stage == Entered) {
                EXPECT_EQ(rig.engine.calls, std::vector<std::string>{a.call});
                EXPECT_TRUE(rig.view.refusals.empty());
                continue;
            }
            EXPECT_TRUE(rig.engine.calls.empty());
            EXPECT_FALSE(sent);
            ASSERT_EQ(rig.view.refusals.size(), 1u);
            EXPECT_EQ(rig.view.refusals[0].Refusal, TSendRefusal::Offline);
            EXPECT_NE(rig.view.refusals[0].Reason.find(a.what), std::string::npos) << rig.view.refusals[0].Reason;
            EXPECT_FALSE(rig.view.refusals[0].BoxCaption.empty()) << "said in a box, not only in a pane";
            EXPECT_EQ(rig.view.refusals[0].Reason.find("没有扣") != std::string::npos, a.paid);
        }
    }

    win::ScopedVirtualClock clock(50000);
    SessionRig rig(2);
    rig.Enter();
    rig.session.OnDisconnect("lost", 1);
    rig.engine.calls.clear();
    TChatLine word = Line("\\ColorWord3");
    word.Bare = true;
    for (const TChatLine& line : {Line("hi"), word}) {
        rig.view.refusals.clear();
        EXPECT_EQ(rig.session.TrySend(line).Refusal, TSendRefusal::Offline);
        ASSERT_EQ(rig.view.refusals.size(), 1u);
        EXPECT_TRUE(rig.view.refusals[0].BoxCaption.empty()) << "in the pane, as the other send rules";
    }
    EXPECT_TRUE(rig.engine.calls.empty());
    rig.session.OnEnterRoom("room", 0, 1001, 5, 6, 2, 0);
    EXPECT_TRUE(rig.session.TrySend(Line("hi")).Sent()) << "back in the room at once: no turn of the pace was taken";
}

// A horn the gold does not pay for is refused before it leaves, so the
// dialog keeps its text (the service would refuse it after the text was
// gone); the money shown as it changes decides, and the exact price passes.
TEST(RoomSession, AHornTheGoldCannotPayStaysWithTheUser)
{
    gGiftInfoManager = std::make_unique<TGiftInfoManager>();
    gGiftInfoManager->HornPrice = 5000;
    struct Case {
        int32_t gold;
        bool sent;
    };
    for (const Case c : {Case{0, false}, Case{4999, false}, Case{5000, true}, Case{90000, true}}) {
        SCOPED_TRACE(c.gold);
        SessionRig rig(2, 1010);
        TRoomSession& s = rig.session;
        s.Connect();
        s.OnEnterRoom("room", 0, 1001, 90000, 0, 2, 0);
        s.OnMoneyChanged(c.gold, 0);
        rig.engine.calls.clear();
        EXPECT_EQ(s.SendHorn("<b>x</b>"), c.sent);
        if (c.sent) {
            EXPECT_EQ(rig.engine.calls, std::vector<std::string>{"SendHorn <b>x</b>"});
            EXPECT_TRUE(rig.view.refusals.empty());
            continue;
        }
        EXPECT_TRUE(rig.engine.calls.empty());
        ASSERT_EQ(rig.view.refusals.size(), 1u);
        EXPECT_EQ(rig.view.refusals[0].Refusal, TSendRefusal::NoGold);
        EXPECT_FALSE(rig.view.refusals[0].BoxCaption.empty());
        EXPECT_NE(rig.view.refusals[0].Reason.find("没有扣"), std::string::npos);
    }
    gGiftInfoManager.reset();
}

// The owner's dialog edits the room's settings as they are now: a notice
// sent since the entry is the note (the engine's record keeps the entry's,
// and saving that would put the old note back), cut as the record cuts it;
// the next entry's record counts again.
TEST(RoomSession, TheOwnersSettingsHoldTheNoteOfTheLastNotice)
{
    SessionRig rig(49, 1010);
    TRoomSession& s = rig.session;
    rig.engine.room.Note.Set("entry note");
    rig.Enter();
    ASSERT_TRUE(s.RoomSettings());
    EXPECT_EQ(s.RoomSettings()->Note.Get(), "entry note");
    const std::string notice = "<a href=\"http://x/\">new</a>" + std::string(120, 'n');
    s.OnRoomNote(notice.c_str());
    sdk::TRoomInfoRec cut{};
    cut.Note.Set(notice);
    EXPECT_EQ(s.RoomSettings()->Note.Get(), cut.Note.Get());
    EXPECT_EQ(rig.engine.room.Note.Get(), "entry note") << "the engine's record is left as it is";
    s.OnDisconnect("lost", 1);
    rig.engine.room.Note.Set("re-entry note");
    s.Reconnect();
    s.OnEnterRoom("room", 0, 1001, 5, 6, 49, 0);
    EXPECT_EQ(s.RoomSettings()->Note.Get(), "re-entry note");
}

} // namespace
