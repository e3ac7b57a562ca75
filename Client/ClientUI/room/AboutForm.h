#pragma once
// The about box: a small borderless window with the product's name and its
// makers' lines. A click anywhere on it, or going to another window, closes
// it; closing frees it.

#include "platform/components/Form.h"

class TLabel;

class TfrmAbout : public TForm {
public:
    explicit TfrmAbout(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmAbout"; }

    TLabel* lbApp = nullptr;
    TLabel* lbCompany = nullptr;
    TLabel* lbCompanyEn = nullptr;

    void FormShow(TObject* Sender);
    void FormClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

protected:
    void CreateParams(TCreateParams& params) override;
};

void BuildAboutLayout(TfrmAbout* F);
