#pragma once
// The window of one entered room: its layout, and the wiring between its
// controls and the room's session (RoomSession.h). The session holds the
// engine, the room's state and its rules; the window shows what the session
// tells it (IRoomSessionView) and hands the user's requests to it.
//
// Life: made hidden by the hall, which hands it the room servers and the
// credentials (EnterRoom); shown when the session reports the room entered;
// closed by the user, by a refused entry or by a final disconnection. While
// the session reconnects, the reconnect timer asks it to try on every tick.
//
// What the window guards against:
// - Closing twice runs the close steps once; the hall's gift handler is
//   called once.
// - The engine is released only when the window is destroyed.
// - A chat link of scheme http or https opens in the desktop's browser (the
//   VIP notice links to the service's purchase page); other schemes than
//   these, "id" and "rm" do nothing.

#include "Client/ClientUI/core/RoomWindow.h"
#include "Client/ClientUI/room/RoomParts.h"
#include "Client/ClientUI/room/RoomSession.h"
#include "Client/ClientUI/room/UserMenu.h"
#include "platform/components/Form.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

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

class TfrmRoom : public TForm, public IRoomWindow, private IRoomSessionView {
public:
    explicit TfrmRoom(TComponent* AOwner);
    ~TfrmRoom() override;
    const char* ClassName() const override { return "TfrmRoom"; }

    // ---- what the hall gives ----
    TCustomForm* RoomForm() override { return this; }
    int32_t RoomID() const override { return session_->LoginInfo().RoomID; }
    int32_t UserID() const override { return session_->LoginInfo().UserID; }
    void SetOnMyGift(TMyGiftEvent AEvent) override { onMyGift_ = std::move(AEvent); }
    void SetOnMoneyChanged(TMoneyEvent AEvent) override { onMoneyChanged_ = std::move(AEvent); }
    void SetOnAccountChanged(TAccountEvent AEvent) override { onAccountChanged_ = std::move(AEvent); }
    void TakeAccount(const TOwnAccount& AAccount) override;
    void AddRoomServer(uint32_t AIP) override;
    void SetReconnectInterval(uint32_t AMs) override;
    void EnterRoom(int32_t ARoomID, int32_t AUserID, const std::string& ARoomPassword,
                   const std::string& APasswordMD5, uint16_t APort, bool AHidden) override;

    // ---- the window's own work ----
    // Chat routing: the engine's lines and the room's own notices, expanded
    // for show, unless the user muted their kind.
    void RouteChat(const std::string& AHtml, bool APublic, int32_t AMsgType, TLineLinks ALinks);
    void PlaceWindow();
    void ComeForward();
    void HandOnToAnotherRoom();

    // ---- the room's session: the engine's sink and the only caller of the engine ----
    TRoomSession& Session() { return *session_; }
    const TRoomSession& Session() const { return *session_; }
    sdk::IClientViewSink& Sink() { return *session_; }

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

    // ---- what the window shows, read by tests ----
    IRoomChat& Chat() { return *chat_; }
    IRoomUserList& Users() { return *users_; }
    TPriMicMng& PriMics() { return *priMic_; }
    TfrmMyGift* MyGiftWindow() const { return myGift_; }
    TfrmGiveCheque* GiveChequeDialog() const { return giveCheque_; }
    // The control frame's "私麦管理": the own private mic's viewers, or why not.
    void btnPersonMicmanagerClick();
    TfrmPersonMic* PersonMicForm() const { return personMicForm_; }
    bool Closing() const { return closing_; }
    // ---- the room's dialogs (RoomDialogs.cpp) ----
    void ShowRoomInfo();   // the room-settings dialog, for owners and managers
    void ShowLaba();       // the horn, for members above level 1009
    void ShowNotify();     // the room notice, for role 30 and above
    void ShowMyInfoSet();  // the own profile
    void ShowSendSystemMsg(); // the system announcement, for site staff
    void ShowUserInfo(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP);
    void ShowIcoInfo();    // the icon legend, modal
    void ShowAbout();      // the about box, from the system menu
    TfrmLaba* LabaDialog() const { return laba_; }
    TfrmNotify* NotifyDialog() const { return notify_; }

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
    // The emoticon picker's choice: members' emoticons for everyone, the
    // others for VIP members only.
    void EmotionSelected(const std::string& AFileName, const std::string& AGroup);
    // A member pointed at by a video frame, a chat link or the member list:
    // the chat target, the gift recipient, the row shown in the list.
    void SelectChatTarget(int32_t AUserID, const std::string& ANickName);
    void SelectGiftRecipient(int32_t AUserID, const std::string& ANickName);
    void LocateMember(int32_t AUserID);
    // A link of the chat views that the view did not follow.
    void ChatLinkSelected(const std::string& AURL);
    TTimer* TimerShake = nullptr;
    TTimer* tmrReConnect = nullptr;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    friend void BuildRoomLayout(TfrmRoom& F);

    // ---- what the session tells ----
    void Entered(const std::string& ARoomName, int32_t ARoomNo, bool AFirst) override;
    void EntryRefused(const std::string& AReason, bool AFinal) override;
    void Disconnected(const std::string& AText, bool AFinal) override;
    void ChatLine(const std::string& AHtml, bool APublic, int32_t AMsgType) override;
    void TipChanged(const std::string& AHtml) override;
    void NoteChanged(const std::string& AHtml) override;
    void HornLine(const std::string& AHtml) override;
    void RoomRenamed(int32_t ARoomNo, const std::string& ARoomName) override;
    void MemberLeft(int32_t AUserID) override;
    void MemberRenamed(int32_t AUserID, const std::string& ANickName) override;
    void MemberDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP) override;
    void VideoOpened(int AFrame, const TRoomVideo& AVideo) override;
    void VideoClosed(int AFrame, int32_t AUserID) override;
    void MoneyChanged(int32_t AGold, int32_t APoints) override;
    void GiftRecorded(const TRoomGiftRecord& ARecord) override;
    void PersonMicsChanged() override;
    void ButtonsChanged() override;
    void SendRefused(const TSendResult& AResult) override;
    void AutoReplyAsked(int32_t AFromUserID, const std::string& AFromNickName) override;
    void Shaken() override;

    void FormCreate();
    void SetupRoom();
    void SetHint(const std::string& AText);
    // Entry and every reconnect tick: the progress text, then the servers.
    void ConnectRoom(bool AAgain);
    int32_t OwnID() const { return session_->OwnID(); }
    void StartFrame(int AIndex, const TRoomVideo& AVideo);
    void OpenFloating(const TRoomVideo& AVideo);
    void WireVideoFrame(TframeAVShow* AFrame, bool AFloating);
    void ShakeStep();
    void ShowMoney();
    // The own nickname in the caption and the header.
    void ShowOwnName(const std::string& ANickName);
    void SetupDialogs();
    // The chat frame's and control frame's buttons (RoomCommands.cpp).
    void SetupCommands();
    void VipNotice();
    // The service's VIP purchase page: the one web page the room opens.
    static std::string VipPageURL();
    void FillColorWordMenu();
    // The automatic-answer button is for VIP members; their answers are reloaded.
    bool AutoReplyAllowed();
    void AutoReplyItemClick(int AIndex, TMenuItem* AItem);
    void FillReplyMenu(int AKind); // 0 quick phrases, 1 auto answers
    void EditReplies(int AKind);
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

    std::unique_ptr<IRoomChat> chat_;
    std::unique_ptr<IRoomUserList> users_;
    // The engine library, and the session over it (made after the layout:
    // it fills the member list).
    std::unique_ptr<IRoomEngineSource> engines_;
    std::unique_ptr<TRoomSession> session_;
    TMyGiftEvent onMyGift_;
    TMoneyEvent onMoneyChanged_;
    TAccountEvent onAccountChanged_;
    int32_t roomNo_ = 0; // as the service named it on entry
    int giftShelfHeight_ = 0; // the gift column's height while the shelf is rolled up
    std::unique_ptr<TPriMicMng> priMic_;
    TfrmMyGift* myGift_ = nullptr;
    TfrmGiveCheque* giveCheque_ = nullptr;
    TfrmSeal* seal_ = nullptr;
    TfrmGiftAttachMessage* giftMessage_ = nullptr;
    TfrmPersonMic* personMicForm_ = nullptr; // made on first use, owned by the room
    bool closing_ = false;
    win::POINT emotionPoint_{};
    int shakeCount_ = 0;
    win::RECT shakeRect_{};
    int messageHook_ = -1;
    TfrmLaba* laba_ = nullptr;     // made once, kept
    TfrmNotify* notify_ = nullptr; // made once, kept
    std::unique_ptr<TReply> quickReply_, autoReply_;
    TfrmSendSystemMsg* sendSystem_ = nullptr; // made once, kept
    TfrmUserInfo* userInfo_ = nullptr;        // made once, kept
    TMenuItem* aboutLine_ = nullptr;          // the system menu's own entries,
    TMenuItem* aboutItem_ = nullptr;          // after the window's standard ones
    // The system menu as the window's own: the frame's standard entries as
    // the window's state has them now, Close last, then the about box.
    void RefreshSystemMenu();
};

// Makes the program's room windows from now on (the hall's factory), and the
// room library's windows that the hall and the main block make.
void RegisterRoomWindow();
