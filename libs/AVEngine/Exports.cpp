// The library's only visible symbol: the control's class factory.
#include "libs/AVEngine/AVControl.h"

#include <algorithm>
#include <cstring>

#define QUENLO_EXPORT extern "C" __attribute__((visibility("default")))

QUENLO_EXPORT sdk::HRESULT CreateAVControl(const sdk::GUID* AClsid, const sdk::THostApplication* AApp,
                                           sdk::IAVEngineSite* ASite, sdk::IInterface** AControl)
{
    if (!AControl)
        return sdk::E_POINTER;
    *AControl = nullptr;
    if (!AClsid || !(*AClsid == sdk::CLSID_AVEngine) || !AApp || AApp->Size < sdk::kHostApplicationBaseSize)
        return sdk::E_INVALIDARG;
    sdk::THostApplication app{};
    std::memcpy(&app, AApp, std::min<size_t>(AApp->Size, sizeof app));
    *AControl = static_cast<sdk::IAVEngine*>(new av::TAVControl(app, ASite));
    return sdk::S_OK;
}
