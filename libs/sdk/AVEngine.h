#pragma once
// The AV control: shows (or, for the own stream, sends) one mic holder's
// audio and video. A dual interface: four dispatch slots follow the three
// root slots, then the direct operations. Every operation returns a status;
// a failure status is an error for the caller.

#include <cstdint>

#include "libs/sdk/HostApplication.h"
#include "libs/sdk/Interface.h"

namespace sdk {

// {EA7B3D44-6095-4D51-BC2A-83D94B07EC0D}: the control class.
inline constexpr GUID CLSID_AVEngine{0xEA7B3D44, 0x6095, 0x4D51, {0xBC, 0x2A, 0x83, 0xD9, 0x4B, 0x07, 0xEC, 0x0D}};
// {977B07A0-4DA4-4241-BBDD-731A2964F778}: its event interface.
inline constexpr GUID DIID_IAVEngineEvents{0x977B07A0, 0x4DA4, 0x4241, {0xBB, 0xDD, 0x73, 0x1A, 0x29, 0x64, 0xF7, 0x78}};
// {C9DB9F31-91EF-47E2-8D80-38B72E1E567B}
inline constexpr GUID IID_IAVEngine{0xC9DB9F31, 0x91EF, 0x47E2, {0x8D, 0x80, 0x38, 0xB7, 0x2E, 0x1E, 0x56, 0x7B}};

// Dispatch ids of the control's events.
constexpr int32_t DISPID_AV_VIDEOOUT = 201;  // the first picture arrived
constexpr int32_t DISPID_AV_VOLUMEOUT = 202; // out Volume: u32, 0..300

// The late-bound slots of a dual interface. Nothing of ours calls them by
// name; they keep the direct operations in their slots.
class IDispatchLike : public IInterface {
public:
    virtual HRESULT GetTypeInfoCount(uint32_t* ACount) = 0;
    virtual HRESULT GetTypeInfo(uint32_t AIndex, uint32_t ALocale, void** AInfo) = 0;
    virtual HRESULT GetIDsOfNames(const GUID& AIid, const char16_t** ANames, uint32_t ACount, uint32_t ALocale,
                                  int32_t* ADispIds) = 0;
    virtual HRESULT Invoke(int32_t ADispId, const GUID& AIid, uint32_t ALocale, uint16_t AFlags, void* AParams,
                           void* AResult, void* AExcepInfo, uint32_t* AArgErr) = 0;
};

class IAVEngine : public IDispatchLike {
public:
    // AParam: the pass the room handed out with the stream, shown to the
    // relay (to receive it, or with ALocal to publish the own stream).
    virtual HRESULT Start(const char16_t* AServerIP, uint16_t APort, uint64_t AParam, uint8_t ALocal) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetParamA(int32_t AValue) = 0;
    virtual HRESULT SetParamB(int32_t AValue) = 0;
    virtual HRESULT Unused5() = 0;
    virtual HRESULT Unused6() = 0;
    virtual HRESULT Unused7() = 0;
    virtual HRESULT EnableVideo(int32_t AOn) = 0;
    virtual HRESULT EnableAudio(int32_t AOn) = 0;
    virtual HRESULT Zoom() = 0;
    virtual HRESULT SaveSnapshot(const char16_t* APath, uint8_t* AOk) = 0;
};

// The control's place in the program (its site): where its events go and
// where it draws. The control lives in a library with its own copy of the
// platform layer, so it cannot reach the program's windows; the site does the
// drawing. Every call comes on the UI thread.
class IAVEngineSite {
public:
    // An event of DIID_IAVEngineEvents: DISPID_AV_VIDEOOUT (AVolume null) or
    // DISPID_AV_VOLUMEOUT (AVolume points at the level, 0..300).
    virtual void FireEvent(int32_t ADispId, uint32_t* AVolume) = 0;
    // The size, in pixels, the control's picture is drawn at.
    virtual void GetViewSize(int32_t* AWidth, int32_t* AHeight) = 0;
    // The current picture: AWidth x AHeight opaque 0xFFRRGGBB pixels, rows
    // top-down. Valid during the call only.
    virtual void Present(const uint32_t* APixels, int32_t AWidth, int32_t AHeight) = 0;
    // The lines the own stream's test pattern shows (CP936, separated by
    // line feeds): the user id and the nickname. Returns the bytes written.
    virtual int32_t GetCaption(char* ABuffer, int32_t ASize) = 0;

protected:
    ~IAVEngineSite() = default;
};

// Exported by libAVEngine.so as "CreateAVControl": a new control of class
// AClsid (one counted reference in *AControl) that reaches the UI thread
// through AApp (copied) and draws through ASite, which must outlive it or
// be detached by releasing the control. E_INVALIDARG for an unknown class.
extern "C" {
using TCreateAVControl = HRESULT (*)(const GUID* AClsid, const THostApplication* AApp, IAVEngineSite* ASite,
                                     IInterface** AControl);
}

// The cameras of the audio and video setup, also exported by libAVEngine.so.
// "EnumCaptureDevices": one line per camera, "name<TAB>device<LF>" (names in
// the program's code page), the test pattern last; writes at most ASize
// bytes with the terminating zero and returns the bytes the whole list needs.
// "OpenCapturePreview": starts reading the device (as listed), nullptr when
// it gives no pictures. "ReadCapturePreview": the newest picture drawn into
// AWidth x AHeight 0xFFRRGGBB pixels, 1 when there was one.
// "CloseCapturePreview": stops and frees the preview.
extern "C" {
using TEnumCaptureDevices = int32_t (*)(char* ABuffer, int32_t ASize);
using TOpenCapturePreview = void* (*)(const char* ADevice);
using TReadCapturePreview = int32_t (*)(void* APreview, uint32_t* APixels, int32_t AWidth, int32_t AHeight);
using TCloseCapturePreview = void (*)(void* APreview);
}

// A camera's settings, also exported by libAVEngine.so. Failures are errno
// values. "OpenCaptureControls": the settings of a device as listed, nullptr
// with *AError set when it cannot be opened. "ListCaptureControls": writes at
// most ACount controls with their current values and returns how many there
// are, or minus the errno. "GetCaptureControl" / "SetCaptureControl": 0 or
// the errno. "CloseCaptureControls" frees the handle.
struct TCaptureControl {
    uint32_t Id;
    int32_t Min, Max, Step, Default, Value;
    char Name[64]; // in the program's code page, zero-terminated
};
extern "C" {
using TOpenCaptureControls = void* (*)(const char* ADevice, int32_t* AError);
using TListCaptureControls = int32_t (*)(void* AControls, TCaptureControl* AList, int32_t ACount);
using TGetCaptureControl = int32_t (*)(void* AControls, uint32_t AId, int32_t* AValue);
using TSetCaptureControl = int32_t (*)(void* AControls, uint32_t AId, int32_t AValue);
using TCloseCaptureControls = void (*)(void* AControls);
}

} // namespace sdk
