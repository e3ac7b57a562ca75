#pragma once
// The question asked before the logged-in hall closes: OK ends the program,
// Cancel keeps it.

#include "platform/components/Form.h"

class TButton;
class TbsSkinForm;
class TLabel;

inline constexpr const char* kExitQuestion = "您确定要退出Quenlo视频  视频聊天室吗？";

class TfrmExitMsg : public TForm {
public:
    explicit TfrmExitMsg(TComponent* AOwner);
    ~TfrmExitMsg() override;
    const char* ClassName() const override { return "TfrmExitMsg"; }

    // Sets the question and centres it horizontally.
    void FormShow(TObject* Sender);

    TLabel* lbExit = nullptr;
    // The skinned frame, with its skinned system menu.
    TbsSkinForm* SKF = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
};

// Made on first use, owned by the hall.
extern TfrmExitMsg* frmExitMsg;
