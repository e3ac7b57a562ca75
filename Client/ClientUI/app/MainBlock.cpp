#include "Client/ClientUI/app/MainBlock.h"

#include "Client/ClientUI/app/APIUtils.h"
#include "Client/ClientUI/app/ResModule.h"
#include "Client/ClientUI/app/StartPlaceholder.h"
#include "libs/sdk/HostApplication.h"
#include "platform/components/Application.h"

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
    // A4 to A7. FIXME: the hall (main window), the login window shown modally
    // before the loop, and the quick-gift window are not built yet; until then
    // a plain main window says that sign-in is not available.
    Application->CreateForm<TfrmStartPlaceholder>();
    Application->Run();

    // S2. The units end in reverse order.
    if (AImports.SetApplication) AImports.SetApplication(nullptr);
    FinalizeResModule();
    // S3. The windows, newest first, then the data module (S4).
    Application->DestroyComponents();
    Application->MainForm = nullptr;
    return 0;
}
