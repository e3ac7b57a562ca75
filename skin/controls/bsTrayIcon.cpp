#include "skin/controls/bsTrayIcon.h"

#include "platform/components/Application.h"
#include "platform/components/Form.h"

TbsTrayIcon::TbsTrayIcon(TComponent* AOwner) : TComponent(AOwner) {}
TbsTrayIcon::~TbsTrayIcon() = default;

void TbsTrayIcon::SetIconVisible(bool AValue) { FIconVisible = AValue; }

void TbsTrayIcon::ShowMainForm()
{
    if (auto* main = Application->MainForm) main->Show();
}

void TbsTrayIcon::HideMainForm()
{
    if (auto* main = Application->MainForm) main->Hide();
}

void TbsTrayIcon::DoMinimizeToTray()
{
    HideMainForm();
    SetIconVisible(true);
}
