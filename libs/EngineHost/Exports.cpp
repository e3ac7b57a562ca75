// The library's exports: the only symbols it shows the program.
#include "libs/EngineHost/DownLoadService.h"
#include "libs/EngineHost/Host.h"
#include "libs/EngineHost/RoomEngine.h"
#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/HostApplication.h"

#define QUENLO_EXPORT extern "C" __attribute__((visibility("default")))

// The program's services (sdk::HostApplication()) at start, nil at the end;
// after nil nothing more is delivered.
QUENLO_EXPORT void SetApplication(void* AApplication)
{
    enginehost::SetHost(static_cast<const sdk::THostApplication*>(AApplication));
}

QUENLO_EXPORT void CreateClientEngine(sdk::IClientEngine** AEngine)
{
    if (AEngine)
        *AEngine = new enginehost::TRoomEngine(); // the caller owns the first reference
}

QUENLO_EXPORT void CreateDownLoadService(sdk::IDownLoadService** AService)
{
    if (AService)
        *AService = new enginehost::TDownLoadService();
}

// The port every room connection dials instead of the room's own (0: the
// room's own). For a demo service on other ports than the rooms' numbers.
QUENLO_EXPORT void EngineHostSetRoomPort(uint16_t APort) { enginehost::SetRoomPortOverride(APort); }
