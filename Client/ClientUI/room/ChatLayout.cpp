// The layouts of the room's chat area: the font strip and the chat frame
// (rolling tip, the two chat views, the tool bar, the target list, the
// input and its send button, and the frame's menus).
//

#include "Client/ClientUI/core/Place.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/FontFrame.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/RollingTipPanel.h"
#include "platform/components/ComboBox.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Screen.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinFontComboBox.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/controls/bsSkinSplitter.h"
#include "skin/controls/bsSkinStdLabel.h"
#include "skin/data/bsSkinData.h"
#include "skin/menus/bsSkinMenus.h"

#include <algorithm>

namespace {

TbsSkinSpeedButton* ToolButton(TComponent* AOwner, TWinControl* AParent, const char* AName, const char* ASkinName,
                               int ALeft, int AWidth, const char* ACaption, const char* AHint)
{
    auto* b = Place<TbsSkinSpeedButton>(AOwner, AParent, AName, ALeft, 1, AWidth, 24);
    b->SkinDataName = ASkinName;
    b->SetSkinData(ModuleSkin1());
    b->SetFlat(true);
    b->SetCaption(ACaption);
    b->Hint = AHint;
    b->ShowHint = true;
    return b;
}

TbsSkinPanel* Panel(TComponent* AOwner, TWinControl* AParent, const char* AName, TAlign AAlign, int ASize)
{
    auto* p = new TbsSkinPanel(AOwner);
    p->SetName(AName);
    p->SetParent(AParent);
    p->SetSkinDataName("panel");
    p->SetSkinData(ModuleSkin1());
    p->SetCaption("");
    if (AAlign == TAlign::alTop || AAlign == TAlign::alBottom) p->SetHeight(ASize);
    else if (AAlign == TAlign::alLeft || AAlign == TAlign::alRight) p->SetWidth(ASize);
    p->SetAlign(AAlign);
    return p;
}

// The frame's menus are drawn by the room's skinned frame.
TPopupMenu* Menu(TComponent* AOwner, const char* AName)
{
    auto* m = new TbsSkinPopupMenu(AOwner);
    m->SetName(AName);
    m->SkinData = ModuleSkin1();
    return m;
}

TMenuItem* Item(TMenu* AMenu, const char* AName, const std::string& ACaption, TNotifyEvent AClick = nullptr)
{
    auto* it = new TMenuItem(AMenu->Owner());
    if (AName && *AName) it->SetName(AName);
    it->Caption = ACaption;
    it->OnClick = std::move(AClick);
    AMenu->Items()->Add(it);
    return it;
}

} // namespace

void BuildFontFrameLayout(TframeFont& F)
{
    // The strip stands on skinned panels: the frame takes the skin's face
    // colour instead of showing plain grey around its boxes.
    if (const TbsSkinData* skin = ModuleSkin1(); skin && !skin->Empty)
        F.SetColor(TColor(skin->SkinColors.CBtnFace));
    F.btnBold = ToolButton(&F, &F, "btnBold", "toolbutton_font_tool1", 2, 22, "B", "粗体");
    F.btnItalic = ToolButton(&F, &F, "btnItalic", "toolbutton_font_tool2", 26, 22, "I", "斜体");
    F.btnUnderline = ToolButton(&F, &F, "btnUnderline", "toolbutton_font_tool3", 50, 22, "U", "下划线");
    for (auto* b : {F.btnBold, F.btnItalic, F.btnUnderline}) b->SetCheckedMode(true);
    F.btnColor = ToolButton(&F, &F, "btnColor", "toolbutton_font_tool4", 74, 22, "A", "颜色");
    F.btnBold->OnClick = [&F](TObject* s) { F.btnBoldClick(s); };
    F.btnItalic->OnClick = [&F](TObject* s) { F.btnItalicClick(s); };
    F.btnUnderline->OnClick = [&F](TObject* s) { F.btnUnderlineClick(s); };
    F.btnColor->OnClick = [&F](TObject* s) { F.btnColorClick(s); };

    F.cmbFontName = Place<TbsSkinFontComboBox>(&F, &F, "cmbFontName", 100, 1, 180, 22);
    F.cmbFontName->SetSkinData(ModuleSkin1());
    // The box lists the families itself once its window is made; the saved
    // font is shown before that, so the same families are there from the start.
    F.cmbFontName->Items()->Assign(*Screen->Fonts());
    F.cmbFontName->OnChange = [&F](TObject* s) { F.cmbFontNameChange(s); };
    F.cmbFontSize = Place<TbsSkinComboBox>(&F, &F, "cmbFontSize", 286, 1, 60, 22);
    F.cmbFontSize->SetSkinData(ModuleSkin1());
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18"}) F.cmbFontSize->Items()->Add(s);
    F.cmbFontSize->OnChange = [&F](TObject* s) { F.cmbFontSizeChange(s); };
}

void BuildChatViewLayout(TframeChatView& F)
{
    F.SetBounds(0, 0, 575, 536);

    F.pnlTop = new TRollingTipPanel(&F);
    F.pnlTop->SetName("pnlTop");
    F.pnlTop->SetParent(&F);
    F.pnlTop->SetSkinDataName("panel");
    F.pnlTop->SetSkinData(ModuleSkin1());
    F.pnlTop->SetCaption("");
    F.pnlTop->SetHeight(64);
    F.pnlTop->SetAlign(TAlign::alTop);

    F.pnlBottom = Panel(&F, &F, "pnlBottom", TAlign::alBottom, 90);
    F.pnlCBottom = Panel(&F, &F, "pnlCBottom", TAlign::alBottom, 80);
    F.pnlCTop = Panel(&F, &F, "pnlCTop", TAlign::alClient, 0);
    // The splitter sits on the private view's upper edge (it starts aligned
    // left: the side first, then the thickness).
    F.bsSkinSplitter1 = new TbsSkinSplitter(&F);
    F.bsSkinSplitter1->SetName("bsSkinSplitter1");
    F.bsSkinSplitter1->SetParent(&F);
    F.bsSkinSplitter1->SetAlign(TAlign::alBottom);
    F.bsSkinSplitter1->SetBounds(0, F.pnlCBottom->GetTop() - 4, 575, 4);

    F.hcvPublic = Place<THtmlChatView>(&F, F.pnlCTop, "hcvPublic", 0, 0, 100, 100);
    F.hcvPublic->SetAlign(TAlign::alClient);
    F.hcvPublic->EnableScroll = true;
    F.pnlFont = Panel(&F, F.pnlCBottom, "pnlFont", TAlign::alTop, 26);
    F.frmFont = new TframeFont(&F);
    F.frmFont->SetName("frmFont");
    F.frmFont->SetParent(F.pnlFont);
    F.frmFont->SetAlign(TAlign::alClient);
    F.hcvPrivate = Place<THtmlChatView>(&F, F.pnlCBottom, "hcvPrivate", 0, 0, 100, 50);
    F.hcvPrivate->SetAlign(TAlign::alClient);

    // The tool bar.
    F.bsknpnlToolBar = Panel(&F, F.pnlBottom, "bsknpnlToolBar", TAlign::alTop, 27);
    TWinControl* bar = F.bsknpnlToolBar;
    F.btnSelectFont = ToolButton(&F, bar, "btnSelectFont", "toolbutton", 2, 36, "字体", "字体");
    F.btnSelectEmotion = ToolButton(&F, bar, "btnSelectEmotion", "toolbutton", 40, 36, "表情", "表情");
    F.btnRoomNotify = ToolButton(&F, bar, "btnRoomNotify", "toolbutton", 78, 36, "公告", "公告");
    F.btnDisScreen = ToolButton(&F, bar, "btnDisScreen", "toolbutton", 116, 36, "屏蔽", "屏蔽");
    F.btnClearScreen = ToolButton(&F, bar, "btnClearScreen", "toolbutton", 154, 36, "清屏", "清屏");
    F.btnIcoInfo = ToolButton(&F, bar, "btnIcoInfo", "toolbutton", 192, 36, "说明", "功能说明");
    F.btnBet = ToolButton(&F, bar, "btnBet", "toolbutton", 230, 36, "骰子", "骰子");
    F.btnVIPEmotion = ToolButton(&F, bar, "btnVIPEmotion", "toolbutton", 268, 36, "彩字", "彩字");
    F.btnFavorites = ToolButton(&F, bar, "btnFavorites", "toolbutton", 306, 36, "收藏", "收藏房间");
    F.bsSkinStdLabel1 = Place<TbsSkinStdLabel>(&F, bar, "bsSkinStdLabel1", 348, 6, 14, 14);
    F.bsSkinStdLabel1->SetCaption("对");
    F.ckStealthily = Place<TbsSkinCheckRadioBox>(&F, bar, "ckStealthily", 0, 0, 0, 0);
    F.ckStealthily->SetEnabled(false);
    F.cbbNickNameTo = Place<TbsSkinComboBox>(&F, bar, "cbbNickNameTo", 364, 2, 110, 22);
    // Member names in the room's own 9-point face, as the member list shows
    // them: the skin's larger font would cut a four-character name short in
    // the narrow room bar.
    {
        TFont names;
        names.SetName("宋体");
        names.SetCharset(134);
        names.SetSize(9);
        F.cbbNickNameTo->UseSkinFont = false;
        F.cbbNickNameTo->SetDefaultFont(names);
    }
    F.cbbNickNameTo->SetSkinData(ModuleSkin1());
    F.btnAutoReply = Place<TbsSkinButton>(&F, bar, "btnAutoReply", 478, 2, 60, 22);
    F.btnAutoReply->SetSkinDataName("button");
    F.btnAutoReply->SetSkinData(ModuleSkin1());
    F.btnAutoReply->SetCaption("自动回复");
    F.btnAutoReply->Tag = 1;
    F.ckScroll = Place<TbsSkinCheckRadioBox>(&F, bar, "ckScroll", 540, 4, 50, 20);
    F.ckScroll->SetSkinDataName("checkbox");
    F.ckScroll->SetSkinData(ModuleSkin1());
    F.ckScroll->SetCaption("滚屏");
    // The bar is narrower in the room than the frame's own width: the reply
    // button and the scroll box keep to its right edge and the target list
    // gives up what is missing, so that nothing is cut off. (Anchors would
    // be taken while the room is still being built, before the bar has its
    // width.)
    // Where the bar is too narrow for the tool buttons and the target line
    // side by side (the room at its least width), the target line takes a
    // row of its own below them and the bottom panel grows by that row. The
    // target list never grows past a long name's width, and the reply button
    // and the scroll box follow it.
    bar->OnResize = [&F](TObject*) {
        constexpr int kRow = 25, kToolsEnd = 344, kListMin = 60, kListMax = 160, kTail = 118;
        TWinControl* bar = F.bsknpnlToolBar;
        const int w = bar->ClientWidth();
        const bool twoRows = w < kToolsEnd + 18 + kListMin + kTail;
        const int top = twoRows ? kRow : 0;
        const int left = twoRows ? 2 : kToolsEnd + 4;
        F.bsSkinStdLabel1->SetBounds(left, top + 6, 14, 14);
        const int listLeft = left + 16;
        const int listWidth = std::clamp(w - kTail - listLeft, 40, kListMax);
        F.cbbNickNameTo->SetBounds(listLeft, top + 2, listWidth, F.cbbNickNameTo->GetHeight());
        F.btnAutoReply->SetBounds(listLeft + listWidth + 4, top + 2, 60, 22);
        F.ckScroll->SetBounds(F.btnAutoReply->GetLeft() + 62, top + 4, 50, 20);
        const int barHeight = 27 + top;
        if (bar->GetHeight() != barHeight) {
            F.pnlBottom->SetHeight(90 + top);
            bar->SetHeight(barHeight);
        }
    };
    bar->OnResize(bar);
    F.ckScroll->SetChecked(true);

    F.pnlSend = Panel(&F, F.pnlBottom, "pnlSend", TAlign::alRight, 60);
    F.btnSendMsg = Place<TbsSkinButton>(&F, F.pnlSend, "btnSendMsg", 2, 4, 56, 52);
    F.btnSendMsg->SetSkinDataName("button");
    F.btnSendMsg->SetSkinData(ModuleSkin1());
    F.btnSendMsg->SetCaption("发送");
    F.hceChat = Place<THtmlChatEdit>(&F, F.pnlBottom, "hceChat", 0, 0, 100, 60);
    F.hceChat->SetAlign(TAlign::alClient);
    // The room's session holds the line's limit; Enter leaves it to the session.
    F.hceChat->MaxLength = TRoomSession::kMaxLineBytes;
    F.hceChat->LengthOnEnter = false;

    // Menus.
    F.popClear = Menu(&F, "popClear");
    F.N1 = Item(F.popClear, "N1", "清除公聊信息", [&F](TObject* s) { F.N1Click(s); });
    F.N2 = Item(F.popClear, "N2", "清除私聊信息", [&F](TObject* s) { F.N2Click(s); });
    F.N3 = Item(F.popClear, "N3", "禁止公屏滚动", [&F](TObject* s) { F.N3Click(s); });
    F.N5 = Item(F.popClear, "N5", "禁止私屏滚动", [&F](TObject* s) { F.N5Click(s); });
    F.popIcoInfo = Menu(&F, "popIcoInfo");
    F.MenuItem1 = Item(F.popIcoInfo, "MenuItem1", "图标说明");
    F.MenuItem2 = Item(F.popIcoInfo, "MenuItem2", "我的权限");
    F.N6 = Item(F.popIcoInfo, "N6", "积分详情");
    F.N7 = Item(F.popIcoInfo, "N7", "赠送详情");
    F.popDisRecv = Menu(&F, "popDisRecv");
    auto toggle = [](TObject* s) {
        auto* it = static_cast<TMenuItem*>(s);
        it->SetChecked(!it->GetChecked());
    };
    F.miDispInOut = Item(F.popDisRecv, "miDispInOut", "屏蔽进出信息", toggle);
    F.miDispGift = Item(F.popDisRecv, "miDispGift", "屏蔽礼品信息", toggle);
    F.miDispChatPub = Item(F.popDisRecv, "miDispChatPub", "屏蔽公聊信息", toggle);
    F.miDispChatPri = Item(F.popDisRecv, "miDispChatPri", "屏蔽私聊信息", toggle);
    F.popAutoReply = Menu(&F, "popAutoReply");
    static const char* const kPhrases[] = {
        "这个妞,我把了", "大家好，很高兴见到各位！", "敝人对你的景仰之情，有如涛涛江水连绵不绝。",
        "万水千山总是情，打开视频行不行？", "甜甜一笑，小女子有礼了……", "请大家文明聊天。",
        "114，119，120，122，96315……：“警察叔叔怎么还不来呀？", "妹妹真是好可爱哟，电话几号？",
        "牙齿又在痒……想找根狗骨头咬咬……", "刷刷刷,狂刷,我就是喜欢刷"};
    F.popShortCutReply = Menu(&F, "popShortCutReply");
    F.popColorWord = Menu(&F, "popColorWord");
    for (const char* p : kPhrases) {
        Item(F.popShortCutReply, nullptr, p, [&F](TObject* s) { F.N4Click(s); });
        Item(F.popColorWord, nullptr, p);
    }
    F.popNotify = Menu(&F, "popNotify");
    F.miNotify = Item(F.popNotify, "miNotify", "房间公告");
    F.miLaba = Item(F.popNotify, "miLaba", "小喇叭");
    F.miSendSystem = Item(F.popNotify, "miSendSystem", "系统公告");

    // Events.
    F.btnSelectFont->OnClick = [&F](TObject* s) { F.btnSelectFontClick(s); };
    F.btnRoomNotify->OnClick = [&F](TObject* s) { F.btnRoomNotifyClick(s); };
    F.btnDisScreen->OnClick = [&F](TObject* s) { F.btnDisScreenClick(s); };
    F.btnClearScreen->OnClick = [&F](TObject* s) { F.btnClearScreenClick(s); };
    F.btnIcoInfo->OnClick = [&F](TObject* s) { F.btnIcoInfoClick(s); };
    F.btnVIPEmotion->OnClick = [&F](TObject* s) { F.btnVIPEmotionClick(s); };
    F.btnAutoReply->OnClick = [&F](TObject* s) { F.btnAutoReplyClick(s); };
    F.btnSendMsg->OnClick = [&F](TObject*) { F.SendInput(false); };
    // Enter in the input sends as the button does (the room may re-bind both).
    F.hceChat->OnEnterChat = [&F](TObject*) { F.SendInput(true); };
    F.ckScroll->OnClick = [&F](TObject* s) { F.ckScrollClick(s); };
    F.cbbNickNameTo->OnChange = [&F](TObject* s) { F.cbbNickNameToChange(s); };
}
