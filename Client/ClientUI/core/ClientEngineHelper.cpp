/*
 * Loads the engine library, has its exported function fill in the engine pointer, and takes both
 * down again. CreateInstance starts with CloseInstance, so one engine is held at a time, and the
 * destructor ends with the same cleanup.
 */
#include "Client/ClientUI/core/ClientEngineHelper.h"

#include "Client/ClientUI/core/Debug.h"

TClientEngineHelper::TClientEngineHelper() { DebugLog("TClientEngineHelper.Create called"); }

TClientEngineHelper::~TClientEngineHelper()
{
    CloseInstance();
    DebugLog("TClientEngineHelper.Destroy called");
}

bool TClientEngineHelper::CreateInstance()
{
    CloseInstance();
    handle_ = win::LoadLibrary(kEngineLibrary);
    if (!handle_)
        return false;
    // When the export is not found, handle_ stays set and the next CloseInstance frees the
    // library.
    auto create = reinterpret_cast<sdk::TCreateClientEngine>(win::GetProcAddress(handle_, "CreateClientEngine"));
    if (!create)
        return false;
    create(&clientEngine_);
    DebugLog("TClientEngineHelper.CreateInstance successed");
    return true;
}

bool TClientEngineHelper::CloseInstance()
{
    if (sdk::IClientEngine* engine = clientEngine_) {
        engine->CloseEngine();
        // Cleared before the release, so nothing reaches a dying engine
        // through the address handed out.
        clientEngine_ = nullptr;
        engine->Release();
    }
    // Comes after Release, because the engine's code lives in this library; cleared pointers make
    // a repeated call harmless.
    if (handle_) {
        win::FreeLibrary(handle_);
        handle_ = nullptr;
    }
    DebugLog("TClientEngineHelper.CloseInstance() successed");
    return true;
}
