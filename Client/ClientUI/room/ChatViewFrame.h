#pragma once
// The chat area of a room window: the rolling tip, the public chat view, the
// private view (the user's own messages and notices) with the font strip,
// and at the bottom the tool bar, the chat-target list, the input and the
// send button.
//
// What the room uses, through TRoomChatFrame (IRoomChat, RoomParts.h):
//   - lines in: hcvPublic->AppendHtml / hcvPrivate->AppendHtml, AddSystemMessage,
//     pnlTop->SetTipHtml; a quick phrase sent as typed (SendPhrase);
//   - the member links' actions out (TChatMemberActions);
//   - targets: SelectChatTarget, RenameChatTarget, RemoveChatTarget;
//   - lines out: OnSendChat, raised once per line by the send button and
//     Enter in the input (SendChat) and by SendText (coloured words, bare).
//     It answers whether the line went out (the room's session applies the
//     send rules and tells the user why not); only a sent line is echoed and
//     leaves the input, an empty one opens the quick phrases;
//   - LoadFont (the saved chat font) and OnChangeFont (a new one to save).
// The room may re-bind the buttons it handles itself (emoticon, dice,
// coloured words, favourites, auto reply) after creating the frame; Enter and
// the send button stay the frame's.
//
// A refused line keeps the typed text in the input: the input is read without
// emptying it until the line is sent.

#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/RoomSession.h"
#include "platform/components/Form.h"
#include "platform/components/Graphics.h"

#include <functional>
#include <string>

class TRollingTipPanel;
class THtmlChatView;
class THtmlChatEdit;
class TframeFont;
class TbsSkinPanel;
class TbsSkinSplitter;
class TbsSkinSpeedButton;
class TbsSkinStdLabel;
class TbsSkinCheckRadioBox;
class TbsSkinButton;
class TbsSkinComboBox;
class TPopupMenu;
class TMenuItem;

using TSendChatEvent = std::function<TSendResult(const TChatLine& ALine)>;
using TOnChangeFont = std::function<void(const std::string& Astr)>;

class TframeChatView : public TFrame {
public:
    explicit TframeChatView(TComponent* owner);
    ~TframeChatView() override;
    const char* ClassName() const override { return "TframeChatView"; }

    static constexpr const char* kEveryone = "大家";

    // ---- layout ----
    TRollingTipPanel* pnlTop = nullptr;
    TbsSkinPanel* pnlCTop = nullptr;
    THtmlChatView* hcvPublic = nullptr;
    TbsSkinSplitter* bsSkinSplitter1 = nullptr;
    TbsSkinPanel* pnlCBottom = nullptr;
    THtmlChatView* hcvPrivate = nullptr;
    TbsSkinPanel* pnlFont = nullptr;
    TframeFont* frmFont = nullptr;
    TbsSkinPanel* pnlBottom = nullptr;
    TbsSkinPanel* bsknpnlToolBar = nullptr;
    TbsSkinSpeedButton* btnSelectFont = nullptr;
    TbsSkinStdLabel* bsSkinStdLabel1 = nullptr;
    TbsSkinSpeedButton* btnSelectEmotion = nullptr;
    TbsSkinSpeedButton* btnRoomNotify = nullptr;
    TbsSkinSpeedButton* btnDisScreen = nullptr;
    TbsSkinSpeedButton* btnClearScreen = nullptr;
    TbsSkinSpeedButton* btnIcoInfo = nullptr;
    TbsSkinSpeedButton* btnBet = nullptr;
    TbsSkinSpeedButton* btnVIPEmotion = nullptr;
    TbsSkinSpeedButton* btnFavorites = nullptr;
    TbsSkinCheckRadioBox* ckStealthily = nullptr;
    TbsSkinComboBox* cbbNickNameTo = nullptr;
    TbsSkinButton* btnAutoReply = nullptr;
    TbsSkinCheckRadioBox* ckScroll = nullptr;
    THtmlChatEdit* hceChat = nullptr;
    TbsSkinPanel* pnlSend = nullptr;
    TbsSkinButton* btnSendMsg = nullptr;

    // ---- menus (the skinned popup menu goes in for each) ----
    TPopupMenu* popClear = nullptr;
    TMenuItem *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N5 = nullptr;
    TPopupMenu* popIcoInfo = nullptr;
    TMenuItem *MenuItem1 = nullptr, *MenuItem2 = nullptr, *N6 = nullptr, *N7 = nullptr;
    TPopupMenu* popDisRecv = nullptr;
    TMenuItem *miDispInOut = nullptr, *miDispGift = nullptr, *miDispChatPub = nullptr, *miDispChatPri = nullptr;
    TPopupMenu* popAutoReply = nullptr;
    TPopupMenu* popShortCutReply = nullptr;
    TPopupMenu* popNotify = nullptr;
    TMenuItem *miNotify = nullptr, *miLaba = nullptr, *miSendSystem = nullptr;
    TPopupMenu* popColorWord = nullptr;

    // ---- state ----
    TStringList* TargetIDs = nullptr;
    int32_t TargetID = 0;
    std::string TargetNick = kEveryone;
    bool AutoReply = false;
    std::string AutoReplyText;

    TSendChatEvent OnSendChat;
    TOnChangeFont OnChangeFont;
    // Asked before the automatic-answer button acts; false stops it (the
    // room keeps it to VIP members and reloads the answers first).
    std::function<bool()> OnAutoReplyButton;
    // Raised before the coloured words' menu pops up (the room fills it).
    std::function<void()> OnColorWordMenu;
    // Where a menu pops up (the cursor); tests replace it to see the menu.
    std::function<void(TPopupMenu* AMenu)> PopupAtCursor;

    // ---- operations ----
    void SelectChatTarget(int32_t AUserID, const std::string& ANickName);
    void RenameChatTarget(int32_t AUserID, const std::string& ANickName);
    void RemoveChatTarget(int32_t AUserID);
    void LoadFont(const std::string& AFontString);
    // Sends a line of chat wire text to the chosen target; ALength is the
    // input's count of it (-1: the text's own size).
    void SendChat(const std::string& AText, bool AByEnter = false, int32_t ALength = -1);
    void SendText(const std::string& AHtml);
    // Sends what the input holds: the send button, Enter in the input
    // (AByEnter) and a chosen quick phrase.
    void SendInput(bool AByEnter = false);
    void AddSystemMessage(const std::string& AText);
    // A refused line's reason: a notice in the private view, or a box.
    void ShowRefusal(const TSendResult& AResult);
    using TFrame::FontChanged; // the control's own font notice stays reachable
    void FontChanged(TFont* AFont, const std::string& AFontString);

    // ---- handlers ----
    void cbbNickNameToChange(TObject* Sender);
    void btnSelectFontClick(TObject* Sender);
    void ckScrollClick(TObject* Sender);
    void N1Click(TObject* Sender);
    void N2Click(TObject* Sender);
    void N3Click(TObject* Sender);
    void N5Click(TObject* Sender);
    void N4Click(TObject* Sender);
    void btnVIPEmotionClick(TObject* Sender);
    void btnDisScreenClick(TObject* Sender);
    void btnClearScreenClick(TObject* Sender);
    void btnRoomNotifyClick(TObject* Sender);
    void btnAutoReplyClick(TObject* Sender);
    void btnIcoInfoClick(TObject* Sender);

private:
    TChatTextContext Context() const;
    void Popup(TPopupMenu* AMenu);
};

// Builds the frame's controls and menus (ChatLayout.cpp).
void BuildChatViewLayout(TframeChatView& F);
