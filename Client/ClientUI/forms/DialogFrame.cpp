/*
 * Takes the frame from NewSkinFrame and then narrows its settings, so changes there reach these
 * dialogs too.
 */
#include "Client/ClientUI/forms/DialogFrame.h"

#include "Client/ClientUI/forms/LoginLayout.h"
#include "skin/windows/bsSkinForm.h"

TbsSkinForm* NewDialogFrame(TCustomForm* AForm)
{
    TbsSkinForm* frame = NewSkinFrame(AForm);
    frame->SetBorderIcons(biSystemMenu);
    frame->SetShowIcon(false);
    return frame;
}
