/*
 * Sets up the shared chat-send dialog for room notices by handing it their captions, byte limit,
 * font and error box style.
 */
#include "Client/ClientUI/room/NotifyForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "libs/sdk/ChatWire.h"
#include "platform/components/Dialogs.h"

TfrmNotify::TfrmNotify(TComponent* AOwner)
    : TChatSendDialog(AOwner, TKind{"frmNotify", "公告", "发送房间公告：", "发送公告",
                                    static_cast<int>(sdk::kMaxRoomNoticeBytes), &gNotifyFont,
                                    "notifyfont", 0, "错误", MB_ICONERROR})
{
}
