#pragma once
// The main window while the login window and the hall are not built yet: one
// plain form that says so. The program opens it where the hall would be the
// main window, and ends when it is closed. It signs nobody in.

#include "platform/components/Form.h"

class TLabel;
class TButton;

inline constexpr const char* kPlaceholderCaption = "Quenlo";

class TfrmStartPlaceholder : public TForm {
public:
    explicit TfrmStartPlaceholder(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmStartPlaceholder"; }

    TLabel* lblTitle = nullptr;
    TLabel* lblNotice = nullptr;
    TButton* btnClose = nullptr;
};
