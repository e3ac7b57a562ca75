/*
 * Builds a small dialog that tells the user sign-in is not available and offers a button to close
 * it. The constructor lays everything out in code: two labels and the button, each with the form
 * as both owner and parent.
 */
#include "Client/ClientUI/app/StartPlaceholder.h"

#include "platform/components/Button.h"
#include "platform/components/Label.h"

TfrmStartPlaceholder::TfrmStartPlaceholder(TComponent* AOwner) : TForm(AOwner)
{
    TLayoutScope scope(this);
    SetName("frmStartPlaceholder");
    SetCaption(kPlaceholderCaption);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetClientSize(420, 180);
    Position = TPosition::poScreenCenter;
    SetColor(clWhite);

    lblTitle = new TLabel(this);
    lblTitle->SetName("lblTitle");
    lblTitle->SetParent(this);
    lblTitle->SetBounds(20, 20, 380, 24);
    lblTitle->Font()->SetName("宋体");
    lblTitle->Font()->SetSize(12);
    lblTitle->Font()->SetStyle(fsBold);
    lblTitle->SetCaption("Quenlo 已启动");

    lblNotice = new TLabel(this);
    lblNotice->SetName("lblNotice");
    lblNotice->SetParent(this);
    lblNotice->SetBounds(20, 56, 380, 60);
    lblNotice->SetWordWrap(true);
    lblNotice->Font()->SetName("宋体");
    lblNotice->Font()->SetSize(9);
    lblNotice->SetCaption("登录尚不可用：登录窗口和大厅还没有完成。\r\n"
                          "Sign-in is not available yet.");

    btnClose = new TButton(this);
    btnClose->SetName("btnClose");
    btnClose->SetParent(this);
    // The right edge, 320 + 80 = 400, leaves the same 20-pixel margin in the 420-pixel client as
    // the labels have.
    btnClose->SetBounds(320, 136, 80, 26);
    btnClose->SetCaption("关闭");
    // Default answers Enter and Cancel answers Esc, so either key closes the form like a click.
    btnClose->SetDefault(true);
    btnClose->Cancel = true;
    btnClose->OnClick = [this](TObject*) { Close(); };
}
