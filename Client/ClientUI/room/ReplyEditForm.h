#pragma once
// The phrase editor "编辑常用语": the phrases of one list in a list view,
// added, changed and deleted through the input dialog; OK writes them to
// the list's file, Cancel drops the changes.

#include <functional>
#include <string>

#include "platform/components/Form.h"

class TbsSkinListView;
class TReply;
class TfrmReplyInput;
class TbsSkinButton;
class TbsSkinForm;
class TbsSkinPanel;

class TfrmReplyEdit : public TForm {
public:
    explicit TfrmReplyEdit(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmReplyEdit"; }

    void SetReply(TReply* AReply);
    TfrmReplyInput* InputDialog();

    // Asks for one phrase, starting from AText; empty when nothing was
    // given. The input dialog unless a test answers.
    std::function<std::string(const std::string& AText)> AskPhrase;

    TbsSkinButton* btnAdd = nullptr;
    TbsSkinButton* btnModify = nullptr;
    TbsSkinButton* btnDelete = nullptr;
    TbsSkinButton* btnConfirm = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinPanel* pnlMain = nullptr;
    TbsSkinListView* lvReply = nullptr;
    TbsSkinForm* SKF = nullptr;

    void btnAddClick(TObject* Sender);
    void btnModifyClick(TObject* Sender);
    void btnDeleteClick(TObject* Sender);
    void btnConfirmClick(TObject* Sender);

private:
    std::string Ask(const std::string& AText);
    TReply* reply_ = nullptr;
    TfrmReplyInput* input_ = nullptr;
};

void BuildReplyEditLayout(TfrmReplyEdit* F);
