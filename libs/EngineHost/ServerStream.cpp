#include "libs/EngineHost/ServerStream.h"

#include <type_traits>

namespace enginehost {

using namespace sdk::engine;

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
    in_.erase(0, pos);
    if (!ok)
        in_.clear();
    return ok;
}

namespace {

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
    ClampLength(r.RoomName);
    ClampLength(r.Password);
    ClampLength(r.Note);
    for (auto& t : n.Texts)
        t[sizeof t - 1] = '\0';
}

void CallSink(sdk::IClientViewSink& s, const Message& msg)
{
    std::visit(
        [&s](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, OnChatMessage>)
                s.OnChatMessage(m.Html.c_str(), m.Public, m.MsgType);
            else if constexpr (std::is_same_v<M, OnEnterRoom>)
                s.OnEnterRoom(m.RoomName.c_str(), 0, m.RoomNo, m.Gold, m.Points, m.MyRole, 0);
            else if constexpr (std::is_same_v<M, OnMoneyChanged>)
                s.OnMoneyChanged(m.Gold, m.Points);
            else if constexpr (std::is_same_v<M, OnEnterRoomFailed>)
                s.OnEnterRoomFailed(m.Reason.c_str());
            else if constexpr (std::is_same_v<M, OnRollingTip>)
                s.OnRollingTip(m.Html.c_str());
            else if constexpr (std::is_same_v<M, OnRoomNote>)
                s.OnRoomNote(m.Html.c_str());
            else if constexpr (std::is_same_v<M, OnHornMessage>)
                s.OnHornMessage(m.Html.c_str());
            else if constexpr (std::is_same_v<M, OnUserEnter>)
                s.OnUserEnter(m.UserID, m.NickName.c_str(), m.FaceIndex, m.Role, m.Level, m.Star, m.MicState,
                               m.HasCamera, m.Hidden, m.ChatBanned, m.SealKey);
            else if constexpr (std::is_same_v<M, OnUserLeave>)
                s.OnUserLeave(m.UserID);
            else if constexpr (std::is_same_v<M, OnUserMicState>)
                s.OnUserMicState(m.UserID, 0, 0, 0, m.MicState);
            else if constexpr (std::is_same_v<M, OnUserRoleChanged>)
                s.OnUserRoleChanged(m.UserID, m.Role);
            else if constexpr (std::is_same_v<M, OnUserRenamed>)
                s.OnUserRenamed(m.UserID, m.NickName.c_str(), m.FaceIndex);
            else if constexpr (std::is_same_v<M, OnUserDetail>)
                s.OnUserDetail(m.UserID, m.GiftScore, m.Gold, m.IP);
            else if constexpr (std::is_same_v<M, OnRoomNameChanged>)
                s.OnRoomNameChanged(m.RoomNo, m.RoomName.c_str());
            else if constexpr (std::is_same_v<M, OnOpenVideo>)
                s.OnOpenVideo(m.IsSelf, m.UserID, m.NickName.c_str(), m.MicKind, m.FrameIndex, m.IP1, m.IP2, m.Port,
                              m.Token);
            else if constexpr (std::is_same_v<M, OnCloseVideo>)
                s.OnCloseVideo(m.UserID, m.FrameIndex);
            else if constexpr (std::is_same_v<M, OnPrivateMicCut>)
                s.OnPrivateMicCut(m.UserID, m.NickName.c_str());
            else if constexpr (std::is_same_v<M, OnDisconnect>)
                s.OnDisconnect(m.Text.c_str(), m.Kind);
            else if constexpr (std::is_same_v<M, OnAutoReply>)
                s.OnAutoReply(m.FromUserID, m.FromNickName.c_str(), 0);
            else if constexpr (std::is_same_v<M, OnColorWordMessage>)
                s.OnColorWordMessage(m.FromNick.c_str(), m.ToNick.c_str(), m.Text.c_str(), m.FromID, m.ToID,
                                      m.FromRole, m.FromLevel, m.ToRole, m.ToLevel, m.FromSeal, m.ToSeal);
            else if constexpr (std::is_same_v<M, OnUserChatBanned>)
                s.OnUserChatBanned(m.UserID, 0, m.Banned);
            else if constexpr (std::is_same_v<M, OnGiftRecord>)
                s.OnGiftRecord(m.FromUserID, m.ToUserID, m.FromNick.c_str(), m.ToNick.c_str(), m.GiftID, m.GiftType,
                                m.Count, m.GiftName.c_str(), m.Cost, m.Gain);
            else if constexpr (std::is_same_v<M, OnPersonMicChanged>)
                s.OnPersonMicChanged(m.UserID, m.NickName.c_str(), m.Data1, m.Data2, m.Operation);
            else if constexpr (std::is_same_v<M, OnUserSealChanged>)
                s.OnUserSealChanged(m.UserID, m.SealKey);
            else if constexpr (std::is_same_v<M, OnShake>)
                s.OnShake();
            else if constexpr (std::is_same_v<M, OnHideStealthRoles>)
                s.OnHideStealthRoles();
            // The records (MyInfo, RoomInfo) were taken in by Apply; operations
            // never arrive here (the decoder refuses them from a server).
        },
        msg);
}

} // namespace enginehost
