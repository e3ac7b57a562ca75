#pragma once
// The bridge to the download service of the engine library: loads the
// library, asks its factory for the service, holds it, and later releases it
// and unloads the library. Used by the update download window.
//
// GetDownLoadService hands out the address of the held interface, so a
// service made again by CreateInstance is used at once.

#include "libs/sdk/DownLoadService.h"
#include "platform/win/DynLib.h"

class TDownloadServiceHelper {
public:
    TDownloadServiceHelper();
    ~TDownloadServiceHelper();
    TDownloadServiceHelper(const TDownloadServiceHelper&) = delete;
    TDownloadServiceHelper& operator=(const TDownloadServiceHelper&) = delete;

    // Replaces any service held. False when the library or its factory is
    // missing (the library stays loaded until CloseInstance); true otherwise,
    // even when the factory gave no service.
    bool CreateInstance();
    // Releases the service and unloads the library. Always true.
    bool CloseInstance();
    sdk::IDownLoadService** GetDownLoadService() { return &downLoadService_; }

private:
    win::HMODULE handle_ = nullptr;
    sdk::IDownLoadService* downLoadService_ = nullptr;
};
