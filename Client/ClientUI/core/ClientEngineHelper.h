#pragma once
// The bridge to the room engine of the engine library: loads the library
// from the program folder, asks its factory for an engine, holds it, and
// later shuts the engine down and unloads the library. One per room window.
//
// GetClientEngine hands out the address of the held interface, not the
// interface: the room calls through that address every time, so an engine
// made again by CreateInstance is used at once.

#include "libs/sdk/ClientEngine.h"
#include "platform/win/DynLib.h"

// The library's file in the program folder.
inline constexpr const char* kEngineLibrary = "libEngineHost.so";

class TClientEngineHelper {
public:
    TClientEngineHelper();
    ~TClientEngineHelper();
    TClientEngineHelper(const TClientEngineHelper&) = delete;
    TClientEngineHelper& operator=(const TClientEngineHelper&) = delete;

    // Replaces any engine held. False when the library or its factory is
    // missing (the library stays loaded until CloseInstance); true otherwise,
    // even when the factory gave no engine.
    bool CreateInstance();
    // Shuts the engine down, releases it and unloads the library. Always true.
    bool CloseInstance();
    sdk::IClientEngine** GetClientEngine() { return &clientEngine_; }

private:
    win::HMODULE handle_ = nullptr;
    sdk::IClientEngine* clientEngine_ = nullptr;
};
