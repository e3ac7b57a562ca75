/*
 * Edits a phrase list on the rows of a list view: adding, changing and deleting touch only the
 * rows. The TReply given to SetReply is rewritten from them when OK is clicked, so Cancel has
 * nothing to undo. Adding and changing both get their text through Ask.
 */
#include "Client/ClientUI/room/ReplyEditForm.h"

#include "Client/ClientUI/room/Reply.h"
#include "Client/ClientUI/room/ReplyInputForm.h"
#include "platform/components/Dialogs.h"
#include "skin/controls/bsSkinListView.h"

TfrmReplyEdit::TfrmReplyEdit(TComponent* AOwner) : TForm(AOwner) { BuildReplyEditLayout(this); }

void TfrmReplyEdit::SetReply(TReply* AReply)
{
    reply_ = AReply;
    if (reply_) reply_->FillList(lvReply);
}

// Made on first use and kept for later phrases, with this form as its owner.
TfrmReplyInput* TfrmReplyEdit::InputDialog()
{
    if (!input_) input_ = new TfrmReplyInput(this);
    return input_;
}

std::string TfrmReplyEdit::Ask(const std::string& AText)
{
    if (AskPhrase) return AskPhrase(AText);
    TfrmReplyInput* input = InputDialog();
    input->SetText(AText);
    std::string text;
    input->Execute(text);
    return text;
}

void TfrmReplyEdit::btnAddClick(TObject*)
{
    const std::string text = Ask("");
    if (text.empty()) return;
    TListItem* it = lvReply->AddItem();
    it->SetCaption(text);
    it->SetFocused(true);
    it->SetSelected(true);
}

void TfrmReplyEdit::btnModifyClick(TObject*)
{
    TListItem* it = lvReply->Selected();
    if (!it) return;
    const std::string text = Ask(it->GetCaption());
    // Empty means cancelled or refused, so the row keeps its old phrase.
    if (text.empty()) return;
    it->SetCaption(text);
    it->SetSelected(true);
}

void TfrmReplyEdit::btnDeleteClick(TObject*)
{
    TListItem* it = lvReply->Selected();
    if (!it) return;
    const int at = it->Index();
    lvReply->DeleteItem(at);
    const int count = lvReply->ItemCount();
    if (count == 0) return;
    // Selects the row that moved up, or the new last one: deleting row 1 of 4 selects row 1,
    // deleting row 3 selects row 2.
    lvReply->Item(at < count ? at : count - 1)->SetSelected(true);
}

void TfrmReplyEdit::btnConfirmClick(TObject*)
{
    if (reply_ && !reply_->SaveFromList(lvReply))
        MessageBox("常用语保存失败，请检查程序目录是否可写。", "错误", MB_OK | MB_ICONERROR);
    ModalResult = mrOk;
}
