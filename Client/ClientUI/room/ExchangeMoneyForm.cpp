/*
 * Asks for a number of points and hands it to OnExchangeMoney only when it parses, stays within
 * Limit and reaches the minimum. Execute sets Limit and empties the field before showing the
 * dialog. Closing runs FormClose, whose caFree gives the form up for destruction, so a caller
 * should not keep the pointer.
 */
#include "Client/ClientUI/room/ExchangeMoneyForm.h"

#include "libs/sdk/CountRules.h"
#include "libs/sdk/ShopRules.h"
#include "platform/components/Dialogs.h"
#include "platform/components/SysUtils.h"
#include "skin/boxes/bsSkinEdit.h"

void BuildExchangeMoneyLayout(TfrmExchangeMoney& F);

TfrmExchangeMoney::TfrmExchangeMoney(TComponent* AOwner) : TForm(AOwner)
{
    TLayoutScope scope(this);
    BuildExchangeMoneyLayout(*this);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

TModalResult TfrmExchangeMoney::Execute(int32_t APoints)
{
    Limit = APoints;
    edtGiftExchange->SetText("");
    return ShowModal();
}

namespace {

// What an exchange may take, as its refusals name it: the least the service
// exchanges, up to what a balance can hold (the balance itself has a refusal
// of its own).
constexpr sdk::TCountBounds kExchangeBounds{sdk::kMinExchangePoints, sdk::kPointCounts.Hi};

} // namespace

void TfrmExchangeMoney::btnOKClick(TObject*)
{
    const sdk::TCount typed = sdk::ParseCount(edtGiftExchange->GetText(), sdk::kPointCounts);
    // The value of a failed parse goes unused, as both fault branches come before the first test
    // of amount.
    const int32_t amount = static_cast<int32_t>(typed.Value);
    if (typed.Fault == sdk::TCountFault::TooSmall) {
        MessageBox("兑换的礼品价值不能小于0！", "兑换错误", MB_OK | MB_ICONERROR);
    } else if (!typed.Ok()) {
        MessageBox(sdk::CountRefusal(typed, "兑换的积分", kExchangeBounds), "兑换错误", MB_OK | MB_ICONERROR);
    } else if (amount > Limit) {
        // Tested before the minimum, so an amount that breaks both rules gets this message.
        MessageBox("兑换的积分不能超过现有礼品积分！", "兑换错误", MB_OK | MB_ICONERROR);
    } else if (amount >= sdk::kMinExchangePoints) {
        // Without a handler the dialog simply closes.
        if (!OnExchangeMoney || OnExchangeMoney(amount))
            Close();
    } else {
        MessageBox(sdk::ExchangeMinimumText(), "注意", MB_OK | MB_ICONINFORMATION);
    }
}

void TfrmExchangeMoney::btnCancelClick(TObject*) { Close(); }

void TfrmExchangeMoney::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caFree; }
