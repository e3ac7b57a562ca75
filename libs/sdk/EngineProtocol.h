#pragma once
// The wire protocol between the room engine (libEngineHost.so) and the demo
// room server. One TCP connection per room window.
//
// Frame: u32 length (little-endian; counts the id and the body), u16 message
// id, body. The body is the message's fields in declaration order:
// integers little-endian at their width, texts as a u16 byte count and CP936
// bytes (at most kMaxText), records as their fixed bytes. A frame longer than
// kMaxFrame, a body with bytes missing or left over, a text over its limit and
// an unknown id are all rejected; nothing is read past the frame.
//
// Client-to-server messages carry the engine's operation names, server-to-
// client messages the sink's event names, so each side maps one to one.
// Every message is listed once, in QUENLO_ENGINE_MESSAGES; the enum, the
// names, the variant and the decoder's dispatch are generated from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace sdk::engine {

constexpr size_t kFrameHeader = 6;       // u32 length + u16 id
constexpr size_t kMaxFrame = 64 * 1024;  // length field limit
constexpr size_t kMaxText = 8 * 1024;    // any one text field

enum class Dir : uint8_t { ToServer, ToClient };

// Name, id, direction.
#define QUENLO_ENGINE_MESSAGES(X)                    \
    X(EnterRoom, 1, ToServer)                        \
    X(LeaveRoom, 2, ToServer)                        \
    X(TakeMic, 3, ToServer)                          \
    X(InviteToMic, 4, ToServer)                      \
    X(DropMic, 5, ToServer)                          \
    X(CancelMic, 6, ToServer)                        \
    X(SendChat, 7, ToServer)                         \
    X(SendGift, 8, ToServer)                         \
    X(GiveCheque, 9, ToServer)                       \
    X(ModifyMyInfo, 10, ToServer)                    \
    X(ExchangePoints, 11, ToServer)                  \
    X(RollDice, 12, ToServer)                        \
    X(AddFavorite, 13, ToServer)                     \
    X(QueryUserInfo, 14, ToServer)                   \
    X(PutSeal, 15, ToServer)                         \
    X(ClearSeal, 16, ToServer)                       \
    X(QueryUserIP, 17, ToServer)                     \
    X(AddTempManager, 18, ToServer)                  \
    X(RemoveTempManager, 19, ToServer)               \
    X(AddRoomManager, 20, ToServer)                  \
    X(KickUser, 21, ToServer)                        \
    X(SendRoomNotice, 22, ToServer)                  \
    X(SendSystemNotice, 23, ToServer)                \
    X(SendHorn, 24, ToServer)                        \
    X(SaveRoomInfo, 25, ToServer)                    \
    X(RequestPrivateVideo, 26, ToServer)             \
    X(ClosePrivateVideo, 27, ToServer)               \
    X(CutPersonMic, 28, ToServer)                    \
    X(ReplyMicRequest, 29, ToServer)                 \
    X(BanChat, 30, ToServer)                         \
    X(OnChatMessage, 100, ToClient)                  \
    X(OnEnterRoom, 101, ToClient)                    \
    X(OnMoneyChanged, 102, ToClient)                 \
    X(OnEnterRoomFailed, 103, ToClient)              \
    X(OnRollingTip, 104, ToClient)                   \
    X(OnRoomNote, 105, ToClient)                     \
    X(OnHornMessage, 106, ToClient)                  \
    X(OnUserEnter, 107, ToClient)                    \
    X(OnUserLeave, 108, ToClient)                    \
    X(OnUserMicState, 109, ToClient)                 \
    X(OnUserRoleChanged, 110, ToClient)              \
    X(OnUserRenamed, 111, ToClient)                  \
    X(OnUserDetail, 112, ToClient)                   \
    X(OnRoomNameChanged, 113, ToClient)              \
    X(OnOpenVideo, 114, ToClient)                    \
    X(OnCloseVideo, 115, ToClient)                   \
    X(OnPrivateMicCut, 116, ToClient)                \
    X(OnDisconnect, 117, ToClient)                   \
    X(OnAutoReply, 118, ToClient)                    \
    X(OnColorWordMessage, 119, ToClient)             \
    X(OnUserChatBanned, 120, ToClient)               \
    X(OnGiftRecord, 121, ToClient)                   \
    X(OnPersonMicChanged, 122, ToClient)             \
    X(OnUserSealChanged, 123, ToClient)              \
    X(OnShake, 124, ToClient)                        \
    X(OnHideStealthRoles, 125, ToClient)             \
    X(MyInfo, 126, ToClient)                         \
    X(RoomInfo, 127, ToClient)

enum class MsgId : uint16_t {
#define QUENLO_ENGINE_ENUM(name, id, dir) name = id,
    QUENLO_ENGINE_MESSAGES(QUENLO_ENGINE_ENUM)
#undef QUENLO_ENGINE_ENUM
};

// Declares the field list once: the visitor sees every field in wire order.
#define QUENLO_FIELDS(...)                  \
    template <class V>                      \
    void Visit(V& v) { v(__VA_ARGS__); }    \
    template <class V>                      \
    void Visit(V& v) const { v(__VA_ARGS__); }
#define QUENLO_NO_FIELDS()                  \
    template <class V>                      \
    void Visit(V&) const {}

template <size_t N>
using Bytes = std::array<uint8_t, N>;

// Engine operations (client to server).
struct EnterRoom {
    int32_t RoomID = 0, UserID = 0;
    std::string RoomPassword, PasswordMD5;
    uint16_t RoomPort = 0;
    uint8_t Hidden = 0;
    QUENLO_FIELDS(RoomID, UserID, RoomPassword, PasswordMD5, RoomPort, Hidden)
};
struct LeaveRoom { QUENLO_NO_FIELDS() };
struct TakeMic { int16_t MicKind = 0; QUENLO_FIELDS(MicKind) };
struct InviteToMic { int32_t MicKind = 0, UserID = 0; QUENLO_FIELDS(MicKind, UserID) };
struct DropMic { QUENLO_NO_FIELDS() };
struct CancelMic { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct SendChat {
    int32_t ToUserID = 0;
    std::string ToNickName;
    uint8_t Stealthily = 0, AutoReply = 0;
    std::string Html;
    QUENLO_FIELDS(ToUserID, ToNickName, Stealthily, AutoReply, Html)
};
struct SendGift {
    int32_t ToUserID = 0, GiftID = 0, Count = 0;
    std::string Message;
    QUENLO_FIELDS(ToUserID, GiftID, Count, Message)
};
struct GiveCheque {
    int32_t ToUserID = 0, GiftID = 0, Amount = 0;
    std::string ToNickName;
    QUENLO_FIELDS(ToUserID, GiftID, Amount, ToNickName)
};
struct ModifyMyInfo {
    std::string PasswordMD5, NickName, NewPasswordMD5;
    int32_t FaceIndex = 0;
    QUENLO_FIELDS(PasswordMD5, NickName, NewPasswordMD5, FaceIndex)
};
struct ExchangePoints { int32_t Amount = 0; QUENLO_FIELDS(Amount) };
struct RollDice { int32_t Count = 0; QUENLO_FIELDS(Count) };
struct AddFavorite { QUENLO_NO_FIELDS() };
struct QueryUserInfo { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct PutSeal {
    int32_t ToUserID = 0, SealKey = 0;
    std::string ToNickName;
    QUENLO_FIELDS(ToUserID, SealKey, ToNickName)
};
struct ClearSeal { int32_t UserID = 0; std::string NickName; QUENLO_FIELDS(UserID, NickName) };
struct QueryUserIP { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct AddTempManager { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct RemoveTempManager { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct AddRoomManager { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct KickUser { uint8_t Operation = 0; int32_t UserID = 0; QUENLO_FIELDS(Operation, UserID) };
struct SendRoomNotice { std::string Html; QUENLO_FIELDS(Html) };
struct SendSystemNotice { std::string Text; QUENLO_FIELDS(Text) };
struct SendHorn { std::string Html; QUENLO_FIELDS(Html) };
struct SaveRoomInfo {
    Bytes<231> Room{};     // TRoomInfoRec
    Bytes<2004> Notices{}; // TRoomNoticesRec
    QUENLO_FIELDS(Room, Notices)
};
struct RequestPrivateVideo { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct ClosePrivateVideo { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct CutPersonMic { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct ReplyMicRequest { int32_t UserID = 0, Agree = 0; QUENLO_FIELDS(UserID, Agree) };
struct BanChat {
    int32_t UserID = 0, Kind = 0, Duration = 0;
    uint8_t Ban = 0;
    QUENLO_FIELDS(UserID, Kind, Duration, Ban)
};

// Sink events (server to client).
struct OnChatMessage {
    std::string Html;
    uint8_t Public = 0;
    int32_t MsgType = 0;
    QUENLO_FIELDS(Html, Public, MsgType)
};
struct OnEnterRoom {
    std::string RoomName;
    int32_t RoomNo = 0, Gold = 0, Points = 0;
    int16_t MyRole = 0;
    QUENLO_FIELDS(RoomName, RoomNo, Gold, Points, MyRole)
};
struct OnMoneyChanged { int32_t Gold = 0, Points = 0; QUENLO_FIELDS(Gold, Points) };
struct OnEnterRoomFailed { std::string Reason; QUENLO_FIELDS(Reason) };
struct OnRollingTip { std::string Html; QUENLO_FIELDS(Html) };
struct OnRoomNote { std::string Html; QUENLO_FIELDS(Html) };
struct OnHornMessage { std::string Html; QUENLO_FIELDS(Html) };
struct OnUserEnter {
    int32_t UserID = 0;
    std::string NickName;
    int16_t FaceIndex = 0, Role = 0, Level = 0, Star = 0, MicState = 0;
    uint8_t HasCamera = 0, Hidden = 0, ChatBanned = 0;
    int32_t SealKey = 0;
    QUENLO_FIELDS(UserID, NickName, FaceIndex, Role, Level, Star, MicState, HasCamera, Hidden, ChatBanned, SealKey)
};
struct OnUserLeave { int32_t UserID = 0; QUENLO_FIELDS(UserID) };
struct OnUserMicState { int32_t UserID = 0; int16_t MicState = 0; QUENLO_FIELDS(UserID, MicState) };
struct OnUserRoleChanged { int32_t UserID = 0; int16_t Role = 0; QUENLO_FIELDS(UserID, Role) };
struct OnUserRenamed {
    int32_t UserID = 0;
    std::string NickName;
    int16_t FaceIndex = 0;
    QUENLO_FIELDS(UserID, NickName, FaceIndex)
};
struct OnUserDetail {
    int32_t UserID = 0, GiftScore = 0, Gold = 0;
    uint32_t IP = 0;
    QUENLO_FIELDS(UserID, GiftScore, Gold, IP)
};
struct OnRoomNameChanged { int32_t RoomNo = 0; std::string RoomName; QUENLO_FIELDS(RoomNo, RoomName) };
struct OnOpenVideo {
    uint8_t IsSelf = 0;
    int32_t UserID = 0;
    std::string NickName;
    int16_t MicKind = 0, FrameIndex = 0;
    uint32_t IP1 = 0, IP2 = 0;
    uint16_t Port = 0;
    // Shown to the media relay: the member's pass to receive this stream, or
    // for the holder himself (IsSelf) his pass to publish it.
    uint64_t Token = 0;
    QUENLO_FIELDS(IsSelf, UserID, NickName, MicKind, FrameIndex, IP1, IP2, Port, Token)
};
struct OnCloseVideo { int32_t UserID = 0; int16_t FrameIndex = 0; QUENLO_FIELDS(UserID, FrameIndex) };
struct OnPrivateMicCut { int32_t UserID = 0; std::string NickName; QUENLO_FIELDS(UserID, NickName) };
struct OnDisconnect { std::string Text; int32_t Kind = 0; QUENLO_FIELDS(Text, Kind) };
struct OnAutoReply { int32_t FromUserID = 0; std::string FromNickName; QUENLO_FIELDS(FromUserID, FromNickName) };
struct OnColorWordMessage {
    std::string FromNick, ToNick, Text;
    int32_t FromID = 0, ToID = 0;
    int16_t FromRole = 0, FromLevel = 0, ToRole = 0, ToLevel = 0;
    int32_t FromSeal = 0, ToSeal = 0;
    QUENLO_FIELDS(FromNick, ToNick, Text, FromID, ToID, FromRole, FromLevel, ToRole, ToLevel, FromSeal, ToSeal)
};
struct OnUserChatBanned { int32_t UserID = 0; uint8_t Banned = 0; QUENLO_FIELDS(UserID, Banned) };
struct OnGiftRecord {
    int32_t FromUserID = 0, ToUserID = 0;
    std::string FromNick, ToNick;
    int32_t GiftID = 0, GiftType = 0, Count = 0;
    std::string GiftName;
    int32_t Cost = 0, Gain = 0;
    QUENLO_FIELDS(FromUserID, ToUserID, FromNick, ToNick, GiftID, GiftType, Count, GiftName, Cost, Gain)
};
struct OnPersonMicChanged {
    int32_t UserID = 0;
    std::string NickName;
    int16_t Data1 = 0, Data2 = 0, Operation = 0;
    QUENLO_FIELDS(UserID, NickName, Data1, Data2, Operation)
};
struct OnUserSealChanged { int32_t UserID = 0, SealKey = 0; QUENLO_FIELDS(UserID, SealKey) };
struct OnShake { QUENLO_NO_FIELDS() };
struct OnHideStealthRoles { QUENLO_NO_FIELDS() };
// The own user's record (TMyUserRec) and the room's records, sent before
// OnEnterRoom so GetMyInfo and GetRoomInfo are current by then.
struct MyInfo { Bytes<148> Record{}; QUENLO_FIELDS(Record) };
struct RoomInfo {
    Bytes<231> Room{};
    Bytes<2004> Notices{};
    QUENLO_FIELDS(Room, Notices)
};

#undef QUENLO_FIELDS
#undef QUENLO_NO_FIELDS

// Every message: variant alternative order follows the table.
#define QUENLO_ENGINE_ALT(name, id, dir) , name
using Message = std::variant<std::monostate QUENLO_ENGINE_MESSAGES(QUENLO_ENGINE_ALT)>;
#undef QUENLO_ENGINE_ALT

template <class M>
struct MsgInfo;
#define QUENLO_ENGINE_INFO(name, msgid, dir)                     \
    template <>                                                  \
    struct MsgInfo<name> {                                       \
        static constexpr MsgId id = MsgId::name;                 \
        static constexpr Dir direction = Dir::dir;               \
        static constexpr std::string_view label = #name;         \
    };
QUENLO_ENGINE_MESSAGES(QUENLO_ENGINE_INFO)
#undef QUENLO_ENGINE_INFO

// The name of an id ("" for an unknown one), and its direction.
std::string_view MessageName(uint16_t id);
std::optional<Dir> MessageDirection(uint16_t id);

// Appends the whole frame of one message to out.
void AppendFrame(std::string& out, const Message& msg);
template <class M>
std::string EncodeFrame(const M& msg)
{
    std::string out;
    AppendFrame(out, Message(msg));
    return out;
}

// The body of a message alone (no frame header); for tests and fuzzing.
std::optional<Message> DecodeBody(uint16_t id, const uint8_t* body, size_t len);

enum class DecodeStatus { NeedMore, Ok, Bad };
struct Decoded {
    DecodeStatus status = DecodeStatus::NeedMore;
    size_t consumed = 0; // bytes of the frame, for Ok
    Message message;
};
// Decodes the frame at the start of data. With `only` set, a message of the
// other direction is Bad too. A Bad stream cannot be resynchronised: close it.
Decoded DecodeFrame(const uint8_t* data, size_t len, std::optional<Dir> only = std::nullopt);

} // namespace sdk::engine
