/*
 * Declares a dialog that its constructor fills through BuildSendSystemLayout; until then the
 * control pointers are null. OK hands the memo's text to OnSendSystemMsg, and closing merely hides
 * the form, so it can be shown again with an emptied memo.
 */
#pragma once
// The system announcement "系统公告": free HTML of up to 200 characters
// sent to every room by site staff.

#include <string>

#include "Client/ClientUI/room/ChatSendDialog.h"
#include "platform/components/Form.h"

class TLabel;
class TbsSkinButton;
class TbsSkinForm;
class TbsSkinMemo;
class TbsSkinPanel;

class TfrmSendSystemMsg : public TForm {
public:
    explicit TfrmSendSystemMsg(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmSendSystemMsg"; }

    // Its result decides whether the dialog closes; left unset, a non-empty text counts as not
    // sent.
    TSendTextEvent OnSendSystemMsg;

    TLabel* Label1 = nullptr;
    TbsSkinPanel* bsSkinPanel1 = nullptr;
    TbsSkinMemo* memoRoomNotify = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinForm* SKF = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
};

void BuildSendSystemLayout(TfrmSendSystemMsg* F);
