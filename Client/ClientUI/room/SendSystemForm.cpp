#include "Client/ClientUI/room/SendSystemForm.h"

#include "skin/boxes/bsSkinMemo.h"

TfrmSendSystemMsg::TfrmSendSystemMsg(TComponent* AOwner) : TForm(AOwner) { BuildSendSystemLayout(this); }

void TfrmSendSystemMsg::FormShow(TObject*)
{
    memoRoomNotify->SetText("");
    if (memoRoomNotify->GetEnabled() && memoRoomNotify->CanFocus()) memoRoomNotify->SetFocus();
}

void TfrmSendSystemMsg::btnOKClick(TObject*)
{
    const std::string text = memoRoomNotify->GetText();
    // A notice that was not sent stays open with its text, to be sent again.
    if (!text.empty() && !(OnSendSystemMsg && OnSendSystemMsg(text))) return;
    Close();
}

void TfrmSendSystemMsg::btnCancelClick(TObject*) { Close(); }

void TfrmSendSystemMsg::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caHide; }
