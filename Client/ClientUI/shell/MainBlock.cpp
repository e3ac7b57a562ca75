#include "Client/ClientUI/shell/MainBlock.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/shell/HallForm.h"
#include "Client/ClientUI/shell/LoginForm.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/RoomWindow.h"
#include "libs/sdk/HostApplication.h"
#include "platform/components/Application.h"
#include "platform/html/UrlFetch.h"

int RunMainBlock(const TProgramImports& AImports)
{
    // A1. The units start; the last one hands the application to the engine
    // library: its ways into our UI thread, since the library carries its own
    // copy of the platform layer, and writes into our log through it. OLE
    // needs no start here.
    sdk::SetHostLog([](const char* text) { WriteLog(text); });
    if (AImports.SetApplication) AImports.SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
    // A2. The framework has no task-bar or modal-parent modes to choose.
    Application->Initialize();
    // A3. The context, before any window refers to it.
    new TgResModule(Application);
    // A4. The hall: the first window created, so the main one. Its creation
    // reads the server list and starts the gift loader.
    frmHall = Application->CreateForm<TfrmHall>();
    // A5. The login window talks to the hall's login exchange.
    frmLogin = new TfrmLogin(Application, *frmHall);
    frmHall->SetLoginWindow(frmLogin);
    // A6. The application's one quick-gift window.
    if (const auto& make = RoomProgramWindows().MakeSimpleGift)
        make(Application);
    // A7, A8. Only a made login runs the loop; otherwise the hall, though
    // created, is never shown.
    if (frmLogin->ShowModal() == mrOk) Application->Run();

    // S2. The units end in reverse order.
    if (AImports.SetApplication) AImports.SetApplication(nullptr);
    FinalizeResModule();
    // S3. The windows, newest first, then the data module (S4).
    Application->DestroyComponents();
    Application->MainForm = nullptr;
    frmLogin = nullptr;
    frmHall = nullptr;
    // Pages still loading are abandoned before the program ends.
    html::Fetch::StopAll();
    return 0;
}
