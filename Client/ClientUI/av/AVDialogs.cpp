/*
 * Gives the audio and video dialogs their common caption, size, font and frame setup, and their
 * small buttons a matching font.
 */
#include "Client/ClientUI/av/AVDialogs.h"

#include "Client/ClientUI/core/DialogFrame.h"
#include "platform/components/Form.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/windows/bsSkinForm.h"

void UseDialogFont(TbsSkinButton* AButton)
{
    AButton->UseSkinFont = false;
    AButton->DefaultFont()->SetName("宋体");
    AButton->DefaultFont()->SetSize(9);
}

TbsSkinForm* SetUpAVDialog(TForm* AForm, const char* ACaption, int AWidth, int AHeight)
{
    AForm->SetCaption(ACaption);
    AForm->SetBorderStyle(TFormBorderStyle::bsDialog);
    AForm->SetClientSize(AWidth, AHeight);
    AForm->Position = TPosition::poScreenCenter;
    AForm->Font()->SetName("宋体");
    AForm->Font()->SetSize(9);
    // The frame is made last, when border style, size and font are already set.
    return NewDialogFrame(AForm);
}
