// The hall's layout: the top strip with the user's face, scores, search box
// and tool buttons; the navigation list on the left; the service's pages in
// the rest; the skin frame, the tray icon and its menu.

#include "Client/ClientUI/shell/HallForm.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Button.h"
#include "platform/components/Edit.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/html/HtmlView.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinExCtrls.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

namespace {

template <class T>
T* Place(TfrmHall& F, TWinControl* AParent, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    auto* c = new T(&F);
    c->SetName(AName);
    c->SetParent(AParent);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    return c;
}

TLabel* PlaceLabel(TfrmHall& F, TWinControl* AParent, const char* AName, int ALeft, int ATop, const char* ACaption)
{
    auto* l = Place<TLabel>(F, AParent, AName, ALeft, ATop, 60, 12);
    l->SetAutoSize(true);
    l->SetTransparent(true);
    l->SetCaption(ACaption);
    return l;
}

// The hall's picture buttons: the skin's picture carries the word, so the
// caption is drawn only when the button has no skin element (no usable skin
// file) and shows its default look; it never is a blank square.
TbsSkinButton* PlaceSkinButton(TfrmHall& F, TWinControl* AParent, const char* AName, const char* ASkinName,
                               int ALeft, int ATop, int AWidth, int AHeight, const char* ACaption)
{
    auto* b = Place<TbsSkinButton>(F, AParent, AName, ALeft, ATop, AWidth, AHeight);
    b->SetCaption(ACaption);
    b->OnPaint = [b](TObject*, TCanvas*, win::RECT, bool, bool, bool& drawDefault) {
        drawDefault = b->SkinElementIndex == -1;
    };
    b->SetSkinDataName(ASkinName);
    b->SetSkinData(ModuleSkin1());
    return b;
}

TbsSkinPanel* PlacePanel(TfrmHall& F, const char* AName, const char* ASkinName, TAlign AAlign, int ASize)
{
    auto* p = new TbsSkinPanel(&F);
    p->SetName(AName);
    p->SetParent(&F);
    p->SetSkinDataName(ASkinName);
    p->SetSkinData(ModuleSkin1());
    p->SetCaption("");
    if (AAlign == TAlign::alTop)
        p->SetHeight(ASize);
    else if (AAlign == TAlign::alLeft)
        p->SetWidth(ASize);
    p->SetAlign(AAlign);
    return p;
}

} // namespace

void BuildHallLayout(TfrmHall& F)
{
    constexpr int kClientWidth = 997;
    constexpr int kClientHeight = 632;
    constexpr int kTopHeight = 85;
    constexpr int kLeftWidth = 200;

    F.SetName("frmHall");
    F.SetCaption("大厅");
    F.SetClientSize(kClientWidth, kClientHeight);
    F.Font()->SetName("宋体");
    F.Font()->SetSize(9);
    F.OnShow = [&F](TObject* s) { F.FormShow(s); };
    F.OnActivate = [&F](TObject* s) { F.FormActivate(s); };
    F.OnCloseQuery = [&F](TObject* s, bool& can) { F.FormCloseQuery(s, can); };
    F.OnClose = [&F](TObject* s, TCloseAction& a) { F.FormClose(s, a); };

    // The top strip.
    F.pnlTop = PlacePanel(F, "pnlTop", "panel_hall_top", TAlign::alTop, kTopHeight);
    TWinControl* top = F.pnlTop;
    F.imgHead = Place<TImage>(F, top, "imgHead", 12, 13, 59, 59);
    F.Label3 = PlaceLabel(F, top, "Label3", 84, 14, "欢迎您：");
    F.lbName = PlaceLabel(F, top, "lbName", 140, 14, "");
    F.Label6 = PlaceLabel(F, top, "Label6", 84, 34, "等  级：");
    F.lbLevel = PlaceLabel(F, top, "lbLevel", 140, 34, "");
    F.Label4 = PlaceLabel(F, top, "Label4", 84, 54, "金  币：");
    F.lbGoldScore = PlaceLabel(F, top, "lbGoldScore", 140, 54, "");
    F.Label5 = PlaceLabel(F, top, "Label5", 230, 54, "积  分：");
    F.lbGiftScore = PlaceLabel(F, top, "lbGiftScore", 286, 54, "");
    F.btnVIP = PlaceSkinButton(F, top, "btnVIP", "toolbutton_hall_vip", 340, 10, 60, 22, "会员");

    // The search box and the hidden direct test entry.
    F.edtSearch = Place<TbsSkinEdit>(F, top, "edtSearch", 420, 52, 150, 20);
    F.edtSearch->SetSkinDataName("edit_hall_search");
    F.edtSearch->SetDefaultColor(static_cast<TColor>(0x999999));
    F.edtSearch->SetSkinData(ModuleSkin1());
    F.edtSearch->OnEnter = [&F](TObject* s) { F.edtSearchEnter(s); };
    F.edtSearch->OnExit = [&F](TObject* s) { F.edtSearchExit(s); };
    F.edtSearch->OnMouseEnter = [&F](TObject* s) { F.edtSearchMouseOver(s); };
    F.edtSearch->OnMouseLeave = [&F](TObject* s) { F.edtSearchMouseOver(s); };
    F.edtSearch->OnKeyPress = [&F](TObject* s, char& k) { F.edtSearchKeyPress(s, k); };
    F.btnSearch = PlaceSkinButton(F, top, "btnSearch", "toobutton_hall_search", 574, 50, 50, 24, "搜索");
    F.btnSearch->OnClick = [&F](TObject* s) { F.btnSearchClick(s); };
    F.edtRoomID = Place<TEdit>(F, top, "edtRoomID", 420, 14, 60, 20);
    F.edtRoomID->SetVisible(false);
    F.btnInRoom = Place<TButton>(F, top, "btnInRoom", 484, 12, 60, 24);
    F.btnInRoom->SetCaption("进房间");
    F.btnInRoom->SetVisible(false);
    F.btnInRoom->OnClick = [&F](TObject* s) { F.btnInRoomClick(s); };
    F.btnDebug = Place<TButton>(F, top, "btnDebug", 548, 12, 50, 24);
    F.btnDebug->SetCaption("调试");
    F.btnDebug->SetVisible(false);
    F.btnDebug->OnClick = [&F](TObject* s) { F.btnDebugClick(s); };

    // Tool buttons along the right edge.
    struct Tool {
        TbsSkinButton* TfrmHall::*Field;
        const char* Name;
        const char* Skin;
        const char* Caption;
        void (TfrmHall::*Click)(TObject*);
    };
    const Tool tools[] = {
        {&TfrmHall::btnHomePage, "btnHomePage", "toolbutton_hall_tool1", "首页", &TfrmHall::btnHomePageClick},
        {&TfrmHall::btnHT, "btnHT", "toolbutton_hall_tool2", "后台", &TfrmHall::btnHTClick},
        {&TfrmHall::btnExchange, "btnExchange", "toolbutton_hall_tool3", "兑换", &TfrmHall::btnExchangeClick},
        {&TfrmHall::btnAddGoldScore, "btnAddGoldScore", "toolbutton_hall_tool4", "充值", nullptr},
        {&TfrmHall::btnHelp, "btnHelp", "toolbutton_hall_tool5", "帮助", &TfrmHall::btnHelpClick},
    };
    constexpr int kToolSize = 64;
    constexpr int kToolStep = 68;
    int left = kClientWidth - 10 - kToolSize - 4 * kToolStep;
    for (const Tool& t : tools) {
        TbsSkinButton* b = PlaceSkinButton(F, top, t.Name, t.Skin, left, 10, kToolSize, kToolSize, t.Caption);
        b->SetAnchors(akTop | akRight);
        if (t.Click)
            b->OnClick = [&F, click = t.Click](TObject* s) { (F.*click)(s); };
        F.*t.Field = b;
        left += kToolStep;
    }
    // Right-anchored, the tool buttons would slide under the search button in a
    // narrow hall: those that no longer fit beside it are hidden until it widens.
    // The strip resizes before its anchored children move: place by the strip's width.
    F.pnlTop->OnResize = [&F, tools](TObject*) {
        const int limit = F.btnSearch->GetLeft() + F.btnSearch->GetWidth() + 4;
        int toolLeft = F.pnlTop->GetWidth() - 10 - kToolSize - 4 * kToolStep;
        for (const Tool& t : tools) {
            (F.*t.Field)->SetVisible(toolLeft >= limit);
            toolLeft += kToolStep;
        }
    };

    // The navigation list.
    F.pnlLeft = PlacePanel(F, "pnlLeft", "panel_hall_left", TAlign::alLeft, kLeftWidth);
    TWinControl* leftPanel = F.pnlLeft;
    const int leftHeight = kClientHeight - kTopHeight;
    F.Label1 = PlaceLabel(F, leftPanel, "Label1", 8, 6, "大厅列表");
    F.lstNavigate = Place<TbsSkinOfficeListBox>(F, leftPanel, "lstNavigate", 0, 24, kLeftWidth, leftHeight - 48);
    F.lstNavigate->SetAnchors(akLeft | akTop | akRight | akBottom);
    F.lstNavigate->SetSkinDataName("listbox_hall");
    // The rows too: the hall's element keeps the current row light, where
    // the grey online count under each title can be read.
    F.lstNavigate->ItemSkinDataName = "listbox_hall";
    F.lstNavigate->SetSkinData(ModuleSkin1());
    if (gResModule)
        F.lstNavigate->Images = gResModule->imgLstNavigation;
    // Rows as tall as the category pictures (42 x 41) with a little air.
    F.lstNavigate->SetItemHeight(46);
    // A click and the arrow keys alike select an item: the page follows.
    F.lstNavigate->OnItemClick = [&F](TObject* s) { F.lstNavigateClick(s); };
    F.Label2 = PlaceLabel(F, leftPanel, "Label2", 8, leftHeight - 18, "当前在线：");
    F.Label2->SetAnchors(akLeft | akBottom);
    F.lbCount = PlaceLabel(F, leftPanel, "lbCount", 72, leftHeight - 18, "0");
    F.lbCount->SetAnchors(akLeft | akBottom);

    // The service's pages.
    F.pnlclient = PlacePanel(F, "pnlclient", "panel", TAlign::alClient, 0);
    F.wbHall = new THtmlView(&F);
    F.wbHall->SetName("wbHall");
    F.wbHall->SetParent(F.pnlclient);
    F.wbHall->SetAlign(TAlign::alClient);
    F.wbHall->OnBeforeNavigate2 = [&F](TObject* s, const std::string& url, bool& cancel) {
        F.wbHallBeforeNavigate2(s, url, cancel);
    };

    // The skin frame.
    F.SKF = new TbsSkinForm(&F);
    F.SKF->SetName("SKF");
    F.SKF->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    F.SKF->DisableSystemMenu = true;
    F.SKF->MinWidth = 720;
    F.SKF->MinHeight = 480;
    F.SKF->ClientWidth = kClientWidth;
    F.SKF->ClientHeight = kClientHeight;
    F.SKF->OnMinimize = [&F](TObject* s) { F.SKFMinimize(s); };
    F.SKF->SetSkinData(ModuleSkin1());

    // The tray icon and its menu.
    F.bsSkinPopupMenu1 = new TbsSkinPopupMenu(&F);
    F.bsSkinPopupMenu1->SetName("bsSkinPopupMenu1");
    F.NOpen = new TMenuItem(&F);
    F.NOpen->SetName("NOpen");
    F.NOpen->Caption = "打开大厅";
    F.NOpen->OnClick = [&F](TObject* s) { F.NOpenClick(s); };
    F.bsSkinPopupMenu1->Items()->Add(F.NOpen);
    F.NExit = new TMenuItem(&F);
    F.NExit->SetName("NExit");
    F.NExit->Caption = "退出程序";
    F.NExit->OnClick = [&F](TObject* s) { F.NExitClick(s); };
    F.bsSkinPopupMenu1->Items()->Add(F.NExit);
    F.CoolTrayIconHall = new THallTrayIcon(&F);
    F.CoolTrayIconHall->SetName("CoolTrayIconHall");
    F.CoolTrayIconHall->PopupMenu = F.bsSkinPopupMenu1;
    F.CoolTrayIconHall->OnClick = [&F](TObject* s) { F.CoolTrayIconHallDblClick(s); };
    F.CoolTrayIconHall->OnMinimizeToTray = [&F](TObject* s) { F.CoolTrayIconHallMinimizeToTray(s); };
}
