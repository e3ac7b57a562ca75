// Layouts of the gift and seal windows: the points exchange, the visit's
// gift tally, the cheque, the seal picker and removal, the gift with a
// message and the quick gift. Each dialog carries its skinned frame.

#include "Client/ClientUI/core/Place.h"
#include "Client/ClientUI/core/WindowName.h"
#include "Client/ClientUI/core/DialogFrame.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/ExchangeMoneyForm.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/SealForm.h"
#include "libs/sdk/ChatWire.h"
#include "libs/sdk/ShopRules.h"
#include "platform/components/Image.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/data/bsUtils.h"
#include "Client/ClientUI/room/GiveChequeForm.h"
#include "Client/ClientUI/room/MyGiftForm.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/windows/bsSkinForm.h"

namespace {

// Name, caption, border, client size, place and the dialogs' font.
void Dialog(TForm& F, const char* AName, const char* ACaption, TFormBorderStyle ABorder, int AWidth, int AHeight,
            TPosition APosition = TPosition::poOwnerFormCenter)
{
    // Names, captions and sizes the window itself; the builders place the controls afterwards.
    NameWindow(F, AName);
    F.SetCaption(ACaption);
    F.SetBorderStyle(ABorder);
    F.SetClientSize(AWidth, AHeight);
    F.Position = APosition;
    F.Font()->SetName("宋体");
    F.Font()->SetSize(9);
}

// Places a label whose owner and parent are both the form. Builders drop the returned pointer for
// fixed texts and keep it in a field for labels they or the form need again.
TLabel* Text(TForm& F, const char* AName, int ALeft, int ATop, const std::string& ACaption)
{
    auto* l = Place<TLabel>(&F, &F, AName, ALeft, ATop, 200, 14);
    l->SetTransparent(true);
    l->SetCaption(ACaption);
    return l;
}

// Gives each button the same 80 by 23 size and skin but no action: the caller adds the click
// handler or modal result.
TbsSkinButton* Button(TForm& F, const char* AName, int ALeft, int ATop, const char* ACaption)
{
    auto* b = Place<TbsSkinButton>(&F, &F, AName, ALeft, ATop, 80, 23);
    b->SetCaption(ACaption);
    b->SetSkinData(ModuleSkin1());
    return b;
}

// Places a skinned box 20 pixels high. Key filters and length limits are left to the caller.
TbsSkinEdit* Edit(TForm& F, const char* AName, int ALeft, int ATop, int AWidth)
{
    auto* e = Place<TbsSkinEdit>(&F, &F, AName, ALeft, ATop, AWidth, 20);
    e->SetSkinData(ModuleSkin1());
    return e;
}


// Fills a tab sheet with a report list and its scroll bar. ABar is a reference to the form's own
// field, so the new bar is stored there while the list is returned. Columns appear in the order of
// AColumns.
TbsSkinListView* Table(TForm& F, TbsSkinTabSheet* ASheet, const char* AName, TbsSkinScrollBar*& ABar,
                       const char* ABarName, std::initializer_list<std::pair<const char*, int>> AColumns)
{
    ABar = Place<TbsSkinScrollBar>(&F, ASheet, ABarName, 0, 0, 19, 100);
    ABar->SetKind(TScrollBarKind::sbVertical);
    // Right alignment keeps the width of 19 and takes the height from the sheet; the list then
    // fills what is left through alClient, so the sizes of 100 are only starting values.
    ABar->SetAlign(TAlign::alRight);
    ABar->SetSkinDataName("vscrollbar");
    ABar->SetSkinData(ModuleSkin1());
    // The bar starts hidden and is handed to the list by SetVScrollBar below.
    ABar->SetVisible(false);
    auto* lv = Place<TbsSkinListView>(&F, ASheet, AName, 0, 0, 100, 100);
    lv->SetAlign(TAlign::alClient);
    lv->SetViewStyle(TViewStyle::vsReport);
    lv->SetGridLines(true);
    lv->SetRowSelect(true);
    lv->SetVScrollBar(ABar);
    lv->SetSkinData(ModuleSkin1());
    // The gift and the user read from the left; the figures are centred.
    int column = 0;
    for (const auto& [caption, width] : AColumns) {
        TListColumn* c = lv->AddColumn();
        c->SetCaption(caption);
        c->SetWidth(width);
        // The test uses the value before the increment, so columns 0 and 1 keep their alignment
        // and those from 2 on are centred.
        if (column++ >= 2) c->SetAlignment(TAlignment::taCenter);
    }
    return lv;
}

} // namespace

void BuildExchangeMoneyLayout(TfrmExchangeMoney& F)
{
    // The one Dialog call that passes a place: this window is centred on the screen, the others on
    // their owner.
    Dialog(F, "frmExchangeMoney", "积分兑换", TFormBorderStyle::bsDialog, 311, 159, TPosition::poScreenCenter);
    F.lbl2 = Text(F, "lbl2", 40, 33, "积分：");
    F.edtGiftExchange = Edit(F, "edtGiftExchange", 84, 30, 133);
    // Limits typing to digits, blanks and backspace; the range is not checked here.
    F.edtGiftExchange->OnKeyPress = GiftCountKeyPress;
    // The minimum is taken from the SDK constant, so the notice follows a change of the rule.
    F.lbl4 = Text(F, "lbl4", 40, 66, "注意：积分不少于" + std::to_string(sdk::kMinExchangePoints) + "才能兑换。");
    F.Label1 = Text(F, "Label1", 40, 88, sdk::ExchangeRateText());
    F.btnOK = Button(F, "btnOK", 60, 118, "确定");
    // The handler holds the form by reference. That is sound because the form owns the button and
    // so outlives it.
    F.btnOK->OnClick = [&F](TObject* s) { F.btnOKClick(s); };
    F.btnCancel = Button(F, "btnCancel", 170, 118, "取消");
    // Cancel makes Esc press this button, and ModalResult ends a modal showing with mrCancel.
    F.btnCancel->Cancel = true;
    F.btnCancel->ModalResult = mrCancel;
    F.btnCancel->OnClick = [&F](TObject* s) { F.btnCancelClick(s); };
    // In each builder that has a frame it is made last, after the controls are in place.
    F.SKF = NewDialogFrame(&F);
}

void BuildGiveChequeLayout(TfrmGiveCheque& F)
{
    Dialog(F, "frmGiveCheque", "支票", TFormBorderStyle::bsSingle, 254, 243);
    Text(F, "Label1", 20, 16, "请输入支票金额：（50-5000万）");
    F.edtGiveValue = Edit(F, "edtGiveValue", 20, 36, 180);
    F.edtGiveValue->OnKeyPress = GiftCountKeyPress;
    // The unit stands just right of the amount box, which ends at 20 + 180 = 200. The number typed
    // therefore counts ten thousands.
    Text(F, "Label4", 206, 39, "万");
    Text(F, "Label2", 20, 70, "接收支票用户：");
    F.lbUser = Text(F, "lbUser", 20, 90, "用户信息");
    Text(F, "Label3", 20, 118, "请输入用户ID确认：");
    F.edtUserID = Edit(F, "edtUserID", 20, 138, 180);
    F.lbHint = Text(F, "lbHint", 20, 168, "提示");
    // Red: the low byte of a TColor is the red part.
    F.lbHint->Font()->SetColor(0x0000FF);
    F.btnOK = Button(F, "btnOK", 34, 200, "确认");
    F.btnOK->OnClick = [&F](TObject* s) { F.btnOKClick(s); };
    F.btnCancel = Button(F, "btnCancel", 140, 200, "取消");
    F.btnCancel->Cancel = true;
    F.btnCancel->ModalResult = mrCancel;
    F.btnCancel->OnClick = [&F](TObject* s) { F.btnCancelClick(s); };
    F.SKF = NewDialogFrame(&F);
}

// Nests a panel, a page control and two sheets, each holding one Table. The panel is 399 wide,
// which leaves a margin of 8 on both sides of the 415 client width.
void BuildMyGiftLayout(TfrmMyGift& F)
{
    Dialog(F, "frmMyGift", "我的礼物", TFormBorderStyle::bsDialog, 415, 356);
    F.bsSkinPanel1 = Place<TbsSkinPanel>(&F, &F, "bsSkinPanel1", 8, 8, 399, 320);
    F.bsSkinPanel1->SetSkinDataName("panel");
    F.bsSkinPanel1->SetSkinData(ModuleSkin1());
    F.bsSkinPanel1->SetCaption("");
    F.pcMyGift = Place<TbsSkinPageControl>(&F, F.bsSkinPanel1, "pcMyGift", 0, 0, 399, 320);
    F.pcMyGift->SetAlign(TAlign::alClient);
    F.pcMyGift->SkinDataName = "tab";
    F.pcMyGift->SetSkinData(ModuleSkin1());
    // The form is the sheet's owner; SetPageControl is what makes it a page of pcMyGift.
    F.tsReceiveGift = new TbsSkinTabSheet(&F);
    F.tsReceiveGift->SetName("tsReceiveGift");
    F.tsReceiveGift->SetPageControl(F.pcMyGift);
    F.tsReceiveGift->SetCaption("接收的礼物");
    // Table also stores the new scroll bar in F.sbVertical. The widths add up to 375, which leaves
    // 24 of the panel's 399 pixels for the bar and borders.
    F.lvReceiveGift = Table(F, F.tsReceiveGift, "lvReceiveGift", F.sbVertical, "sbVertical",
                            {{"名称", 70}, {"赠送用户", 115}, {"数量", 50}, {"得到金币", 70}, {"得到积分", 70}});
    F.tsGiveGift = new TbsSkinTabSheet(&F);
    F.tsGiveGift->SetName("tsGiveGift");
    F.tsGiveGift->SetPageControl(F.pcMyGift);
    F.tsGiveGift->SetCaption("送出的礼物");
    F.lvGiveGift = Table(F, F.tsGiveGift, "lvGiveGift", F.bsSkinScrollBar1, "bsSkinScrollBar1",
                         {{"名称", 70}, {"接收用户", 170}, {"数量", 60}, {"扣除金币", 90}});
    F.SKF = NewDialogFrame(&F);
}

namespace {

// Suggestions for the drop-down, not limits: the box also takes typed counts. The gift panel has
// its own, longer list, so a change here does not reach it.
const char* const kCountItems[] = {"1",    "11",   "38",   "99",   "438",  "520", "999",
                                   "1314", "3344", "5151", "6666", "8888", "9999"};

// Builds the editable count box of both gift dialogs, starting at 1. MakeGiftCountBox brings the
// typing rules, so they are the same as in the gift panel's box.
TbsSkinComboBox* CountBox(TForm& F, TWinControl* AParent, const char* AName, int ALeft, int ATop, int AWidth)
{
    auto* c = Place<TbsSkinComboBox>(&F, AParent, AName, ALeft, ATop, AWidth, 20);
    MakeGiftCountBox(c);
    for (const char* n : kCountItems) c->Items()->Add(n);
    c->SetItemIndex(0);
    c->SetText("1");
    c->SetSkinData(ModuleSkin1());
    return c;
}

} // namespace

void BuildSealLayout(TfrmSeal& F)
{
    // The captions go by tab index and must keep step with kSealTabs: a missing one would be a
    // null pointer in SetCaption.
    static const char* const kSheets[kSealTabs] = {"鉴定", "称赞", "整蛊", "贵族", "专家鉴定"};
    Dialog(F, "frmSeal", "盖章", TFormBorderStyle::bsDialog, 441, 253);
    F.bsSkinPageControl1 = Place<TbsSkinPageControl>(&F, &F, "bsSkinPageControl1", 0, 0, 441, 253);
    F.bsSkinPageControl1->SetAlign(TAlign::alClient);
    F.bsSkinPageControl1->SkinDataName = "tab";
    F.bsSkinPageControl1->SetSkinData(ModuleSkin1());
    for (int i = 0; i < kSealTabs; ++i) {
        auto* sheet = new TbsSkinTabSheet(&F);
        sheet->SetPageControl(F.bsSkinPageControl1);
        sheet->SetCaption(kSheets[i]);
        // Sheet i and list i share the index, so code that knows the tab can reach its list
        // directly.
        F.Sheets[static_cast<size_t>(i)] = sheet;
        // Names count from 1, so tab 0 holds bsSkinListView1. The temporary string lives until the
        // whole call has ended, which keeps c_str() valid for Place.
        auto* lv = Place<TbsSkinListView>(&F, sheet, ("bsSkinListView" + std::to_string(i + 1)).c_str(), 0, 0, 100,
                                          100);
        lv->SetAlign(TAlign::alClient);
        lv->SetViewStyle(TViewStyle::vsIcon);
        lv->SetShowColumnHeaders(false);
        lv->AddColumn()->SetWidth(300);
        F.ListViews[static_cast<size_t>(i)] = lv;
    }
    F.bsSkinPageControl1->SetActivePageIndex(0);
    F.SKF = NewDialogFrame(&F);
}

void BuildClearSealLayout(TfrmClearSeal& F)
{
    Dialog(F, "frmClearSeal", "清除印章", TFormBorderStyle::bsDialog, 306, 113);
    F.lbClear = Text(F, "lbClear", 40, 30, "清除印章，您将付出10000金币！");
    // Lets the label size itself to the caption instead of staying at the 200 pixels Text gives
    // it.
    F.lbClear->SetAutoSize(true);
    F.btnOK = Button(F, "btnOK", 56, 72, "确定");
    // OK has no click handler here, only a modal result: whoever shows the dialog learns the
    // answer from mrOk or mrCancel.
    F.btnOK->ModalResult = mrOk;
    F.btnCancel = Button(F, "btnCancel", 170, 72, "取消");
    F.btnCancel->Cancel = true;
    F.btnCancel->ModalResult = mrCancel;
    F.SKF = NewDialogFrame(&F);
}

// Called by the form's constructor before FormCreate, which relies on lvGift being there.
void BuildGiftAttachMessageLayout(TfrmGiftAttachMessage& F)
{
    Dialog(F, "frmGiftAttachMessage", "赠言", TFormBorderStyle::bsDialog, 278, 344);
    Text(F, "Label1", 12, 10, "选择礼物：");
    // The list draws no bars of its own: its skinned bar stands right of it,
    // shown while the gifts overflow (five columns fit beside it).
    F.lvGift = Place<TbsSkinListView>(&F, &F, "lvGift", 12, 28, 254 - 19, 150);
    F.lvGift->SetViewStyle(TViewStyle::vsIcon);
    F.lvGift->SetShowColumnHeaders(false);
    F.lvGift->AddColumn()->SetWidth(230);
    // The bar begins at 12 + 254 - 19 = 247, where the list ends (12 + 235), and ends at 266, in
    // line with the message box below.
    F.bsSkinScrollBar1 = Place<TbsSkinScrollBar>(&F, &F, "bsSkinScrollBar1", 12 + 254 - 19, 28, 19, 150);
    F.bsSkinScrollBar1->SetKind(TScrollBarKind::sbVertical);
    F.bsSkinScrollBar1->SetSkinDataName("vscrollbar");
    F.bsSkinScrollBar1->SetSkinData(ModuleSkin1());
    F.lvGift->SetVScrollBar(F.bsSkinScrollBar1);
    Text(F, "Label5", 12, 186, "请确定赠予对象和数量：");
    Text(F, "Label2", 12, 208, "赠予用户：");
    F.lbUserTo = Text(F, "lbUserTo", 80, 208, "用户");
    Text(F, "Label4", 12, 234, "数量：");
    F.cmbNum = CountBox(F, &F, "cmbNum", 80, 231, 90);
    Text(F, "Label3", 12, 260, "添加赠言：(限20个字)");
    F.edtMessage = Edit(F, "edtMessage", 12, 278, 254);
    // The limit comes from the SDK constant while the label above states its number as plain text,
    // so a change to one needs the other.
    F.edtMessage->SetMaxLength(static_cast<int>(sdk::kMaxGiftMessageBytes));
    F.btnOK = Button(F, "btnOK", 50, 310, "发送");
    // OK carries no modal result, so btnOKClick alone decides whether the dialog closes; a refused
    // count or a failed sending leaves it open.
    F.btnOK->OnClick = [&F](TObject* s) { F.btnOKClick(s); };
    F.btnCancel = Button(F, "btnCancel", 150, 310, "取消");
    F.btnCancel->Cancel = true;
    F.btnCancel->ModalResult = mrCancel;
    // Closes the window also when it was not shown modally, where a modal result ends nothing.
    F.btnCancel->OnClick = [&F](TObject*) { F.Close(); };
    F.SKF = NewDialogFrame(&F);
}

// Sets up a small borderless popup, so it goes without Dialog and without a skinned frame and sets
// name, size and font itself.
void BuildSimpleGiftLayout(TfrmSimpleGift& F)
{
    NameWindow(F, "frmSimpleGift");
    F.SetBorderStyle(TFormBorderStyle::bsNone);
    F.SetClientSize(195, 117);
    F.SetColor(0xFCF8EE);
    F.Font()->SetName("宋体");
    F.Font()->SetSize(9);
    for (int i = 0; i < 4; ++i) {
        // Slots are 46 pixels apart: pictures start at 10, 56, 102 and 148, and the last ends at
        // 178 within the 195 of the window. Each radio box starts 6 further right, which centres
        // it under its picture to within a pixel.
        F.Images[i] = Place<TImage>(&F, &F, ("Image" + std::to_string(i + 1)).c_str(), 10 + i * 46, 16, 30, 30);
        F.Images[i]->SetStretch(true);
        // The index is captured by value, as the loop variable is gone by the time of a click;
        // ImageClick then checks the matching box.
        F.Images[i]->OnClick = [&F, i](TObject*) { F.ImageClick(i); };
        F.Radios[i] = Place<TbsSkinCheckRadioBox>(&F, &F, ("bsSkinCheckRadioBox" + std::to_string(i + 1)).c_str(),
                                                  16 + i * 46, 50, 20, 18);
        F.Radios[i]->SetRadio(true);
        // A shared group makes the four boxes exclude one another: checking one clears the rest.
        F.Radios[i]->GroupIndex = 1;
        F.Radios[i]->SetSkinData(ModuleSkin1());
    }
    F.bsSkinSpeedButton1 = Place<TbsSkinSpeedButton>(&F, &F, "bsSkinSpeedButton1", 176, 2, 17, 17);
    F.bsSkinSpeedButton1->SkinDataName = "toolbutton_close";
    F.bsSkinSpeedButton1->SetSkinData(ModuleSkin1());
    // The element is a plain button face: the cross is the data module's
    // close picture (the video frames' close button shows the same one).
    if (gResModule && gResModule->imgLstControl) {
        // The form keeps the reference object, because the button below receives only a plain
        // pointer to it.
        F.CloseImages = std::make_unique<TbsImageListRef>(gResModule->imgLstControl);
        F.bsSkinSpeedButton1->ImageList = F.CloseImages.get();
        F.bsSkinSpeedButton1->SetImageIndex(kImgClose);
    } else {
        // Without the data module's pictures a letter takes the place of the cross, so the button
        // can still be recognised.
        F.bsSkinSpeedButton1->SetCaption("x");
    }
    F.bsSkinSpeedButton1->OnClick = [&F](TObject*) { F.Close(); };
    Text(F, "Label1", 10, 84, "批量：");
    F.CbGiftNum = CountBox(F, &F, "CbGiftNum", 46, 81, 70);
    F.btnOK = Button(F, "btnOK", 122, 80, "确定");
    // At Button's usual 80 pixels it would end at 122 + 80 = 202, past the window's 195; with 60
    // it ends at 182.
    F.btnOK->SetWidth(60);
    F.btnOK->OnClick = [&F](TObject* s) { F.btnOKClick(s); };
}
