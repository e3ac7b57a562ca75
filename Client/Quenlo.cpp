// Quenlo: the chat client's executable.

#include "Client/ClientUI/shell/MainBlock.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "libs/sdk/ClientEngine.h" // SetApplication, linked at load time
#include "platform/win/StartUp.h"

int main()
{
    win::PrepareStartUp();
    TProgramImports imports;
    imports.SetApplication = &SetApplication;
    RegisterRoomWindow();
    return RunMainBlock(imports);
}
