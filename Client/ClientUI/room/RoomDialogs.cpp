// The room window's dialogs: room settings, horn and room notice, opened
// from the room's buttons and menus and answered through the room's session.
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

// Connects the room's menus and buttons to its dialogs and lets each dialog send its result
// through the session. A handler hands its dialog a callback that calls session_ and returns the
// session's answer to the dialog. The windows for horn, notice, system message and user details
// are created on first use and kept in members, while the two settings dialogs and the reply
// editor are built anew at each opening. The two reply lists have to exist before FillReplyMenu
// runs, as it dereferences them.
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

// Relies on the menu FillMenu leaves behind: phrases first, then one entry that gets no handler,
// then the entry that opens the editor. With five entries, last is 4, so 0 to 2 are phrases, 3 is
// skipped and 4 edits. The handlers keep the index, not the text, so a phrase is read from the
// list when it is clicked.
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
                chat_->SendPhrase(ExpandEmotionCodes(ProgramChatContext(), quickReply_->GetItem(i)));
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
    // Only OK changes the list for the menu, so only then are the entries and their handlers built
    // again.
    if (dlg->ShowModal() == mrOk) FillReplyMenu(AKind);
}

void TfrmRoom::ShowMyInfoSet()
{
    const sdk::TMyUserRec* me = session_->Me();
    // Without an own user record there is no user ID to fill the dialog with.
    if (!me) return;
    auto* dlg = new TfrmMyInfoSet(this);
    dlg->OnModifyInfo = [this, dlg](const std::string& pwd, const std::string& nick, const std::string& newPwd,
                                    int32_t face) {
        return session_->ModifyMyInfo(pwd, nick, newPwd, face, dlg->NewPassword());
    };
    dlg->Execute(me->UserID, session_->OwnFace(), session_->OwnNick(), session_->LoginInfo().PasswordMD5);
}

void TfrmRoom::ShowRoomInfo()
{
    if (!session_->Me()) return;
    if (!session_->Rights().RoomSettings) {
        MessageBox("您不是本房间房主，不能查看房间信息！", "提示", MB_OK | MB_ICONERROR);
        return;
    }
    // The dialog works on copies.
    const sdk::TRoomInfoRec room = *session_->RoomSettings();
    const sdk::TRoomNoticesRec notices = *session_->RoomNotices();
    // Not held by a smart pointer: the dialog's FormClose answers caFree, so it frees itself on
    // closing and a second owner would delete it twice.
    auto* dlg = new TfrmRoomInfo(this);
    dlg->OnSaveRoomInfo = [this](const sdk::TRoomInfoRec& r, const sdk::TRoomNoticesRec& n) {
        return session_->SaveRoomInfo(r, n);
    };
    dlg->Execute(room, notices, session_->OwnLevel(), session_->OwnRole());
}

void TfrmRoom::ShowLaba()
{
    if (!session_->Rights().Vip) {
        chat_->AddNotice("注册用户暂时无法使用此功能，请升级成VIP用户！");
        return;
    }
    if (!laba_) laba_ = new TfrmLaba(this);
    // Set again at each opening, which is harmless as the callback is the same; the window itself
    // is reused.
    laba_->OnSendLaba = [this](const std::string& text) {
        return session_->SendHorn(text);
    };
    laba_->Show();
}

void TfrmRoom::ShowNotify()
{
    if (!session_->Rights().Notice) {
        chat_->AddNotice("您没有发送公告的权限。");
        return;
    }
    if (!notify_) notify_ = new TfrmNotify(this);
    notify_->OnSendNotify = [this](const std::string& text) {
        return session_->SendRoomNotice(text);
    };
    notify_->Show();
}

void TfrmRoom::ShowSendSystemMsg()
{
    // Refuses without a notice, as the menu shows this entry to staff only.
    if (!session_->Rights().Staff) return;
    if (!sendSystem_) sendSystem_ = new TfrmSendSystemMsg(this);
    sendSystem_->OnSendSystemMsg = [this](const std::string& text) {
        return session_->SendSystemNotice(text);
    };
    sendSystem_->Show();
}

void TfrmRoom::ShowUserInfo(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP)
{
    if (!userInfo_) userInfo_ = new TfrmUserInfo(this);
    // The window is reused, but the user is looked up at each call, so the details belong to the
    // user asked for now.
    userInfo_->Execute(AUserID, AGiftScore, AGold, AIP, users_->FindUser(AUserID));
}
