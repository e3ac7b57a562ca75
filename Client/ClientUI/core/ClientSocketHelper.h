#pragma once
// The bridge to the socket library libLinkHost.so: loads the library from the
// program folder, asks its export CreateClientSocket for the login-server
// socket, holds it, and later releases it and unloads the library. It writes
// no debug lines.
//
// The hall keeps the address GetClientSocket returns and calls through it each
// time, so a socket re-created by CreateInstance is used at once.

#include <string>

#include "libs/sdk/ClientSocket.h"
#include "platform/win/DynLib.h"

class TClientSocketHelper {
public:
    // ALibraryPath: the library file; empty means "libLinkHost.so" in the
    // program folder.
    explicit TClientSocketHelper(std::string ALibraryPath = {});
    ~TClientSocketHelper();
    TClientSocketHelper(const TClientSocketHelper&) = delete;
    TClientSocketHelper& operator=(const TClientSocketHelper&) = delete;

    // Replaces any instance held. True only when the library gave a socket;
    // a missing export leaves the library loaded until CloseInstance.
    bool CreateInstance();
    // Releases the socket and unloads the library; always true.
    bool CloseInstance();
    sdk::IClientSocket** GetClientSocket() { return &clientSocket_; }

private:
    std::string libraryPath_;
    win::HMODULE libHandle_ = nullptr;
    sdk::IClientSocket* clientSocket_ = nullptr;
};
