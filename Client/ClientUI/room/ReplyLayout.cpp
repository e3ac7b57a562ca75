// The layouts of the phrase editor (the phrase list over its buttons) and
// of its one-phrase input (the hint, the editor, the buttons).
#include "Client/ClientUI/room/ReplyEditForm.h"
#include "Client/ClientUI/room/ReplyInputForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/Timer.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"
#include "Client/ClientUI/core/DialogFrame.h"

namespace {

// AResult is what ShowModal returns after a click on the button. With 0 the click leaves the
// dialog open and only runs OnClick, which the list-editing buttons need.
TbsSkinButton* Button(TForm* F, const char* AName, int ALeft, int ATop, const char* ACaption, int AResult)
{
    auto* b = new TbsSkinButton(F);
    b->SetName(AName);
    b->SetParent(F);
    b->SetBounds(ALeft, ATop, 75, 25);
    b->SetSkinData(ModuleSkin1());
    b->SetCaption(ACaption);
    b->ModalResult = AResult;
    return b;
}

// Both dialogs put their main control in such a panel and align it to fill the client area, so the
// bounds given here also set the size of the list or the editor.
TbsSkinPanel* MainPanel(TForm* F, int ALeft, int ATop, int AWidth, int AHeight)
{
    auto* p = new TbsSkinPanel(F);
    p->SetName("pnlMain");
    p->SetParent(F);
    p->SetBounds(ALeft, ATop, AWidth, AHeight);
    p->SetSkinDataName("panel");
    p->SetSkinData(ModuleSkin1());
    p->SetCaption("");
    return p;
}

} // namespace

// The panel ends at 8 + 220 = 228, the buttons start at 240 and end at 265, which leaves 8 of the
// 273 pixels below them. A change to the client size means moving these by hand.
void BuildReplyEditLayout(TfrmReplyEdit* F)
{
    TLayoutScope scope(F);
    F->SetCaption("编辑常用语");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(429, 273);
    F->Position = TPosition::poOwnerFormCenter;
    // Made before the controls, as in the profile dialog, because the frame makes the window
    // again.
    F->SKF = NewDialogFrame(F);

    F->pnlMain = MainPanel(F, 8, 8, 413, 220);
    F->lvReply = new TbsSkinListView(F);
    F->lvReply->SetName("lvReply");
    F->lvReply->SkinDataName = "listbox";
    F->lvReply->SetSkinData(ModuleSkin1());
    F->lvReply->SetParent(F->pnlMain);
    F->lvReply->SetAlign(TAlign::alClient);
    F->lvReply->SetViewStyle(TViewStyle::vsReport);
    // The list has a single column and no header row, so its caption "Content" is not seen. Report
    // style still needs the column to show the phrases.
    F->lvReply->SetShowColumnHeaders(false);
    F->lvReply->SetRowSelect(true);
    TListColumn* col = F->lvReply->AddColumn();
    col->SetCaption("Content");
    col->SetWidth(400);

    F->btnAdd = Button(F, "btnAdd", 8, 240, "添加", 0);
    F->btnAdd->OnClick = [F](TObject* s) { F->btnAddClick(s); };
    F->btnModify = Button(F, "btnModify", 88, 240, "修改", 0);
    F->btnModify->OnClick = [F](TObject* s) { F->btnModifyClick(s); };
    F->btnDelete = Button(F, "btnDelete", 168, 240, "删除", 0);
    F->btnDelete->OnClick = [F](TObject* s) { F->btnDeleteClick(s); };
    // OK carries mrOk and a handler: the handler saves the rows, and the result ends the dialog.
    F->btnConfirm = Button(F, "btnConfirm", 266, 240, "确定", mrOk);
    F->btnConfirm->OnClick = [F](TObject* s) { F->btnConfirmClick(s); };
    // Cancel needs no handler, since mrCancel alone closes the dialog and the edited rows are
    // never written.
    F->btnCancel = Button(F, "btnCancel", 346, 240, "取消", mrCancel);
    F->btnCancel->Cancel = true;
}

// Unlike the phrase editor, neither closing button has a handler here: Execute reads the outcome
// from the modal result.
void BuildReplyInputLayout(TfrmReplyInput* F)
{
    TLayoutScope scope(F);
    F->SetCaption("输入");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(328, 198);
    F->Position = TPosition::poOwnerFormCenter;
    F->OnShow = [F](TObject* s) { F->FormShow(s); };
    F->SKF = NewDialogFrame(F);

    F->lblTop = new TLabel(F);
    F->lblTop->SetName("lblTop");
    F->lblTop->SetParent(F);
    F->lblTop->SetBounds(8, 8, 300, 15);
    F->lblTop->SetTransparent(true);
    F->lblTop->SetCaption("您最多可以输入 200 字符。");
    F->pnlMain = MainPanel(F, 8, 28, 312, 128);
    F->hceInput = new THtmlChatEdit(F);
    F->hceInput->SetName("hceInput");
    F->hceInput->SetParent(F->pnlMain);
    F->hceInput->SetAlign(TAlign::alClient);
    // The same constant that TakeResult checks, so the editor and the final check agree. The 200
    // in the label above is plain text and has to be changed along with it.
    F->hceInput->MaxLength = TfrmReplyInput::kMaxLength;
    F->hceInput->FontStyle = "font:10pt 宋体; color:#000000";
    F->hceInput->OnEnterChat = [F](TObject* s) { F->hceInputEnterChat(s); };

    F->btnEmotion = new TbsSkinSpeedButton(F);
    F->btnEmotion->SetName("btnEmotion");
    F->btnEmotion->SetParent(F);
    F->btnEmotion->SetBounds(8, 166, 48, 24);
    F->btnEmotion->SkinDataName = "toolbutton";
    F->btnEmotion->SetSkinData(ModuleSkin1());
    F->btnEmotion->SetFlat(true);
    F->btnEmotion->SetCaption("表情");
    F->btnEmotion->OnClick = [F](TObject* s) { F->btnEmotionClick(s); };
    // Both mouse events are needed: the press records the screen position, and the click that
    // follows opens the picker at it.
    F->btnEmotion->OnMouseDown = [F](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        F->btnEmotionMouseDown(s, b, sh, x, y);
    };
    F->btnConfirm = Button(F, "btnConfirm", 164, 166, "确定", mrOk);
    F->btnCancel = Button(F, "btnCancel", 245, 166, "取消", mrCancel);
    F->btnCancel->Cancel = true;

    F->Timer1 = new TTimer(F);
    F->Timer1->SetName("Timer1");
    // Starts switched off; FormShow enables it. The 100 ms wait gives the editor page time to
    // exist before the phrase and its pictures are set.
    F->Timer1->SetEnabled(false);
    F->Timer1->SetInterval(100);
    F->Timer1->SetOnTimer([F](TObject* s) { F->Timer1Timer(s); });
}
