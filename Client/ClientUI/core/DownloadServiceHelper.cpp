/*
 * Loads the engine library, has its factory write the download service into the held pointer, and
 * logs debug lines along the way. CreateInstance begins with CloseInstance, so a repeated call
 * first lets go of the old service and library.
 */
#include "Client/ClientUI/core/DownloadServiceHelper.h"

#include "Client/ClientUI/core/ClientEngineHelper.h"
#include "Client/ClientUI/core/Debug.h"

TDownloadServiceHelper::TDownloadServiceHelper() { DebugLog("TDownLoadServiceHelper.Create called"); }

TDownloadServiceHelper::~TDownloadServiceHelper()
{
    CloseInstance();
    DebugLog("TDownLoadServiceHelper.Destroy called");
}

bool TDownloadServiceHelper::CreateInstance()
{
    CloseInstance();
    handle_ = win::LoadLibrary(kEngineLibrary);
    if (!handle_)
        return false;
    auto create =
        reinterpret_cast<sdk::TCreateDownLoadService>(win::GetProcAddress(handle_, "CreateDownLoadService"));
    if (!create)
        return false;
    create(&downLoadService_);
    DebugLog("TDownLoadServiceHelper.CreateInstance successed");
    return true;
}

bool TDownloadServiceHelper::CloseInstance()
{
    if (sdk::IDownLoadService* service = downLoadService_) {
        // Cleared before Release, so a caller using the handed-out address finds null and not a
        // service being released.
        downLoadService_ = nullptr;
        service->Release();
    }
    if (handle_) {
        // The service's code lives in the library, so unloading must wait until after Release.
        win::FreeLibrary(handle_);
        handle_ = nullptr;
    }
    DebugLog("TDownLoadServiceHelper.CloseInstance() successed");
    return true;
}
