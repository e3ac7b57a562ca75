#pragma once
// "积分兑换": asks how many gift points to exchange for gold. Refused
// amounts keep the dialog open with their message; an accepted one is
// handed on and closes it. The dialog frees itself when it closes. Its
// minimum and the rate it names are the service's own (libs/sdk/ShopRules.h).

#include "platform/components/Form.h"

#include <cstdint>
#include <functional>

class TbsSkinButton;
class TbsSkinEdit;
class TbsSkinForm;
class TLabel;

// True when the exchange went out; the dialog stays open otherwise.
using TExchangeMoneyEvent = std::function<bool(int32_t AAmount)>;

class TfrmExchangeMoney : public TForm {
public:
    explicit TfrmExchangeMoney(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmExchangeMoney"; }

    // Limit := the points available; empties the amount; shows modally.
    TModalResult Execute(int32_t APoints);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    int32_t Limit = 0;
    TExchangeMoneyEvent OnExchangeMoney;

    TLabel* lbl2 = nullptr;
    TLabel* lbl4 = nullptr;
    TLabel* Label1 = nullptr;
    TbsSkinEdit* edtGiftExchange = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinForm* SKF = nullptr;
};
