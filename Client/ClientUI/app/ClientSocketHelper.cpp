/*
 * Loads a socket library, connects it to the program's UI queue and log, and keeps one socket
 * object from it. CreateInstance closes the previous pair first and fails when the library, its
 * create function or the socket is absent. CloseInstance, which the destructor also runs, undoes
 * the steps in reverse.
 */
#include "Client/ClientUI/app/ClientSocketHelper.h"

#include "Client/ClientUI/app/APIUtils.h"
#include "libs/sdk/HostApplication.h"
#include "platform/win/Files.h"

namespace {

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
    // The library posts its callbacks into our UI queue and logs into our
    // log: hand it the program's table before it makes a socket.
    if (auto setHost =
            reinterpret_cast<sdk::TSetHostApplication>(win::GetProcAddress(FLibHandle, "SetHostApplication"))) {
        sdk::SetHostLog(&LogFromLibrary);
        setHost(sdk::HostApplication());
    }
    auto create = reinterpret_cast<sdk::TCreateClientSocket>(win::GetProcAddress(FLibHandle, "CreateClientSocket"));
    if (!create)
        return false;
    FClientSocket = create();
    // Takes the helper's own reference, which CloseInstance gives back with Release.
    if (FClientSocket)
        FClientSocket->AddRef();
    return FClientSocket != nullptr;
}

bool TClientSocketHelper::CloseInstance()
{
    // The socket's code lives in the library, so its release comes before FreeLibrary.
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
