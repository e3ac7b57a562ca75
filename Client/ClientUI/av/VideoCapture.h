#pragma once
// The camera side of the audio and video setup: the list of cameras
// (TSysDevEnum), a preview graph that draws the chosen camera's pictures
// (TFilterGraph) and the window it draws into (TVideoWindow). The cameras
// and their pictures come from libAVEngine.so: the V4L2 capture devices and
// the test pattern. Tests put a backend of their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/CustomControl.h"

class TTimer;

struct TCaptureDeviceInfo {
    std::string FriendlyName; // as the list shows it
    std::string Moniker;      // what opens the device
};

// A running camera: the newest picture, drawn at the asked size.
class IPreviewSource {
public:
    virtual ~IPreviewSource() = default;
    virtual bool Take(uint32_t* APixels, int AWidth, int AHeight) = 0;
};

// One setting of a camera (brightness, contrast, ...).
struct TCaptureControl {
    uint32_t Id = 0;
    std::string Name; // in the program's code page
    int32_t Min = 0, Max = 0, Step = 1, Default = 0, Value = 0;
};

// A camera's settings; each call gives 0 or the errno of its failure.
class ICaptureControls {
public:
    virtual ~ICaptureControls() = default;
    virtual int List(std::vector<TCaptureControl>& AControls) = 0;
    virtual int Get(uint32_t AId, int32_t& AValue) = 0;
    virtual int Set(uint32_t AId, int32_t AValue) = 0;
};

struct TCaptureBackend {
    std::function<std::vector<TCaptureDeviceInfo>()> List;
    // nullptr when the camera gives no pictures.
    std::function<std::unique_ptr<IPreviewSource>(const std::string& AMoniker)> Open;
    // nullptr with AError set when the camera's settings cannot be had.
    std::function<std::unique_ptr<ICaptureControls>(const std::string& AMoniker, int& AError)> Controls;
};
// The library's cameras unless a test set others; an empty backend lists none.
TCaptureBackend& CaptureBackend();
void SetCaptureBackend(TCaptureBackend ABackend);
void ResetCaptureBackend();

// The cameras as listed at creation.
class TSysDevEnum : public TObject {
public:
    TSysDevEnum();
    int CountFilters() const { return int(devices_.size()); }
    const TCaptureDeviceInfo& Filters(int AIndex) const { return devices_.at(size_t(AIndex)); }

private:
    std::vector<TCaptureDeviceInfo> devices_;
};

// Shows the pictures handed to it, black while there are none.
class TVideoWindow : public TCustomControl {
public:
    explicit TVideoWindow(TComponent* AOwner);
    const char* ClassName() const override { return "TVideoWindow"; }
    void ShowPicture(std::vector<uint32_t> APixels, int AWidth, int AHeight);
    void Clear();
    bool HasPicture() const { return !picture_.empty(); }

protected:
    void Paint() override;

private:
    std::vector<uint32_t> picture_;
    int pictureW_ = 0, pictureH_ = 0;
};

// The preview: a camera rendered into a video window while it runs.
class TFilterGraph : public TComponent {
public:
    explicit TFilterGraph(TComponent* AOwner);
    ~TFilterGraph() override;
    const char* ClassName() const override { return "TFilterGraph"; }

    bool GetActive() const { return active_; }
    void SetActive(bool AValue);
    // Renders the camera's preview into AWindow; false when it cannot be opened.
    bool RenderPreview(const std::string& AMoniker, TVideoWindow* AWindow);
    void Play();
    void Stop();
    // Drops the rendered camera and blanks its window.
    void ClearGraph();
    bool Running() const;
    // How often the window is given the newest picture.
    static constexpr unsigned kFrameMs = 66;

private:
    void NextPicture();
    bool active_ = false;
    std::unique_ptr<IPreviewSource> source_;
    TVideoWindow* window_ = nullptr;
    TTimer* timer_;
};
