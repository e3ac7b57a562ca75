// The member details' layout: two columns of right-aligned labels with their
// read-only boxes, the avatar and the close button.
#include "Client/ClientUI/room/UserInfoForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/DialogFrame.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"

namespace {

// Makes a label with its read-only box and returns the box. The label is right-aligned in 56
// pixels and the box starts 62 from ALeft, leaving a gap of 6: at ALeft 190 the label ends at 246
// and the box runs from 252 to 362. The label sits 2 pixels lower than the box.
TbsSkinEdit* Field(TfrmUserInfo* F, const char* AName, const char* ACaption, int ALeft, int ATop)
{
    auto* l = new TLabel(F);
    l->SetParent(F);
    l->SetBounds(ALeft, ATop + 2, 56, 15);
    l->SetAlignment(TAlignment::taRightJustify);
    l->SetTransparent(true);
    l->SetCaption(ACaption);
    auto* e = new TbsSkinEdit(F);
    e->SetName(AName);
    e->SetParent(F);
    e->SetBounds(ALeft + 62, ATop, 110, 20);
    e->SetReadOnly(true);
    e->SetSkinData(ModuleSkin1());
    return e;
}

} // namespace

// Assigns the boxes and the image that Fill writes to without a null test, so it must run before
// Fill.
void BuildUserInfoLayout(TfrmUserInfo* F)
{
    TLayoutScope scope(F);
    F->SetCaption("查看好友信息");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(379, 188);
    F->Position = TPosition::poScreenCenter;
    F->OnClose = [F](TObject* s, TCloseAction& a) { F->FormClose(s, a); };
    F->SKF = NewDialogFrame(F);
    // Needs the frame made on the line before.
    F->SKF->SetBorderIcons(biSystemMenu | biMinimize);

    // The columns start at 8 and 190 and the rows are 28 pixels apart; a new field should keep to
    // both.
    F->edtUserID = Field(F, "edtUserID", "用户号码", 8, 12);
    F->edtNickName = Field(F, "edtNickName", "用户昵称", 8, 40);
    F->edtGiftScore = Field(F, "edtGiftScore", "积分", 8, 68);
    F->edtGoldScore = Field(F, "edtGoldScore", "金币", 8, 96);
    F->edtIP = Field(F, "edtIP", "登录IP", 190, 12);
    F->edtUserOrder = Field(F, "edtUserOrder", "用户等级", 190, 40);
    F->edtUserType = Field(F, "edtUserType", "用户类型", 190, 68);
    // Built by hand because Field would add an edit box; the offsets are Field's own, 2 pixels
    // down for the label and 62 across for the picture.
    auto* face = new TLabel(F);
    face->SetParent(F);
    face->SetBounds(190, 98, 56, 15);
    face->SetAlignment(TAlignment::taRightJustify);
    face->SetTransparent(true);
    face->SetCaption("头像");
    F->Image1 = new TImage(F);
    F->Image1->SetName("Image1");
    F->Image1->SetParent(F);
    // The same 40 x 40 as the bitmap Fill draws the face on.
    F->Image1->SetBounds(252, 96, 40, 40);

    F->btnOK = new TbsSkinButton(F);
    F->btnOK->SetName("btnOK");
    F->btnOK->SetParent(F);
    F->btnOK->SetBounds(296, 156, 75, 25);
    F->btnOK->SetSkinData(ModuleSkin1());
    F->btnOK->SetCaption("关闭");
    F->btnOK->OnClick = [F](TObject* s) { F->btnOKClick(s); };
}
