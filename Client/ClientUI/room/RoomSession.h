#pragma once
// The room's conversation with the service, without a window. The session
// holds the room's engine, is its view sink and is the only caller of it: it
// keeps what the room knows (the members, through the member list it is
// given; the video frames; the visit's gift tally; money; the mic; the
// connection's state), applies the rules the user's requests pass, and tells
// the window what changed through IRoomSessionView. The window lays out,
// shows and asks; it never speaks to the engine.
//
// The connection, as TRoomState:
//   Idle         made, nothing asked yet;
//   Connecting   Connect asked the engine to enter;
//   Entered      the engine reported the room entered;
//   Reconnecting the connection was lost after entering: the engine is made
//                again and Reconnect (the window's timer) tries until the room
//                is entered; a refused entry then just waits for the next try;
//   Closed       a refused first entry, a final disconnection or Close. The
//                engine is asked to leave once per connection.
//
// A typed line is checked, in this order:
//   1. the own user is chat-banned in this room;
//   2. a guest (role 1 or below) waits 10 s after entering;
//   3. 300 ms at least between two lines;
//   4. at most kMaxLineBytes bytes, as the input counts them;
//   then the pace counts the line as said, and
//   5. a chat target must be chosen;
//   6. an empty line goes nowhere (the chat frame offers quick phrases).
// Coloured words and automatic answers skip the rules and the echo.
//
// Ticks are the program's clock (win::GetTickCount); differences are taken in
// 32-bit arithmetic so the tick count's wrap is harmless, and a last-send tick
// of 0 means nothing was sent yet.

#include "Client/ClientUI/av/PersonMicManage.h"
#include "Client/ClientUI/av/PriMicMngClass.h"
#include "Client/ClientUI/room/GiftStatistic.h"
#include "Client/ClientUI/room/RoomLoginInfo.h"
#include "libs/sdk/AutoReplyPace.h"
#include "libs/sdk/ClientEngine.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>
#include <utility>

class IRoomUserList;
class TClientEngineHelper;
struct TUserListRec;
struct TUserMenuHooks;
struct TUserMenuOwner;
enum class TUserMenuItem;

// Where the session's engine comes from: made at start and again after a
// lost connection.
class IRoomEngineSource {
public:
    virtual ~IRoomEngineSource() = default;
    // Shuts down any engine held and makes a new one; nullptr when none could
    // be made.
    virtual sdk::IClientEngine* Make() = 0;
    // Shuts the engine down and lets it go.
    virtual void Close() = 0;
};

// The engine library of the program folder (the engine bridge).
class TLibraryEngineSource final : public IRoomEngineSource {
public:
    TLibraryEngineSource();
    ~TLibraryEngineSource() override;
    sdk::IClientEngine* Make() override;
    void Close() override;

private:
    std::unique_ptr<TClientEngineHelper> helper_;
};

enum class TRoomState { Idle, Connecting, Entered, Reconnecting, Closed };

// What a video frame shows: who, from where, and whether it plays.
struct TRoomVideo {
    bool Playing = false;
    bool IsSelf = false;
    int32_t UserID = 0;
    std::string NickName;
    int16_t MicKind = 0;
    std::string Address; // dotted IPv4
    uint16_t Port = 0;
    uint64_t Token = 0; // the relay's pass: to receive the stream, or to publish the own
};

inline constexpr int kRoomFixedFrames = 3;
// The frame number of a floating (private mic) frame; 0..2 are the fixed ones.
inline constexpr int kFloatingFrame = 3;
inline constexpr int kMaxFloatingFrames = kPriMicSlots;

// One line of the visit's gift tally.
struct TRoomGiftRecord {
    bool Received = false;
    int32_t OtherID = 0;
    std::string OtherNick; // at most 31 bytes
    int32_t GiftID = 0, GiftType = 0, Count = 0;
    std::string GiftName; // at most 30 bytes
    int32_t Cost = 0, Gain = 0;
};

// One line for the room: where it goes and its chat wire text.
struct TChatLine {
    int32_t UserIDTo = 0; // 0 everyone; below 0 no target chosen
    std::string NickNameTo;
    bool Whisper = false;
    std::string Html;   // the chat wire text
    int32_t Length = 0; // the input's length in bytes, as the input counts it
    bool ByEnter = false; // Enter in the input rather than the send button
    bool Bare = false;    // a coloured word: no rules, no echo
};

enum class TSendRefusal { None, NoEngine, ChatBanned, GuestWait, TooFast, TooLong, NoTarget, Empty, Offline, NoGold };

struct TSendResult {
    TSendRefusal Refusal = TSendRefusal::None;
    std::string Reason;       // what the user is told; empty: nothing
    std::string BoxCaption;   // not empty: told in a message box with this caption
    bool Warning = false;     // the box's icon: warning rather than error
    bool Sent() const { return Refusal == TSendRefusal::None; }
};

// What the own user may do, from the own record. The service checks each
// again; these spare the user a refused request.
struct TRoomRights {
    bool Vip = false;             // level above 1009: dice, horn, automatic answers, points exchange
    bool MemberEmoticons = false; // the emoticons beyond the first group
    bool Notice = false;          // role 30 and above: room notices, taking others off the mic
    bool RoomSettings = false;    // role 49 and above: the room's settings
    bool Staff = false;           // role 235 and above: system announcements
    bool SeesHidden = false;      // roles 235 and 255 list hidden members
    bool PersonMicViewers = false; // on a private mic: its viewers can be managed
    bool operator==(const TRoomRights&) const = default;
};
TRoomRights RoomRights(const sdk::TMyUserRec& AMe);

// What the session tells the window, on the UI thread. Every event has its
// slot, so a new one cannot be left unhandled.
class IRoomSessionView {
public:
    // The room was entered; AFirst unless it was entered again after a loss.
    virtual void Entered(const std::string& ARoomName, int32_t ARoomNo, bool AFirst) = 0;
    // The entry was refused. AFinal: the room is closed (the user is told
    // why); else the next reconnect tries again.
    virtual void EntryRefused(const std::string& AReason, bool AFinal) = 0;
    // The connection ended. AFinal: the room is closed; else the session is
    // reconnecting (the window's timer calls Reconnect).
    virtual void Disconnected(const std::string& AText, bool AFinal) = 0;
    // A line for the public or the private view (not yet expanded for show).
    virtual void ChatLine(const std::string& AHtml, bool APublic, int32_t AMsgType) = 0;
    virtual void TipChanged(const std::string& AHtml) = 0;
    virtual void NoteChanged(const std::string& AHtml) = 0;
    virtual void HornLine(const std::string& AHtml) = 0;
    virtual void RoomRenamed(int32_t ARoomNo, const std::string& ARoomName) = 0;
    // A member left: it is no longer a chat target or a gift recipient.
    virtual void MemberLeft(int32_t AUserID) = 0;
    virtual void MemberRenamed(int32_t AUserID, const std::string& ANickName) = 0;
    // A member's details, asked for by the user.
    virtual void MemberDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP) = 0;
    // AFrame 0..2 a fixed frame, kFloatingFrame the member's floating one.
    virtual void VideoOpened(int AFrame, const TRoomVideo& AVideo) = 0;
    virtual void VideoClosed(int AFrame, int32_t AUserID) = 0;
    virtual void MoneyChanged(int32_t AGold, int32_t APoints) = 0;
    virtual void GiftRecorded(const TRoomGiftRecord& ARecord) = 0;
    virtual void PersonMicsChanged() = 0;
    // The mic and room buttons' state (PersonMicButton, RoomManagerButton).
    virtual void ButtonsChanged() = 0;
    // A line of the user was refused; AResult says why.
    virtual void SendRefused(const TSendResult& AResult) = 0;
    // A member's message asks for the automatic answer, if one is on.
    virtual void AutoReplyAsked(int32_t AFromUserID, const std::string& AFromNickName) = 0;
    virtual void Shaken() = 0;

protected:
    ~IRoomSessionView() = default;
};

class TRoomSession final : public sdk::IClientViewSink {
public:
    static constexpr int32_t kMaxLineBytes = sdk::kMaxChatLineBytes;
    static constexpr uint32_t kGuestWaitMs = 10000;
    static constexpr uint32_t kMinSendGapMs = 300;
    // Automatic replies are public lines in the user's name that others set
    // off: they keep the pace the service asks for them at (sdk::TAutoReplyPace).
    static constexpr uint32_t kAutoReplyGapMs = sdk::kAutoReplyGapMs;
    static constexpr uint32_t kAutoReplyAskerMs = sdk::kAutoReplyAskerMs;

    TRoomSession(IRoomEngineSource& AEngines, IRoomUserList& AMembers, IRoomSessionView& AView);
    ~TRoomSession();
    TRoomSession(const TRoomSession&) = delete;
    TRoomSession& operator=(const TRoomSession&) = delete;

    // ---- the connection ----
    // Makes the engine; false when none could be made.
    bool Start();
    void AddServer(uint32_t AIP);
    void SetLogin(const TRoomLoginInfo& ALogin) { login_ = ALogin; }
    // Asks the engine to enter with the login and servers given.
    void Connect();
    // The reconnect timer's try.
    void Reconnect();
    // Leaves (once per connection) and closes; the window is going.
    void Close();
    TRoomState State() const { return state_; }
    const TRoomLoginInfo& LoginInfo() const { return login_; }
    // The new password the service took with the own user's last rename;
    // empty when that rename changed no password.
    const std::string& ConfirmedPasswordMD5() const { return confirmedPasswordMD5_; }
    // The typed form of that password, given out once: it is kept no longer
    // than it takes to hand it to whoever remembers it.
    std::string TakeConfirmedPassword() { return std::exchange(confirmedPassword_, std::string()); }
    // The account as another room learnt it: this room shows its nickname
    // and face and signs in with its password from now on.
    void TakeAccount(const std::string& ANickName, int16_t AFaceIndex, const std::string& APasswordMD5);
    const TRoomServerList& RoomServers() const { return servers_; }
    uint32_t EntryTick() const { return entryTick_; }

    // ---- the own user and the room ----
    // nullptr while there is no engine. While reconnecting, the record of
    // the last entry: the user is who he was until the room says otherwise.
    const sdk::TMyUserRec* Me() const;
    const sdk::TRoomInfoRec* RoomInfo() const;
    // The room's settings as they are now, for the owner's dialog: the
    // engine's record keeps the note of the entry, a notice since replaced it.
    std::optional<sdk::TRoomInfoRec> RoomSettings() const;
    const sdk::TRoomNoticesRec* RoomNotices() const;
    int32_t OwnID() const;
    int16_t OwnRole() const;
    int16_t OwnLevel() const;
    // As the service has them now: a change another room learnt counts
    // until this room enters again (the service then names them itself).
    std::string OwnNick() const;
    int16_t OwnFace() const;
    TRoomRights Rights() const;
    TUserMenuOwner MenuOwner() const;

    // ---- chat ----
    // A line of the user through the rules; sent, or refused with its reason.
    // A refusal with a reason is raised to the view as well.
    TSendResult TrySend(const TChatLine& ALine);
    // A line that skips the rules (an automatic answer, a coloured word); a
    // blank one is not sent.
    // The automatic reply to a member who asked for one, within its pace;
    // false when the pace holds it back.
    bool SendAutoReply(int32_t AUserIDTo, const std::string& ANickNameTo, const std::string& AHtml);
    void SendUnchecked(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily, bool AIsAutoReply,
                       const std::string& AHtml);

    // ---- the mic and the video frames ----
    // AKind above 0 asks for that mic; 0 leaves the own mic and closes its frame.
    void RequestMic(int16_t AKind);
    // Takes a member off the public mic; for role 30 and above.
    void CancelMic(int32_t AUserID);
    // The user closed a floating frame: the own one leaves the mic, another
    // stops receiving that member.
    void CloseFloating(int32_t AUserID);
    void CutPersonMic(int32_t AUserID);
    void ReplyMicRequest(int32_t AUserID, bool AAgree);
    const std::array<TRoomVideo, kRoomFixedFrames>& Frames() const { return frames_; }
    const std::map<int32_t, TRoomVideo>& FloatingFrames() const { return floating_; }
    // -1 none, 0..2 a fixed frame, kFloatingFrame the own floating frame.
    int OwnVideoFrame() const { return ownFrame_; }
    const TPersonMicManage& PersonMics() const { return personMics_; }
    bool PersonMicButton() const { return personMicButton_; }
    bool RoomManagerButton() const { return roomManagerButton_; }

    // ---- gifts and money ----
    // A paid act goes out only while the room is entered; otherwise the user
    // is told what was not sent, and the result is false (a dialog that
    // asked for it stays open).
    bool SendGift(int32_t AUserID, int32_t AGiftID, int32_t ACount, const std::string& AMessage = {});
    bool GiveCheque(int32_t AUserID, int32_t AGiftID, int32_t AAmount, const std::string& ANickName);
    bool ExchangePoints(int32_t AAmount);
    // For VIP members only; false when the user may not.
    bool RollDice();
    void AddFavorite();
    const std::vector<TRoomGiftRecord>& GiftTally() const { return gifts_; }
    TGiftStatistic& GiftStatistic() { return giftStatistic_; }
    const TGiftStatistic& GiftStatistic() const { return giftStatistic_; }
    int32_t Gold() const { return gold_; }
    int32_t Points() const { return points_; }

    // ---- members and the room's settings ----
    bool PutSeal(int32_t AUserID, int32_t ASealKey, const std::string& ANickName);
    void RunUserMenu(TUserMenuItem AItem, const TUserListRec& ASelected, const TUserMenuHooks& AHooks);
    // The profile dialog's result. A new password is used for reconnecting
    // once the service takes the change (it renames the own user then).
    // These too go out only while the room is entered (false and the user
    // told otherwise).
    bool ModifyMyInfo(const std::string& APwdHash, const std::string& ANickName, const std::string& ANewPwdHash,
                      int32_t AFaceIndex, const std::string& ANewPassword = {});
    bool SaveRoomInfo(const sdk::TRoomInfoRec& ARoom, const sdk::TRoomNoticesRec& ANotices);
    bool SendHorn(const std::string& AHtml);
    bool SendRoomNotice(const std::string& AHtml);
    bool SendSystemNotice(const std::string& AText);

    // ---- the engine's view sink ----
    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void OnChatMessage(const char* AHtml, uint8_t APublic, int32_t AMsgType) override;
    void OnEnterRoom(const char* ARoomName, int32_t AReserved1, int32_t ARoomNo, int32_t AGold, int32_t APoints,
                     int16_t AMyRole, int32_t AReserved2) override;
    void OnMoneyChanged(int32_t AGold, int32_t APoints) override;
    void OnEnterRoomFailed(const char* AReason) override;
    void OnRollingTip(const char* AHtml) override;
    void OnRoomNote(const char* AHtml) override;
    void OnHornMessage(const char* AHtml) override;
    void OnUserEnter(int32_t AUserID, const char* ANickName, int16_t AFaceIndex, int16_t ARole, int16_t ALevel,
                     int16_t AStar, int16_t AMicState, uint8_t AHasCamera, uint8_t AHidden, uint8_t AChatBanned,
                     int32_t ASealKey) override;
    void OnUserLeave(int32_t AUserID) override;
    void OnUserMicState(int32_t AUserID, int32_t, int32_t, int32_t, int16_t AMicState) override;
    void OnUserRoleChanged(int32_t AUserID, int16_t ARole) override;
    void OnUserRenamed(int32_t AUserID, const char* ANickName, int16_t AFaceIndex) override;
    void OnUserDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP) override;
    void OnRoomNameChanged(int32_t ARoomNo, const char* ARoomName) override;
    void OnOpenVideo(uint8_t AIsSelf, int32_t AUserID, const char* ANickName, int16_t AMicKind, int16_t AFrameIndex,
                     uint32_t AIP1, uint32_t AIP2, uint16_t APort, uint64_t AToken = 0) override;
    void OnCloseVideo(int32_t AUserID, int16_t AFrameIndex) override;
    void OnPrivateMicCut(int32_t AUserID, const char* ANickName) override;
    void OnDisconnect(const char* AText, int32_t AKind) override;
    void OnAutoReply(int32_t AFromUserID, const char* AFromNickName, int32_t AReserved) override;
    void OnColorWordMessage(const char* AFromNick, const char* AToNick, const char* AText, int32_t AFromID,
                            int32_t AToID, int16_t AFromRole, int16_t AFromLevel, int16_t AToRole, int16_t AToLevel,
                            int32_t AFromSeal, int32_t AToSeal) override;
    void OnUserChatBanned(int32_t AUserID, int32_t AReserved, uint8_t ABanned) override;
    void OnGiftRecord(int32_t AFromUserID, int32_t AToUserID, const char* AFromNick, const char* AToNick,
                      int32_t AGiftID, int32_t AGiftType, int32_t ACount, const char* AGiftName, int32_t ACost,
                      int32_t AGain) override;
    void OnPersonMicChanged(int32_t AUserID, const char* ANickName, int16_t AData1, int16_t AData2,
                            int16_t AOperation) override;
    void OnUserSealChanged(int32_t AUserID, int32_t ASealKey) override;
    void OnShake() override;
    int32_t IsTopGift(int32_t AGiftID) override;
    const char* GetGiftUnit(int16_t AGiftID) override;
    void OnHideStealthRoles() override;

private:
    TSendResult Refuse(TSendRefusal AWhy, std::string AReason, std::string ABoxCaption = {}, bool AWarning = false);
    // True while a request reaches the service; otherwise tells the user,
    // in a box, AWhat ("5个玫瑰没有送出") and, for a paid act, that nothing
    // was charged.
    bool Reaches(const std::string& AWhat, bool APaid = true);
    void Leave();
    // Every frame closed, the view told of each.
    void CloseFrames();
    // Drops the connection's room: members and frames.
    void ResetRoom();
    void StopFrame(int AIndex);
    void RemoveFloating(int32_t AUserID);
    // The owner's greeting in the look the owner set for it.
    std::string StyledWelcome(std::string AHtml) const;
    void SetMoney(int32_t AGold, int32_t APoints);

    IRoomEngineSource& engines_;
    IRoomUserList& members_;
    IRoomSessionView& view_;
    sdk::IClientEngine* engine_ = nullptr;
    TRoomState state_ = TRoomState::Idle;
    // Refusals in a row, while reconnecting, that a later try might pass.
    int passingRefusals_ = 0;
    TRoomLoginInfo login_;
    TRoomServerList servers_;
    bool leaveSent_ = false; // LeaveRoom sent for the current connection
    std::string pendingPasswordMD5_; // a new password the service has not confirmed yet
    std::string confirmedPasswordMD5_;
    std::string pendingPassword_;
    std::string confirmedPassword_;
    std::optional<std::pair<std::string, int16_t>> takenName_; // nickname and face another room learnt
    std::optional<sdk::TMyUserRec> lastEntered_; // the own record when the connection was lost
    std::optional<std::string> noteSinceEntry_;   // the room's note a notice set since the entry
    uint32_t entryTick_ = 0;
    uint32_t lastSendTick_ = 0;
    sdk::TAutoReplyPace autoReplies_;
    std::array<TRoomVideo, kRoomFixedFrames> frames_{};
    std::map<int32_t, TRoomVideo> floating_;
    int ownFrame_ = -1;
    TPersonMicManage personMics_;
    bool personMicButton_ = false;
    bool roomManagerButton_ = false;
    std::vector<TRoomGiftRecord> gifts_;
    TGiftStatistic giftStatistic_;
    int32_t gold_ = 0, points_ = 0;
    std::string giftUnit_; // GetGiftUnit's answer, valid until the next call
    // Members whose details the user asked for: a details reply for anyone
    // else (a room server's own idea) opens no dialog.
    std::set<int32_t> detailsAsked_;
};
