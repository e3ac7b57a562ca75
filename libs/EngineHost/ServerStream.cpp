/*
 * Turns a room server's bytes into sink calls in steps that the caller strings together. Feed
 * yields decoded messages, the Sanitize functions and NamesOnlyRoomServers deal with the content
 * of a record or an event, and CallSink picks a ToSink overload by the message's type. None of
 * these steps calls another, so a caller has to sanitize a record before reading its texts and
 * test a video event before delivering it. Between calls, only Feed keeps state: the tail of a
 * frame that hasn't fully arrived.
 */
#include "libs/EngineHost/ServerStream.h"

#include <algorithm>
#include <type_traits>

namespace enginehost {

using namespace sdk::engine;

// A chunk may end anywhere: with a frame and a half received, one message comes out and the half
// waits in in_ for the next call. Messages decoded ahead of a bad frame stay in out even when the
// result is false, so the caller decides what becomes of them.
bool ServerStream::Feed(const char* data, size_t len, std::vector<Message>& out)
{
    in_.append(data, len);
    size_t pos = 0;
    bool ok = true;
    for (;;) {
        Decoded d = DecodeFrame(reinterpret_cast<const uint8_t*>(in_.data()) + pos, in_.size() - pos, Dir::ToClient);
        if (d.status == DecodeStatus::NeedMore)
            break;
        if (d.status == DecodeStatus::Bad) {
            ok = false;
            break;
        }
        pos += d.consumed;
        out.push_back(std::move(d.message));
    }
    // Erased once after the loop, so the remainder shifts down one time however many frames
    // arrived.
    in_.erase(0, pos);
    if (!ok)
        in_.clear();
    return ok;
}

namespace {

// Length is a byte the sender chose: with N at 20, a Length of 200 becomes 20 and one of 12 stays.
template <size_t N>
void ClampLength(sdk::ShortString<N>& s)
{
    if (s.Length > N)
        s.Length = static_cast<uint8_t>(N);
}

} // namespace

void SanitizeMyInfo(sdk::TMyUserRec& r) { ClampLength(r.NickName); }

void SanitizeRoom(sdk::TRoomInfoRec& r, sdk::TRoomNoticesRec& n)
{
    // These three carry a length and are clamped; the notices are arrays ended by a zero, so their
    // last byte is overwritten instead. A text that filled its array loses that byte, a shorter
    // one reads the same.
    ClampLength(r.RoomName);
    ClampLength(r.Password);
    ClampLength(r.Note);
    for (auto& t : n.Texts)
        t[sizeof t - 1] = '\0';
}

// With servers {A, B}, IP1 = A and IP2 = 0 pass, IP1 = 0 fails whatever IP2 is, and an empty list
// fails every event.
bool NamesOnlyRoomServers(const OnOpenVideo& m, const std::vector<uint32_t>& servers)
{
    // Zero is ruled out before the search, so a 0 in the list can't make an unset address pass.
    auto ours = [&](uint32_t ip) { return ip != 0 && std::find(servers.begin(), servers.end(), ip) != servers.end(); };
    return ours(m.IP1) && (m.IP2 == 0 || ours(m.IP2));
}

namespace {

using Sink = sdk::IClientViewSink;

// One handler per event a server sends, each handing the event's fields to
// its slot (the slots' reserved arguments are 0).
void ToSink(Sink& s, const OnChatMessage& m) { s.OnChatMessage(m.Html.c_str(), m.Public, m.MsgType); }
void ToSink(Sink& s, const OnEnterRoom& m)
{
    s.OnEnterRoom(m.RoomName.c_str(), 0, m.RoomNo, m.Gold, m.Points, m.MyRole, 0);
}
void ToSink(Sink& s, const OnMoneyChanged& m) { s.OnMoneyChanged(m.Gold, m.Points); }
void ToSink(Sink& s, const OnEnterRoomFailed& m) { s.OnEnterRoomFailed(m.Reason.c_str()); }
void ToSink(Sink& s, const OnRollingTip& m) { s.OnRollingTip(m.Html.c_str()); }
void ToSink(Sink& s, const OnRoomNote& m) { s.OnRoomNote(m.Html.c_str()); }
void ToSink(Sink& s, const OnHornMessage& m) { s.OnHornMessage(m.Html.c_str()); }
void ToSink(Sink& s, const OnUserEnter& m)
{
    s.OnUserEnter(m.UserID, m.NickName.c_str(), m.FaceIndex, m.Role, m.Level, m.Star, m.MicState, m.HasCamera,
                  m.Hidden, m.ChatBanned, m.SealKey);
}
void ToSink(Sink& s, const OnUserLeave& m) { s.OnUserLeave(m.UserID); }
void ToSink(Sink& s, const OnUserMicState& m) { s.OnUserMicState(m.UserID, 0, 0, 0, m.MicState); }
void ToSink(Sink& s, const OnUserRoleChanged& m) { s.OnUserRoleChanged(m.UserID, m.Role); }
void ToSink(Sink& s, const OnUserRenamed& m) { s.OnUserRenamed(m.UserID, m.NickName.c_str(), m.FaceIndex); }
void ToSink(Sink& s, const OnUserDetail& m) { s.OnUserDetail(m.UserID, m.GiftScore, m.Gold, m.IP); }
void ToSink(Sink& s, const OnRoomNameChanged& m) { s.OnRoomNameChanged(m.RoomNo, m.RoomName.c_str()); }
void ToSink(Sink& s, const OnOpenVideo& m)
{
    s.OnOpenVideo(m.IsSelf, m.UserID, m.NickName.c_str(), m.MicKind, m.FrameIndex, m.IP1, m.IP2, m.Port, m.Token);
}
void ToSink(Sink& s, const OnCloseVideo& m) { s.OnCloseVideo(m.UserID, m.FrameIndex); }
void ToSink(Sink& s, const OnPrivateMicCut& m) { s.OnPrivateMicCut(m.UserID, m.NickName.c_str()); }
void ToSink(Sink& s, const OnDisconnect& m) { s.OnDisconnect(m.Text.c_str(), m.Kind); }
void ToSink(Sink& s, const OnAutoReply& m) { s.OnAutoReply(m.FromUserID, m.FromNickName.c_str(), 0); }
void ToSink(Sink& s, const OnColorWordMessage& m)
{
    s.OnColorWordMessage(m.FromNick.c_str(), m.ToNick.c_str(), m.Text.c_str(), m.FromID, m.ToID, m.FromRole,
                         m.FromLevel, m.ToRole, m.ToLevel, m.FromSeal, m.ToSeal);
}
void ToSink(Sink& s, const OnUserChatBanned& m) { s.OnUserChatBanned(m.UserID, 0, m.Banned); }
void ToSink(Sink& s, const OnGiftRecord& m)
{
    s.OnGiftRecord(m.FromUserID, m.ToUserID, m.FromNick.c_str(), m.ToNick.c_str(), m.GiftID, m.GiftType, m.Count,
                   m.GiftName.c_str(), m.Cost, m.Gain);
}
void ToSink(Sink& s, const OnPersonMicChanged& m)
{
    s.OnPersonMicChanged(m.UserID, m.NickName.c_str(), m.Data1, m.Data2, m.Operation);
}
void ToSink(Sink& s, const OnUserSealChanged& m) { s.OnUserSealChanged(m.UserID, m.SealKey); }
void ToSink(Sink& s, const OnShake&) { s.OnShake(); }
void ToSink(Sink& s, const OnHideStealthRoles&) { s.OnHideStealthRoles(); }
// The records have no slot: the engine took them in (Apply) before the sink
// is called, and the view reads them through GetMyInfo and GetRoomInfo.
void ToSink(Sink&, const MyInfo&) {}
void ToSink(Sink&, const RoomInfo&) {}

} // namespace

// Walks the protocol's variant by type, so an event added to the table
// without a handler above does not compile.
void CallSink(sdk::IClientViewSink& s, const Message& msg)
{
    // The slots get pointers into msg's own strings, so msg must stay alive and unchanged until
    // the slot returns.
    std::visit(
        [&s](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            // Tested first because a branch not taken isn't instantiated: MsgInfo is never asked
            // about std::monostate.
            if constexpr (std::is_same_v<M, std::monostate>) {
                return; // nothing was decoded
            } else if constexpr (MsgInfo<M>::direction == Dir::ToServer) {
                return; // an operation: the decoder refuses these from a server
            } else {
                static_assert(requires { ToSink(s, m); },
                              "an event the server sends has no ToSink handler in ServerStream.cpp");
                ToSink(s, m);
            }
        },
        msg);
}

} // namespace enginehost
