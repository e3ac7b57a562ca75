#include "fuzz/seeds/Seeds.h"

#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/EngineProtocol.h"

#include <climits>
#include <cstring>

namespace fuzzseeds {

namespace {

using namespace sdk::engine;

constexpr int32_t kMe = 10001, kBob = 10002, kCarol = 10003, kDave = 10004;
// The loopback as a room server names it (network order), the only address
// the engine lets a stream name.
constexpr uint32_t kServer = 0x0100007F;

class Stream {
public:
    template <class M>
    Stream& operator<<(const M& m)
    {
        bytes += EncodeFrame(m);
        return *this;
    }
    std::string bytes;
};

OnUserEnter Member(int32_t id, const char* nick, int16_t role, int16_t mic = 0, uint8_t hidden = 0)
{
    OnUserEnter m;
    m.UserID = id;
    m.NickName = nick;
    m.FaceIndex = 3;
    m.Role = role;
    m.Level = 100;
    m.Star = 1;
    m.MicState = mic;
    m.HasCamera = 1;
    m.Hidden = hidden;
    m.SealKey = id == kCarol ? 501 : 0;
    return m;
}

OnOpenVideo Video(int32_t id, const char* nick, int16_t kind, int16_t frame, uint8_t self = 0)
{
    OnOpenVideo v;
    v.IsSelf = self;
    v.UserID = id;
    v.NickName = nick;
    v.MicKind = kind;
    v.FrameIndex = frame;
    v.IP1 = kServer;
    v.Port = static_cast<uint16_t>(40000 + id % 100);
    v.Token = 0x8000000000000000ull | (uint64_t(id) << 16) | uint64_t(frame & 0xFFFF);
    return v;
}

OnGiftRecord Gift(int32_t from, int32_t to, const char* fromNick, const char* toNick, int32_t gift, int32_t count,
                  int32_t cost, int32_t gain)
{
    OnGiftRecord g;
    g.FromUserID = from;
    g.ToUserID = to;
    g.FromNick = fromNick;
    g.ToNick = toNick;
    g.GiftID = gift;
    g.GiftType = 1;
    g.Count = count;
    g.GiftName = "玫瑰";
    g.Cost = cost;
    g.Gain = gain;
    return g;
}

// The room's records as the service sends them before the entry: a name,
// the master, rights, and a welcome text whose look follows its marker.
RoomInfo Records()
{
    sdk::TRoomInfoRec room{};
    room.RoomID = 1001;
    room.RoomName.Set("演示大厅");
    room.MasterID = kCarol;
    room.Owner1ID = kDave;
    room.Password.Set("");
    room.Note.Set("<b>欢迎</b>来到演示大厅");
    room.UserCount = 4;
    room.EntryRight = 1;
    room.GiftSpeed = 40;
    room.PublicChatRight = 1;
    room.PrivateChatRight = 1;
    room.MicRight = 1;
    room.DiceAllowed = 1;
    sdk::TRoomNoticesRec notices{};
    const char* texts[4] = {"欢迎光临演示大厅{style}font:bold 12pt 宋体;color:#FF0000", "公告一", "公告二", ""};
    for (int i = 0; i < 4; ++i)
        std::strncpy(notices.Texts[i], texts[i], sizeof notices.Texts[i] - 1);
    RoomInfo r;
    std::memcpy(r.Room.data(), &room, sizeof room);
    std::memcpy(r.Notices.data(), &notices, sizeof notices);
    return r;
}

// The entry and three others in the room; room_engine gets the records first
// (the other targets' engines have their own).
Stream Entered(bool records, int16_t role = 1)
{
    Stream s;
    if (records)
        s << Records();
    s << OnEnterRoom{"演示大厅", 1001, 500, 70, role} << Member(kBob, "bob", 1) << Member(kCarol, "carol", 255)
      << Member(kDave, "dave", 49, 0, 1);
    return s;
}

OnChatMessage Chat(const char* html, uint8_t pub, int32_t type) { return {html, pub, type}; }

std::vector<Seed> Scenes(bool records)
{
    std::vector<Seed> out;
    auto add = [&](const char* name, uint8_t who, const Stream& s) {
        out.push_back({name, std::string(1, char(who)) + s.bytes});
    };

    Stream chat = Entered(records);
    chat << Chat("欢迎光临演示大厅", 0, sdk::cmtNotice) << Chat("<b>大家好</b>", 1, sdk::cmtPublic)
         << Chat("<font color=red>悄悄话</font>", 0, sdk::cmtPrivate) << Chat("bob 进入房间", 1, sdk::cmtInOut)
         << OnRoomNote{"<a href=\"id:10002\">bob</a> 的房间"} << OnRollingTip{"滚动<b>提示</b>"}
         << OnHornMessage{"喇叭: <img src=\"1.gif\">"} << OnAutoReply{kBob, "bob"}
         << OnColorWordMessage{"bob", "alice", "\\ColorWord02", kBob, kMe, 1, 100, 1, 100, 0, 501}
         << OnColorWordMessage{"carol", "", "说 \\ColorWord03 啦", kCarol, 0, 255, 1010, 0, 0, 501, 0};
    add("enter_chat_note", 0x01, chat);
    add("enter_chat_note_typing", 0x45, chat);

    // Fixed frames for the public mic, the own stream among them; a holder
    // renamed and moved; frames closed each way. Private mics (floating
    // frames, each a window of its own) are a scene apart, so that each
    // input stays cheap enough to run many times a second.
    Stream video = Entered(records);
    video << OnUserMicState{kBob, 1} << Video(kBob, "bob", 1, 0) << OnUserMicState{kMe, 1}
          << Video(kMe, "alice", 1, 1, 1) << Video(kBob, "bob", 1, 2) << OnUserRenamed{kBob, "bobby", 4}
          << Video(kBob, "bob", 1, 5) << OnCloseVideo{kBob, 0} << OnCloseVideo{kMe, 1} << OnUserMicState{kMe, -1}
          << OnUserLeave{kBob};
    add("video", 0x02, video);
    add("video_typing", 0x43, video);
    Stream floating = Entered(records);
    floating << Video(kCarol, "carol", 2, 0) << Video(kDave, "dave", 3, 0) << OnUserRenamed{kCarol, "caro", 2}
             << Video(kCarol, "carol", 2, 0) << OnCloseVideo{kCarol, int16_t(0x8000)}
             << OnPrivateMicCut{kDave, "dave"} << Video(kCarol, "carol", 4, 0, 0) << OnUserLeave{kCarol};
    add("private_video", 0x02, floating);
    add("private_video_typing", 0x43, floating);

    // Gifts to and from the own user with the frames open, up to a count
    // at the top of its range.
    Stream gifts = Entered(records);
    gifts << Video(kBob, "bob", 1, 0) << Video(kCarol, "carol", 2, 0)
          << Gift(kMe, kBob, "alice", "bob", 101, 3, 30, 0) << OnMoneyChanged{470, 70}
          << Gift(kBob, kMe, "bob", "alice", 101, 1, 10, 5) << Gift(kCarol, kMe, "carol", "alice", 103, 2, 0, 4)
          << Gift(kMe, kBob, "alice", "bob", 101, INT_MAX, 10, 0) << Gift(kMe, kBob, "alice", "bob", 101, INT_MAX, 10, 0)
          << OnMoneyChanged{-5, 0} << OnCloseVideo{kBob, 0};
    add("video_gift", 0x81, gifts);

    // What the managers do: roles, bans, seals, private mics, stealth, the
    // room's name, a profile asked for, a shake.
    Stream manage = Entered(records, 255);
    manage << OnUserRoleChanged{kBob, 30} << OnUserRoleChanged{kMe, 49} << OnUserChatBanned{kBob, 1}
           << OnUserChatBanned{kMe, 1} << OnUserChatBanned{kMe, 0} << OnUserSealChanged{kBob, 501}
           << OnUserSealChanged{kDave, 9999} << OnPersonMicChanged{kBob, "bob", 1, 2, 1}
           << OnPersonMicChanged{kCarol, "carol", 0, 0, 1} << OnPersonMicChanged{kBob, "", 0, 0, 0}
           << OnUserMicState{kMe, 2} << OnHideStealthRoles{} << OnRoomNameChanged{1001, "新名字"}
           << OnUserDetail{kBob, 10, 200, kServer} << OnShake{} << OnUserRenamed{kMe, "alice2", 5};
    add("manage", 0x05, manage);
    add("manage_owner", 0xC7, manage);

    // Refused at the door; thrown out for good after a reconnection.
    Stream failed;
    failed << OnEnterRoomFailed{"房间密码错误"} << OnEnterRoom{"演示大厅", 1001, 1, 1, 1};
    add("failed", 0x00, failed);
    Stream reconnect = Entered(records);
    reconnect << Video(kBob, "bob", 1, 0) << Video(kDave, "dave", 2, 0) << OnDisconnect{"连接中断", 1};
    reconnect.bytes += Entered(records).bytes;
    reconnect << Video(kBob, "bob", 1, 2) << OnEnterRoomFailed{"again"} << OnDisconnect{"您被踢出房间", 0}
              << Video(kBob, "bob", 1, 0);
    add("reconnect", 0x06, reconnect);
    return out;
}

} // namespace

std::vector<Seed> RoomSeeds(const std::string& target)
{
    // Only the client's own engine keeps the room's records; the others'
    // engines answer from records of their own.
    return Scenes(target == "room_engine");
}

} // namespace fuzzseeds
