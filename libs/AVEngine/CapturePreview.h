#pragma once
// The cameras a setup dialog can choose from, and a preview of one of them:
// the V4L2 capture devices by their card names, then the built-in test
// pattern. A preview reads its device on a thread of its own and keeps the
// newest picture; the caller takes it scaled, whenever it paints.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/AVEngine/Camera.h"
#include "libs/AVEngine/MediaCodecs.h"

namespace av {

// The device text that names the test pattern.
inline constexpr char kPatternDevice[] = "pattern";

struct CaptureDevice {
    std::string name;   // as the device calls itself (UTF-8)
    std::string device; // "/dev/videoN", or kPatternDevice
};

// Devices are asked for their capabilities only, never opened for pictures.
std::vector<CaptureDevice> ListCaptureDevices();

class CapturePreview {
public:
    ~CapturePreview();
    // False when the device gives no pictures.
    bool Open(const std::string& device);
    // The newest picture drawn into width x height 0xFFRRGGBB pixels;
    // false while none has come.
    bool Take(uint32_t* pixels, int width, int height);

private:
    void Run();
    Camera camera_;
    bool pattern_ = false;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    Picture latest_;
    bool has_ = false;
};

} // namespace av
