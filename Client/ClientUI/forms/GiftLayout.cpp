// Layouts of the gift windows: the points exchange, the visit's gift tally
// and the cheque. Each dialog carries its skinned frame.

#include "Client/ClientUI/app/ResModule.h"
#include "Client/ClientUI/room/ExchangeMoneyForm.h"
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

// Owner and parent are separate: the form owns each control made here and so governs its lifetime,
// while the parent, which may be a panel or a tab sheet, only displays it. The name is set under
// the owner, so it must be unique across the whole form and not just within its parent.
template <class T>
T* Place(TComponent* AOwner, TWinControl* AParent, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    auto* c = new T(AOwner);
    c->SetName(AName);
    c->SetParent(AParent);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    return c;
}

// Labels share one 200 x 14 box and sit directly on the form. The result may be ignored for a
// fixed caption, since the form owns the label anyway.
TLabel* Text(TForm& F, const char* AName, int ALeft, int ATop, const std::string& ACaption)
{
    auto* l = Place<TLabel>(&F, &F, AName, ALeft, ATop, 200, 14);
    l->SetTransparent(true);
    l->SetCaption(ACaption);
    return l;
}

// Sets only the look and the 80 x 23 size; the caller attaches the click handler and any modal
// result.
TbsSkinButton* Button(TForm& F, const char* AName, int ALeft, int ATop, const char* ACaption)
{
    auto* b = Place<TbsSkinButton>(&F, &F, AName, ALeft, ATop, 80, 23);
    b->SetCaption(ACaption);
    b->SetSkinData(ModuleSkin1());
    return b;
}

TbsSkinEdit* Edit(TForm& F, const char* AName, int ALeft, int ATop, int AWidth)
{
    auto* e = Place<TbsSkinEdit>(&F, &F, AName, ALeft, ATop, AWidth, 20);
    e->SetSkinData(ModuleSkin1());
    return e;
}

// Copies the form's client size into the frame, so it must run after SetClientSize. The three
// builders call it as their last step.
TbsSkinForm* Frame(TForm& F)
{
    auto* skf = new TbsSkinForm(&F);
    skf->SetName("SKF");
    skf->SetBorderIcons(biSystemMenu);
    skf->SetShowIcon(false);
    skf->ClientWidth = F.ClientWidth();
    skf->ClientHeight = F.ClientHeight();
    skf->SetSkinData(ModuleSkin1());
    return skf;
}

// The key comes by reference, and setting it to 0 drops it. Digits, backspace and space pass, so
// the text can hold blanks: '5' is kept, while '-', '.' and Enter become 0.
void DigitsOnly(TObject*, char& AKey)
{
    if (AKey != '\b' && AKey != ' ' && (AKey < '0' || AKey > '9'))
        AKey = 0;
}

// Fills a tab sheet with a report list and its scroll bar. The bar is returned through ABar, so
// the form's own field is set before the list is linked to it.
TbsSkinListView* Table(TForm& F, TbsSkinTabSheet* ASheet, const char* AName, TbsSkinScrollBar*& ABar,
                       const char* ABarName, std::initializer_list<std::pair<const char*, int>> AColumns)
{
    ABar = Place<TbsSkinScrollBar>(&F, ASheet, ABarName, 0, 0, 19, 100);
    ABar->SetKind(TScrollBarKind::sbVertical);
    // The alignments override most of the bounds given to Place: the bar keeps its width of 19 at
    // the right edge and the list takes what remains. The heights of 100 are only starting values.
    ABar->SetAlign(TAlign::alRight);
    ABar->SetSkinDataName("vscrollbar");
    ABar->SetSkinData(ModuleSkin1());
    // The bar starts hidden; it is handed to the list below through SetVScrollBar.
    ABar->SetVisible(false);
    auto* lv = Place<TbsSkinListView>(&F, ASheet, AName, 0, 0, 100, 100);
    lv->SetAlign(TAlign::alClient);
    lv->SetViewStyle(TViewStyle::vsReport);
    lv->SetGridLines(true);
    lv->SetRowSelect(true);
    lv->SetVScrollBar(ABar);
    lv->SetSkinData(ModuleSkin1());
    bool first = true;
    for (const auto& [caption, width] : AColumns) {
        TListColumn* c = lv->AddColumn();
        c->SetCaption(caption);
        c->SetWidth(width);
        // The first column keeps its default alignment, as the Windows list view keeps its
        // leftmost column left aligned.
        if (!first) c->SetAlignment(TAlignment::taCenter);
        first = false;
    }
    return lv;
}

} // namespace

void BuildExchangeMoneyLayout(TfrmExchangeMoney& F)
{
    F.SetName("frmExchangeMoney");
    F.SetCaption("积分兑换");
    F.SetBorderStyle(TFormBorderStyle::bsDialog);
    F.SetClientSize(311, 159);
    F.Position = TPosition::poScreenCenter;
    F.Font()->SetName("宋体");
    F.Font()->SetSize(9);
    F.lbl2 = Text(F, "lbl2", 40, 33, "积分：");
    F.edtGiftExchange = Edit(F, "edtGiftExchange", 84, 30, 133);
    F.edtGiftExchange->OnKeyPress = DigitsOnly;
    // The threshold and the rate are plain caption text here and enforce nothing, so a change to
    // the exchange rule means editing these two captions as well.
    F.lbl4 = Text(F, "lbl4", 40, 66, "注意：积分大于1000才能兑换。");
    F.Label1 = Text(F, "Label1", 40, 88, "兑换率为90%");
    // The two 80-wide buttons span 60 to 140 and 170 to 250, which leaves margins of 60 and 61 in
    // the 311-wide client area.
    F.btnOK = Button(F, "btnOK", 60, 118, "确定");
    // The handler captures the form by reference. The form owns the button, so the reference holds
    // for as long as the button can be clicked.
    F.btnOK->OnClick = [&F](TObject* s) { F.btnOKClick(s); };
    F.btnCancel = Button(F, "btnCancel", 170, 118, "取消");
    // By VCL convention, Cancel lets Esc press this button and ModalResult ends a modal showing
    // with mrCancel.
    F.btnCancel->Cancel = true;
    F.btnCancel->ModalResult = mrCancel;
    F.btnCancel->OnClick = [&F](TObject* s) { F.btnCancelClick(s); };
    F.SKF = Frame(F);
}

void BuildGiveChequeLayout(TfrmGiveCheque& F)
{
    F.SetName("frmGiveCheque");
    F.SetCaption("支票");
    F.SetBorderStyle(TFormBorderStyle::bsSingle);
    F.SetClientSize(254, 243);
    F.Position = TPosition::poOwnerFormCenter;
    F.Font()->SetName("宋体");
    F.Font()->SetSize(9);
    // The amount is typed in units of 万 (10,000), as the label after the edit shows: 50 stands for
    // 500,000 and 5000 for 50,000,000. Code that reads the edit has to scale accordingly.
    Text(F, "Label1", 20, 16, "请输入支票金额：（50-5000万）");
    F.edtGiveValue = Edit(F, "edtGiveValue", 20, 36, 180);
    F.edtGiveValue->OnKeyPress = DigitsOnly;
    Text(F, "Label4", 206, 39, "万");
    Text(F, "Label2", 20, 70, "接收支票用户：");
    // Unlike the fixed captions around it, this label is kept in a field, as is lbHint, so the
    // form can change its text later.
    F.lbUser = Text(F, "lbUser", 20, 90, "用户信息");
    Text(F, "Label3", 20, 118, "请输入用户ID确认：");
    F.edtUserID = Edit(F, "edtUserID", 20, 138, 180);
    F.lbHint = Text(F, "lbHint", 20, 168, "提示");
    // Windows colour values are ordered 0x00BBGGRR, so this is red, not blue.
    F.lbHint->Font()->SetColor(0x0000FF);
    // Spans of 34 to 114 and 140 to 220 leave 34 on both sides of the 254-wide client area.
    F.btnOK = Button(F, "btnOK", 34, 200, "确认");
    F.btnOK->OnClick = [&F](TObject* s) { F.btnOKClick(s); };
    F.btnCancel = Button(F, "btnCancel", 140, 200, "取消");
    F.btnCancel->Cancel = true;
    F.btnCancel->ModalResult = mrCancel;
    F.btnCancel->OnClick = [&F](TObject* s) { F.btnCancelClick(s); };
    F.SKF = Frame(F);
}

void BuildMyGiftLayout(TfrmMyGift& F)
{
    F.SetName("frmMyGift");
    F.SetCaption("我的礼物");
    F.SetBorderStyle(TFormBorderStyle::bsDialog);
    F.SetClientSize(415, 356);
    F.Position = TPosition::poOwnerFormCenter;
    F.Font()->SetName("宋体");
    F.Font()->SetSize(9);
    // The panel leaves 8 on the left, right and top (8 + 399 + 8 = 415) and 28 below it (356 -
    // 328).
    F.bsSkinPanel1 = Place<TbsSkinPanel>(&F, &F, "bsSkinPanel1", 8, 8, 399, 320);
    F.bsSkinPanel1->SetSkinDataName("panel");
    F.bsSkinPanel1->SetSkinData(ModuleSkin1());
    F.bsSkinPanel1->SetCaption("");
    F.pcMyGift = Place<TbsSkinPageControl>(&F, F.bsSkinPanel1, "pcMyGift", 0, 0, 399, 320);
    F.pcMyGift->SetAlign(TAlign::alClient);
    F.pcMyGift->SkinDataName = "tab";
    F.pcMyGift->SetSkinData(ModuleSkin1());
    // Sheets are attached through SetPageControl instead of a parent and bounds, so they do not go
    // through Place, and the page control must exist first.
    F.tsReceiveGift = new TbsSkinTabSheet(&F);
    F.tsReceiveGift->SetName("tsReceiveGift");
    F.tsReceiveGift->SetPageControl(F.pcMyGift);
    F.tsReceiveGift->SetCaption("接收的礼物");
    // The widths add up to 375, which fits beside the 19-wide bar within the page control's 399.
    F.lvReceiveGift = Table(F, F.tsReceiveGift, "lvReceiveGift", F.sbVertical, "sbVertical",
                            {{"名称", 70}, {"赠送用户", 115}, {"数量", 50}, {"得到金币", 70}, {"得到积分", 70}});
    F.tsGiveGift = new TbsSkinTabSheet(&F);
    F.tsGiveGift->SetName("tsGiveGift");
    F.tsGiveGift->SetPageControl(F.pcMyGift);
    F.tsGiveGift->SetCaption("送出的礼物");
    // The second list needs a scroll bar with a name of its own, because both bars belong to the
    // same form.
    F.lvGiveGift = Table(F, F.tsGiveGift, "lvGiveGift", F.bsSkinScrollBar1, "bsSkinScrollBar1",
                         {{"名称", 70}, {"接收用户", 170}, {"数量", 60}, {"扣除金币", 90}});
    F.SKF = Frame(F);
}
