// The private-mic viewer window: the heading, the viewer list with its
// scroll bar, and "断开" below on the right.
#include "Client/ClientUI/av/PersonMicForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/av/AVDialogs.h"
#include "platform/components/Label.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/windows/bsSkinForm.h"

namespace {

constexpr int kClientWidth = 356, kClientHeight = 262;
constexpr int kListTop = 26, kListHeight = 192, kBarWidth = 16;

} // namespace

// The form's constructor calls this first, because RefreshList and btnCutPersonMicClick use
// lvPersonMic without a null check.
void BuildPersonMicLayout(TfrmPersonMic* F)
{
    TLayoutScope scope(F);
    F->SKF = SetUpAVDialog(F, "我的私麦", kClientWidth, kClientHeight);

    F->Label1 = new TLabel(F);
    F->Label1->SetName("Label1");
    F->Label1->SetParent(F);
    F->Label1->SetBounds(8, 8, 200, 12);
    F->Label1->SetAutoSize(true);
    F->Label1->SetTransparent(true);
    F->Label1->SetCaption("正在观看您私麦的用户：");

    F->lvPersonMic = new TbsSkinListView(F);
    F->lvPersonMic->SetName("lvPersonMic");
    F->lvPersonMic->SetParent(F);
    // The list is 356 - 16 - 16 = 324 wide, from 8 to 332, which is where the scroll bar starts;
    // the bar ends at 348, leaving the same margin of 8 on the right.
    F->lvPersonMic->SetBounds(8, kListTop, kClientWidth - 16 - kBarWidth, kListHeight);
    F->lvPersonMic->SetSkinData(ModuleSkin1());
    F->lvPersonMic->SetViewStyle(TViewStyle::vsReport);
    F->lvPersonMic->SetCheckboxes(true);
    F->lvPersonMic->SetGridLines(true);
    F->lvPersonMic->SetRowSelect(true);
    // The order must match RefreshList: the first column shows the row's caption, the member id
    // that btnCutPersonMicClick parses back, and the second shows the first sub-item, the
    // nickname.
    const struct {
        const char* caption;
        int width;
        TAlignment alignment;
    } columns[] = {{"用户号", 60, taLeftJustify},
                   {"昵称", 110, taLeftJustify},
                   {"等级", 60, taCenter},
                   {"连接时间", 95, taCenter}};
    for (const auto& c : columns) {
        TListColumn* col = F->lvPersonMic->AddColumn();
        col->SetCaption(c.caption);
        col->SetWidth(c.width);
        col->SetAlignment(c.alignment);
    }
    F->sbVertical = new TbsSkinScrollBar(F);
    F->sbVertical->SetName("sbVertical");
    F->sbVertical->SetParent(F);
    F->sbVertical->SetKind(TScrollBarKind::sbVertical);
    F->sbVertical->SetBounds(kClientWidth - 8 - kBarWidth, kListTop, kBarWidth, kListHeight);
    F->sbVertical->SetSkinData(ModuleSkin1());
    // Both controls must exist by now; RefreshList and the cut call SyncScrollBars after changing
    // the rows.
    F->lvPersonMic->SetVScrollBar(F->sbVertical);

    F->btnCutPersonMic = new TbsSkinButton(F);
    F->btnCutPersonMic->SetName("btnCutPersonMic");
    F->btnCutPersonMic->SetParent(F);
    // Left is 356 - 8 - 75 = 273, so the right edge meets the bar's at 348; top is 26 + 192 + 9 =
    // 227, so 10 of the 262 remain below the button.
    F->btnCutPersonMic->SetBounds(kClientWidth - 8 - 75, kListTop + kListHeight + 9, 75, 25);
    F->btnCutPersonMic->SetSkinDataName("button");
    F->btnCutPersonMic->SetSkinData(ModuleSkin1());
    F->btnCutPersonMic->SetCaption("断开");
    UseDialogFont(F->btnCutPersonMic);
    // The lambda holds F as a plain pointer; F is also the button's owner.
    F->btnCutPersonMic->OnClick = [F](TObject*) { F->btnCutPersonMicClick(); };
}
