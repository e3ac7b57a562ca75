#include "Client/ClientUI/av/PersonMicForm.h"

#include "Client/ClientUI/av/PersonMicManage.h"
#include "platform/components/SysUtils.h"
#include "skin/controls/bsSkinListView.h"

#include <vector>

TfrmPersonMic::TfrmPersonMic(TComponent* AOwner) : TForm(AOwner) { BuildPersonMicLayout(this); }

void TfrmPersonMic::SetPersonMicManage(const TPersonMicManage* AManage)
{
    manage_ = AManage;
    RefreshList();
}

void TfrmPersonMic::RefreshList()
{
    lvPersonMic->ClearItems();
    if (!manage_)
        return;
    for (int i = 0; i < manage_->Count(); ++i) {
        const TPersonMicRec* rec = manage_->GetItem(i);
        TListItem* row = lvPersonMic->AddItem();
        row->SetCaption(std::to_string(rec->UserID));
        row->SubItems()->Add(rec->NickName);
    }
    lvPersonMic->SyncScrollBars();
}

// From the last row up. The rows go before the room hears of them, so a
// list rebuilt while the room handles a cut is not walked further.
void TfrmPersonMic::btnCutPersonMicClick()
{
    std::vector<int32_t> cut;
    for (int i = lvPersonMic->ItemCount() - 1; i >= 0; --i) {
        TListItem* row = lvPersonMic->Item(i);
        if (!row->GetChecked())
            continue;
        cut.push_back(StrToIntDef(row->GetCaption(), 0));
        lvPersonMic->DeleteItem(i);
    }
    lvPersonMic->SyncScrollBars();
    const TCutPersonMicEvent handler = OnCutPersonMic;
    for (int32_t id : cut)
        if (handler && id > 0)
            handler(id);
}
