/*
 * Loads the engine library under its own handle and holds the download service made by it.
 * CreateInstance first closes whatever an earlier call left. CloseInstance skips a part that is
 * already null, so it can be called repeatedly.
 */
#include "Client/ClientUI/app/DownloadServiceHelper.h"

#include "Client/ClientUI/app/ClientEngineHelper.h"
#include "Client/ClientUI/app/Debug.h"

TDownloadServiceHelper::TDownloadServiceHelper() { DebugLog("TDownLoadServiceHelper.Create called"); }

TDownloadServiceHelper::~TDownloadServiceHelper()
{
    CloseInstance();
    DebugLog("TDownLoadServiceHelper.Destroy called");
}

bool TDownloadServiceHelper::CreateInstance()
{
    CloseInstance();
    FHandle = win::LoadLibrary(kEngineLibrary);
    if (!FHandle)
        return false;
    auto create =
        reinterpret_cast<sdk::TCreateDownLoadService>(win::GetProcAddress(FHandle, "CreateDownLoadService"));
    if (!create)
        return false;
    create(&FDownLoadService);
    DebugLog("TDownLoadServiceHelper.CreateInstance successed");
    return true;
}

bool TDownloadServiceHelper::CloseInstance()
{
    if (sdk::IDownLoadService* service = FDownLoadService) {
        FDownLoadService = nullptr;
        // Release runs code inside the library, so the library must still be loaded here.
        service->Release();
    }
    if (FHandle) {
        win::FreeLibrary(FHandle);
        FHandle = nullptr;
    }
    DebugLog("TDownLoadServiceHelper.CloseInstance() successed");
    return true;
}
