// The own-profile dialog's layout: the id and nickname, the three password
// boxes under their check box, the avatar and the two buttons.
#include "Client/ClientUI/room/MyInfoSetForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/Screen.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"
#include "Client/ClientUI/core/DialogFrame.h"
#include "libs/sdk/TextRules.h"

namespace {

// Makes a skinned control and puts it on F. F is passed as the owner and is also the parent, so
// callers keep the returned pointer only for access and never delete it. T must offer SetSkinData;
// the labels, the avatar frame and the picture are therefore set up by hand below.
template <class T>
T* Put(TfrmMyInfoSet* F, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    auto* c = new T(F);
    c->SetName(AName);
    c->SetParent(F);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    c->SetSkinData(ModuleSkin1());
    return c;
}

// The three password boxes differ only in name and top edge. Each stops typing at 20 characters.
TbsSkinPasswordEdit* Password(TfrmMyInfoSet* F, const char* AName, int ATop)
{
    auto* e = Put<TbsSkinPasswordEdit>(F, AName, 90, ATop, 170, 20);
    e->SetMaxLength(20);
    e->SetPasswordKind(TbsPasswordKind::pkRoundRect);
    return e;
}

} // namespace

// Fills in the form's public control pointers, so the form's other methods can use them only after
// this has run. Handlers capture F as a plain pointer, which holds because the controls are owned
// by the form.
void BuildMyInfoSetLayout(TfrmMyInfoSet* F)
{
    TLayoutScope scope(F);
    F->SetCaption("个人设置");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(284, 269);
    F->Position = TPosition::poScreenCenter;
    F->OnClose = [F](TObject* s, TCloseAction& a) { F->FormClose(s, a); };
    // The frame first: it makes the window again.
    F->SKF = NewDialogFrame(F);

    const char* const labels[] = {"用户号码", "用户昵称", "旧密码", "新密码", "密码确认", "头像"};
    const int tops[] = {14, 42, 98, 126, 154, 186};
    // The bound 6 must match the length of both arrays. Each label sits 4 pixels below the top of
    // its box: the nickname has 42 + 2 = 44 against a box at 40.
    for (int i = 0; i < 6; ++i) {
        auto* l = new TLabel(F);
        l->SetParent(F);
        l->SetBounds(20, tops[i] + 2, 64, 15);
        l->SetTransparent(true);
        l->SetCaption(labels[i]);
    }
    F->edtUserID = Put<TbsSkinEdit>(F, "edtUserID", 90, 12, 170, 20);
    F->edtUserID->SetReadOnly(true);
    F->edtNickName = Put<TbsSkinEdit>(F, "edtNickName", 90, 40, 170, 20);
    // No more than the service keeps.
    F->edtNickName->SetMaxLength(static_cast<int>(sdk::kMaxNickNameBytes));
    F->ChkModifyPwd = Put<TbsSkinCheckRadioBox>(F, "ChkModifyPwd", 90, 70, 170, 20);
    F->ChkModifyPwd->SetSkinDataName("checkbox_tool");
    F->ChkModifyPwd->SetCaption("是否修改密码");
    F->ChkModifyPwd->SetCanFocused(true);
    F->ChkModifyPwd->OnClick = [F](TObject* s) { F->ChkModifyPwdClick(s); };
    F->edtOldPwd = Password(F, "edtOldPwd", 96);
    F->edtNewPwd = Password(F, "edtNewPwd", 124);
    F->edtAffirmPwd = Password(F, "edtAffirmPwd", 152);

    F->pnlFace = new TFacePlace(F);
    F->pnlFace->SetName("pnlFace");
    F->pnlFace->SetParent(F);
    // The frame is 4 pixels larger than the picture each way: 2 + 40 + 2 = 44, which leaves a
    // 2-pixel rim around it.
    F->pnlFace->SetBounds(88, 182, 44, 44);
    F->pnlFace->OnChoose = [F](TObject* s) { F->Image1Click(s); };
    F->Image1 = new TImage(F);
    F->Image1->SetName("Image1");
    F->Image1->SetParent(F->pnlFace);
    F->Image1->SetBounds(2, 2, 40, 40);
    F->Image1->Cursor = crHandPoint;
    F->Image1->Hint = "点击选择";
    F->Image1->ShowHint = true;
    // A click on the picture and OnChoose of the frame end in the same handler, so mouse and
    // keyboard behave alike.
    F->Image1->OnClick = [F](TObject* s) { F->Image1Click(s); };

    F->btnOK = Put<TbsSkinButton>(F, "btnOK", 110, 236, 75, 25);
    F->btnOK->SetCaption("确定");
    F->btnOK->OnClick = [F](TObject* s) { F->btnOKClick(s); };
    F->btnCancel = Put<TbsSkinButton>(F, "btnCancel", 195, 236, 75, 25);
    F->btnCancel->SetCaption("取消");
    F->btnCancel->Cancel = true;
    F->btnCancel->OnClick = [F](TObject* s) { F->btnCancelClick(s); };
}
