#include "Client/ClientUI/room/frmRoom.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/Debug.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/SealList.h"
#include "Client/ClientUI/av/AVWizard.h"
#include "Client/ClientUI/av/ControlFrame.h"
#include "Client/ClientUI/av/PersonMicForm.h"
#include "Client/ClientUI/av/PriMicMngClass.h"
#include "Client/ClientUI/av/frameAVShow.h"
#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/GiftStatistic.h"
#include "Client/ClientUI/room/MyGiftForm.h"
#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/Reply.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/HTMLRoomNote.h"
#include "Client/ClientUI/room/RoomPlainParts.h"
#include "Client/ClientUI/room/UserListPanel.h"
#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/components/IniFiles.h"
#include "platform/components/Label.h"
#include "platform/components/SysUtils.h"
#include "platform/components/MenuItem.h"
#include "platform/components/Screen.h"
#include "platform/components/Timer.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/windows/bsSkinForm.h"

#include <cstdlib>
#include <random>

void BuildRoomLayout(TfrmRoom& F);

namespace {

constexpr win::WPARAM kMoveByCaption = 0xF012;
constexpr int kOwnFloatingFrame = 3;

// The text cut to at most AMax bytes on a character boundary.
std::string Cut(std::string_view AText, size_t AMax) { return std::string(AText.substr(0, sdk::AnsiCutLength(AText, AMax))); }

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

TChatTextContext ChatContext() { return TChatTextContext{gAppPath, gFilterWords.get()}; }

// Replaces the first APlaceholder of ATemplate by AValue. The template is
// markup that may hold '%' of its own, so it is never given to a printf.
std::string FillFirst(std::string ATemplate, std::string_view APlaceholder, std::string_view AValue)
{
    const size_t at = ATemplate.find(APlaceholder);
    if (at != std::string::npos)
        ATemplate.replace(at, APlaceholder.size(), AValue);
    return ATemplate;
}

} // namespace

// ---- creation and destruction ----

TfrmRoom::TfrmRoom(TComponent* AOwner) : TForm(AOwner)
{
    {
        TLayoutScope scope(this);
        BuildRoomLayout(*this);
    }
    // The chat frame readies its private view while it is built, before it
    // has a parent: the window it made then is a top-level one, which would
    // take the activation and the keys away from the room. Made again, it is
    // the room's child.
    if (frameChatView->HandleAllocated() &&
        win::GetAncestor(frameChatView->Handle(), win::GA_ROOT) == frameChatView->Handle())
        frameChatView->RecreateWnd();
    FormCreate();
}

TfrmRoom::~TfrmRoom()
{
    if (messageHook_ >= 0)
        Application->RemoveMessageHook(messageHook_);
    // The floating frames go before the form frees what it owns.
    priMic_.reset();
    // The engine goes last, after everything that might still call it.
    engine_ = nullptr;
    if (engineHelper_)
        engineHelper_->CloseInstance();
    engineHelper_.reset();
}

void TfrmRoom::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // Its own task-bar button, up independently of the hall.
    params.WndParent = 0;
    params.Style |= win::WS_SYSMENU | win::WS_MINIMIZEBOX;
    params.ExStyle |= win::WS_EX_APPWINDOW;
}

void TfrmRoom::SetHint(const std::string& AText)
{
    if (IRoomEntryHint* hint = RoomEntryHint())
        hint->SetHintText(AText);
}

void TfrmRoom::FormCreate()
{
    SetHint("正在创建房间...");
    closing_ = false;
    lastSendTick_ = 0;
    entryTick_ = 0;
    shakeCount_ = 0;
    SetHint("正在读取房间资源...");
    if (gSealList && gResModule && gSealList->Count() == 0)
        gSealList->LoadFromDir(gAppPath, gResModule->imgSeal);
    SetHint("正在初始化房间数据...");
    SetupRoom();
}

void TfrmRoom::SetupRoom()
{
    priMic_ = std::make_unique<TPriMicMng>();
    priMic_->FrameWidth = frameAV[0]->GetWidth();
    priMic_->FrameHeight = frameAV[0]->GetHeight();
    for (TframeAVShow* f : frameAV)
        WireVideoFrame(f, false);
    frameUserCtr->OnMicRequest = [this](int16_t kind) { DoMicRequest(kind); };
    frameUserCtr->btnVideoSet->OnClick = [](TObject*) { ShowAVWizard(); };
    frameUserCtr->btnPersonMicmanager->OnClick = [this](TObject*) { btnPersonMicmanagerClick(); };
    if (gColorWordManager)
        gColorWordManager->LoadFromDir(gAppPath + "ColorWord\\");
    roomServers_.clear();
    // Without an engine the room cannot be made; the hall says so.
    engineHelper_ = std::make_unique<TClientEngineHelper>();
    if (!engineHelper_->CreateInstance() || !*engineHelper_->GetClientEngine())
        throw Exception("The room engine could not be created");
    engine_ = engineHelper_->GetClientEngine();
    (*engine_)->SetViewSink(this);
    SetupGifts();
    // The chat frame's lines out, its font, and the member links of both views.
    frameChatView->OnSendChat = [this](int32_t to, const std::string& nick, bool stealthily, bool autoReply,
                                       const std::string& html) { DoSendChat(to, nick, stealthily, autoReply, html); };
    frameChatView->OnChangeFont = [this](const std::string& font) { ChangeFont(font); };
    for (THtmlChatView* view : {frameChatView->hcvPublic, frameChatView->hcvPrivate}) {
        view->OnSelectToChat = [this](int32_t id, const std::string& nick) {
            if (id != OwnID())
                frameChatView->SelectChatTarget(id, nick);
        };
        view->OnSelect = [this](const std::string& url) { ChatLinkSelected(url); };
    }
    // The public view is made ready here, not when the room is first shown:
    // lines that arrive before the entry is confirmed are kept.
    frameChatView->hcvPublic->InitBrowser("", true);
    messageHook_ = Application->AddMessageHook([this](win::MSG& m) { return ApplicationEventsMessage(m); });
    // The room note on its picture, else on its colour.
    const std::string noteBack = gAppPath + "Dat\\NoteBK.bmp";
    HTMLRoomNote->InitNote(0, win::FileExists(noteBack) ? noteBack : std::string(), "#FEE9BC");
    ChatHorn->InitBrowser("", true);
    SetupDialogs();
}

// ---- what the hall gives ----

void TfrmRoom::AddRoomServer(uint32_t AIP) { roomServers_.push_back(std::to_string(AIP)); }

void TfrmRoom::SetReconnectInterval(uint32_t AMs) { tmrReConnect->SetInterval(AMs); }

void TfrmRoom::EnterRoom(int32_t ARoomID, int32_t AUserID, const std::string& ARoomPassword,
                         const std::string& APasswordMD5, uint16_t APort, bool AHidden)
{
    loginInfo_.RoomID = ARoomID;
    loginInfo_.UserID = AUserID;
    loginInfo_.RoomPassword = ARoomPassword;
    loginInfo_.PasswordMD5 = APasswordMD5;
    loginInfo_.RoomPort = APort;
    loginInfo_.Hidden = AHidden ? 1 : 0;
    ConnectRoom();
}

// ---- room operations ----

void TfrmRoom::ConnectRoom()
{
    SetHint("正在连接房间服务器...");
    sdk::IClientEngine* e = E();
    if (!e)
        return;
    leaveSent_ = false;
    e->ClearServers();
    for (const std::string& s : roomServers_)
        e->AddServer(static_cast<uint32_t>(std::strtoull(s.c_str(), nullptr, 10)));
    e->EnterRoom(loginInfo_.RoomID, loginInfo_.UserID, loginInfo_.RoomPassword.c_str(),
                 loginInfo_.PasswordMD5.c_str(), loginInfo_.RoomPort, loginInfo_.Hidden);
}

void TfrmRoom::LeaveRoom()
{
    // Once per connection: a final disconnection leaves and then closes the
    // window, whose closing would leave again.
    if (leaveSent_)
        return;
    if (sdk::IClientEngine* e = E()) {
        e->LeaveRoom();
        leaveSent_ = true;
    }
}

void TfrmRoom::ResetRoom()
{
    priMic_->Clear();
    floating_.clear();
    if (ownFrame_ == kOwnFloatingFrame)
        ownFrame_ = -1;
    for (int i = 0; i < 3; ++i)
        StopFrame(i);
    users_->ClearUsers();
}

int32_t TfrmRoom::OwnID() const
{
    sdk::IClientEngine* e = E();
    return e ? e->GetMyInfo()->UserID : loginInfo_.UserID;
}

int16_t TfrmRoom::OwnRole() const
{
    sdk::IClientEngine* e = E();
    return e ? e->GetMyInfo()->Role : 0;
}

std::string TfrmRoom::OwnNick() const
{
    sdk::IClientEngine* e = E();
    return e ? e->GetMyInfo()->NickName.Get() : std::string();
}

namespace {

// Starts a frame on a mic holder's stream. A control that cannot start (no
// media library, no relay) leaves the frame waiting; the log says why.
void StartVideo(TframeAVShow* AFrame, const TRoomVideo& AVideo)
{
    try {
        AFrame->Start(AVideo.IsSelf, AVideo.UserID, AVideo.NickName, AVideo.MicKind, win::AnsiToWide(AVideo.Address),
                      AVideo.Port, static_cast<int32_t>(AVideo.Token), AVideo.IsSelf ? 1 : 0);
    } catch (const Exception& e) {
        DebugLog("Video of " + std::to_string(AVideo.UserID) + " not started: " + e.Message);
    }
}

void StopVideo(TframeAVShow* AFrame)
{
    try {
        AFrame->Stop();
    } catch (const Exception& e) {
        DebugLog("Video not stopped: " + e.Message);
    }
}

} // namespace

void TfrmRoom::WireVideoFrame(TframeAVShow* AFrame, bool AFloating)
{
    AFrame->OnCaptureVideo = [this](const std::string& path) {
        frameChatView->AddSystemMessage("您拍的照片路径是: " + path);
    };
    AFrame->OnSelectUserToChat = [this](int32_t id, const std::string& nick) {
        if (id != OwnID())
            frameChatView->SelectChatTarget(id, nick);
    };
    AFrame->OnGiveGift = [this](int32_t id) {
        if (gGiftInfoManager)
            DoGiveGift(id, gGiftInfoManager->GetDefaultGiftID(), gGiftInfoManager->GetDefaultGiftCount());
    };
    if (!AFloating) {
        AFrame->OnCancelMic = [this](int32_t id, const std::string&) {
            if (sdk::IClientEngine* e = E(); e && OwnRole() > 29)
                e->CancelMic(id);
        };
        return;
    }
    AFrame->OnCloseVideo = [this](int32_t id) {
        // Removing the frame frees this handler too: nothing captured is
        // read after that.
        TfrmRoom* self = this;
        if (id == self->OwnID()) {
            self->DoMicRequest(0);
            self->RemoveFloating(id); // also when there is no engine to drop the mic
            return;
        }
        self->RemoveFloating(id);
        if (sdk::IClientEngine* e = self->E())
            e->ClosePrivateVideo(id);
    };
}

void TfrmRoom::StartFrame(int AIndex, const TRoomVideo& AVideo)
{
    frames_[AIndex] = AVideo;
    frames_[AIndex].Playing = true;
    StartVideo(frameAV[AIndex], AVideo);
}

void TfrmRoom::StopFrame(int AIndex)
{
    // An idle frame has no stream to stop (and no control to make for it).
    if (frames_[AIndex].Playing)
        StopVideo(frameAV[AIndex]);
    frames_[AIndex] = TRoomVideo{};
    if (ownFrame_ == AIndex)
        ownFrame_ = -1;
}

void TfrmRoom::OpenFloating(const TRoomVideo& AVideo)
{
    // Named after its holder; a name already taken leaves it nameless.
    const std::string name = "f" + std::to_string(AVideo.UserID);
    auto* frame = new TframeAVShow(FindComponent(name) ? nullptr : this);
    if (frame->Owner())
        frame->SetName(name);
    frame->SetVisible(false);
    frame->SetParent(this);
    frame->SetBounds(0, 0, frameAV[0]->GetWidth(), frameAV[0]->GetHeight());
    frame->MakeFloating();
    WireVideoFrame(frame, true);
    const int32_t slot = priMic_->Add(AVideo.UserID, frame);
    if (slot < 0) {
        delete frame;
        return;
    }
    floating_[AVideo.UserID] = AVideo;
    frame->SetBounds(priMic_->GetSlotLeft(slot), priMic_->GetSlotTop(slot), frame->GetWidth(), frame->GetHeight());
    frame->SetVisible(true);
    frame->BringToFront();
    StartVideo(frame, AVideo);
    if (AVideo.IsSelf)
        ownFrame_ = kOwnFloatingFrame;
}

void TfrmRoom::RemoveFloating(int32_t AUserID)
{
    priMic_->Remove(AUserID);
    auto it = floating_.find(AUserID);
    if (it == floating_.end())
        return;
    if (it->second.IsSelf && ownFrame_ == kOwnFloatingFrame)
        ownFrame_ = -1;
    floating_.erase(it);
}

void TfrmRoom::DoMicRequest(int16_t AKind)
{
    sdk::IClientEngine* e = E();
    if (!e)
        return;
    if (AKind > 0) {
        e->TakeMic(AKind);
        return;
    }
    e->DropMic();
    if (ownFrame_ >= 0 && ownFrame_ < 3)
        StopFrame(ownFrame_);
    else if (ownFrame_ == kOwnFloatingFrame)
        RemoveFloating(OwnID());
    ownFrame_ = -1;
}

void TfrmRoom::DoSendChat(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily, bool AIsAutoReply,
                          const std::string& AHtml)
{
    sdk::IClientEngine* e = E();
    if (!e || Trim(AHtml).empty())
        return;
    e->SendChat(AUserIDTo, ANickNameTo.c_str(), AIsStealthily ? 1 : 0, AIsAutoReply ? 1 : 0, AHtml.c_str());
}

void TfrmRoom::DoGiveGift(int32_t AUserID, int32_t AGiftID, int32_t ACount)
{
    if (sdk::IClientEngine* e = E())
        e->SendGift(AUserID, AGiftID, ACount, "");
}

int32_t TfrmRoom::GetSealPngIndex(int32_t ASealKey)
{
    if (ASealKey <= 0 || !gSealList)
        return -1;
    if (gResModule)
        gSealList->LoadSealPng(ASealKey, gAppPath, gResModule->PngSeal);
    PSealRec rec = gSealList->FindSeal(ASealKey);
    return rec && rec->PngIndex >= 0 ? rec->PngIndex : -1;
}

void TfrmRoom::RouteChat(const std::string& AHtml, bool APublic, int32_t AMsgType)
{
    // Members' lines show their emoticons as the sender's own echo does.
    const std::string text = AMsgType != sdk::cmtNotice ? ShownChatText(ChatContext(), AHtml) : AHtml;
    const std::string line = text + "<BR>";
    const IRoomChat& chat = *chat_;
    if (APublic) {
        if ((AMsgType == sdk::cmtPublic && chat.IsMuted(TChatMute::PublicChat)) ||
            (AMsgType == sdk::cmtInOut && chat.IsMuted(TChatMute::InOut)) ||
            (AMsgType == sdk::cmtGift && chat.IsMuted(TChatMute::Gift)))
            return;
        chat_->AppendPublic(line);
    } else {
        if (AMsgType == sdk::cmtPrivate && chat.IsMuted(TChatMute::PrivateChat))
            return;
        chat_->AppendPrivate(line);
        // FIXME: the window flashes once when it is not the active one, once
        // the layer can flash a window.
    }
    DebugLog(line);
}

void TfrmRoom::PlaceWindow()
{
    const win::RECT work = win::WorkArea();
    const int workW = work.right - work.left, workH = work.bottom - work.top;
    if (win::ScreenSize().cx <= 1024) {
        SetBounds(work.left, work.top, workW, workH);
        return;
    }
    // Centred; a room opened while others show steps down and right from
    // them, so that none lies exactly over another.
    constexpr int kCascadeStep = 24;
    int left = work.left + (workW - GetWidth()) / 2, top = work.top + (workH - GetHeight()) / 2;
    auto taken = [&] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* room = dynamic_cast<TfrmRoom*>(Screen->Forms(i));
                room && room != this && room->GetVisible() && room->GetLeft() == left && room->GetTop() == top)
                return true;
        return false;
    };
    for (int tries = 0; tries < Screen->FormCount() && taken(); ++tries) {
        left += kCascadeStep;
        top += kCascadeStep;
        if (left + GetWidth() > work.right || top + GetHeight() > work.bottom) {
            left = work.left;
            top = work.top;
        }
    }
    SetBounds(left, top, GetWidth(), GetHeight());
}

// Closing the room the user is in takes them to the room highest in the
// stack, not to the hall that a click on its room list left between.
void TfrmRoom::HandOnToAnotherRoom()
{
    if (!HandleAllocated() || win::GetActiveWindow() != Handle())
        return;
    for (win::HWND h = win::GetTopWindow(0); h; h = win::GetWindow(h, win::GW_HWNDNEXT)) {
        if (h == Handle() || !win::IsWindowVisible(h) || !win::IsWindowEnabled(h))
            continue;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* room = dynamic_cast<TfrmRoom*>(Screen->Forms(i));
                room && room != this && room->HandleAllocated() && room->Handle() == h) {
                win::SetForegroundWindow(h);
                return;
            }
    }
}

// A room just opened is where the user goes on: in front, with the keys in
// its chat editor.
void TfrmRoom::ComeForward()
{
    BringToFront();
    if (HandleAllocated())
        win::SetForegroundWindow(Handle());
    frameChatView->hceChat->FocusEditor();
}

// ---- the view sink ----

sdk::HRESULT TfrmRoom::QueryInterface(const sdk::GUID& iid, void** obj)
{
    if (!obj)
        return sdk::E_POINTER;
    if (iid == sdk::IID_IInterface || iid == sdk::IID_IClientViewSink) {
        *obj = static_cast<sdk::IClientViewSink*>(this);
        return sdk::S_OK;
    }
    *obj = nullptr;
    return sdk::E_NOINTERFACE;
}

void TfrmRoom::OnChatMessage(const char* AHtml, uint8_t APublic, int32_t AMsgType)
{
    RouteChat(Text(AHtml), APublic != 0, AMsgType);
}

void TfrmRoom::OnEnterRoom(const char* ARoomName, int32_t, int32_t ARoomNo, int32_t AGold, int32_t APoints,
                           int16_t AMyRole, int32_t)
{
    SetHint("连接成功,正在加载数据...");
    const std::string nick = OwnNick();
    SetCaption(std::to_string(ARoomNo) + "房间(" + nick + ")");
    lblRoomName->SetCaption("(" + std::to_string(ARoomNo) + ")" + Text(ARoomName));
    OnMoneyChanged(AGold, APoints);
    sdk::IClientEngine* e = E();
    const sdk::TRoomInfoRec* room = e ? e->GetRoomInfo() : nullptr;
    users_->SetOwnIDs(OwnID(), room ? room->MasterID : 0);
    lbID->SetCaption(std::to_string(OwnID()));
    lbName->SetCaption(nick);
    personMicEnabled_ = false;
    roomManagerEnabled_ = AMyRole > 48;
    frameUserCtr->btnPersonMicmanager->SetEnabled(personMicEnabled_);
    frameUserCtr->btnRoomManager->SetEnabled(roomManagerEnabled_);
    // A reconnection enters again: only the first entry takes the user there.
    const bool opening = !GetVisible();
    Show();
    if (opening)
        ComeForward();
    entryTick_ = win::GetTickCount();
    tmrReConnect->SetEnabled(false);
}

void TfrmRoom::OnMoneyChanged(int32_t AGold, int32_t APoints)
{
    // Nobody has less than no gold: a negative amount from a server is its fault.
    if (AGold < 0)
        DebugLog("Money: the server sent gold " + std::to_string(AGold) + "; shown as 0");
    gold_ = std::max(AGold, 0);
    points_ = APoints;
    ShowMoney();
}

void TfrmRoom::ShowMoney()
{
    lblMoney->SetCaption("金币：" + std::to_string(gold_) + "  积分：" + std::to_string(points_));
    if (GiftPanel)
        GiftPanel->SetMoney(gold_, points_);
}

void TfrmRoom::OnEnterRoomFailed(const char* AReason)
{
    if (IRoomEntryHint* hint = RoomEntryHint())
        hint->HideHint();
    // While reconnecting the next tick simply tries again.
    if (tmrReConnect->GetEnabled())
        return;
    MessageBox(Text(AReason), "登录失败", MB_ICONERROR);
    Close();
}

void TfrmRoom::OnRollingTip(const char* AHtml) { chat_->SetTipHtml(Text(AHtml)); }

void TfrmRoom::OnRoomNote(const char* AHtml)
{
    HTMLRoomNote->SetNoteHtml(Text(AHtml));
}

void TfrmRoom::OnHornMessage(const char* AHtml)
{
    ChatHorn->AppendHtml(ShownChatText(ChatContext(), Text(AHtml)) + "<BR>");
}

void TfrmRoom::OnUserEnter(int32_t AUserID, const char* ANickName, int16_t AFaceIndex, int16_t ARole, int16_t ALevel,
                           int16_t AStar, int16_t AMicState, uint8_t AHasCamera, uint8_t AHidden, uint8_t AChatBanned,
                           int32_t ASealKey)
{
    const int16_t own = OwnRole();
    if (AHidden != 0 && own != 235 && own != 255)
        return;
    TRoomMember m;
    m.UserID = AUserID;
    m.NickName = Text(ANickName);
    m.FaceIndex = AFaceIndex;
    m.Role = ARole;
    m.Level = ALevel;
    m.Star = AStar;
    m.MicState = AMicState;
    m.HasCamera = AHasCamera;
    m.Hidden = AHidden;
    m.ChatBanned = AChatBanned;
    m.SealIndex = GetSealPngIndex(ASealKey);
    users_->AddUser(m);
}

void TfrmRoom::OnUserLeave(int32_t AUserID)
{
    users_->RemoveUser(AUserID);
    chat_->RemoveChatTarget(AUserID);
    if (GiftPanel)
        GiftPanel->RemoveRecipient(AUserID);
    personMics_.Remove(AUserID);
    RemoveFloating(AUserID);
    for (int i = 0; i < 3; ++i)
        if (frames_[i].Playing && frames_[i].UserID == AUserID)
            StopFrame(i);
}

void TfrmRoom::OnUserMicState(int32_t AUserID, int32_t, int32_t, int32_t, int16_t AMicState)
{
    users_->SetUserMic(AUserID, AMicState);
    if (AUserID != OwnID())
        return;
    if (AMicState == -1)
        personMicEnabled_ = false;
    else if (AMicState > 1)
        personMicEnabled_ = true;
    frameUserCtr->btnPersonMicmanager->SetEnabled(personMicEnabled_);
}

void TfrmRoom::OnUserRoleChanged(int32_t AUserID, int16_t ARole) { users_->SetUserRole(AUserID, ARole); }

void TfrmRoom::OnUserRenamed(int32_t AUserID, const char* ANickName, int16_t AFaceIndex)
{
    const std::string nick = Text(ANickName);
    users_->RenameUser(AUserID, nick, AFaceIndex);
    if (AUserID == OwnID()) {
        lbName->SetCaption(nick);
        if (!pendingPasswordMD5_.empty())
            loginInfo_.PasswordMD5 = pendingPasswordMD5_;
        pendingPasswordMD5_.clear();
    }
    chat_->RenameChatTarget(AUserID, nick);
    if (GiftPanel)
        GiftPanel->RenameRecipient(AUserID, nick);
    auto it = floating_.find(AUserID);
    if (it != floating_.end())
        it->second.NickName = nick;
    priMic_->Rename(AUserID, nick);
    for (int i = 0; i < 3; ++i)
        if (frames_[i].Playing && frames_[i].UserID == AUserID) {
            frames_[i].NickName = nick;
            frameAV[i]->Rename(nick);
        }
}

void TfrmRoom::OnUserDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP)
{
    ShowUserInfo(AUserID, AGiftScore, AGold, AIP);
}

void TfrmRoom::OnRoomNameChanged(int32_t ARoomNo, const char* ARoomName)
{
    lblRoomName->SetCaption("(" + std::to_string(ARoomNo) + ")" + Text(ARoomName));
}

void TfrmRoom::OnOpenVideo(uint8_t AIsSelf, int32_t AUserID, const char* ANickName, int16_t AMicKind,
                           int16_t AFrameIndex, uint32_t AIP1, uint32_t AIP2, uint16_t APort, uint32_t AToken)
{
    TRoomVideo v;
    v.Playing = true;
    v.IsSelf = AIsSelf != 0;
    v.UserID = AUserID;
    v.NickName = Text(ANickName);
    v.MicKind = AMicKind;
    v.Address = IPToStr(gNetLine != 0 && AIP2 != 0 ? AIP2 : AIP1);
    v.Port = APort;
    v.Token = AToken;
    if (AMicKind == 1) {
        // Three fixed frames; another index names none of them.
        if (AFrameIndex < 0 || AFrameIndex > 2)
            return;
        StartFrame(AFrameIndex, v);
        if (v.IsSelf)
            ownFrame_ = AFrameIndex;
    } else if (AMicKind > 1) {
        // One floating frame per member, ten at most; a refused one is not shown.
        OpenFloating(v);
    }
}

void TfrmRoom::OnCloseVideo(int32_t AUserID, int16_t AFrameIndex)
{
    if (static_cast<uint16_t>(AFrameIndex) & 0x8000u)
        RemoveFloating(AUserID);
    else if (AFrameIndex >= 0 && AFrameIndex <= 2)
        StopFrame(AFrameIndex);
}

void TfrmRoom::OnPrivateMicCut(int32_t AUserID, const char* ANickName)
{
    RemoveFloating(AUserID);
    std::string line = FormatSystemMessage("%s(%d) 主动断开了您的私麦连接。");
    line = FillFirst(FillFirst(std::move(line), "%s", Text(ANickName)), "%d", std::to_string(AUserID));
    RouteChat(line, false, sdk::cmtNotice);
}

void TfrmRoom::OnDisconnect(const char* AText, int32_t AKind)
{
    const std::string text = Text(AText);
    ResetRoom();
    if (AKind == 0) {
        LeaveRoom();
        MessageBox(text, "提示", MB_ICONINFORMATION);
        Close();
    } else if (AKind == 1) {
        RouteChat(FormatSystemMessage(text), false, sdk::cmtNotice);
        // The engine is made again from inside its own call; it allows that.
        engine_ = nullptr;
        engineHelper_->CloseInstance();
        engineHelper_->CreateInstance();
        engine_ = engineHelper_->GetClientEngine();
        if (*engine_)
            (*engine_)->SetViewSink(this);
        tmrReConnect->SetEnabled(true);
    }
}

void TfrmRoom::OnAutoReply(int32_t AFromUserID, const char* AFromNickName, int32_t)
{
    if (!chat_->AutoReply())
        return;
    const std::string reply = chat_->AutoReplyText();
    if (reply.empty())
        return;
    DoSendChat(AFromUserID, Text(AFromNickName), false, true,
               "<FONT STYLE=\"" + chat_->FontStyle() + "\">" + reply + "</FONT>");
}

void TfrmRoom::OnColorWordMessage(const char* AFromNick, const char* AToNick, const char* AText, int32_t AFromID,
                                  int32_t AToID, int16_t AFromRole, int16_t AFromLevel, int16_t AToRole,
                                  int16_t AToLevel, int32_t AFromSeal, int32_t AToSeal)
{
    if (!gColorWordManager)
        return;
    const int32_t n = GetColorWordIndex(Text(AText));
    const int at = gColorWordManager->WordList.IndexOf(std::to_string(n));
    if (at < 0)
        return;
    const auto* rec = static_cast<const TColorWordRec*>(gColorWordManager->WordList.Objects(at));
    if (!rec)
        return;
    const std::string line = FormatChatLine(ChatContext(), Text(AFromNick), Text(AToNick), rec->GetHtml(), AFromID,
                                            AToID, AFromRole, AFromLevel, AToRole, AToLevel, AFromSeal, AToSeal);
    RouteChat(line, true, sdk::cmtPublic);
}

void TfrmRoom::OnUserChatBanned(int32_t AUserID, int32_t, uint8_t ABanned)
{
    users_->SetChatBanned(AUserID, ABanned != 0);
}

void TfrmRoom::OnGiftRecord(int32_t AFromUserID, int32_t AToUserID, const char* AFromNick, const char* AToNick,
                            int32_t AGiftID, int32_t AGiftType, int32_t ACount, const char* AGiftName, int32_t ACost,
                            int32_t AGain)
{
    TRoomGiftRecord r;
    r.GiftID = AGiftID;
    r.GiftType = AGiftType;
    r.Count = ACount;
    r.GiftName = Cut(Text(AGiftName), 30);
    r.Cost = ACost;
    r.Gain = AGain;
    r.Received = AFromUserID != OwnID();
    r.OtherID = r.Received ? AFromUserID : AToUserID;
    r.OtherNick = Cut(Text(r.Received ? AFromNick : AToNick), 31);
    if (giftStatistic_) {
        giftStatistic_->Add({r.OtherID, r.OtherNick, r.GiftID, r.GiftType, r.GiftName, r.Count, r.Cost, r.Gain},
                            r.Received);
        if (myGift_ && myGift_->GetVisible())
            GiftPanelMyGift();
    }
    gifts_.push_back(std::move(r));
}

void TfrmRoom::OnPersonMicChanged(int32_t AUserID, const char* ANickName, int16_t AData1, int16_t AData2,
                                  int16_t AOperation)
{
    if (AOperation == 0)
        personMics_.Remove(AUserID);
    else if (AOperation == 1)
        personMics_.Add({AUserID, Cut(Text(ANickName), 31), AData1, AData2});
    if (personMicForm_)
        personMicForm_->SetPersonMicManage(&personMics_);
}

void TfrmRoom::btnPersonMicmanagerClick()
{
    sdk::IClientEngine* e = E();
    if (!e || e->GetMyInfo()->MicKind <= 1) {
        frameChatView->AddSystemMessage("您没有上私麦，不能查看私麦管理。");
        return;
    }
    if (!personMicForm_)
        personMicForm_ = new TfrmPersonMic(this);
    personMicForm_->OnCutPersonMic = [this](int32_t id) {
        if (sdk::IClientEngine* engine = E())
            engine->CutPersonMic(id);
    };
    personMicForm_->SetPersonMicManage(&personMics_);
    personMicForm_->Show();
}

void TfrmRoom::OnUserSealChanged(int32_t AUserID, int32_t ASealKey)
{
    users_->SetUserSeal(AUserID, GetSealPngIndex(ASealKey));
}

void TfrmRoom::OnShake()
{
    shakeCount_ = 0;
    shakeRect_ = win::RECT{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()};
    TimerShake->SetEnabled(true);
}

int32_t TfrmRoom::IsTopGift(int32_t AGiftID)
{
    return gGiftInfoManager && gGiftInfoManager->IsTopGiftByID(AGiftID) ? 1 : 0;
}

const char* TfrmRoom::GetGiftUnit(int16_t AGiftID)
{
    giftUnit_ = gGiftInfoManager ? gGiftInfoManager->GetGiftUnit(AGiftID) : std::string();
    if (giftUnit_.empty())
        giftUnit_ = "个";
    return giftUnit_.c_str();
}

void TfrmRoom::OnHideStealthRoles() { users_->HideStealthRoles(); }

// ---- form events ----

void TfrmRoom::FormShow(TObject*)
{
    lblName->SetCaption(OwnNick());
    frameChatView->LoadFont(gRoomFont);
    if (IRoomEntryHint* hint = RoomEntryHint())
        hint->HideHint();
    PlaceWindow();
}

void TfrmRoom::FormClose(TObject*, TCloseAction& Action)
{
    if (closing_) {
        Action = TCloseAction::caNone;
        return;
    }
    closing_ = true;
    HandOnToAnotherRoom();
    LeaveRoom();
    Action = TCloseAction::caFree;
    // The window is freed after this message: no reconnect and no shake
    // may start on a room that was left.
    tmrReConnect->SetEnabled(false);
    TimerShake->SetEnabled(false);
    for (int i = 0; i < 3; ++i)
        StopFrame(i);
    priMic_->Clear();
    floating_.clear();
    if (onMyGift_)
        onMyGift_(giftStatistic_.get());
}

void TfrmRoom::pnlTopMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    if (Button != TMouseButton::mbLeft || GetWindowState() != TWindowState::wsNormal || !HandleAllocated())
        return;
    win::ReleaseCapture();
    win::SendMessage(Handle(), win::WM_SYSCOMMAND, kMoveByCaption, 0);
}

void TfrmRoom::pnlTopDblClick(TObject*)
{
    const TWindowState s = SKF->GetWindowState();
    if (s == TWindowState::wsNormal)
        SKF->SetWindowState(TWindowState::wsMaximized);
    else if (s == TWindowState::wsMaximized)
        SKF->SetWindowState(TWindowState::wsNormal);
}

void TfrmRoom::ShakeStep()
{
    static thread_local std::minstd_rand rng{std::random_device{}()};
    std::uniform_int_distribution<int> step(-3, 3);
    SetBounds(GetLeft() + step(rng), GetTop() + step(rng), GetWidth(), GetHeight());
    Application->ProcessMessages();
}

void TfrmRoom::TimerShakeTimer(TObject*)
{
    if (shakeCount_ >= kShakeSteps) {
        TimerShake->SetEnabled(false);
        SetBounds(shakeRect_.left, shakeRect_.top, shakeRect_.right - shakeRect_.left,
                  shakeRect_.bottom - shakeRect_.top);
        return;
    }
    ShakeStep();
    ++shakeCount_;
}

void TfrmRoom::tmrReConnectTimer(TObject*)
{
    RouteChat(FormatSystemMessage("正在重连服务器...."), false, sdk::cmtNotice);
    ConnectRoom();
}

void TfrmRoom::ChangeFont(const std::string& AFontString)
{
    if (AFontString == gRoomFont)
        return;
    gRoomFont = AFontString;
    // Kept for the user only when the user has a settings file already.
    const std::string config = gAppPath + "Users\\" + std::to_string(OwnID()) + "\\Config.dat";
    if (!win::FileExists(config))
        return;
    TMemIniFile ini(config);
    ini.WriteString("Font", "roomfont", AFontString);
    ini.UpdateFile();
}

namespace {

bool Inside(TWinControl* AControl, win::HWND AWnd)
{
    return AControl && AControl->HandleAllocated() &&
           (AWnd == AControl->Handle() || win::IsChild(AControl->Handle(), AWnd));
}

} // namespace

bool TfrmRoom::ApplicationEventsMessage(win::MSG& Msg)
{
    if (Msg.message != win::WM_RBUTTONDOWN && Msg.message != win::WM_KEYDOWN)
        return false;
    bool handled = false;
    // A filter's failure must not cost the application its message loop.
    try {
        if (Inside(frameChatView->hceChat, Msg.hwnd))
            frameChatView->hceChat->FilterMessage(Msg, handled);
        else if (Inside(frameChatView->hcvPrivate, Msg.hwnd))
            frameChatView->hcvPrivate->FilterMessage(Msg, handled);
        else if (Inside(frameChatView->hcvPublic, Msg.hwnd))
            frameChatView->hcvPublic->FilterMessage(Msg, handled);
        else if (Inside(ChatHorn, Msg.hwnd))
            ChatHorn->FilterMessage(Msg, handled);
        else if (Inside(HTMLRoomNote, Msg.hwnd))
            HTMLRoomNote->FilterMessage(Msg, handled);
    } catch (...) {
        handled = false;
    }
    return handled;
}

// ---- the hall's factory ----

void RegisterRoomWindow()
{
    SetRoomWindowFactory([](TComponent* AOwner) -> IRoomWindow* { return new TfrmRoom(AOwner); });
    TRoomProgramWindows windows;
    windows.MakeEmotionPicker = [](const std::string& AFolder) {
        if (!frmEmotion)
            frmEmotion = new TfrmEmotion(Application, AFolder, gEmotionManager.get());
    };
    windows.MakeSimpleGift = [](TComponent* AOwner) { new TfrmSimpleGift(AOwner); };
    windows.ShowMyGift = [](TComponent* AOwner, TGiftStatistic* AStatistic) {
        if (!AStatistic || (AStatistic->GetCount(true) == 0 && AStatistic->GetCount(false) == 0))
            return;
        // The room goes away after this call: the window keeps its own copy and
        // frees itself when closed.
        auto* f = new TfrmMyGift(AOwner);
        f->ShowStatisticCopy(*AStatistic);
        f->Show();
    };
    SetRoomProgramWindows(std::move(windows));
}

// ---------------------------------------------------------------- user menu

TUserMenuOwner TfrmRoom::UserMenuOwner() const
{
    TUserMenuOwner o;
    o.UserID = OwnID();
    if (sdk::IClientEngine* e = E()) {
        o.Role = e->GetMyInfo()->Role;
        o.Level = e->GetMyInfo()->Level;
        if (const sdk::TRoomInfoRec* r = e->GetRoomInfo()) {
            o.MasterID = r->MasterID;
            o.Owner1ID = r->Owner1ID;
            o.Owner2ID = r->Owner2ID;
        }
    }
    return o;
}

void TfrmRoom::popUserListPopup(TObject*)
{
    const TUserListRec* s = UserList ? UserList->GetSelectedUser() : nullptr;
    if (!s)
        return;
    TUserMenuState state;
    for (size_t i = 0; i < miUser.size(); ++i)
        state[i].Caption = miUser[i]->Caption;
    ApplyUserMenuRights(state, UserMenuOwner(), *s);
    for (size_t i = 0; i < miUser.size(); ++i) {
        miUser[i]->Caption = state[i].Caption;
        miUser[i]->Visible = state[i].Visible;
        miUser[i]->Enabled = state[i].Enabled;
    }
}

void TfrmRoom::UserMenuClick(TUserMenuItem AItem)
{
    const TUserListRec* s = UserList ? UserList->GetSelectedUser() : nullptr;
    sdk::IClientEngine* e = E();
    if (!s || !e)
        return;
    const TUserListRec selected = *s; // a kick may free the row's record
    RunUserMenuCommand(AItem, UserMenuOwner(), selected, *e, UserMenuHooks);
}

// "id:<user>:<nick>" selects the member in the list; "rm:agree_<user>" and
// "rm:refuse_<user>" answer a private-mic request and turn that request's
// links into text.
void TfrmRoom::ChatLinkSelected(const std::string& AURL)
{
    const std::string scheme = AURL.substr(0, AURL.find(':'));
    const std::string rest = AURL.size() > 3 ? AURL.substr(3) : std::string();
    const int32_t own = OwnID();
    if (SameText(scheme, "http") || SameText(scheme, "https")) {
        // The VIP notice's link and links of the service's lines; nothing
        // else leaves the program.
        OpenURL(AURL);
    } else if (SameText(scheme, "id")) {
        const int32_t id = StrToIntDef(rest.substr(0, rest.find(':')), 0);
        if (id > 0 && id != own && UserList)
            UserList->SelectUserByID(id);
    } else if (SameText(scheme, "rm")) {
        const size_t bar = rest.find('_');
        const int32_t id = bar == std::string::npos ? 0 : StrToIntDef(rest.substr(bar + 1), 0);
        const std::string action = AnsiLowerCase(rest.substr(0, bar));
        if (id > 0 && id != own) {
            if (sdk::IClientEngine* e = E(); e && (action == "agree" || action == "refuse"))
                e->ReplyMicRequest(id, action == "agree" ? 1 : 0);
        }
        html::Document& doc = frameChatView->hcvPrivate->wb->Document();
        if (html::Node* n = doc.GetElementById("action_" + std::to_string(id))) {
            doc.RemoveAttribute(n, "id");
            doc.SetInnerText(n, doc.InnerText(n));
        }
    }
}
