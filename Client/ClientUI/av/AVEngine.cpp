/*
 * Hosts the AV control from a shared library inside a window control. Calls go out through Engine,
 * which makes the control on first use, and Check, which turns failing statuses into exceptions.
 * The control calls back through the site methods: FireEvent raises the handlers, GetViewSize and
 * GetCaption supply data, and Present stores a picture that Paint draws later. The pixels and
 * their width and height must change together, since drawing compares them.
 */
#include "Client/ClientUI/av/AVEngine.h"

#include "libs/sdk/HostApplication.h"
#include "platform/win/DynLib.h"
#include "platform/win/Files.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr sdk::HRESULT E_NOTIMPL = static_cast<sdk::HRESULT>(0x80004001u);

// The top bit marks a failure and makes the signed value negative: 0x80004001 fails, 0 and 1 pass.
bool Failed(sdk::HRESULT hr) { return hr < 0; }

sdk::HRESULT LoadControl(sdk::IAVEngineSite* site, sdk::IInterface** control)
{
    // Loaded once and kept: calls the library posted may still wait in the queue.
    static win::HMODULE lib = win::LoadLibrary("libAVEngine.so");
    auto create = lib ? reinterpret_cast<sdk::TCreateAVControl>(win::GetProcAddress(lib, "CreateAVControl")) : nullptr;
    if (!create)
        return REGDB_E_CLASSNOTREG;
    return create(&sdk::CLSID_AVEngine, sdk::HostApplication(), site, control);
}

} // namespace

// A known status shows its text and code, so 0x80004001 gives "未实现 ($80004001)"; one not in the
// table, such as 0x80070005, gives "OLE 错误 $80070005".
std::string OleErrorText(sdk::HRESULT code)
{
    struct Known {
        sdk::HRESULT code;
        const char* text;
    };
    static const Known known[] = {
        {sdk::E_FAIL, "未指定的错误"},         {sdk::E_INVALIDARG, "参数不正确。"},
        {sdk::E_POINTER, "无效指针"},           {sdk::E_NOINTERFACE, "不支持此接口"},
        {E_NOTIMPL, "未实现"},                  {REGDB_E_CLASSNOTREG, "没有注册类"},
    };
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(code));
    for (const Known& k : known)
        if (k.code == code)
            return std::string(k.text) + " ($" + hex + ")";
    return std::string("OLE 错误 $") + hex;
}

TAVEngine::TControlFactory TAVEngine::ControlFactory;

TAVEngine::TAVEngine(TComponent* AOwner) : TCustomControl(AOwner) {}

TAVEngine::~TAVEngine()
{
    // The control stops its stream when its last reference goes; it must not
    // outlive its site.
    if (engine_)
        engine_->Release();
    if (control_)
        control_->Release();
}

// Keeps what succeeded: if the control was made but the query failed, the next call repeats only
// the query. It throws rather than return null, so callers use the result unchecked.
sdk::IAVEngine* TAVEngine::Engine()
{
    if (engine_)
        return engine_;
    if (!control_) {
        const sdk::HRESULT hr = ControlFactory ? ControlFactory(this, &control_) : LoadControl(this, &control_);
        // A success status with a null control counts as a failure too.
        if (Failed(hr) || !control_) {
            control_ = nullptr;
            throw EOleSysError(OleErrorText(Failed(hr) ? hr : REGDB_E_CLASSNOTREG), Failed(hr) ? hr : REGDB_E_CLASSNOTREG);
        }
    }
    void* p = nullptr;
    const sdk::HRESULT hr = control_->QueryInterface(sdk::IID_IAVEngine, &p);
    if (Failed(hr) || !p)
        throw EOleSysError(OleErrorText(Failed(hr) ? hr : sdk::E_NOINTERFACE), Failed(hr) ? hr : sdk::E_NOINTERFACE);
    engine_ = static_cast<sdk::IAVEngine*>(p);
    return engine_;
}

void TAVEngine::Check(sdk::HRESULT hr, const char* op)
{
    if (Failed(hr))
        throw EOleSysError(std::string(op) + ": " + OleErrorText(hr), hr);
}

void TAVEngine::Start(const std::u16string& AServerIP, uint16_t APort, uint64_t AParam, uint8_t ALocal)
{
    Check(Engine()->Start(AServerIP.c_str(), APort, AParam, ALocal), "IAVEngine.Start");
}
void TAVEngine::Stop() { Check(Engine()->Stop(), "IAVEngine.Stop"); }
void TAVEngine::SetParamA(int32_t AValue) { Check(Engine()->SetParamA(AValue), "IAVEngine.SetParamA"); }
void TAVEngine::SetParamB(int32_t AValue) { Check(Engine()->SetParamB(AValue), "IAVEngine.SetParamB"); }
void TAVEngine::EnableVideo(int32_t AOn) { Check(Engine()->EnableVideo(AOn), "IAVEngine.EnableVideo"); }
void TAVEngine::EnableAudio(int32_t AOn) { Check(Engine()->EnableAudio(AOn), "IAVEngine.EnableAudio"); }
void TAVEngine::Zoom() { Check(Engine()->Zoom(), "IAVEngine.Zoom"); }

// A failing status throws; a good status with ok other than 1 returns false.
bool TAVEngine::SaveSnapshot(const std::u16string& APath)
{
    uint8_t ok = 0;
    Check(Engine()->SaveSnapshot(APath.c_str(), &ok), "IAVEngine.SaveSnapshot");
    return ok == 1;
}

// The handler gets the volume by reference, so a change it makes goes back through AVolume.
void TAVEngine::FireEvent(int32_t ADispId, uint32_t* AVolume)
{
    if (ADispId == sdk::DISPID_AV_VIDEOOUT) {
        if (OnVideoOut)
            OnVideoOut(this);
    } else if (ADispId == sdk::DISPID_AV_VOLUMEOUT && AVolume) {
        if (OnVolumeOut)
            OnVolumeOut(this, *AVolume);
    }
}

void TAVEngine::GetViewSize(int32_t* AWidth, int32_t* AHeight)
{
    if (AWidth)
        *AWidth = std::max(1, GetWidth());
    if (AHeight)
        *AHeight = std::max(1, GetHeight());
}

void TAVEngine::Present(const uint32_t* APixels, int32_t AWidth, int32_t AHeight)
{
    if (!APixels || AWidth <= 0 || AHeight <= 0 || AWidth > 4096 || AHeight > 4096)
        return;
    // The pixels are copied, so the caller's buffer is needed only during this call. The limits
    // above keep the copy to at most 4096 x 4096 pixels.
    picture_.assign(APixels, APixels + size_t(AWidth) * size_t(AHeight));
    pictureW_ = AWidth;
    pictureH_ = AHeight;
    Invalidate();
    // The window layer does not clip a child against the siblings above it
    // (tool buttons lying on the picture): those are drawn again after it.
    TWinControl* parent = Parent();
    if (!parent)
        return;
    // Controls later in the parent's list lie above this one: with children A, this, B, C only B
    // and C can need redrawing.
    bool above = false;
    const win::RECT mine = BoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        win::RECT overlap;
        const win::RECT theirs = c->BoundsRect();
        if (c == this)
            above = true;
        else if (above && c->GetVisible() && dynamic_cast<TWinControl*>(c) &&
                 win::IntersectRect(&overlap, &mine, &theirs))
            c->Invalidate();
    }
}

// Copies at most ASize bytes and adds no terminating zero, so the caller must use the returned
// length: a 10-byte caption with ASize 6 gives 6.
int32_t TAVEngine::GetCaption(char* ABuffer, int32_t ASize)
{
    if (!ABuffer || ASize <= 0)
        return 0;
    const int32_t n = std::min<int32_t>(ASize, int32_t(PatternCaption.size()));
    std::memcpy(ABuffer, PatternCaption.data(), size_t(n));
    return n;
}

void DrawVideoPicture(TCanvas* ACanvas, const std::vector<uint32_t>& APixels, int APictureWidth, int APictureHeight,
                      int AWidth, int AHeight)
{
    ACanvas->Brush()->SetColor(0x000000);
    // Without the size comparison, a picture larger than its pixel count would be read past the
    // vector's end.
    if (APixels.empty() || APixels.size() != size_t(APictureWidth) * size_t(APictureHeight)) {
        ACanvas->FillRect({0, 0, AWidth, AHeight});
        return;
    }
    win::BITMAPINFO bi{};
    bi.bmiHeader.biWidth = APictureWidth;
    bi.bmiHeader.biHeight = -APictureHeight; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = win::BI_RGB;
    win::SetDIBitsToDevice(ACanvas->GetHandle(), 0, 0, win::DWORD(APictureWidth), win::DWORD(APictureHeight), 0, 0, 0,
                           win::UINT(APictureHeight), APixels.data(), &bi, win::DIB_RGB_COLORS);
    // A picture smaller than the control (it was just resized) leaves black edges.
    if (APictureWidth < AWidth)
        ACanvas->FillRect({APictureWidth, 0, AWidth, AHeight});
    // For a 320 x 240 picture in a 400 x 300 control, the right strip {320, 0, 400, 300} already
    // takes the corner, so this one is {0, 240, 320, 300}.
    if (APictureHeight < AHeight)
        ACanvas->FillRect({0, APictureHeight, std::min(APictureWidth, AWidth), AHeight});
}

void TAVEngine::Paint() { DrawVideoPicture(Canvas(), picture_, pictureW_, pictureH_, GetWidth(), GetHeight()); }
