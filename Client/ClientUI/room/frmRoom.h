#pragma once
// The window of one entered room. It owns the room's engine (through the
// engine bridge) and is the engine's view sink: every event the engine
// raises lands in one of the handlers below, on the UI thread, and changes
// the lists, chat views and video frames of this window.
//
// Life: made hidden by the hall, which hands it the room servers and the
// credentials (EnterRoom); shown when the engine reports the room entered;
// closed by the user, by a refused entry or by a final disconnection. A
// disconnection of kind 1 keeps the window: the engine is made again and the
// reconnect timer tries again on every tick until the room is entered.
//
// What the window guards against:
// - A fixed video frame index outside 0..2 is ignored (there are three).
// - Closing twice runs the close steps once; the hall's gift handler is
//   called once. The engine is asked to leave once per connection, though a
//   final disconnection both leaves and closes.
// - The engine is released only when the window is destroyed; every call goes
//   through the bridge's address, so a re-made engine is used at once and a
//   missing one is never called.
// - The send rules take a last-send tick of 0 as "nothing sent yet", so the
//   first line is never refused for pace; tick differences are 32-bit, so
//   the tick count's wrap is harmless.
// - A chat link of scheme http or https opens in the desktop's browser (the
//   VIP notice links to the service's purchase page); other schemes than
//   these, "id" and "rm" do nothing.
// - A new password from the profile dialog is used for reconnecting once the
//   service confirms the change by renaming the own user.

#include "Client/ClientUI/core/ClientEngineHelper.h"
#include "Client/ClientUI/core/RoomWindow.h"
#include "Client/ClientUI/av/PersonMicManage.h"
#include "Client/ClientUI/room/RoomLoginInfo.h"
#include "Client/ClientUI/room/RoomParts.h"
#include "Client/ClientUI/room/UserMenu.h"
#include "libs/sdk/ClientEngine.h"
#include "platform/components/Form.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TbsSkinButton;
class TbsSkinForm;
class TbsSkinPanel;
class TframeAVShow;
class TframeChatView;
class TframeControl;
class TfrmPersonMic;
class TPriMicMng;
class TfrmGiftAttachMessage;
class TfrmGiveCheque;
class TfrmSeal;
class TfrmMyGift;
class TGiftPanel;
class TGiftStatistic;
class THtmlChatView;
class THtmlView;
class THTMLRoomNote;
class TImage;
class TLabel;
class TTimer;
class TMenuItem;
class TbsSkinPopupMenu;
class TUserListPanel;
class TfrmLaba;
class TfrmNotify;
class TReply;
class TfrmSendSystemMsg;
class TfrmUserInfo;

inline constexpr int kRoomClientWidth = 1008;
inline constexpr int kRoomClientHeight = 720;
inline constexpr unsigned kShakeStepMs = 30;
inline constexpr int kShakeSteps = 30;
inline constexpr int kMaxFloatingFrames = 10;

// What a video frame shows: who, from where, and whether it plays.
struct TRoomVideo {
    bool Playing = false;
    bool IsSelf = false;
    int32_t UserID = 0;
    std::string NickName;
    int16_t MicKind = 0;
    std::string Address; // dotted IPv4
    uint16_t Port = 0;
    uint32_t Token = 0; // the relay's leave to receive the stream
};

// One line of the visit's gift tally.
struct TRoomGiftRecord {
    bool Received = false;
    int32_t OtherID = 0;
    std::string OtherNick; // at most 31 bytes
    int32_t GiftID = 0, GiftType = 0, Count = 0;
    std::string GiftName; // at most 30 bytes
    int32_t Cost = 0, Gain = 0;
};


class TfrmRoom : public TForm, public IRoomWindow, public sdk::IClientViewSink {
public:
    explicit TfrmRoom(TComponent* AOwner);
    ~TfrmRoom() override;
    const char* ClassName() const override { return "TfrmRoom"; }

    // ---- what the hall gives ----
    TCustomForm* RoomForm() override { return this; }
    int32_t RoomID() const override { return loginInfo_.RoomID; }
    void SetOnMyGift(TMyGiftEvent AEvent) override { onMyGift_ = std::move(AEvent); }
    void AddRoomServer(uint32_t AIP) override;
    void SetReconnectInterval(uint32_t AMs) override;
    void EnterRoom(int32_t ARoomID, int32_t AUserID, const std::string& ARoomPassword,
                   const std::string& APasswordMD5, uint16_t APort, bool AHidden) override;

    // ---- room operations ----
    void ConnectRoom();
    void LeaveRoom();
    void ResetRoom();
    void DoMicRequest(int16_t AKind);
    void DoSendChat(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily, bool AIsAutoReply,
                    const std::string& AHtml);
    void DoGiveGift(int32_t AUserID, int32_t AGiftID, int32_t ACount);
    int32_t GetSealPngIndex(int32_t ASealKey);
    // Chat routing: the engine's lines and the room's own notices.
    void RouteChat(const std::string& AHtml, bool APublic, int32_t AMsgType);
    void PlaceWindow();
    void ComeForward();
    void HandOnToAnotherRoom();

    // ---- the view sink ----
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
                     uint32_t AIP1, uint32_t AIP2, uint16_t APort, uint32_t AToken = 0) override;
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

    // ---- form events ----
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void pnlTopMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void pnlTopDblClick(TObject* Sender);
    void TimerShakeTimer(TObject* Sender);
    void tmrReConnectTimer(TObject* Sender);
    void ChangeFont(const std::string& AFontString);
    // The application's message hook: right clicks and keys aimed at the
    // chat input, the chat views and the horn go to their filters first.
    bool ApplicationEventsMessage(win::MSG& Msg);

    // ---- state the window shows, read by tests ----
    const TRoomLoginInfo& LoginInfo() const { return loginInfo_; }
    const TRoomServerList& RoomServers() const { return roomServers_; }
    sdk::IClientEngine* Engine() const { return engine_ ? *engine_ : nullptr; }
    IRoomChat& Chat() { return *chat_; }
    IRoomUserList& Users() { return *users_; }
    const std::array<TRoomVideo, 3>& Frames() const { return frames_; }
    const std::map<int32_t, TRoomVideo>& FloatingFrames() const { return floating_; }
    TPriMicMng& PriMics() { return *priMic_; }
    // -1 none, 0..2 a fixed frame, 3 the own floating frame.
    int OwnVideoFrame() const { return ownFrame_; }
    const std::vector<TRoomGiftRecord>& GiftTally() const { return gifts_; }
    TGiftStatistic* GiftStatistic() const { return giftStatistic_.get(); }
    TfrmMyGift* MyGiftWindow() const { return myGift_; }
    TfrmGiveCheque* GiveChequeDialog() const { return giveCheque_; }
    const TPersonMicManage& PersonMics() const { return personMics_; }
    // The control frame's "私麦管理": the own private mic's viewers, or why not.
    void btnPersonMicmanagerClick();
    TfrmPersonMic* PersonMicForm() const { return personMicForm_; }
    int32_t Gold() const { return gold_; }
    int32_t Points() const { return points_; }
    bool Closing() const { return closing_; }
    uint32_t EntryTick() const { return entryTick_; }
    // ---- the room's dialogs (RoomDialogs.cpp) ----
    void ShowRoomInfo();   // the room-settings dialog, for owners and managers
    void ShowLaba();       // the horn, for members above level 1009
    void ShowNotify();     // the room notice, for role 30 and above
    void ShowMyInfoSet();  // the own profile
    // The profile dialog's result, handed to the engine.
    void ModifyMyInfo(const std::string& APwdHash, const std::string& ANickName, const std::string& ANewPwdHash,
                      int32_t AFaceIndex);
    void ShowSendSystemMsg(); // the system announcement, for site staff
    void ShowUserInfo(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP);
    void ShowIcoInfo();    // the icon legend, modal
    void ShowAbout();      // the about box, from the system menu
    TfrmLaba* LabaDialog() const { return laba_; }
    TfrmNotify* NotifyDialog() const { return notify_; }

    bool PersonMicButtonEnabled() const { return personMicEnabled_; }
    bool RoomManagerButtonEnabled() const { return roomManagerEnabled_; }

    // ---- layout (RoomLayout.cpp) ----
    TbsSkinForm* SKF = nullptr;
    TbsSkinPanel* pnlTop = nullptr;
    TLabel* lblRoomName = nullptr;
    TLabel* Label1 = nullptr; // "帐号："
    TLabel* lbID = nullptr;
    TLabel* Label2 = nullptr; // "昵称："
    TLabel* lbName = nullptr;
    THTMLRoomNote* HTMLRoomNote = nullptr;
    TbsSkinPanel* pnlRoom = nullptr;
    TbsSkinPanel* pnlLeft = nullptr;
    std::array<TframeAVShow*, 3> frameAV{};
    TframeControl* frameUserCtr = nullptr;
    TframeChatView* frameChatView = nullptr;
    TbsSkinPanel* pnlRight = nullptr;
    TbsSkinPanel* pnlUserInfo = nullptr;
    TImage* imgHead = nullptr;
    TLabel* lblName = nullptr;
    TbsSkinPanel* pnlUserList = nullptr;
    TbsSkinButton* btnLookMe = nullptr;
    TbsSkinPanel* pnlGift = nullptr;
    TGiftPanel* GiftPanel = nullptr; // made in pnlGift by SetupGifts
    TLabel* lblMoney = nullptr;
    TbsSkinPanel* pnlHorn = nullptr;
    THtmlChatView* ChatHorn = nullptr;
    TbsSkinButton* btnModifyInfo = nullptr;
    TbsSkinButton* btnAddCards = nullptr;
    TUserListPanel* UserList = nullptr;
    TbsSkinPopupMenu* popUserList = nullptr;
    std::array<TMenuItem*, kUserMenuItems> miUser{};
    // What the user menu's items that open another part of the room call;
    // a missing one leaves the command logged.
    TUserMenuHooks UserMenuHooks;
    // The user menu's rights for the selected member, as it pops up.
    void popUserListPopup(TObject* Sender);
    void UserMenuClick(TUserMenuItem AItem);
    TUserMenuOwner UserMenuOwner() const;
    // The send rules (chat ban, the guest's wait, the pace, the length);
    // false, with the reason shown, when the line may not go out.
    bool SendRulesAllow();
    // The send button and Enter in the input: the rules, then the frame sends.
    void SendWithRules();
    // The emoticon picker's choice: members' emoticons for everyone, the
    // others for VIP members only.
    void EmotionSelected(const std::string& AFileName, const std::string& AGroup);
    // A link of the chat views that the view did not follow.
    void ChatLinkSelected(const std::string& AURL);
    TTimer* TimerShake = nullptr;
    TTimer* tmrReConnect = nullptr;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    friend void BuildRoomLayout(TfrmRoom& F);

    void FormCreate();
    void SetupRoom();
    void SetHint(const std::string& AText);
    sdk::IClientEngine* E() const { return engine_ ? *engine_ : nullptr; }
    int32_t OwnID() const;
    int16_t OwnRole() const;
    std::string OwnNick() const;
    void StartFrame(int AIndex, const TRoomVideo& AVideo);
    void StopFrame(int AIndex);
    void RemoveFloating(int32_t AUserID);
    void OpenFloating(const TRoomVideo& AVideo);
    void WireVideoFrame(TframeAVShow* AFrame, bool AFloating);
    void ShakeStep();
    void ShowMoney();
    void SetupDialogs();
    // The chat frame's and control frame's buttons (RoomCommands.cpp).
    void SetupCommands();
    void VipNotice();
    void FillColorWordMenu();
    void AutoReplyClick();
    void AutoReplyItemClick(int AIndex, TMenuItem* AItem);
    void FillReplyMenu(int AKind); // 0 quick phrases, 1 auto answers
    void EditReplies(int AKind);
    int16_t OwnLevel() const;
    // The gift panel, tally and dialogs (frmRoomGifts.cpp).
    void SetupGifts();
    void GiftPanelMyGift();
    void GiftPanelExchange();
    void GiftPanelSpecial(int32_t AUserIDTo, const std::string& ANickName, int16_t AGiftType, int16_t AGiftID);

public:
    // The member dialogs the user menu and the video frames open.
    void ShowSealDialog(int32_t AUserID, const std::string& ANickName);
    void ShowGiftMessageDialog(int32_t AUserID, const std::string& ANickName);
    // Asks, modally, before a seal is removed; true on OK.
    bool ConfirmClearSeal();
    void ShowSimpleGift(int AScreenX, int AScreenY);
    TfrmSeal* SealDialog() const { return seal_; }
    TfrmGiftAttachMessage* GiftMessageDialog() const { return giftMessage_; }

private:

    TRoomLoginInfo loginInfo_;
    TRoomServerList roomServers_;
    std::unique_ptr<TClientEngineHelper> engineHelper_;
    sdk::IClientEngine** engine_ = nullptr;
    std::unique_ptr<IRoomChat> chat_;
    std::unique_ptr<IRoomUserList> users_;
    TMyGiftEvent onMyGift_;
    std::array<TRoomVideo, 3> frames_{};
    std::map<int32_t, TRoomVideo> floating_;
    std::unique_ptr<TPriMicMng> priMic_;
    int ownFrame_ = -1;
    std::vector<TRoomGiftRecord> gifts_;
    std::unique_ptr<TGiftStatistic> giftStatistic_;
    TfrmMyGift* myGift_ = nullptr;
    TfrmGiveCheque* giveCheque_ = nullptr;
    TfrmSeal* seal_ = nullptr;
    TfrmGiftAttachMessage* giftMessage_ = nullptr;
    TPersonMicManage personMics_;
    TfrmPersonMic* personMicForm_ = nullptr; // made on first use, owned by the room
    int32_t gold_ = 0, points_ = 0;
    bool closing_ = false;
    bool leaveSent_ = false; // LeaveRoom sent for the current connection
    bool onMyGiftCalled_ = false;
    uint32_t entryTick_ = 0;
    uint32_t lastSendTick_ = 0;
    std::string pendingPasswordMD5_; // a new password the service has not confirmed yet
    win::POINT emotionPoint_{};
    int shakeCount_ = 0;
    win::RECT shakeRect_{};
    bool personMicEnabled_ = false;
    bool roomManagerEnabled_ = false;
    std::string giftUnit_; // GetGiftUnit's answer, valid until the next call
    int messageHook_ = -1;
    TfrmLaba* laba_ = nullptr;     // made once, kept
    TfrmNotify* notify_ = nullptr; // made once, kept
    std::unique_ptr<TReply> quickReply_, autoReply_;
    TfrmSendSystemMsg* sendSystem_ = nullptr; // made once, kept
    TfrmUserInfo* userInfo_ = nullptr;        // made once, kept
};

// Makes the program's room windows from now on (the hall's factory), and the
// room library's windows that the hall and the main block make.
void RegisterRoomWindow();
