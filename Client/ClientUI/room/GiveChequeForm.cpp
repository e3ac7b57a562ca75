/*
 * Asks for a cheque amount and the receiver's id again, checks both in turn, and closes only once
 * OnGiveCheque has accepted the cheque.
 */
#include "Client/ClientUI/room/GiveChequeForm.h"

#include "libs/sdk/CountRules.h"
#include "platform/components/Label.h"
#include "platform/components/SysUtils.h"
#include "skin/boxes/bsSkinEdit.h"

void BuildGiveChequeLayout(TfrmGiveCheque& F);

namespace {

void Focus(TWinControl* AControl)
{
    if (AControl->CanFocus())
        AControl->SetFocus();
}

} // namespace

TfrmGiveCheque::TfrmGiveCheque(TComponent* AOwner) : TForm(AOwner)
{
    TLayoutScope scope(this);
    BuildGiveChequeLayout(*this);
}

void TfrmGiveCheque::SetTarget(int32_t AUserID, int32_t AGiftID, const std::string& ANickName)
{
    UserID = AUserID;
    GiftID = AGiftID;
    NickName = ANickName;
    lbUser->SetCaption("(" + std::to_string(AUserID) + ")" + ANickName);
    edtGiveValue->SetText("50");
    edtUserID->SetText("");
    lbHint->SetCaption("");
}

void TfrmGiveCheque::btnOKClick(TObject*)
{
    const sdk::TCount typed = sdk::ParseCount(edtGiveValue->GetText(), sdk::kChequeCounts);
    if (!typed.Ok()) {
        lbHint->SetCaption("提示：支票金额只能是50到5000万");
        Focus(edtGiveValue);
        return;
    }
    // Text that is not a number reads as 0, so it fails against any nonzero UserID just as a wrong
    // id does.
    if (StrToIntDef(edtUserID->GetText(), 0) != UserID) {
        lbHint->SetCaption("提示：请重新输入确认ID");
        Focus(edtUserID);
        return;
    }
    // Narrowing loses nothing here, because ParseCount has already held the value to the cheque
    // range. This is the typed figure, not multiplied out to gold.
    const int32_t amount = static_cast<int32_t>(typed.Value);
    if (OnGiveCheque && !OnGiveCheque(UserID, GiftID, amount, NickName)) {
        lbHint->SetCaption("提示：支票没有送出");
        return;
    }
    Close();
}

void TfrmGiveCheque::btnCancelClick(TObject*) { Close(); }
