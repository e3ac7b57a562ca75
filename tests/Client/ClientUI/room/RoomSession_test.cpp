// The send rules through TRoomSession::TrySend, without a window: a scripted
// engine, the program's virtual clock. Literals are GBK bytes.
#include "Client/ClientUI/room/RoomSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Clock.h"

namespace {

struct ScriptedEngine : IChatSender {
    sdk::TMyUserRec me{};
    bool present = true;
    std::vector<std::string> sent; // "to nick whisper autoReply html"
    const sdk::TMyUserRec* MyInfo() override { return present ? &me : nullptr; }
    void SendChat(int32_t to, const std::string& nick, bool whisper, bool autoReply, const std::string& html) override
    {
        sent.push_back(std::to_string(to) + " " + nick + " " + (whisper ? "1" : "0") + " " + (autoReply ? "1" : "0") +
                       " " + html);
    }
};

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
        ScriptedEngine engine;
        engine.me.Role = c.role;
        TRoomSession session(engine);
        std::vector<TSendResult> shown;
        session.OnRefused = [&](const TSendResult& r) { shown.push_back(r); };
        session.Entered();
        if (c.gap >= 0) {
            clock->Advance(c.sinceEntry - static_cast<uint32_t>(c.gap));
            ASSERT_TRUE(session.TrySend(Line("first")).Sent());
            engine.sent.clear();
            clock->Advance(static_cast<uint32_t>(c.gap));
        } else {
            clock->Advance(c.sinceEntry);
        }
        engine.me.ChatBanned = c.banned ? 1 : 0;
        const TSendResult r = session.TrySend(c.line);
        EXPECT_EQ(r.Refusal, c.refusal);
        EXPECT_EQ(r.Reason, c.told);
        EXPECT_EQ(r.BoxCaption, c.box);
        EXPECT_EQ(engine.sent, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        // A reason is shown once; silent outcomes raise nothing.
        EXPECT_EQ(shown.size(), c.told.empty() ? 0u : 1u);
    }
}

// A refused line does not count for the pace; a line that passed the rules
// does, even when it had no target.
TEST(RoomSession, ThePaceCountsLinesThatPassedTheRules)
{
    win::ScopedVirtualClock clock(5000);
    ScriptedEngine engine;
    engine.me.Role = 2;
    TRoomSession session(engine);
    session.Entered();
    EXPECT_EQ(session.TrySend(Line(std::string(701, 'a'))).Refusal, TSendRefusal::TooLong);
    EXPECT_TRUE(session.TrySend(Line("a")).Sent()) << "a refused line leaves the pace alone";
    clock->Advance(300);
    EXPECT_EQ(session.TrySend(Line("b", -1)).Refusal, TSendRefusal::NoTarget);
    clock->Advance(299);
    EXPECT_EQ(session.TrySend(Line("c")).Refusal, TSendRefusal::TooFast);
    EXPECT_EQ(engine.sent, std::vector<std::string>{"0 all 0 0 a"});
}

// Coloured words and automatic answers skip the rules; without an engine
// nothing is sent and nothing is said.
TEST(RoomSession, BareLinesSkipTheRulesAndNoEngineSendsNothing)
{
    win::ScopedVirtualClock clock(5000);
    ScriptedEngine engine;
    engine.me.Role = 1;
    engine.me.ChatBanned = 1;
    TRoomSession session(engine);
    session.Entered();
    TChatLine word = Line("\\ColorWord3");
    word.Bare = true;
    EXPECT_TRUE(session.TrySend(word).Sent());
    session.SendUnchecked(77, "bob", false, true, "away");
    session.SendUnchecked(77, "bob", false, true, " ");
    EXPECT_EQ(engine.sent, (std::vector<std::string>{"0 all 0 0 \\ColorWord3", "77 bob 0 1 away"}));

    engine.present = false;
    engine.sent.clear();
    int shown = 0;
    session.OnRefused = [&](const TSendResult&) { ++shown; };
    EXPECT_EQ(session.TrySend(Line("hi")).Refusal, TSendRefusal::NoEngine);
    session.SendUnchecked(77, "bob", false, true, "away");
    EXPECT_TRUE(engine.sent.empty());
    EXPECT_EQ(shown, 0);
}

} // namespace
