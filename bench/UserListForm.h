#pragma once
// The room's member list on a 300 x 600 form of the headless display, as the
// member list's benchmarks build it; gone with the object.

#include "Client/ClientUI/room/UserListPanel.h"
#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/Panel.h"
#include "platform/win/Window.h"

struct TUserListForm {
    TUserListForm()
    {
        form = new TForm(Application);
        form->SetBounds(0, 0, 300, 600);
        auto* host = new TPanel(form);
        host->SetParent(form);
        host->SetAlign(TAlign::alClient);
        list = new TUserListPanel(form, host);
    }
    ~TUserListForm()
    {
        delete list;
        form->Free();
    }
    TUserListForm(const TUserListForm&) = delete;
    TUserListForm& operator=(const TUserListForm&) = delete;
    // Shown and painted.
    void Show()
    {
        form->Show();
        win::PaintAllNow();
    }

    TForm* form = nullptr;
    TUserListPanel* list = nullptr;
};
