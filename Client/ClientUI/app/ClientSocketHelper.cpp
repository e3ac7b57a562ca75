#include "Client/ClientUI/app/ClientSocketHelper.h"

#include "Client/ClientUI/app/APIUtils.h"
#include "libs/sdk/SocketHost.h"
#include "platform/win/Files.h"
#include "platform/win/Synchronize.h"

namespace {

void PostToUiThread(void (*fn)(void*), void* ctx)
{
    win::PostCall([fn, ctx] { fn(ctx); });
}

void LogFromLibrary(const char* text) { WriteLog(text); }

} // namespace

TClientSocketHelper::TClientSocketHelper(std::string ALibraryPath)
    : FLibraryPath(ALibraryPath.empty() ? win::ExeFolder() + "libLinkHost.so" : std::move(ALibraryPath))
{
}

TClientSocketHelper::~TClientSocketHelper() { CloseInstance(); }

bool TClientSocketHelper::CreateInstance()
{
    CloseInstance();
    FLibHandle = win::LoadLibrary(FLibraryPath);
    if (!FLibHandle)
        return false;
    // The library posts its callbacks into our UI queue: hand it the way
    // there before it makes a socket.
    if (auto setServices =
            reinterpret_cast<sdk::TSetSocketHostServices>(win::GetProcAddress(FLibHandle, "SetSocketHostServices"))) {
        const sdk::TSocketHostServices services{&PostToUiThread, &LogFromLibrary, 0};
        setServices(&services);
    }
    auto create = reinterpret_cast<sdk::TCreateClientSocket>(win::GetProcAddress(FLibHandle, "CreateClientSocket"));
    if (!create)
        return false;
    FClientSocket = create();
    if (FClientSocket)
        FClientSocket->AddRef();
    return FClientSocket != nullptr;
}

bool TClientSocketHelper::CloseInstance()
{
    if (sdk::IClientSocket* s = FClientSocket) {
        FClientSocket = nullptr;
        s->Release();
    }
    if (FLibHandle) {
        win::FreeLibrary(FLibHandle);
        FLibHandle = nullptr;
    }
    return true;
}
