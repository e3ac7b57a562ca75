#pragma once
// The room engine of the engine library (libEngineHost.so) and the view sink
// the room window hands it. Texts are zero-terminated CP936 text; the sink
// copies them at once. Every sink call arrives on the UI thread.
//
// The slot order of both interfaces is fixed: never reorder, insert or remove
// a virtual function here. Unused slots keep their place.

#include <cstddef>
#include <cstdint>

#include "libs/sdk/Interface.h"
#include "libs/sdk/ShortString.h"

namespace sdk {

// {CAD39E0B-CF59-4349-A5EC-2BB004F049E1}
inline constexpr GUID IID_IClientEngine{0xCAD39E0B, 0xCF59, 0x4349, {0xA5, 0xEC, 0x2B, 0xB0, 0x04, 0xF0, 0x49, 0xE1}};
// {83C12571-31B7-4D51-AD31-7C4F1B5A28AE}
inline constexpr GUID IID_IClientViewSink{0x83C12571, 0x31B7, 0x4D51, {0xAD, 0x31, 0x7C, 0x4F, 0x1B, 0x5A, 0x28, 0xAE}};

#pragma pack(push, 1)

// The own user as the engine keeps it (GetMyInfo). Bytes the room does not
// read hold the gold, the star and reserved space.
struct TMyUserRec {
    int32_t UserID;
    ShortString<99> NickName;
    int16_t FaceIndex;
    int32_t Points;
    int32_t Gold;
    int16_t Role;
    int16_t Level;
    int16_t Star;
    uint8_t Reserved1[22];
    int16_t MicKind;
    uint8_t Reserved2[3];
    uint8_t ChatBanned;
};
using PMyUserRec = TMyUserRec*;

// The room's settings (GetRoomInfo, SaveRoomInfo). The room-settings dialog
// hands unnamed bytes back as received.
struct TRoomInfoRec {
    int32_t RoomID;
    ShortString<50> RoomName;
    uint8_t Reserved1[2];
    int32_t MasterID;
    int32_t Owner1ID;
    int32_t Owner2ID;
    uint8_t HasPassword;
    ShortString<33> Password;
    ShortString<100> Note;
    int16_t UserCount;
    int16_t EntryRight; // 1 registered users, 10 members
    uint8_t Reserved2[4];
    uint32_t GiftSpeed;
    int16_t PublicChatRight;
    int16_t PrivateChatRight;
    int16_t MicRight;
    uint8_t Reserved3;
    uint8_t DiceAllowed;
    uint8_t Reserved4[3];
    int16_t Reserved5;
    uint8_t Reserved6;
};
using PRoomInfoRec = TRoomInfoRec*;

// Welcome text (with "{style}" and its style text), notice 1, 2 and 3.
struct TRoomNoticesRec {
    char Texts[4][501];
};
using PRoomNoticesRec = TRoomNoticesRec*;

#pragma pack(pop)

static_assert(sizeof(TMyUserRec) == 148);
static_assert(offsetof(TMyUserRec, NickName) == 4);
static_assert(offsetof(TMyUserRec, FaceIndex) == 104);
static_assert(offsetof(TMyUserRec, Points) == 106);
static_assert(offsetof(TMyUserRec, Gold) == 110);
static_assert(offsetof(TMyUserRec, Role) == 114);
static_assert(offsetof(TMyUserRec, Level) == 116);
static_assert(offsetof(TMyUserRec, MicKind) == 142);
static_assert(offsetof(TMyUserRec, ChatBanned) == 147);

static_assert(sizeof(TRoomInfoRec) == 231);
static_assert(offsetof(TRoomInfoRec, RoomName) == 4);
static_assert(offsetof(TRoomInfoRec, MasterID) == 57);
static_assert(offsetof(TRoomInfoRec, Owner1ID) == 61);
static_assert(offsetof(TRoomInfoRec, Owner2ID) == 65);
static_assert(offsetof(TRoomInfoRec, HasPassword) == 69);
static_assert(offsetof(TRoomInfoRec, Password) == 70);
static_assert(offsetof(TRoomInfoRec, Note) == 104);
static_assert(offsetof(TRoomInfoRec, UserCount) == 205);
static_assert(offsetof(TRoomInfoRec, EntryRight) == 207);
static_assert(offsetof(TRoomInfoRec, GiftSpeed) == 213);
static_assert(offsetof(TRoomInfoRec, PublicChatRight) == 217);
static_assert(offsetof(TRoomInfoRec, PrivateChatRight) == 219);
static_assert(offsetof(TRoomInfoRec, MicRight) == 221);
static_assert(offsetof(TRoomInfoRec, DiceAllowed) == 224);
static_assert(offsetof(TRoomInfoRec, Reserved5) == 228);
static_assert(offsetof(TRoomInfoRec, Reserved6) == 230);

static_assert(sizeof(TRoomNoticesRec) == 2004);

class IClientViewSink;

// Mic kinds: 1 public hosting, 2..4 private kinds (3 = VIP private mic).
class IClientEngine : public IInterface {
public:
    virtual void SetViewSink(IClientViewSink* ASink) = 0;
    virtual void AddServer(uint32_t AIP) = 0; // IPv4, network byte order
    virtual void ClearServers() = 0;
    virtual void EnterRoom(int32_t ARoomID, int32_t AUserID, const char* ARoomPassword, const char* APasswordMD5,
                           uint16_t ARoomPort, uint8_t AHidden) = 0;
    virtual void LeaveRoom() = 0;
    virtual void TakeMic(int16_t AMicKind) = 0;
    virtual void InviteToMic(int32_t AMicKind, int32_t AUserID) = 0;
    virtual void DropMic() = 0;
    virtual void CancelMic(int32_t AUserID) = 0;
    virtual void Unused10() = 0;
    virtual void SendChat(int32_t AToUserID, const char* AToNickName, uint8_t AStealthily, uint8_t AAutoReply,
                          const char* AHtml) = 0;
    virtual int32_t SendGift(int32_t AToUserID, int32_t AGiftID, int32_t ACount, const char* AMessage) = 0;
    virtual void GiveCheque(int32_t AToUserID, int32_t AGiftID, int32_t AAmount, const char* AToNickName) = 0;
    virtual PMyUserRec GetMyInfo() = 0; // never nil, valid from creation on
    virtual int32_t ModifyMyInfo(const char* APasswordMD5, const char* ANickName, const char* ANewPasswordMD5,
                                 int32_t AFaceIndex) = 0;
    virtual int32_t ExchangePoints(int32_t AAmount) = 0;
    virtual void RollDice(int32_t ACount) = 0;
    virtual void AddFavorite() = 0;
    virtual void QueryUserInfo(int32_t AUserID) = 0;
    virtual void PutSeal(int32_t AToUserID, int32_t ASealKey, const char* AToNickName) = 0;
    virtual void ClearSeal(int32_t AUserID, const char* ANickName) = 0;
    virtual void QueryUserIP(int32_t AUserID) = 0;
    virtual int32_t AddTempManager(int32_t AUserID) = 0;
    virtual int32_t RemoveTempManager(int32_t AUserID) = 0;
    virtual void AddRoomManager(int32_t AUserID) = 0;
    // AOperation: 1 kick, 2 kick and blacklist, 3 kick and ban the address, 4 blacklist.
    virtual int32_t KickUser(uint8_t AOperation, int32_t AUserID) = 0;
    virtual int32_t SendRoomNotice(const char* AHtml) = 0;
    virtual int32_t SendSystemNotice(const char* AText) = 0;
    virtual int32_t SendHorn(const char* AHtml) = 0;
    virtual PRoomInfoRec GetRoomInfo() = 0;
    virtual PRoomNoticesRec GetRoomNotices() = 0;
    virtual int32_t SaveRoomInfo(PRoomInfoRec ARoom, PRoomNoticesRec ANotices) = 0;
    virtual void RequestPrivateVideo(int32_t AUserID) = 0;
    virtual void ClosePrivateVideo(int32_t AUserID) = 0;
    virtual int32_t CutPersonMic(int32_t AUserID) = 0;
    virtual void ReplyMicRequest(int32_t AUserID, int32_t AAgree) = 0;
    virtual void BanChat(int32_t AUserID, int32_t AKind, int32_t ADuration, uint8_t ABan) = 0;
    virtual void CloseEngine() = 0;
};

// AMsgType of OnChatMessage.
enum TChatMsgType : int32_t {
    cmtNotice = 0,
    cmtPublic = 1,
    cmtPrivate = 2,
    cmtInOut = 3,
    cmtGift = 4,
};

// The most bytes of text one chat line holds, as the chat input counts them;
// a gift's message is held to it as well.
constexpr int32_t kMaxChatLineBytes = 700;

// Bit 15 of a video frame index marks a floating (private mic) frame.
constexpr int16_t kFloatingFrameBit = static_cast<int16_t>(0x8000);

class IClientViewSink : public IInterface {
public:
    virtual void OnChatMessage(const char* AHtml, uint8_t APublic, int32_t AMsgType) = 0;
    virtual void OnEnterRoom(const char* ARoomName, int32_t AReserved1, int32_t ARoomNo, int32_t AGold,
                             int32_t APoints, int16_t AMyRole, int32_t AReserved2) = 0;
    virtual void OnMoneyChanged(int32_t AGold, int32_t APoints) = 0;
    virtual void OnEnterRoomFailed(const char* AReason) = 0;
    virtual void OnRollingTip(const char* AHtml) = 0;
    virtual void OnRoomNote(const char* AHtml) = 0;
    virtual void OnHornMessage(const char* AHtml) = 0;
    virtual void OnUserEnter(int32_t AUserID, const char* ANickName, int16_t AFaceIndex, int16_t ARole, int16_t ALevel,
                             int16_t AStar, int16_t AMicState, uint8_t AHasCamera, uint8_t AHidden,
                             uint8_t AChatBanned, int32_t ASealKey) = 0;
    virtual void OnUserLeave(int32_t AUserID) = 0;
    virtual void OnUserMicState(int32_t AUserID, int32_t AReserved1, int32_t AReserved2, int32_t AReserved3,
                                int16_t AMicState) = 0;
    virtual void OnUserRoleChanged(int32_t AUserID, int16_t ARole) = 0;
    virtual void OnUserRenamed(int32_t AUserID, const char* ANickName, int16_t AFaceIndex) = 0;
    virtual void OnUserDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP) = 0;
    virtual void OnRoomNameChanged(int32_t ARoomNo, const char* ARoomName) = 0;
    // AToken, the member's pass at the relay, lets him receive the stream,
    // or with AIsSelf lets the holder publish it (the AV control's Start
    // takes it as its parameter).
    virtual void OnOpenVideo(uint8_t AIsSelf, int32_t AUserID, const char* ANickName, int16_t AMicKind,
                             int16_t AFrameIndex, uint32_t AIP1, uint32_t AIP2, uint16_t APort,
                             uint64_t AToken = 0) = 0;
    virtual void OnCloseVideo(int32_t AUserID, int16_t AFrameIndex) = 0;
    virtual void OnPrivateMicCut(int32_t AUserID, const char* ANickName) = 0;
    virtual void OnDisconnect(const char* AText, int32_t AKind) = 0; // 0 final, 1 reconnect
    virtual void OnAutoReply(int32_t AFromUserID, const char* AFromNickName, int32_t AReserved) = 0;
    virtual void OnColorWordMessage(const char* AFromNick, const char* AToNick, const char* AText, int32_t AFromID,
                                    int32_t AToID, int16_t AFromRole, int16_t AFromLevel, int16_t AToRole,
                                    int16_t AToLevel, int32_t AFromSeal, int32_t AToSeal) = 0;
    virtual void OnUserChatBanned(int32_t AUserID, int32_t AReserved, uint8_t ABanned) = 0;
    virtual void OnGiftRecord(int32_t AFromUserID, int32_t AToUserID, const char* AFromNick, const char* AToNick,
                              int32_t AGiftID, int32_t AGiftType, int32_t ACount, const char* AGiftName,
                              int32_t ACost, int32_t AGain) = 0;
    virtual void OnPersonMicChanged(int32_t AUserID, const char* ANickName, int16_t AData1, int16_t AData2,
                                    int16_t AOperation) = 0; // 0 remove, 1 add
    virtual void OnUserSealChanged(int32_t AUserID, int32_t ASealKey) = 0;
    virtual void OnShake() = 0;
    virtual int32_t IsTopGift(int32_t AGiftID) = 0;
    // The text must stay valid after return (storage of the sink).
    virtual const char* GetGiftUnit(int16_t AGiftID) = 0;
    virtual void OnHideStealthRoles() = 0;
};

// Exports of libEngineHost.so looked up at run time (SetApplication, below,
// is linked at load time).
class IDownLoadService;
extern "C" {
using TCreateClientEngine = void (*)(IClientEngine** AEngine);
using TCreateDownLoadService = void (*)(IDownLoadService** AService);
}

} // namespace sdk

// Linked at load time: the program hands the engine library its application
// object at start and nil at the end; after nil the library delivers nothing.
// On this platform the application object is the program's host services,
// sdk::HostApplication() (libs/sdk/HostApplication.h): the library's only way
// into the program's UI thread.
extern "C" void SetApplication(void* AApplication);
