// The library's visible symbols: the control's class factory, and the
// camera list and preview of the audio and video setup.
#include "libs/AVEngine/AVControl.h"
#include "libs/AVEngine/CapturePreview.h"
#include "libs/AVEngine/DeviceControls.h"
#include "platform/win/Encoding.h"
#include "platform/win/Multimedia.h"

#include <string>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Wraps the engine's C++ classes in plain C functions that a host can look up by name. Previews
// and device controls travel as opaque pointers: the Open call hands ownership to the caller, the
// other calls cast the pointer back, and the matching Close call deletes it. Text leaves in the
// ANSI encoding, converted from the engine's UTF-8.
#define QUENLO_EXPORT extern "C" __attribute__((visibility("default")))

// Clears the output pointer before the other checks, so a refused call leaves null there and not
// an old value.
QUENLO_EXPORT sdk::HRESULT CreateAVControl(const sdk::GUID* AClsid, const sdk::THostApplication* AApp,
                                           sdk::IAVEngineSite* ASite, sdk::IInterface** AControl)
{
    if (!AControl)
        return sdk::E_POINTER;
    *AControl = nullptr;
    if (!AClsid || !(*AClsid == sdk::CLSID_AVEngine) || !AApp || AApp->Size < sdk::kHostApplicationBaseSize)
        return sdk::E_INVALIDARG;
    sdk::THostApplication app{};
    // Copies no more than both sides know. A host with a shorter structure leaves the remaining
    // fields zero, and the extra fields of a longer one are ignored.
    std::memcpy(&app, AApp, std::min<size_t>(AApp->Size, sizeof app));
    *AControl = static_cast<sdk::IAVEngine*>(new av::TAVControl(app, ASite));
    return sdk::S_OK;
}

// Writes one line per device: name, tab, device, newline. The result is the size needed with the
// final zero, whatever was copied, so a call with a null buffer asks for the size. With 20 bytes
// of text and ASize 10, 9 bytes and a zero are written and 21 is returned.
QUENLO_EXPORT int32_t EnumCaptureDevices(char* ABuffer, int32_t ASize)
{
    std::string text;
    for (const av::CaptureDevice& d : av::ListCaptureDevices())
        text += win::Utf8ToAnsi(d.name) + "\t" + d.device + "\n";
    if (ABuffer && ASize > 0) {
        const size_t n = std::min(text.size(), size_t(ASize) - 1);
        std::memcpy(ABuffer, text.data(), n);
        ABuffer[n] = 0;
    }
    return int32_t(text.size()) + 1;
}

// Returns null both for a null name and for a device that does not open; the half-made preview is
// deleted here.
QUENLO_EXPORT void* OpenCapturePreview(const char* ADevice)
{
    if (!ADevice)
        return nullptr;
    auto* p = new av::CapturePreview;
    if (!p->Open(ADevice)) {
        delete p;
        return nullptr;
    }
    return p;
}

// Returns 1 when Take delivered a picture and 0 otherwise, including for a null handle.
QUENLO_EXPORT int32_t ReadCapturePreview(void* APreview, uint32_t* APixels, int32_t AWidth, int32_t AHeight)
{
    return APreview && static_cast<av::CapturePreview*>(APreview)->Take(APixels, AWidth, AHeight) ? 1 : 0;
}

QUENLO_EXPORT void CloseCapturePreview(void* APreview) { delete static_cast<av::CapturePreview*>(APreview); }

// AError may be null. When given, it is written on success too, with 0.
QUENLO_EXPORT void* OpenCaptureControls(const char* ADevice, int32_t* AError)
{
    int error = ADevice ? 0 : EINVAL;
    std::unique_ptr<av::DeviceControls> c = ADevice ? av::OpenDeviceControls(ADevice, error) : nullptr;
    if (AError)
        *AError = error;
    return c.release();
}

// Returns the number of controls the device has, or an errno made negative so that it cannot be
// taken for a count. With 5 controls and room for 3, it fills 3 and returns 5; a null AList just
// counts.
QUENLO_EXPORT int32_t ListCaptureControls(void* AControls, sdk::TCaptureControl* AList, int32_t ACount)
{
    if (!AControls)
        return -EINVAL;
    std::vector<av::DeviceControl> list;
    if (const int err = static_cast<av::DeviceControls*>(AControls)->List(list))
        return -err;
    for (size_t i = 0; AList && i < list.size() && i < size_t(std::max(ACount, 0)); ++i) {
        const av::DeviceControl& c = list[i];
        sdk::TCaptureControl& out = AList[i];
        // The empty braces zero the name, which provides the final zero after the copy below.
        out = {c.id, c.min, c.max, c.step, c.def, c.value, {}};
        const std::string name = win::Utf8ToAnsi(c.name);
        // Cut between characters, never inside a double-byte one.
        size_t n = 0;
        // The strict comparison keeps one byte free for the zero. In a field of 8 bytes, four
        // double-byte characters would be cut to three, since 6 + 2 is not below 8.
        while (n < name.size() && n + win::CharLen(name, n) < sizeof out.Name)
            n += win::CharLen(name, n);
        std::memcpy(out.Name, name.data(), n);
    }
    return int32_t(list.size());
}

// Failures are positive errno values here and in SetCaptureControl, unlike the negative ones of
// ListCaptureControls, because the value has its own output.
QUENLO_EXPORT int32_t GetCaptureControl(void* AControls, uint32_t AId, int32_t* AValue)
{
    if (!AControls || !AValue)
        return EINVAL;
    return static_cast<av::DeviceControls*>(AControls)->Get(AId, *AValue);
}

QUENLO_EXPORT int32_t SetCaptureControl(void* AControls, uint32_t AId, int32_t AValue)
{
    return AControls ? static_cast<av::DeviceControls*>(AControls)->Set(AId, AValue) : EINVAL;
}

// The destructor is virtual, so one call serves both a camera, whose descriptor is closed, and the
// pattern.
QUENLO_EXPORT void CloseCaptureControls(void* AControls) { delete static_cast<av::DeviceControls*>(AControls); }

// For tests of a program that loads this library: its own copy of the sound
// layer plays into the null device and hears a tone of AToneHz (0: silence)
// on its input, whatever sound hardware the machine has.
QUENLO_EXPORT void AVEngineUseNullAudio(uint32_t AToneHz)
{
    win::mm::SelectWaveBackend("null");
    win::mm::SetNullAudio({AToneHz, false});
}
