// The room window's layout: the top strip with the room's name, the own id
// and nickname and the room note; below it three columns: the video frames
// and the control frame on the left, the chat frame in the centre, the
// member list, the gift panel and the horn on the right. The frame is drawn
// with the second skin, every control with the first.
//
// Parts whose controls come later (video frames, control frame, gift panel)
// are panels of their final size and place.

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/WindowName.h"
#include "Client/ClientUI/av/ControlFrame.h"
#include "Client/ClientUI/av/frameAVShow.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/HTMLRoomNote.h"
#include "Client/ClientUI/room/RoomPlainParts.h"
#include "Client/ClientUI/room/UserListPanel.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/Timer.h"
#include "platform/html/HtmlView.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"
#include "platform/components/MenuItem.h"
#include "Client/ClientUI/core/Debug.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"

#include <algorithm>

namespace {

constexpr int kTopHeight = 49;
constexpr int kLeftWidth = 187;
constexpr int kRightWidth = 250;
constexpr int kVideoWidth = 185;
constexpr int kVideoHeight = 195;
constexpr int kControlHeight = 85;
constexpr int kGiftHeight = 192;
constexpr int kHornHeight = 180;
// Near the room's least height the horn gives up rows, down to this, so that
// the member list keeps its tabs and a few members in sight.
constexpr int kLeastHornHeight = 64;
constexpr int kLeastUserListHeight = 140;

// A panel whose parts take its whole height and all but AInsetX pixels left
// and right: the room's columns are exactly as high as their parts (3 video
// frames and the control frame on the left), so the skin's border must not
// take rows from them.
class TFlushPanel : public TbsSkinPanel {
public:
    TFlushPanel(TComponent* AOwner, int AInsetX) : TbsSkinPanel(AOwner), insetX_(AInsetX) {}
    void AdjustClientRect(win::RECT& r) override { r = {insetX_, 0, GetWidth() - insetX_, GetHeight()}; }

private:
    int insetX_;
};

// Panels of one alignment are stacked by where they stand when aligned, so
// ATop (when given) puts a bottom-aligned panel in its place among them.
TbsSkinPanel* PlacePanel(TfrmRoom& F, TWinControl* AParent, const char* AName, TAlign AAlign, int AWidth,
                         int AHeight, int ATop = -1, TbsSkinPanel* AMade = nullptr)
{
    auto* p = AMade ? AMade : new TbsSkinPanel(&F);
    p->SetName(AName);
    p->SetParent(AParent);
    p->SetSkinDataName("panel");
    p->SetSkinData(ModuleSkin1());
    p->SetCaption("");
    if (AWidth > 0)
        p->SetWidth(AWidth);
    if (AHeight > 0)
        p->SetHeight(AHeight);
    if (ATop >= 0)
        p->SetTop(ATop);
    p->SetAlign(AAlign);
    return p;
}

TLabel* PlaceLabel(TfrmRoom& F, TWinControl* AParent, const char* AName, int ALeft, int ATop, const std::string& AText)
{
    auto* l = new TLabel(&F);
    l->SetName(AName);
    l->SetParent(AParent);
    l->SetBounds(ALeft, ATop, 60, 12);
    l->SetAutoSize(true);
    l->SetTransparent(true);
    l->SetCaption(AText);
    return l;
}

TbsSkinButton* PlaceButton(TfrmRoom& F, TWinControl* AParent, const char* AName, int ALeft, int ATop, int AWidth,
                           int AHeight, const char* ACaption)
{
    auto* b = new TbsSkinButton(&F);
    b->SetName(AName);
    b->SetParent(AParent);
    b->SetBounds(ALeft, ATop, AWidth, AHeight);
    b->SetSkinDataName("button");
    b->SetSkinData(ModuleSkin1());
    b->SetCaption(ACaption);
    return b;
}

// The user menu on the member list, its items in layout order with a
// separator before the gift item and before the chat-ban item.
void BuildUserMenu(TfrmRoom& F)
{
    F.popUserList = new TbsSkinPopupMenu(&F);
    F.popUserList->SetName("popUserList");
    F.popUserList->SkinData = ModuleSkin1();
    if (gResModule)
        F.popUserList->SetImages(gResModule->imgShortCut);
    static const char* const kNames[kUserMenuItems] = {
        "miAddMic", "miAddRoomManager", "miAddTmpManager", "miInquiryIP", "miDropUser", "miBlackUser",
        "miDropAndBalckUser", "miDropAndBlackIP", "miCancelPriMic", "miUserInfo", "miSelectGiveUser",
        "miGiftAttachMessage", "miSeal", "miClearSeal", "miSelectToChat", "miReqMic", "miBanChat", "miAddVIPMic"};
    static const int kImages[kUserMenuItems] = {4, -1, 6, -1, -1, -1, -1, -1, 5, 1, 0, -1, -1, -1, -1, 2, 7, -1};
    const TUserMenuState layout = UserMenuLayout();
    for (int i = 0; i < kUserMenuItems; ++i) {
        const auto item = static_cast<TUserMenuItem>(i);
        if (item == TUserMenuItem::SelectGiveUser || item == TUserMenuItem::BanChat) {
            auto* line = new TMenuItem(&F);
            line->Caption = "-";
            F.popUserList->Items()->Add(line);
        }
        auto* mi = new TMenuItem(&F);
        mi->SetName(kNames[i]);
        mi->Caption = layout[static_cast<size_t>(i)].Caption;
        mi->ImageIndex = kImages[i];
        mi->OnClick = [&F, item](TObject*) { F.UserMenuClick(item); };
        F.popUserList->Items()->Add(mi);
        F.miUser[static_cast<size_t>(i)] = mi;
    }
    F.popUserList->OnPopup = [&F](TObject* s) { F.popUserListPopup(s); };
    F.UserList->SetPopupMenu(F.popUserList);
    F.UserList->OnSelectUser = [&F](TObject*, int32_t id, const std::string& nick) {
        F.frameChatView->SelectChatTarget(id, nick);
    };
    // A double click makes the member the gift recipient (never the own row).
    F.UserList->OnSelectUserToGift = [&F](TObject*, int32_t id, const std::string& nick) {
        if (F.UserMenuHooks.SelectGiftRecipient)
            F.UserMenuHooks.SelectGiftRecipient(id, nick);
    };
    F.btnLookMe->OnClick = [&F](TObject*) { F.UserList->LocateUser(F.UserList->UserID); };
    TUserMenuHooks& h = F.UserMenuHooks;
    h.SelectChatTarget = [&F](int32_t id, const std::string& nick) {
        F.frameChatView->SelectChatTarget(id, nick);
        F.frameChatView->hceChat->FocusEditor();
    };
    h.SelectGiftRecipient = [&F](int32_t id, const std::string& nick) { F.SelectGiftRecipient(id, nick); };
    h.GiftWithMessage = [&F](int32_t id, const std::string& nick) { F.ShowGiftMessageDialog(id, nick); };
    h.Seal = [&F](int32_t id, const std::string& nick) { F.ShowSealDialog(id, nick); };
    h.ConfirmClearSeal = [&F](int32_t, const std::string&) { return F.ConfirmClearSeal(); };
}

} // namespace

void BuildRoomLayout(TfrmRoom& F)
{
    // Several rooms share one owner.
    NameWindow(F, "frmRoom");
    F.SetCaption("房间");
    F.SetClientSize(kRoomClientWidth, kRoomClientHeight);
    F.Font()->SetName("宋体");
    F.Font()->SetSize(9);
    F.OnShow = [&F](TObject* s) { F.FormShow(s); };
    F.OnClose = [&F](TObject* s, TCloseAction& a) { F.FormClose(s, a); };

    // The top strip: room name, own id and nickname, room note.
    F.pnlTop = PlacePanel(F, &F, "pnlTop", TAlign::alTop, 0, kTopHeight);
    F.pnlTop->OnMouseDown = [&F](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        F.pnlTopMouseDown(s, b, sh, x, y);
    };
    F.pnlTop->OnDblClick = [&F](TObject* s) { F.pnlTopDblClick(s); };
    F.lblRoomName = PlaceLabel(F, F.pnlTop, "lblRoomName", 12, 8, "");
    F.Label1 = PlaceLabel(F, F.pnlTop, "Label1", 12, 28, "帐号：");
    F.lbID = PlaceLabel(F, F.pnlTop, "lbID", 50, 28, "");
    F.Label2 = PlaceLabel(F, F.pnlTop, "Label2", 130, 28, "昵称：");
    F.lbName = PlaceLabel(F, F.pnlTop, "lbName", 168, 28, "");
    F.HTMLRoomNote = new THTMLRoomNote(&F);
    F.HTMLRoomNote->SetName("HTMLRoomNote");
    F.HTMLRoomNote->SetParent(F.pnlTop);
    F.HTMLRoomNote->SetDefaultFont("宋体", 12);
    F.HTMLRoomNote->SetBounds(kLeftWidth + 120, 4, kRoomClientWidth - kLeftWidth - 120 - 8, kTopHeight - 8);
    F.HTMLRoomNote->SetAnchors(akLeft | akTop | akRight);

    F.pnlRoom = PlacePanel(F, &F, "pnlRoom", TAlign::alClient, 0, 0, -1, new TFlushPanel(&F, 2));

    // Left: three video frames from the top, the control frame at the bottom.
    F.pnlLeft = PlacePanel(F, F.pnlRoom, "pnlLeft", TAlign::alLeft, kLeftWidth, 0, -1, new TFlushPanel(&F, 1));
    static const char* const kFrameNames[3] = {"frameAV1", "frameAV2", "frameAV3"};
    for (int i = 0; i < 3; ++i) {
        F.frameAV[i] = new TframeAVShow(&F);
        F.frameAV[i]->SetName(kFrameNames[i]);
        F.frameAV[i]->SetParent(F.pnlLeft);
        F.frameAV[i]->SetBounds(1, i * kVideoHeight, kVideoWidth, kVideoHeight);
    }
    F.frameUserCtr = new TframeControl(&F);
    F.frameUserCtr->SetName("frameUserCtr");
    F.frameUserCtr->SetParent(F.pnlLeft);
    F.frameUserCtr->SetAlign(TAlign::alBottom);
    F.frameUserCtr->SetHeight(kControlHeight);
    F.frameUserCtr->BringToFront(); // whole, should the column come out shorter than its parts
    // A column shorter than its parts (the room near its least height) gives
    // the videos less height each, so that the control frame below them, the
    // mic button and the volumes, stays whole and in sight.
    F.pnlLeft->OnResize = [&F](TObject*) {
        const int room = F.pnlLeft->ClientHeight() - kControlHeight;
        const int h = std::clamp(room / 3, 1, kVideoHeight);
        for (int i = 0; i < 3; ++i) F.frameAV[i]->SetBounds(1, i * h, kVideoWidth, h);
    };

    // Right: own info (hidden), member list, gift panel, horn.
    F.pnlRight = PlacePanel(F, F.pnlRoom, "pnlRight", TAlign::alRight, kRightWidth, 0);
    F.pnlUserInfo = PlacePanel(F, F.pnlRight, "pnlUserInfo", TAlign::alTop, 0, 48);
    F.pnlUserInfo->SetVisible(false);
    F.imgHead = new TImage(&F);
    F.imgHead->SetName("imgHead");
    F.imgHead->SetParent(F.pnlUserInfo);
    F.imgHead->SetBounds(4, 4, 40, 40);
    F.lblName = PlaceLabel(F, F.pnlUserInfo, "lblName", 50, 16, "");
    // The gift panel sits above the horn, which takes the bottom.
    const int columnHeight = kRoomClientHeight - kTopHeight;
    F.pnlGift = PlacePanel(F, F.pnlRight, "pnlGift", TAlign::alBottom, 0, kGiftHeight,
                           columnHeight - kHornHeight - kGiftHeight);
    F.lblMoney = PlaceLabel(F, F.pnlGift, "lblMoney", 8, 8, "");
    F.pnlHorn = PlacePanel(F, F.pnlRight, "pnlHorn", TAlign::alBottom, 0, kHornHeight, columnHeight - kHornHeight);
    F.ChatHorn = new THtmlChatView(&F);
    F.ChatHorn->SetName("ChatHorn");
    F.ChatHorn->SetParent(F.pnlHorn);
    F.ChatHorn->SetBounds(2, 2, kRightWidth - 4, kHornHeight - 32);
    F.btnModifyInfo = PlaceButton(F, F.pnlHorn, "btnModifyInfo", 12, kHornHeight - 28, 105, 24, "修改资料");
    F.btnAddCards = PlaceButton(F, F.pnlHorn, "btnAddCards", 133, kHornHeight - 28, 105, 24, "充值");
    F.pnlUserList = PlacePanel(F, F.pnlRight, "pnlUserList", TAlign::alClient, 0, 0);
    // A column shorter than its parts takes rows from the horn's view first:
    // the member list in the rest is what the room is entered for.
    F.pnlRight->OnResize = [&F](TObject*) {
        const int column = F.pnlRight->ClientHeight() - (F.pnlUserInfo->GetVisible() ? F.pnlUserInfo->GetHeight() : 0);
        const int h = std::clamp(column - F.pnlGift->GetHeight() - kLeastUserListHeight, kLeastHornHeight, kHornHeight);
        if (F.pnlHorn->GetHeight() != h)
            F.pnlHorn->SetHeight(h);
        F.ChatHorn->SetHeight(h - 32);
        F.btnModifyInfo->SetTop(h - 28);
        F.btnAddCards->SetTop(h - 28);
    };
    // The skin gives the button a face only: its caption says what it finds.
    F.btnLookMe = PlaceButton(F, F.pnlUserList, "btnLookMe", kRightWidth - 26, 2, 22, 22, "我");
    F.btnLookMe->Hint = "我在哪儿";
    F.btnLookMe->ShowHint = true;
    auto users = std::make_unique<TUserListPanel>(&F, F.pnlUserList);
    F.UserList = users.get();
    F.users_ = std::move(users);
    // The button keeps to the right end of the member tabs' strip: the
    // column's frame leaves the list narrower than the column.
    TControl* tabs = F.UserList->pcUserList;
    tabs->OnResize = [&F, tabs](TObject*) {
        F.btnLookMe->SetLeft(tabs->GetLeft() + tabs->GetWidth() - F.btnLookMe->GetWidth() - 5);
        F.btnLookMe->SetTop(tabs->GetTop() + 1);
    };
    tabs->OnResize(tabs);
    BuildUserMenu(F);

    // Centre: the chat frame.
    F.frameChatView = new TframeChatView(&F);
    F.frameChatView->SetName("frameChatView");
    F.frameChatView->SetParent(F.pnlRoom);
    F.frameChatView->SetAlign(TAlign::alClient);
    F.chat_ = std::make_unique<TRoomChatFrame>(*F.frameChatView);

    F.TimerShake = new TTimer(&F);
    F.TimerShake->SetName("TimerShake");
    F.TimerShake->SetEnabled(false);
    F.TimerShake->SetInterval(kShakeStepMs);
    F.TimerShake->SetOnTimer([&F](TObject* s) { F.TimerShakeTimer(s); });
    F.tmrReConnect = new TTimer(&F);
    F.tmrReConnect->SetName("tmrReConnect");
    F.tmrReConnect->SetEnabled(false);
    F.tmrReConnect->SetInterval(15000);
    F.tmrReConnect->SetOnTimer([&F](TObject* s) { F.tmrReConnectTimer(s); });

    // The skin frame, drawn with the second skin.
    F.SKF = new TbsSkinForm(&F);
    F.SKF->SetName("SKF");
    F.SKF->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    // The window has no system menu of the desktop's: the skinned one, with
    // the room's own items, is its system menu (caption button, right click
    // on the caption, Alt+Space).
    F.SKF->DisableSystemMenu = false;
    F.SKF->MinWidth = 800;
    F.SKF->MinHeight = 480;
    F.SKF->ClientWidth = kRoomClientWidth;
    F.SKF->ClientHeight = kRoomClientHeight;
    F.SKF->SetSkinData(gResModule ? gResModule->skinData2.get() : nullptr);
}
