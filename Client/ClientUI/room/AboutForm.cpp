#include "Client/ClientUI/room/AboutForm.h"

#include "platform/components/Label.h"
#include "platform/win/Window.h"

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner) { BuildAboutLayout(this); }

void TfrmAbout::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // Over the desktop, without a task-bar button.
    params.WndParent = 0;
    params.ExStyle |= win::WS_EX_TOOLWINDOW;
}

void TfrmAbout::FormShow(TObject*)
{
    lbApp->SetCaption("Dravik 视频聊天室");
    lbCompany->SetCaption("Dravik 开发组 版权所有");
    lbCompanyEn->SetCaption("Copyright (C) Dravik developers. All rights reserved.");
    // The name and the makers' line side by side, 20 pixels apart, the pair
    // centred; the English line centred below.
    const int w = ClientWidth();
    const int pair = lbApp->GetWidth() + 20 + lbCompany->GetWidth();
    lbApp->SetLeft((w - pair) / 2);
    lbCompany->SetLeft(lbApp->GetLeft() + lbApp->GetWidth() + 20);
    lbCompanyEn->SetLeft((w - lbCompanyEn->GetWidth()) / 2);
}

void TfrmAbout::FormClick(TObject*) { Close(); }

void TfrmAbout::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caFree; }
