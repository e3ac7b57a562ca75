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
#include "Client/ClientUI/room/RoomInfoForm.h"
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

#include <utility>
#include <cstring>
#include <cstdlib>
#include <random>

void BuildRoomLayout(TfrmRoom& F);

namespace {

constexpr win::WPARAM kMoveByCaption = 0xF012;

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
    engines_ = std::make_unique<TLibraryEngineSource>();
    session_ = std::make_unique<TRoomSession>(*engines_, *users_, static_cast<IRoomSessionView&>(*this));
    FormCreate();
}

TfrmRoom::~TfrmRoom()
{
    if (messageHook_ >= 0)
        Application->RemoveMessageHook(messageHook_);
    // The floating frames go before the form frees what it owns.
    priMic_.reset();
    // The engine goes last, after everything that might still call it.
    session_.reset();
    engines_.reset();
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
    shakeCount_ = 0;
    SetHint("正在读取房间资源...");
    if (gSealList && gResModule && gSealList->Count() == 0)
        gSealList->LoadFromDir(gAppPath, gResModule->imgSeal);
    SetHint("正在初始化房间数据...");
    SetupRoom();
    // A damaged skin file leaves every control in its default look; only
    // the log would say why.
    if (gResModule) gResModule->TellOfUnreadableSkins();
}

void TfrmRoom::SetupRoom()
{
    priMic_ = std::make_unique<TPriMicMng>();
    priMic_->FrameWidth = frameAV[0]->GetWidth();
    priMic_->FrameHeight = frameAV[0]->GetHeight();
    for (TframeAVShow* f : frameAV)
        WireVideoFrame(f, false);
    frameUserCtr->OnMicRequest = [this](int16_t kind) { session_->RequestMic(kind); };
    frameUserCtr->btnVideoSet->OnClick = [](TObject*) { ShowAVWizard(); };
    frameUserCtr->btnPersonMicmanager->OnClick = [this](TObject*) { btnPersonMicmanagerClick(); };
    if (gColorWordManager)
        gColorWordManager->LoadFromDir(gAppPath + "ColorWord\\");
    // Without an engine the room cannot be made; the hall says so.
    if (!session_->Start())
        throw Exception("The room engine could not be created");
    SetupGifts();
    // The chat frame's lines out, its font, and the member links of both views.
    // A line goes from the frame to the session once; the frame shows why not.
    frameChatView->OnSendChat = [this](const TChatLine& line) { return session_->TrySend(line); };
    frameChatView->OnChangeFont = [this](const std::string& font) { ChangeFont(font); };
    TChatMemberActions actions;
    actions.SelectChatTarget = [this](int32_t id, const std::string& nick) { SelectChatTarget(id, nick); };
    actions.SelectGiftRecipient = [this](int32_t id, const std::string& nick) { SelectGiftRecipient(id, nick); };
    actions.LocateMember = [this](int32_t id) { LocateMember(id); };
    actions.LinkSelected = [this](const std::string& url) { ChatLinkSelected(url); };
    chat_->SetMemberActions(actions);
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

void TfrmRoom::AddRoomServer(uint32_t AIP) { session_->AddServer(AIP); }

void TfrmRoom::SetReconnectInterval(uint32_t AMs) { tmrReConnect->SetInterval(AMs); }

void TfrmRoom::EnterRoom(int32_t ARoomID, int32_t AUserID, const std::string& ARoomPassword,
                         const std::string& APasswordMD5, uint16_t APort, bool AHidden)
{
    TRoomLoginInfo login;
    login.RoomID = ARoomID;
    login.UserID = AUserID;
    login.RoomPassword = ARoomPassword;
    login.PasswordMD5 = APasswordMD5;
    login.RoomPort = APort;
    login.Hidden = AHidden ? 1 : 0;
    session_->SetLogin(login);
    ConnectRoom(false);
}

void TfrmRoom::ConnectRoom(bool AAgain)
{
    SetHint("正在连接房间服务器...");
    if (AAgain)
        session_->Reconnect();
    else
        session_->Connect();
}

namespace {

// Starts a frame on a mic holder's stream. A control that cannot start (no
// media library, no relay) leaves the frame waiting; the log says why.
void StartVideo(TframeAVShow* AFrame, const TRoomVideo& AVideo)
{
    try {
        AFrame->Start(AVideo.IsSelf, AVideo.UserID, AVideo.NickName, AVideo.MicKind, win::AnsiToWide(AVideo.Address),
                      AVideo.Port, AVideo.Token, AVideo.IsSelf ? 1 : 0);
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
        chat_->AddNotice("您拍的照片路径是: " + path);
    };
    AFrame->OnSelectUserToChat = [this](int32_t id, const std::string& nick) { SelectChatTarget(id, nick); };
    AFrame->OnSelectUserToGift = [this](int32_t id, const std::string& nick) { SelectGiftRecipient(id, nick); };
    AFrame->OnFindUserInUserList = [this](int32_t id, const std::string&) { LocateMember(id); };
    // The quick-gift window opens with its corner at the frame's gift arrow.
    AFrame->OnSelectGift = [this](win::POINT at) { ShowSimpleGift(at.x, at.y); };
    AFrame->OnGiveGift = [this](int32_t id) {
        if (gGiftInfoManager)
            session_->SendGift(id, gGiftInfoManager->GetDefaultGiftID(), gGiftInfoManager->GetDefaultGiftCount());
    };
    if (!AFloating) {
        AFrame->OnCancelMic = [this](int32_t id, const std::string&) { session_->CancelMic(id); };
        return;
    }
    // Closing the frame frees this handler too: nothing captured is read
    // after the call.
    AFrame->OnCloseVideo = [this](int32_t id) { session_->CloseFloating(id); };
}

void TfrmRoom::VideoOpened(int AFrame, const TRoomVideo& AVideo)
{
    if (AFrame == kFloatingFrame)
        OpenFloating(AVideo);
    else
        StartVideo(frameAV[AFrame], AVideo);
}

void TfrmRoom::VideoClosed(int AFrame, int32_t AUserID)
{
    if (AFrame == kFloatingFrame)
        priMic_->Remove(AUserID);
    else
        StopVideo(frameAV[AFrame]);
}

void TfrmRoom::OpenFloating(const TRoomVideo& AVideo)
{
    // Named after its holder (his id as the service sent it, read unsigned so
    // that no id makes a name the name check refuses); a name already taken
    // leaves it nameless.
    const std::string name = "f" + std::to_string(static_cast<uint32_t>(AVideo.UserID));
    auto* frame = new TframeAVShow(FindComponent(name) ? nullptr : this);
    if (frame->Owner())
        frame->SetName(name);
    frame->SetVisible(false);
    frame->SetParent(this);
    frame->SetBounds(0, 0, frameAV[0]->GetWidth(), frameAV[0]->GetHeight());
    frame->MakeFloating();
    WireVideoFrame(frame, true);
    // The session keeps to the slots' number and one frame per member.
    const int32_t slot = priMic_->Add(AVideo.UserID, frame);
    if (slot < 0) {
        delete frame;
        return;
    }
    frame->SetBounds(priMic_->GetSlotLeft(slot), priMic_->GetSlotTop(slot), frame->GetWidth(), frame->GetHeight());
    frame->SetVisible(true);
    frame->BringToFront();
    StartVideo(frame, AVideo);
}

void TfrmRoom::RouteChat(const std::string& AHtml, bool APublic, int32_t AMsgType, TLineLinks ALinks)
{
    // Members' lines show their emoticons as the sender's own echo does.
    const std::string text = AMsgType != sdk::cmtNotice ? ShownChatText(ProgramChatContext(), AHtml) : AHtml;
    const std::string line = text + "<BR>";
    const IRoomChat& chat = *chat_;
    if (APublic) {
        if ((AMsgType == sdk::cmtPublic && chat.IsMuted(TChatMute::PublicChat)) ||
            (AMsgType == sdk::cmtInOut && chat.IsMuted(TChatMute::InOut)) ||
            (AMsgType == sdk::cmtGift && chat.IsMuted(TChatMute::Gift)))
            return;
        chat_->AppendPublic(line, ALinks);
    } else {
        if (AMsgType == sdk::cmtPrivate && chat.IsMuted(TChatMute::PrivateChat))
            return;
        chat_->AppendPrivate(line, ALinks);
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

// ---- what the session tells ----

void TfrmRoom::Entered(const std::string& ARoomName, int32_t ARoomNo, bool AFirst)
{
    SetHint("连接成功,正在加载数据...");
    roomNo_ = ARoomNo;
    ShowOwnName(session_->OwnNick());
    lblRoomName->SetCaption("(" + std::to_string(ARoomNo) + ")" + ARoomName);
    lbID->SetCaption(std::to_string(OwnID()));
    // A reconnection enters again: only the first entry takes the user there.
    Show();
    if (AFirst)
        ComeForward();
    tmrReConnect->SetEnabled(false);
}

void TfrmRoom::ButtonsChanged()
{
    frameUserCtr->btnPersonMicmanager->SetEnabled(session_->PersonMicButton());
    frameUserCtr->btnRoomManager->SetEnabled(session_->RoomManagerButton());
}

void TfrmRoom::MoneyChanged(int32_t AGold, int32_t APoints)
{
    ShowMoney();
    if (onMoneyChanged_)
        onMoneyChanged_(AGold, APoints);
}

void TfrmRoom::TakeAccount(const TOwnAccount& AAccount)
{
    session_->TakeAccount(AAccount.NickName, AAccount.FaceIndex, AAccount.PasswordMD5);
    ShowOwnName(AAccount.NickName);
}

void TfrmRoom::ShowOwnName(const std::string& ANickName)
{
    SetCaption(std::to_string(roomNo_) + "房间(" + ANickName + ")");
    lbName->SetCaption(ANickName);
    lblName->SetCaption(ANickName);
}

void TfrmRoom::ShowMoney()
{
    const int32_t gold = session_->Gold(), points = session_->Points();
    lblMoney->SetCaption("金币：" + std::to_string(gold) + "  积分：" + std::to_string(points));
    if (GiftPanel)
        GiftPanel->SetMoney(gold, points);
}

void TfrmRoom::EntryRefused(const std::string& AReason, bool AFinal)
{
    if (IRoomEntryHint* hint = RoomEntryHint())
        hint->HideHint();
    // While reconnecting the next tick tries again; the room says why this
    // one was refused.
    if (!AFinal) {
        RouteChat(FormatSystemMessage(AReason), false, sdk::cmtNotice, TLineLinks::None);
        return;
    }
    MessageBox(AReason, "登录失败", MB_ICONERROR);
    Close();
}

void TfrmRoom::ChatLine(const std::string& AHtml, bool APublic, int32_t AMsgType)
{
    // The service's lines: only the links it wrote act; a notice is someone's
    // text (the welcome, a staff notice) and carries none.
    RouteChat(AHtml, APublic, AMsgType, AMsgType == sdk::cmtNotice ? TLineLinks::None : TLineLinks::Service);
}

void TfrmRoom::TipChanged(const std::string& AHtml) { chat_->SetTipHtml(AHtml); }

void TfrmRoom::NoteChanged(const std::string& AHtml) { HTMLRoomNote->SetNoteHtml(AHtml); }

void TfrmRoom::HornLine(const std::string& AHtml)
{
    ChatHorn->AppendHtml(ShownChatText(ProgramChatContext(), AHtml) + "<BR>", TLineLinks::Service);
}

void TfrmRoom::SendRefused(const TSendResult& AResult) { frameChatView->ShowRefusal(AResult); }

void TfrmRoom::MemberLeft(int32_t AUserID)
{
    chat_->RemoveChatTarget(AUserID);
    if (GiftPanel)
        GiftPanel->RemoveRecipient(AUserID);
}

void TfrmRoom::MemberRenamed(int32_t AUserID, const std::string& ANickName)
{
    if (AUserID == OwnID()) {
        // The service took a profile change: the hall and the other rooms
        // show it too, and sign in with the password it changed (only this
        // room's own change carries one).
        ShowOwnName(ANickName);
        const TRoomMember* me = users_->FindUser(AUserID);
        if (onAccountChanged_)
            onAccountChanged_(TOwnAccount{ANickName, me ? me->FaceIndex : int16_t(0),
                                          session_->ConfirmedPasswordMD5(), session_->TakeConfirmedPassword()});
    }
    chat_->RenameChatTarget(AUserID, ANickName);
    if (GiftPanel)
        GiftPanel->RenameRecipient(AUserID, ANickName);
    priMic_->Rename(AUserID, ANickName);
    const auto& frames = session_->Frames();
    for (int i = 0; i < kRoomFixedFrames; ++i)
        if (frames[i].Playing && frames[i].UserID == AUserID)
            frameAV[i]->Rename(ANickName);
}

void TfrmRoom::MemberDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP)
{
    ShowUserInfo(AUserID, AGiftScore, AGold, AIP);
}

void TfrmRoom::RoomRenamed(int32_t ARoomNo, const std::string& ARoomName)
{
    lblRoomName->SetCaption("(" + std::to_string(ARoomNo) + ")" + ARoomName);
}

void TfrmRoom::Disconnected(const std::string& AText, bool AFinal)
{
    if (AFinal) {
        MessageBox(AText, "提示", MB_ICONINFORMATION);
        Close();
        return;
    }
    // The service's words: shown, never acting.
    RouteChat(FormatSystemMessage(AText), false, sdk::cmtNotice, TLineLinks::None);
    tmrReConnect->SetEnabled(true);
}

void TfrmRoom::AutoReplyAsked(int32_t AFromUserID, const std::string& AFromNickName)
{
    if (!chat_->AutoReply())
        return;
    const std::string reply = chat_->AutoReplyText();
    if (reply.empty())
        return;
    session_->SendAutoReply(AFromUserID, AFromNickName, "<FONT STYLE=\"" + chat_->FontStyle() + "\">" + reply + "</FONT>");
}

void TfrmRoom::GiftRecorded(const TRoomGiftRecord&)
{
    if (myGift_ && myGift_->GetVisible())
        GiftPanelMyGift();
}

void TfrmRoom::PersonMicsChanged()
{
    if (personMicForm_)
        personMicForm_->SetPersonMicManage(&session_->PersonMics());
}

void TfrmRoom::btnPersonMicmanagerClick()
{
    if (!session_->Rights().PersonMicViewers) {
        chat_->AddNotice("您没有上私麦，不能查看私麦管理。");
        return;
    }
    if (!personMicForm_)
        personMicForm_ = new TfrmPersonMic(this);
    personMicForm_->OnCutPersonMic = [this](int32_t id) { session_->CutPersonMic(id); };
    personMicForm_->SetPersonMicManage(&session_->PersonMics());
    personMicForm_->Show();
}

void TfrmRoom::Shaken()
{
    shakeCount_ = 0;
    shakeRect_ = win::RECT{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()};
    TimerShake->SetEnabled(true);
}

// ---- form events ----

void TfrmRoom::FormShow(TObject*)
{
    lblName->SetCaption(session_->OwnNick());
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
    Action = TCloseAction::caFree;
    // A room that refused to close would stay on screen dead and count as
    // open for ever: each step runs whatever an earlier one threw, the
    // window is freed after this message, and what went wrong is logged.
    const auto step = [this](const std::function<void()>& AStep) {
        try {
            AStep();
        } catch (...) {
            Application->HandleException(this);
        }
    };
    step([this] { HandOnToAnotherRoom(); });
    step([this] { session_->Close(); });
    // No reconnect and no shake may start on a room that was left.
    step([this] { tmrReConnect->SetEnabled(false); });
    step([this] { TimerShake->SetEnabled(false); });
    step([this] { priMic_->Clear(); });
    step([this] {
        if (onMyGift_)
            onMyGift_(&session_->GiftStatistic());
    });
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
    RouteChat(FormatSystemMessage("正在重连服务器...."), false, sdk::cmtNotice, TLineLinks::Program);
    ConnectRoom(true);
}

void TfrmRoom::ChangeFont(const std::string& AFontString)
{
    if (AFontString == gRoomFont)
        return;
    gRoomFont = AFontString;
    // Kept for the user only when the user has a settings file already.
    const std::string config = UserConfigFile(std::to_string(OwnID()));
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

TUserMenuOwner TfrmRoom::UserMenuOwner() const { return session_->MenuOwner(); }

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
    if (!s)
        return;
    const TUserListRec selected = *s; // a kick may free the row's record
    session_->RunUserMenu(AItem, selected, UserMenuHooks);
}

// What the video frames, the chat views' member links and the member list
// do with a member they point at; the own user is never a target.
void TfrmRoom::SelectChatTarget(int32_t AUserID, const std::string& ANickName)
{
    if (AUserID != OwnID())
        frameChatView->SelectChatTarget(AUserID, ANickName);
}

void TfrmRoom::SelectGiftRecipient(int32_t AUserID, const std::string& ANickName)
{
    if (AUserID != OwnID() && GiftPanel)
        GiftPanel->SelectRecipient(AUserID, ANickName);
}

void TfrmRoom::LocateMember(int32_t AUserID)
{
    if (UserList)
        UserList->LocateUser(AUserID);
}

// "id:<user>:<nick>" selects the member in the list; "rm:agree_<user>" and
// "rm:refuse_<user>" answer a private-mic request and turn that request's
// links into text; the VIP notice's page opens in the browser. Any other
// address opens nothing.
void TfrmRoom::ChatLinkSelected(const std::string& AURL)
{
    const std::string scheme = AURL.substr(0, AURL.find(':'));
    const std::string rest = AURL.size() > 3 ? AURL.substr(3) : std::string();
    const int32_t own = OwnID();
    if (AURL == VipPageURL()) {
        // The VIP notice's link. A web link in what others wrote opens
        // nothing: one click must not take a member to a stranger's page.
        OpenWebPage(AURL);
    } else if (SameText(scheme, "id")) {
        const int32_t id = StrToIntDef(rest.substr(0, rest.find(':')), 0);
        if (id > 0 && id != own && UserList)
            UserList->SelectUserByID(id);
    } else if (SameText(scheme, "rm")) {
        const size_t bar = rest.find('_');
        const int32_t id = bar == std::string::npos ? 0 : StrToIntDef(rest.substr(bar + 1), 0);
        const std::string action = AnsiLowerCase(rest.substr(0, bar));
        if (action == "agree" || action == "refuse")
            session_->ReplyMicRequest(id, action == "agree");
        chat_->SettleMicRequest(id);
    }
}
