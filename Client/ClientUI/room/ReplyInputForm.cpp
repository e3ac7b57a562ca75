/*
 * Takes one chat phrase from the user. SetText comes before Execute: it keeps the expanded text in
 * html_, which the timer started by FormShow puts into the editor once the window is up. When the
 * modal run ends, TakeResult turns its result into the phrase or an empty string.
 */
#include "Client/ClientUI/room/ReplyInputForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/ChatSendDialog.h"
#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Timer.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "skin/controls/bsSkinButton.h"

TfrmReplyInput::TfrmReplyInput(TComponent* AOwner) : TForm(AOwner)
{
    BuildReplyInputLayout(this);
    hook_ = Application->AddMessageHook([this](win::MSG& m) { return ApplicationEvents1Message(m); });
}

// The hook captures this, so it must not outlive the form.
TfrmReplyInput::~TfrmReplyInput() { Application->RemoveMessageHook(hook_); }

void TfrmReplyInput::SetText(const std::string& AText)
{
    html_ = ExpandEmotionCodes(ProgramChatContext(), AText);
    hceInput->SetHtml(AText);
}

void TfrmReplyInput::FormShow(TObject*) { Timer1->SetEnabled(true); }

void TfrmReplyInput::Timer1Timer(TObject*)
{
    // The editor page exists by now: the pictures of the phrase can show.
    Timer1->SetEnabled(false);
    hceInput->FocusEditor();
    hceInput->SetHtml(html_);
}

void TfrmReplyInput::Execute(std::string& AText)
{
    AText.clear();
    TakeResult(ShowModal(), AText);
}

void TfrmReplyInput::TakeResult(int AResult, std::string& AText)
{
    // Cleared first, so every early return below gives the caller an empty phrase. Exactly 200
    // passes; 201 is refused with a message.
    AText.clear();
    if (AResult != mrOk) return;
    if (hceInput->GetTextLength() > kMaxLength) {
        MessageBox("回复限制长度为200字符，您输入的字符数超过了此长度", "提示", MB_OK | MB_ICONWARNING);
        return;
    }
    hceInput->GetChatText(AText);
}

// Goes through the button, so Enter in the editor ends the dialog just as a click on OK does.
void TfrmReplyInput::hceInputEnterChat(TObject*) { btnConfirm->Click(); }

void TfrmReplyInput::btnEmotionMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    // Remembered at the press because the click event carries no position; btnEmotionClick opens
    // the picker there.
    win::GetCursorPos(&EmotionPoint);
}

void TfrmReplyInput::btnEmotionClick(TObject*)
{
    TfrmEmotion* picker = EnsureEmotionPicker();
    picker->OnSelectEmotion = [this](const std::string& f, const std::string&) { InsertEmotion(f); };
    picker->ShowAt(EmotionPoint);
}

void TfrmReplyInput::InsertEmotion(const std::string& AFileName)
{
    hceInput->InsertImage(gAppPath + "emotions\\", AFileName);
}

bool TfrmReplyInput::ApplicationEvents1Message(win::MSG& Msg) { return FilterChatEditMessage(hceInput, Msg); }
