/*
 * Builds the exit question as a small stay-on-top dialog, entirely in code. The buttons carry the
 * answer as modal results, so no click handlers are needed. The question's text is set and centred
 * each time the form is shown. The global frmExitMsg points to the instance built last and is
 * cleared when that one is destroyed.
 */
#include "Client/ClientUI/shell/ExitMsgForm.h"
#include "Client/ClientUI/core/WindowName.h"

#include "Client/ClientUI/core/DialogFrame.h"
#include "platform/components/Button.h"
#include "platform/components/Label.h"

TfrmExitMsg* frmExitMsg = nullptr;

TfrmExitMsg::TfrmExitMsg(TComponent* AOwner) : TForm(AOwner)
{
    {
        TLayoutScope scope(this);
        NameWindow(*this, "frmExitMsg");
        SetCaption("提示");
        SetBorderStyle(TFormBorderStyle::bsDialog);
        SetFormStyle(TFormStyle::fsStayOnTop);
        SetClientSize(299, 98);
        // After the client size: the frame keeps it whatever the skin's borders.
        // A question: the close button only, no minimise or maximise.
        SKF = NewDialogFrame(this);
        Position = TPosition::poScreenCenter;
        Font()->SetName("宋体");
        Font()->SetSize(9);
        OnShow = [this](TObject* s) { FormShow(s); };

        lbExit = new TLabel(this);
        lbExit->SetName("lbExit");
        lbExit->SetParent(this);
        lbExit->SetBounds(16, 24, 267, 12);
        lbExit->SetAutoSize(true);
        lbExit->SetTransparent(true); // on the skinned face, as the other dialogs' labels

        btnOK = new TButton(this);
        btnOK->SetName("btnOK");
        btnOK->SetParent(this);
        btnOK->SetBounds(64, 60, 75, 25);
        btnOK->SetCaption("确定");
        btnOK->ModalResult = mrOk;
        // Enter answers OK, and Escape answers through btnCancel below.
        btnOK->SetDefault(true);

        btnCancel = new TButton(this);
        btnCancel->SetName("btnCancel");
        btnCancel->SetParent(this);
        btnCancel->SetBounds(160, 60, 75, 25);
        btnCancel->SetCaption("取消");
        btnCancel->ModalResult = mrCancel;
        btnCancel->Cancel = true;
    }
    frmExitMsg = this;
}

TfrmExitMsg::~TfrmExitMsg()
{
    // Destroying an older instance leaves the pointer to a newer one alone.
    if (frmExitMsg == this)
        frmExitMsg = nullptr;
}

void TfrmExitMsg::FormShow(TObject*)
{
    lbExit->SetCaption(kExitQuestion);
    // The canvas must use the label's font before measuring, or the centring would be off. A text
    // 151 pixels wide in the 299 pixel client area starts at 74.
    Canvas()->Font()->Assign(*lbExit->Font());
    lbExit->SetLeft((ClientWidth() - Canvas()->TextWidth(kExitQuestion)) / 2);
}
