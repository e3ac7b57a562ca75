// The room window's commands: the chat frame's buttons and menus, the
// control frame's buttons, quick phrases, auto reply and coloured words.
//
// The rights here only spare the user a refused request; the room service
// checks each of them again.
#include "Client/ClientUI/room/frmRoom.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/av/ControlFrame.h"
#include "Client/ClientUI/core/Debug.h"
#include "Client/ClientUI/room/AboutForm.h"
#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/IcoInfoForm.h"
#include "Client/ClientUI/room/Reply.h"
#include "platform/components/Dialogs.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Clock.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

#include <memory>

void TfrmRoom::SetupCommands()
{
    TframeChatView& c = *frameChatView;
    c.btnSelectEmotion->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        win::GetCursorPos(&emotionPoint_);
    };
    c.btnSelectEmotion->OnClick = [this](TObject*) {
        TfrmEmotion* picker = EnsureEmotionPicker();
        picker->OnSelectEmotion = [this](const std::string& file, const std::string& group) {
            EmotionSelected(file, group);
        };
        picker->ShowAt(emotionPoint_);
    };
    c.btnBet->OnClick = [this](TObject*) {
        if (!session_->RollDice())
            VipNotice();
    };
    c.OnColorWordMenu = [this] { FillColorWordMenu(); };
    c.btnFavorites->OnClick = [this](TObject*) { session_->AddFavorite(); };
    c.OnAutoReplyButton = [this] { return AutoReplyAllowed(); };
    c.popNotify->OnPopup = [this](TObject*) { frameChatView->miSendSystem->Visible = session_->Rights().Staff; };
    c.MenuItem1->OnClick = [this](TObject*) { ShowIcoInfo(); };
    btnAddCards->OnClick = [](TObject*) { OpenWebPage(VipPageURL()); };
    frameUserCtr->btnRoomManager->OnClick = [this](TObject*) { ShowRoomInfo(); };
    FillColorWordMenu();
    // The window's system menu, with a separator and the about box appended
    // after Close. The frame would put its Close after the room's entries, so
    // the room places the frame's entries itself at each opening (the
    // caption button, a right click on the caption, Alt+Space).
    auto* sys = new TbsSkinPopupMenu(this);
    sys->SkinData = ModuleSkin1();
    aboutLine_ = new TMenuItem(this);
    aboutLine_->Caption = "-";
    sys->Items()->Add(aboutLine_);
    aboutItem_ = new TMenuItem(this);
    aboutItem_->Caption = "关于 Dravik (&A)  ";
    aboutItem_->OnClick = [this](TObject*) { ShowAbout(); };
    sys->Items()->Add(aboutItem_);
    SKF->SystemMenu = sys;
    SKF->UseDefaultSysMenu = false;
    SKF->OnSystemMenu = [this](win::RECT) { RefreshSystemMenu(); };
    SKF->OnShortCut = [this](TWMKey& key, bool&) {
        if (key.CharCode == win::VK_SPACE && win::GetKeyState(win::VK_MENU) < 0)
            RefreshSystemMenu(); // Alt+Space opens it next
    };
    RefreshSystemMenu();
}

void TfrmRoom::RefreshSystemMenu()
{
    if (!SKF || !SKF->SystemMenu || (SKF->SkinMenu() && SKF->SkinMenu()->MenuOpen))
        return; // an open menu keeps the entries it shows
    TMenuItem* items = SKF->SystemMenu->Items();
    for (int i = items->Count() - 1; i >= 0; --i)
        if (items->Items(i) != aboutLine_ && items->Items(i) != aboutItem_)
            items->Delete(i); // the entries of the last opening
    SKF->BuildDefaultSystemMenu();
    TMenuItem* standard = SKF->DefaultSystemMenu()->Items();
    while (standard->Count() > 0) {
        TMenuItem* e = standard->Items(standard->Count() - 1);
        standard->Remove(e);
        items->Insert(0, e);
    }
}

std::string TfrmRoom::VipPageURL() { return ServiceWebURL() + "buyvip/index.html"; }

void TfrmRoom::VipNotice()
{
    chat_->AddNotice("<a href=\"" + VipPageURL() + "\" target=\"_blank\">"
                     "注册用户暂时无法使用此功能，请升级成VIP用户！</a>");
}

void TfrmRoom::EmotionSelected(const std::string& AFileName, const std::string& AGroup)
{
    if (!session_->Rights().MemberEmoticons && Trim(AGroup) != "1") {
        chat_->AddNotice("您还不能发送会员表情，升级成VIP后才可以使用！");
        return;
    }
    frameChatView->hceChat->InsertImage(gAppPath + "emotions\\", AFileName);
}

void TfrmRoom::FillColorWordMenu()
{
    TPopupMenu* menu = frameChatView->popColorWord;
    if (gColorWordManager && gColorWordManager->Loaded)
        if (auto* skinned = dynamic_cast<TbsSkinPopupMenu*>(menu))
            gColorWordManager->FillPopupMenu(skinned);
    // The code names the position in the menu, whatever the catalogue's own
    // numbering.
    TMenuItem* root = menu->Items();
    for (int i = 0; i < root->Count(); ++i)
        root->Items(i)->OnClick = [this, i](TObject*) {
            frameChatView->SendText("\\ColorWord" + std::to_string(i + 1));
        };
}

bool TfrmRoom::AutoReplyAllowed()
{
    if (!session_->Rights().Vip) {
        VipNotice();
        return false;
    }
    FillReplyMenu(1);
    return true;
}

void TfrmRoom::AutoReplyItemClick(int AIndex, TMenuItem* AItem)
{
    TframeChatView& c = *frameChatView;
    // A radio item is ticked by the menu itself as it is chosen.
    if (!AItem->RadioItem)
        AItem->SetChecked(!AItem->GetChecked());
    c.AutoReply = AItem->GetChecked();
    if (c.AutoReply) {
        c.AutoReplyText = autoReply_->GetItem(AIndex);
        c.btnAutoReply->SetCaption("取消回复");
        c.btnAutoReply->Tag = 0;
    } else {
        c.btnAutoReply->SetCaption("自动回复");
        c.btnAutoReply->Tag = 1;
    }
}

void TfrmRoom::ShowAbout()
{
    // Frees itself when it closes.
    (new TfrmAbout(this))->Show();
}

void TfrmRoom::ShowIcoInfo()
{
    std::unique_ptr<TfrmIcoInfo> dlg(new TfrmIcoInfo(this));
    dlg->ShowModal();
}
