// The room window's dialogs: room settings, horn and room notice, opened
// from the room's buttons and menus and answered through the engine.
#include "Client/ClientUI/room/frmRoom.h"

#include <memory>

#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/LabaForm.h"
#include "Client/ClientUI/room/MyInfoSetForm.h"
#include "Client/ClientUI/room/NotifyForm.h"
#include "Client/ClientUI/room/Reply.h"
#include "Client/ClientUI/room/ReplyEditForm.h"
#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/PopupMenu.h"
#include "Client/ClientUI/room/RoomInfoForm.h"
#include "Client/ClientUI/room/SendSystemForm.h"
#include "Client/ClientUI/room/UserInfoForm.h"
#include "platform/components/Dialogs.h"
#include "platform/components/MenuItem.h"
#include "skin/controls/bsSkinButton.h"

namespace {

// Members of these levels and above may use the horn.
constexpr int16_t kVipLevel = 1010;
constexpr int16_t kNoticeRole = 30;
constexpr int16_t kRoomManagerRole = 49;
constexpr int16_t kStaffRole = 235;

} // namespace

int16_t TfrmRoom::OwnLevel() const
{
    sdk::IClientEngine* e = E();
    return e ? e->GetMyInfo()->Level : 0;
}

void TfrmRoom::SetupDialogs()
{
    frameChatView->miLaba->OnClick = [this](TObject*) { ShowLaba(); };
    frameChatView->miNotify->OnClick = [this](TObject*) { ShowNotify(); };
    frameChatView->miSendSystem->OnClick = [this](TObject*) { ShowSendSystemMsg(); };
    btnModifyInfo->OnClick = [this](TObject*) { ShowMyInfoSet(); };
    quickReply_ = std::make_unique<TReply>(0);
    autoReply_ = std::make_unique<TReply>(1);
    FillReplyMenu(0);
    FillReplyMenu(1);
    SetupCommands();
}

void TfrmRoom::FillReplyMenu(int AKind)
{
    TReply* list = AKind == 0 ? quickReply_.get() : autoReply_.get();
    TPopupMenu* menu = AKind == 0 ? frameChatView->popShortCutReply : frameChatView->popAutoReply;
    list->FillMenu(menu);
    TMenuItem* root = menu->Items();
    const int last = root->Count() - 1;
    root->Items(last)->OnClick = [this, AKind](TObject*) { EditReplies(AKind); };
    for (int i = 0; i < last - 1; ++i) {
        TMenuItem* it = root->Items(i);
        if (AKind == 0) {
            it->OnClick = [this, i](TObject*) {
                const std::string phrase = quickReply_->GetItem(i);
                frameChatView->hceChat->SetHtml(
                    ExpandEmotionCodes(TChatTextContext{gAppPath, gFilterWords.get()}, phrase));
                frameChatView->btnSendMsgClick(nullptr);
            };
        } else {
            it->OnClick = [this, i, it](TObject*) { AutoReplyItemClick(i, it); };
        }
    }
}

void TfrmRoom::EditReplies(int AKind)
{
    TReply* list = AKind == 0 ? quickReply_.get() : autoReply_.get();
    // Another room window may have changed the file since: edit what it holds.
    list->Load();
    std::unique_ptr<TfrmReplyEdit> dlg(new TfrmReplyEdit(this));
    dlg->SetReply(list);
    if (dlg->ShowModal() == mrOk) FillReplyMenu(AKind);
}

void TfrmRoom::ShowMyInfoSet()
{
    sdk::IClientEngine* e = E();
    if (!e) return;
    const sdk::TMyUserRec& me = *e->GetMyInfo();
    auto* dlg = new TfrmMyInfoSet(this);
    dlg->OnModifyInfo = [this](const std::string& pwd, const std::string& nick, const std::string& newPwd,
                               int32_t face) { ModifyMyInfo(pwd, nick, newPwd, face); };
    dlg->Execute(me.UserID, me.FaceIndex, me.NickName.Get(), loginInfo_.PasswordMD5);
}

void TfrmRoom::ModifyMyInfo(const std::string& APwdHash, const std::string& ANickName,
                            const std::string& ANewPwdHash, int32_t AFaceIndex)
{
    sdk::IClientEngine* e = E();
    if (!e)
        return;
    // Later reconnects sign in with the new password once the service has
    // taken the change (it renames the own user then); a refused change
    // keeps the password that still works.
    pendingPasswordMD5_ = ANewPwdHash;
    e->ModifyMyInfo(APwdHash.c_str(), ANickName.c_str(), ANewPwdHash.c_str(), AFaceIndex);
}

void TfrmRoom::ShowRoomInfo()
{
    sdk::IClientEngine* e = E();
    if (!e) return;
    if (OwnRole() < kRoomManagerRole) {
        MessageBox("您不是本房间房主，不能查看房间信息！", "提示", MB_OK | MB_ICONERROR);
        return;
    }
    // The dialog works on copies; the engine gets the room's own copies of
    // what it hands back.
    const sdk::TRoomInfoRec room = *e->GetRoomInfo();
    const sdk::TRoomNoticesRec notices = *e->GetRoomNotices();
    auto* dlg = new TfrmRoomInfo(this);
    dlg->OnSaveRoomInfo = [this](const sdk::TRoomInfoRec& r, const sdk::TRoomNoticesRec& n) {
        sdk::TRoomInfoRec roomCopy = r;
        sdk::TRoomNoticesRec noticesCopy = n;
        if (sdk::IClientEngine* en = E()) en->SaveRoomInfo(&roomCopy, &noticesCopy);
    };
    dlg->Execute(room, notices, OwnLevel(), OwnRole());
}

void TfrmRoom::ShowLaba()
{
    if (OwnLevel() < kVipLevel) {
        frameChatView->AddSystemMessage("注册用户暂时无法使用此功能，请升级成VIP用户！");
        return;
    }
    if (!laba_) laba_ = new TfrmLaba(this);
    laba_->OnSendLaba = [this](const std::string& text) {
        if (sdk::IClientEngine* e = E()) e->SendHorn(text.c_str());
    };
    laba_->Show();
}

void TfrmRoom::ShowNotify()
{
    if (OwnRole() < kNoticeRole) {
        frameChatView->AddSystemMessage("您没有发送公告的权限。");
        return;
    }
    if (!notify_) notify_ = new TfrmNotify(this);
    notify_->OnSendNotify = [this](const std::string& text) {
        if (sdk::IClientEngine* e = E()) e->SendRoomNotice(text.c_str());
    };
    notify_->Show();
}

void TfrmRoom::ShowSendSystemMsg()
{
    if (OwnRole() < kStaffRole) return;
    if (!sendSystem_) sendSystem_ = new TfrmSendSystemMsg(this);
    sendSystem_->OnSendSystemMsg = [this](const std::string& text) {
        if (sdk::IClientEngine* e = E()) e->SendSystemNotice(text.c_str());
    };
    sendSystem_->Show();
}

void TfrmRoom::ShowUserInfo(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP)
{
    if (!userInfo_) userInfo_ = new TfrmUserInfo(this);
    userInfo_->Execute(AUserID, AGiftScore, AGold, AIP, users_->FindUser(AUserID));
}
