#pragma once
// The question put to privileged users before a room link that does not say
// how to enter: hidden ("是", OK) or visible ("否", No), with a box that
// makes the answer hidden from now on without asking.

#include "platform/components/Form.h"

class TButton;
class TbsSkinForm;
class TCheckBox;
class TLabel;

class TfrmHideLogon : public TForm {
public:
    explicit TfrmHideLogon(TComponent* AOwner);
    ~TfrmHideLogon() override;
    const char* ClassName() const override { return "TfrmHideLogon"; }

    TLabel* Label1 = nullptr;
    // The skinned frame, with its skinned system menu.
    TbsSkinForm* SKF = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
    TCheckBox* CheckBox1 = nullptr;
};

// Made on first use, owned by the hall.
extern TfrmHideLogon* frmHideLogon;
