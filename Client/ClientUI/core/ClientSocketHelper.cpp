/*
 * Loads the socket library, gives it the program's host table and log function, and holds the one
 * socket its factory makes. CreateInstance closes what is held before it starts, and the
 * destructor closes too, so a helper never has two libraries or sockets at once.
 */
#include "Client/ClientUI/core/ClientSocketHelper.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "libs/sdk/HostApplication.h"
#include "platform/win/Files.h"

namespace {

void LogFromLibrary(const char* text) { WriteLog(text); }

} // namespace

TClientSocketHelper::TClientSocketHelper(std::string ALibraryPath)
    : libraryPath_(ALibraryPath.empty() ? win::ExeFolder() + "libLinkHost.so" : std::move(ALibraryPath))
{
}

TClientSocketHelper::~TClientSocketHelper() { CloseInstance(); }

bool TClientSocketHelper::CreateInstance()
{
    CloseInstance();
    libHandle_ = win::LoadLibrary(libraryPath_);
    if (!libHandle_)
        return false;
    // The library posts its callbacks into our UI queue and logs into our
    // log: hand it the program's table before it makes a socket.
    if (auto setHost =
            reinterpret_cast<sdk::TSetHostApplication>(win::GetProcAddress(libHandle_, "SetHostApplication"))) {
        // The log function is set before the table is handed over, so it is in place once the
        // library can call back.
        sdk::SetHostLog(&LogFromLibrary);
        setHost(sdk::HostApplication());
    }
    auto create = reinterpret_cast<sdk::TCreateClientSocket>(win::GetProcAddress(libHandle_, "CreateClientSocket"));
    if (!create)
        return false;
    clientSocket_ = create();
    // This reference is the one CloseInstance gives back with Release.
    if (clientSocket_)
        clientSocket_->AddRef();
    return clientSocket_ != nullptr;
}

bool TClientSocketHelper::CloseInstance()
{
    if (sdk::IClientSocket* s = clientSocket_) {
        clientSocket_ = nullptr;
        s->Release();
    }
    if (libHandle_) {
        // Unloading comes after Release, whose code lies in the library.
        win::FreeLibrary(libHandle_);
        libHandle_ = nullptr;
    }
    return true;
}
