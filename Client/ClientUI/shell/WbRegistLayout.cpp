// The registration window's layout: the browser filling a 562 x 449 dialog.

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/WindowName.h"
#include "Client/ClientUI/shell/WbRegistForm.h"
#include "Client/ClientUI/core/DialogFrame.h"
#include "platform/html/HtmlView.h"
#include "skin/windows/bsSkinForm.h"

void TfrmWbRegist::BuildLayout()
{
    NameWindow(*this, "frmWbRegist");
    SetCaption("用户注册");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetClientSize(562, 449);
    Position = TPosition::poScreenCenter;
    Font()->SetName("宋体");
    Font()->SetSize(9);

    wbRgst = new THtmlView(this);
    wbRgst->SetName("wbRgst");
    wbRgst->SetParent(this);
    wbRgst->SetAlign(TAlign::alClient);

    SKF = NewSkinFrame(this);
    // A dialog: the close button alone, no minimise or maximise.
    SKF->SetBorderIcons(biSystemMenu);

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}
