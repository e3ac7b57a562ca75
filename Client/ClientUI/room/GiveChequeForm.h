#pragma once
// "支票": gives a cheque of 50 to 5000 (ten thousand gold each) to a member
// whose id the user types again to confirm. Mistakes show in the red hint
// line and keep the dialog open.

#include "platform/components/Form.h"

#include <cstdint>
#include <functional>
#include <string>

class TbsSkinButton;
class TbsSkinEdit;
class TbsSkinForm;
class TLabel;

// True when the cheque went out; the dialog stays open otherwise.
using TGiveChequeEvent =
    std::function<bool(int32_t AUserID, int32_t AGiftID, int32_t AAmount, const std::string& ANickName)>;

class TfrmGiveCheque : public TForm {
public:
    explicit TfrmGiveCheque(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmGiveCheque"; }

    void SetTarget(int32_t AUserID, int32_t AGiftID, const std::string& ANickName);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    int32_t UserID = 0, GiftID = 0;
    std::string NickName;
    TGiveChequeEvent OnGiveCheque;

    TLabel* lbUser = nullptr;
    TLabel* lbHint = nullptr;
    TbsSkinEdit* edtGiveValue = nullptr;
    TbsSkinEdit* edtUserID = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinForm* SKF = nullptr;
};
