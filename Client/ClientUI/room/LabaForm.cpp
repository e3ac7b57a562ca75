/*
 * Sets up the shared send dialog for the horn, then writes the price, as it stands when the window
 * is built, into its label.
 */
#include "Client/ClientUI/room/LabaForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "libs/sdk/ChatWire.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Label.h"

TfrmLaba::TfrmLaba(TComponent* AOwner)
    : TChatSendDialog(AOwner, TKind{"frmLaba", "小喇叭", "", "发送喇叭", sdk::kMaxHornBytes,
                                    &gLabaFont, "labafont", 10, "提示", MB_ICONWARNING})
{
    Label1->SetCaption("发送小喇叭，每条将扣除" + std::to_string(HornPrice()) + "金币");
}
