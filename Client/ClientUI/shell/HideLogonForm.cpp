/*
 * Builds the small question form in code and keeps the global pointer to the live instance. The
 * answer leaves through the buttons' ModalResult, mrOk or mrNo, while the check box state stays on
 * the form for the caller to read. The destructor takes the global pointer back.
 */
#include "Client/ClientUI/shell/HideLogonForm.h"
#include "Client/ClientUI/core/WindowName.h"

#include "Client/ClientUI/core/DialogFrame.h"
#include "platform/components/Button.h"
#include "platform/components/Label.h"

TfrmHideLogon* frmHideLogon = nullptr;

TfrmHideLogon::TfrmHideLogon(TComponent* AOwner) : TForm(AOwner)
{
    {
        TLayoutScope scope(this);
        NameWindow(*this, "frmHideLogon");
        SetCaption("提示");
        SetBorderStyle(TFormBorderStyle::bsDialog);
        SetClientSize(386, 112);
        // After the client size: the frame keeps it whatever the skin's borders.
        // A question: the close button only, no minimise or maximise.
        SKF = NewDialogFrame(this);
        Position = TPosition::poOwnerFormCenter;
        Font()->SetName("宋体");
        Font()->SetSize(9);

        Label1 = new TLabel(this);
        Label1->SetName("Label1");
        Label1->SetParent(this);
        Label1->SetBounds(24, 20, 340, 12);
        Label1->SetTransparent(true); // on the skinned face, as the other dialogs' labels
        Label1->SetCaption("您有隐身登录到房间的权限，你是否隐身登录到房间？");

        CheckBox1 = new TCheckBox(this);
        CheckBox1->SetName("CheckBox1");
        CheckBox1->SetParent(this);
        CheckBox1->SetBounds(24, 46, 240, 17);
        CheckBox1->SetCaption("下次不提示，直接隐身进入房间");

        btnOK = new TButton(this);
        btnOK->SetName("btnOK");
        btnOK->SetParent(this);
        btnOK->SetBounds(200, 76, 75, 25);
        btnOK->SetCaption("是");
        btnOK->ModalResult = mrOk;
        btnOK->SetDefault(true);

        btnCancel = new TButton(this);
        btnCancel->SetName("btnCancel");
        btnCancel->SetParent(this);
        btnCancel->SetBounds(288, 76, 75, 25);
        btnCancel->SetCaption("否");
        // mrNo instead of a cancel result: with Cancel set below, the Escape key gives the same
        // answer as a click on this button.
        btnCancel->ModalResult = mrNo;
        btnCancel->Cancel = true;
    }
    frmHideLogon = this;
}

TfrmHideLogon::~TfrmHideLogon()
{
    // Only the instance the global points at clears it, so destroying an older form after a newer
    // one was made leaves the newer pointer in place.
    if (frmHideLogon == this)
        frmHideLogon = nullptr;
}
