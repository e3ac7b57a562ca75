#include "Client/ClientUI/room/LabaForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Dialogs.h"

TfrmLaba::TfrmLaba(TComponent* AOwner)
    : TChatSendDialog(AOwner, TKind{"frmLaba", "小喇叭", "发送小喇叭，每条将扣除5000金币", "发送喇叭", 200,
                                    &gLabaFont, "labafont", 10, "提示", MB_ICONWARNING})
{
}
