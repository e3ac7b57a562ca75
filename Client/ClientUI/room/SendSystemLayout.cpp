// The system announcement's layout: the hint, the memo in its panel and the
// two buttons.
#include "Client/ClientUI/room/SendSystemForm.h"
#include "Client/ClientUI/core/WindowName.h"

#include "Client/ClientUI/core/ResModule.h"
#include "libs/sdk/ChatWire.h"
#include "platform/components/Label.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"
#include "Client/ClientUI/core/DialogFrame.h"

// Creates the controls that FormShow and the button handlers use without a null test, so it has to
// run before the form is shown; the constructor sees to that. The handlers hold F as a plain
// pointer.
void BuildSendSystemLayout(TfrmSendSystemMsg* F)
{
    TLayoutScope scope(F);
    NameWindow(*F, "frmSendSystemMsg");
    F->SetCaption("系统公告");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(339, 219);
    F->Position = TPosition::poDesktopCenter;
    F->OnShow = [F](TObject* s) { F->FormShow(s); };
    // FormClose chooses caHide, so the form and its controls survive closing.
    F->OnClose = [F](TObject* s, TCloseAction& a) { F->FormClose(s, a); };
    F->SKF = NewDialogFrame(F);

    F->Label1 = new TLabel(F);
    F->Label1->SetName("Label1");
    F->Label1->SetParent(F);
    F->Label1->SetBounds(8, 8, 320, 15);
    F->Label1->SetTransparent(true);
    F->Label1->SetCaption("公告格式自定义，支持HTML语言");
    F->bsSkinPanel1 = new TbsSkinPanel(F);
    F->bsSkinPanel1->SetName("bsSkinPanel1");
    F->bsSkinPanel1->SetParent(F);
    F->bsSkinPanel1->SetBounds(8, 28, 323, 150);
    F->bsSkinPanel1->SetSkinDataName("panel");
    F->bsSkinPanel1->SetSkinData(ModuleSkin1());
    F->bsSkinPanel1->SetCaption("");
    F->memoRoomNotify = new TbsSkinMemo(F);
    F->memoRoomNotify->SetName("memoRoomNotify");
    // The panel, not the form, is the parent, so alClient makes the memo fill the panel instead of
    // the whole window.
    F->memoRoomNotify->SetParent(F->bsSkinPanel1);
    F->memoRoomNotify->SetAlign(TAlign::alClient);
    // The limit comes from the wire header's constant, so a change there reaches the memo without
    // an edit here.
    F->memoRoomNotify->SetMaxLength(static_cast<int>(sdk::kMaxSystemNoticeBytes));
    F->memoRoomNotify->SetScrollBars(TScrollStyle::ssBoth);
    F->memoRoomNotify->SetSkinData(ModuleSkin1());

    // Both buttons share top, size and skin. OK spans 170 to 245 and Cancel 256 to 331, which is
    // also the panel's right edge (8 + 323).
    auto button = [F](const char* name, int left, const char* caption) {
        auto* b = new TbsSkinButton(F);
        b->SetName(name);
        b->SetParent(F);
        b->SetBounds(left, 186, 75, 25);
        b->SetSkinData(ModuleSkin1());
        b->SetCaption(caption);
        return b;
    };
    F->btnOK = button("btnOK", 170, "确定");
    F->btnOK->OnClick = [F](TObject* s) { F->btnOKClick(s); };
    F->btnCancel = button("btnCancel", 256, "取消");
    F->btnCancel->OnClick = [F](TObject* s) { F->btnCancelClick(s); };
}
