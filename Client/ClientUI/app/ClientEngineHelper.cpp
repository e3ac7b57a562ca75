/*
 * Loads the engine library at run time, asks it for an engine object and owns both until they are
 * closed. CreateInstance closes first, so calling it again replaces the old engine; the destructor
 * closes too. The object has to go before the library whose code it runs.
 */
#include "Client/ClientUI/app/ClientEngineHelper.h"

#include "Client/ClientUI/app/Debug.h"

TClientEngineHelper::TClientEngineHelper() { DebugLog("TClientEngineHelper.Create called"); }

TClientEngineHelper::~TClientEngineHelper()
{
    CloseInstance();
    DebugLog("TClientEngineHelper.Destroy called");
}

bool TClientEngineHelper::CreateInstance()
{
    CloseInstance();
    FHandle = win::LoadLibrary(kEngineLibrary);
    if (!FHandle)
        return false;
    auto create = reinterpret_cast<sdk::TCreateClientEngine>(win::GetProcAddress(FHandle, "CreateClientEngine"));
    // A missing entry point returns false with the library still loaded; the next CloseInstance
    // unloads it.
    if (!create)
        return false;
    create(&FClientEngine);
    DebugLog("TClientEngineHelper.CreateInstance successed");
    return true;
}

bool TClientEngineHelper::CloseInstance()
{
    if (sdk::IClientEngine* engine = FClientEngine) {
        engine->CloseEngine();
        // Cleared before the release, so nothing reaches a dying engine
        // through the address handed out.
        FClientEngine = nullptr;
        engine->Release();
    }
    if (FHandle) {
        win::FreeLibrary(FHandle);
        FHandle = nullptr;
    }
    DebugLog("TClientEngineHelper.CloseInstance() successed");
    return true;
}
