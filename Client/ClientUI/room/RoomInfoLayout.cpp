// The room-settings dialog's layout: four sheets (information, functions,
// welcome, notices) over the two buttons.
#include "Client/ClientUI/room/RoomInfoForm.h"

#include <initializer_list>

#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Label.h"
#include "platform/components/Strings.h"
#include "skin/boxes/bsSkinColorComboBox.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinFontComboBox.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"
#include "Client/ClientUI/core/DialogFrame.h"

namespace {

// Creates a skinned control that the dialog owns and AParent shows. The caller has to store the
// returned pointer in the form's field, since the name alone does not set it.
template <class T>
T* Put(TfrmRoomInfo* F, TWinControl* AParent, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    auto* c = new T(F);
    c->SetName(AName);
    c->SetParent(AParent);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    c->SetSkinData(ModuleSkin1());
    return c;
}

// Labels all get the same 200 by 15 box, and are transparent so that the sheet shows through.
TLabel* Text(TfrmRoomInfo* F, TWinControl* AParent, int ALeft, int ATop, const char* ACaption)
{
    auto* l = new TLabel(F);
    l->SetParent(AParent);
    l->SetBounds(ALeft, ATop, 200, 15);
    l->SetTransparent(true);
    l->SetCaption(ACaption);
    return l;
}

TbsSkinComboBox* Combo(TfrmRoomInfo* F, TWinControl* AParent, const char* AName, int ALeft, int ATop, int AWidth,
                       std::initializer_list<const char*> AItems, int AIndex)
{
    auto* c = Put<TbsSkinComboBox>(F, AParent, AName, ALeft, ATop, AWidth, 20);
    for (const char* it : AItems) c->Items()->Add(it);
    // Selected after the items are added, as an index needs its item to exist; -1 leaves the combo
    // without a selection.
    c->SetItemIndex(AIndex);
    return c;
}

// Needs F->pcRoomManage, so the page control has to be created before the first sheet.
TbsSkinTabSheet* Sheet(TfrmRoomInfo* F, const char* AName, const char* ACaption)
{
    auto* s = new TbsSkinTabSheet(F);
    s->SetName(AName);
    s->SetPageControl(F->pcRoomManage);
    s->SetCaption(ACaption);
    return s;
}

TbsSkinMemo* Memo(TfrmRoomInfo* F, TWinControl* AParent, const char* AName, int ATop, int AHeight)
{
    auto* m = Put<TbsSkinMemo>(F, AParent, AName, 10, ATop, 410, AHeight);
    // The 500 bytes a notice slot holds besides its NUL; PutSlot still cuts whatever turns out
    // longer.
    m->SetMaxLength(500);
    return m;
}

} // namespace

// Runs from the form's constructor and sets the component pointers, which Fill and btnOKClick use
// without a null test. A control removed here has to go from those methods too.
void BuildRoomInfoLayout(TfrmRoomInfo* F)
{
    TLayoutScope scope(F);
    F->SetCaption("房间信息");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(446, 350);
    F->Position = TPosition::poScreenCenter;
    // Leads to FormClose, whose caFree makes the dialog free itself.
    F->OnClose = [F](TObject* s, TCloseAction& a) { F->FormClose(s, a); };

    F->pcRoomManage = Put<TbsSkinPageControl>(F, F, "pcRoomManage", 6, 6, 434, 300);
    F->tbInfoManage = Sheet(F, "tbInfoManage", "信息管理");
    F->tbActionManage = Sheet(F, "tbActionManage", "功能设置");
    F->tbWelcomeManage = Sheet(F, "tbWelcomeManage", "迎宾设置");
    F->tbNotifyManage = Sheet(F, "tbNotifyManage", "公告管理");

    // Information.
    TWinControl* p = F->tbInfoManage;
    const char* const infoLabels[] = {"房间编号：", "房间名称：", "房间说明：", "室主号码：",
                                      "房间类型：", "副室主号码1：", "副室主号码2："};
    // Rows are 34 pixels apart, with each label 2 pixels below the top of its field: row 3 has its
    // label at 14 + 3 * 34 = 116 and the field at 114. A new row means moving both.
    for (int i = 0; i < 7; ++i) Text(F, p, 20, 14 + i * 34, infoLabels[i]);
    F->edtRoomID = Put<TbsSkinEdit>(F, p, "edtRoomID", 120, 12, 280, 20);
    // Shown for information: btnOKClick does not read it, so the room number cannot change.
    F->edtRoomID->SetEnabled(false);
    F->editRoomName = Put<TbsSkinEdit>(F, p, "editRoomName", 120, 46, 280, 20);
    F->editRoomName->SetMaxLength(50);
    F->edtRoomNote = Put<TbsSkinEdit>(F, p, "edtRoomNote", 120, 80, 280, 20);
    F->edtRoomNote->SetMaxLength(100);
    F->edtRoomMaster = Put<TbsSkinEdit>(F, p, "edtRoomMaster", 120, 114, 280, 20);
    // Stays disabled unless ApplyRights meets role 255.
    F->edtRoomMaster->SetEnabled(false);
    F->bsSkinEdit5 = Put<TbsSkinEdit>(F, p, "bsSkinEdit5", 120, 148, 280, 20);
    F->edtRoomOwner1 = Put<TbsSkinEdit>(F, p, "edtRoomOwner1", 120, 182, 280, 20);
    F->edtRoomOwner2 = Put<TbsSkinEdit>(F, p, "edtRoomOwner2", 120, 216, 280, 20);

    // Functions and rights.
    p = F->tbActionManage;
    Text(F, p, 20, 14, "房间密码设置：");
    F->edtPwd = Put<TbsSkinEdit>(F, p, "edtPwd", 120, 12, 140, 20);
    F->edtPwd->SetMaxLength(33);
    Text(F, p, 270, 14, "(不填写表示没有密码)");
    Text(F, p, 20, 42, "最大人数设置：");
    F->edtCount = Put<TbsSkinEdit>(F, p, "edtCount", 120, 40, 140, 20);
    // Display only; the user count is not written back on OK.
    F->edtCount->SetEnabled(false);
    const char* const rights[][2] = {{"cbbUserMic", "及其以上用户上麦"},
                                     {"cbbUserPubChat", "及其以上用户公聊"},
                                     {"cbbUserPriChat", "及其以上用户私聊"},
                                     {"cbbUserInRoom", "及其以上用户进房间"}};
    // Addresses of the form's fields, so that the loop can store each new combo in its own. The
    // order must match the rights table above: entry 2 is private chat in both, placed at 70 + 2 *
    // 28 = 126.
    TbsSkinComboBox** rightCombos[] = {&F->cbbUserMic, &F->cbbUserPubChat, &F->cbbUserPriChat, &F->cbbUserInRoom};
    for (int i = 0; i < 4; ++i) {
        const int top = 70 + i * 28;
        Text(F, p, 20, top + 2, "本房间允许");
        *rightCombos[i] = Combo(F, p, rights[i][0], 120, top, 140, {"注册用户", "会员用户"}, 0);
        Text(F, p, 270, top + 2, rights[i][1]);
    }
    Text(F, p, 20, 184, "礼品显示速度：");
    // No item is selected until Fill sets one. The items run from slow to fast in the order of
    // kSpeeds, whose values are picked by item index.
    F->cbbSpeed = Combo(F, p, "cbbSpeed", 120, 182, 140, {"慢速", "中速", "快速", "超快", "特快"}, -1);
    Text(F, p, 20, 212, "是否允许骰子：");
    // "Yes" has to stay item 0, as both Fill and btnOKClick take that index for dice allowed.
    F->cbbIsBet = Combo(F, p, "cbbIsBet", 120, 210, 140, {"是", "否"}, -1);

    // Welcome.
    p = F->tbWelcomeManage;
    Text(F, p, 10, 10, "房主在房间时，新进房间的用户都会收到房主的问候：");
    Text(F, p, 10, 36, "字体：");
    F->CmbWelcomeStyle = Put<TbsSkinFontComboBox>(F, p, "CmbWelcomeStyle", 48, 34, 110, 20);
    F->CmbWelcomeStyle->SetFontName("宋体");
    Text(F, p, 166, 36, "字形：");
    // The item index is the Shape value itself, so the order is fixed: normal, bold, italic.
    F->CmbWelcomeShape = Combo(F, p, "CmbWelcomeShape", 204, 34, 60, {"常规", "粗体", "斜体"}, 0);
    Text(F, p, 272, 36, "大小：");
    // The same sizes in the same order as kSizes, with "9" at index 1 as the default.
    // CurrentWelcomeStyle reads the item's text as a number, so the items must stay plain digits.
    F->CmbWelcomeSize =
        Combo(F, p, "CmbWelcomeSize", 310, 34, 46, {"8", "9", "10", "11", "12", "14", "16", "18"}, 1);
    Text(F, p, 10, 64, "颜色：");
    F->CmbWelcomeColor = Put<TbsSkinColorComboBox>(F, p, "CmbWelcomeColor", 48, 62, 140, 20);
    F->CmbWelcomeColor->SetShowNames(true);
    // Taken from a default TWelcomeStyle, so the default colour is defined in one place.
    F->CmbWelcomeColor->SetSelected(TWelcomeStyle{}.Color);
    F->CmbWelcomeStyle->OnChange = [F](TObject* s) { F->CmbWelcomeStyleChange(s); };
    F->CmbWelcomeShape->OnChange = [F](TObject* s) { F->CmbWelcomeShapeChange(s); };
    F->CmbWelcomeSize->OnChange = [F](TObject* s) { F->CmbWelcomeSizeChange(s); };
    F->CmbWelcomeColor->OnChange = [F](TObject* s) { F->CmbWelcomeColorChange(s); };
    F->memoRoomNotify = Memo(F, p, "memoRoomNotify", 92, 170);

    // Notices.
    p = F->tbNotifyManage;
    Text(F, p, 10, 8, "公告设置支持htlm，您可以设置3条房间公告");
    F->MemoNotify1 = Memo(F, p, "MemoNotify1", 28, 76);
    F->MemoNotify2 = Memo(F, p, "MemoNotify2", 108, 76);
    F->MemoNotify3 = Memo(F, p, "MemoNotify3", 188, 76);

    // The buttons sit on the form itself and not on a sheet, so they stay visible whichever sheet
    // is open; the page control ends at 306, just above them.
    F->btnOK = Put<TbsSkinButton>(F, F, "btnOK", 270, 316, 75, 25);
    F->btnOK->SetCaption("确定");
    F->btnOK->OnClick = [F](TObject* s) { F->btnOKClick(s); };
    F->btnCancel = Put<TbsSkinButton>(F, F, "btnCancel", 356, 316, 75, 25);
    F->btnCancel->SetCaption("取消");
    F->btnCancel->OnClick = [F](TObject* s) { F->btnCancelClick(s); };

    F->SKF = NewDialogFrame(F);
}
