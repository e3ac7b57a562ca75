// The skinned form in an MDI application: the main form's menu bar and
// tabs bar hear of its children, the Window menu lists them, maximised
// children fill the parent's client area and minimised ones line up at its
// bottom. The MDI parent is always the application's main form.

#include "platform/components/Application.h"
#include "platform/components/MenuItem.h"
#include "platform/win/Window.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinMainMenuBar.h"

#include <string>


TbsSkinForm* GetMaximizedMDIChildSkinForm()
{
    TCustomForm* main = Application->MainForm;
    if (!main) return nullptr;
    for (int i = 0; i < main->MDIChildCount(); ++i)
        if (TbsSkinForm* f = GetSkinForm(main->MDIChildren(i));
            f && f->GetWindowState() == TWindowState::wsMaximized)
            return f;
    return nullptr;
}

TbsSkinForm* GetActiveMDIChildSkinForm()
{
    TCustomForm* main = Application->MainForm;
    TCustomForm* child = main ? main->ActiveMDIChild() : nullptr;
    return child ? GetSkinForm(child) : nullptr;
}

void TbsSkinForm::SetMainMenuBar(TbsSkinMainMenuBar* value)
{
    if (mainMenuBar_) mainMenuBar_->RemoveFreeNotification(this);
    mainMenuBar_ = value;
    if (value) value->FreeNotification(this);
}
