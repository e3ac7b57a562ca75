/*
 * Builds the skinned frame of a form in two layers: NewSkinFrame creates it, copies the form's
 * client size and sets the skin, and NewDialogFrame starts from that result and changes the border
 * settings for a small dialog.
 */
#include "Client/ClientUI/core/DialogFrame.h"

#include "Client/ClientUI/core/ResModule.h"
#include "skin/windows/bsSkinForm.h"

TbsSkinForm* NewSkinFrame(TCustomForm* AForm)
{
    auto* frame = new TbsSkinForm(AForm);
    frame->SetName("SKF");
    // The layout's client area stays as laid out, whatever the skin's borders.
    frame->ClientWidth = AForm->ClientWidth();
    frame->ClientHeight = AForm->ClientHeight();
    frame->SetSkinData(ModuleSkin1());
    return frame;
}

TbsSkinForm* NewDialogFrame(TCustomForm* AForm)
{
    TbsSkinForm* frame = NewSkinFrame(AForm);
    frame->SetBorderIcons(biSystemMenu);
    frame->SetShowIcon(false);
    frame->EscapeCloses = true;
    return frame;
}
