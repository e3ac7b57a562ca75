#pragma once
// The week-star window: the service's page of the week's stars in a small
// dialog. It shows the address given by SetURL each time it is shown.

#include "platform/components/Form.h"

#include <string>

class THtmlView;
class TbsSkinForm;

class TfrmWeekStar : public TForm {
public:
    explicit TfrmWeekStar(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmWeekStar"; }

    THtmlView* wbWeekStar = nullptr;
    TbsSkinForm* SKF = nullptr;

    void SetURL(const std::string& AURL) { url_ = AURL; }
    const std::string& URL() const { return url_; }
    void FormShow(TObject* Sender);

private:
    std::string url_;
};

void BuildWeekStarLayout(TfrmWeekStar* F);
