/*
 * Builds the room entry window and runs its time-out around one pointer, room_. WatchRoom sets the
 * pointer and starts the timer; the time-out, hiding and the room's own removal clear it. Hiding
 * leads to FormHide, which enables the owner and stops the timer, so the closing steps sit in one
 * place.
 */
#include "Client/ClientUI/shell/LoginHintForm.h"
#include "Client/ClientUI/core/WindowName.h"

#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/Timer.h"

TfrmLoginHint* frmLoginHint = nullptr;

TfrmLoginHint::TfrmLoginHint(TComponent* AOwner) : TForm(AOwner)
{
    {
        TLayoutScope scope(this);
        NameWindow(*this, "frmLoginHint");
        SetBorderStyle(TFormBorderStyle::bsNone);
        SetClientSize(266, 87);
        Position = TPosition::poOwnerFormCenter;
        Font()->SetName("宋体");
        Font()->SetSize(9);
        OnShow = [this](TObject* s) { FormShow(s); };
        OnHide = [this](TObject* s) { FormHide(s); };

        imgBack = new TImage(this);
        imgBack->SetName("imgBack");
        imgBack->SetParent(this);
        imgBack->SetAlign(TAlign::alClient);

        Label1 = new TLabel(this);
        Label1->SetName("Label1");
        Label1->SetParent(this);
        // Right of the door in the background picture.
        Label1->SetAutoSize(false);
        Label1->SetBounds(78, 37, 176, 14);
        Label1->SetTransparent(true);

        tmrTimeOver = new TTimer(this);
        tmrTimeOver->SetName("tmrTimeOver");
        tmrTimeOver->SetEnabled(false);
        tmrTimeOver->SetInterval(kRoomEntryTimeoutMs);
        tmrTimeOver->SetOnTimer([this](TObject* s) { tmrTimeOverTimer(s); });
    }
    frmLoginHint = this;
    SetRoomEntryHint(this);
}

// Both globals are cleared only while they still point here, so a form registered later is left
// alone.
TfrmLoginHint::~TfrmLoginHint()
{
    if (frmLoginHint == this)
        frmLoginHint = nullptr;
    if (RoomEntryHint() == this)
        SetRoomEntryHint(nullptr);
}

void TfrmLoginHint::SetHintText(const std::string& AText)
{
    Label1->SetCaption(AText);
    Update();
}

void TfrmLoginHint::WatchRoom(TCustomForm* ARoom)
{
    // The earlier room is released first, or its removal would still be reported here.
    ForgetRoom();
    room_ = ARoom;
    if (room_)
        room_->FreeNotification(this);
    // Off and on again, so a room watched while the timer runs gets its own full wait.
    tmrTimeOver->SetEnabled(false);
    tmrTimeOver->SetEnabled(true);
}

void TfrmLoginHint::ForgetRoom()
{
    if (room_)
        room_->RemoveFreeNotification(this);
    room_ = nullptr;
}

void TfrmLoginHint::FormShow(TObject*)
{
    if (gResDLL) {
        if (auto stream = gResDLL->GetResStream("loginhint", "JPG"))
            imgBack->Picture()->LoadFromStream(*stream);
    }
    SetHintText("正在创建房间...");
}

void TfrmLoginHint::FormHide(TObject*)
{
    if (auto* owner = dynamic_cast<TWinControl*>(Owner()))
        owner->SetEnabled(true);
    tmrTimeOver->SetEnabled(false);
    ForgetRoom();
}

void TfrmLoginHint::tmrTimeOverTimer(TObject*)
{
    // Stopped before the box opens: the box runs messages, and another tick would open a second
    // one.
    tmrTimeOver->SetEnabled(false);
    if (!room_)
        return;
    MessageBox("与服务器连接失败！", "提示", MB_ICONERROR);
    // The box ran messages: the room may have gone meanwhile.
    if (TCustomForm* room = room_) {
        // Forgotten before Close, so that the room's removal does not come back through
        // Notification.
        ForgetRoom();
        room->Close();
    }
    Hide();
}

void TfrmLoginHint::Notification(TComponent* AComponent, TOperation AOperation)
{
    TForm::Notification(AComponent, AOperation);
    if (AOperation == TOperation::opRemove && AComponent == room_) {
        // The room is already being destroyed, so the pointer is just dropped. A hidden window
        // gets no FormHide, hence the direct stop of the timer below.
        room_ = nullptr;
        if (GetVisible())
            Hide();
        else
            tmrTimeOver->SetEnabled(false);
    }
}
