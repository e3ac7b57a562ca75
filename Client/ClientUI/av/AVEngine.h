#pragma once
// The AV control as a component. The control itself comes from
// libAVEngine.so (class CLSID_AVEngine); this wrapper hosts it, draws the
// pictures it hands over, turns its events into OnVideoOut / OnVolumeOut and
// every failing status of its calls into an EOleSysError.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "libs/sdk/AVEngine.h"
#include "platform/components/CustomControl.h"
#include "platform/components/SysUtils.h"

// A failing status of the control: the message names the call and the
// status; ErrorCode keeps the status.
class EOleSysError : public Exception {
public:
    EOleSysError(std::string message, sdk::HRESULT code) : Exception(std::move(message)), ErrorCode(code) {}
    sdk::HRESULT ErrorCode;
};

// Status of a control class nobody provides (the library is missing).
constexpr sdk::HRESULT REGDB_E_CLASSNOTREG = static_cast<sdk::HRESULT>(0x80040154u);

// Draws a picture of opaque 0xFFRRGGBB pixels (rows top-down) at the top
// left of a AWidth x AHeight control; what it leaves uncovered is black.
void DrawVideoPicture(TCanvas* ACanvas, const std::vector<uint32_t>& APixels, int APictureWidth, int APictureHeight,
                      int AWidth, int AHeight);

// The text for a status, as the error messages show it.
std::string OleErrorText(sdk::HRESULT code);

using TAVEngineVolumeOut = std::function<void(TObject* Sender, uint32_t& Volume)>;

class TAVEngine : public TCustomControl, private sdk::IAVEngineSite {
public:
    // Makes the control object (one counted reference in *AControl). The
    // default loads libAVEngine.so from the program folder; tests put their own.
    using TControlFactory = std::function<sdk::HRESULT(sdk::IAVEngineSite* ASite, sdk::IInterface** AControl)>;
    static TControlFactory ControlFactory;

    explicit TAVEngine(TComponent* AOwner);
    ~TAVEngine() override;
    const char* ClassName() const override { return "TAVEngine"; }

    TNotifyEvent OnVideoOut;
    TAVEngineVolumeOut OnVolumeOut;
    // The lines the own stream's test pattern shows (user id, nickname).
    std::string PatternCaption;

    void Start(const std::u16string& AServerIP, uint16_t APort, uint64_t AParam, uint8_t ALocal);
    void Stop();
    void SetParamA(int32_t AValue);
    void SetParamB(int32_t AValue);
    void EnableVideo(int32_t AOn);
    void EnableAudio(int32_t AOn);
    void Zoom();
    // True when the current picture was saved as a bitmap file at APath.
    bool SaveSnapshot(const std::u16string& APath);

    // Whether the control has been made (by the first call).
    bool ControlLoaded() const { return engine_ != nullptr; }
    // Whether a picture has been drawn since creation.
    bool HasPicture() const { return !picture_.empty(); }

protected:
    void Paint() override;

private:
    sdk::IAVEngine* Engine(); // asked for once, on the first call, and kept
    void Check(sdk::HRESULT hr, const char* op);

    void FireEvent(int32_t ADispId, uint32_t* AVolume) override;
    void GetViewSize(int32_t* AWidth, int32_t* AHeight) override;
    void Present(const uint32_t* APixels, int32_t AWidth, int32_t AHeight) override;
    int32_t GetCaption(char* ABuffer, int32_t ASize) override;

    sdk::IInterface* control_ = nullptr;
    sdk::IAVEngine* engine_ = nullptr;
    std::vector<uint32_t> picture_;
    int pictureW_ = 0, pictureH_ = 0;
};
