/*
 * Lists the video capture devices and runs a live preview of one source. Open picks the camera or
 * the pattern and starts the worker, Run keeps replacing latest_, and Take scales that picture for
 * the caller. lock_ guards latest_ and has_ between the two threads.
 */
#include "libs/AVEngine/CapturePreview.h"

#include "libs/AVEngine/TestPattern.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace av {

namespace {

constexpr int kPreviewWidth = 320, kPreviewHeight = 240;

bool IsCaptureDevice(const std::string& path, std::string& name)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability cap{};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    ::close(fd);
    if (!ok)
        return false;
    // A node of a multi-node device reports its own capabilities apart.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
        return false;
    // The length is bounded by the field, so a card name without a terminator is not read past its
    // end.
    name.assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
    if (name.empty())
        name = path;
    return true;
}

} // namespace

std::vector<CaptureDevice> ListCaptureDevices()
{
    std::vector<CaptureDevice> out;
    // Missing nodes are skipped rather than ending the scan, since the numbering can have gaps.
    for (int i = 0; i < 64; ++i) {
        const std::string path = "/dev/video" + std::to_string(i);
        std::string name;
        if (IsCaptureDevice(path, name))
            out.push_back({name, path});
    }
    // Names are UTF-8, as the devices give theirs (literals here are CP936).
    out.push_back({reinterpret_cast<const char*>(u8"虚拟摄像头(测试图案)"), kPatternDevice});
    return out;
}

CapturePreview::~CapturePreview()
{
    // Set before the join, or Run would not leave its loop; destroying a thread still joinable
    // would terminate the program.
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

bool CapturePreview::Open(const std::string& device)
{
    // The worker stays joinable until the destructor, so one object previews one source; after a
    // failed Open another can be tried.
    if (worker_.joinable())
        return false;
    pattern_ = device == kPatternDevice;
    if (!pattern_ && !camera_.OpenPath(device.c_str(), kPreviewWidth, kPreviewHeight))
        return false;
    worker_ = std::thread([this] { Run(); });
    return true;
}

void CapturePreview::Run()
{
    std::vector<uint32_t> pattern(size_t(kPatternWidth) * kPatternHeight);
    Picture pic;
    uint32_t frame = 0;
    while (!stop_) {
        if (pattern_) {
            DrawTestPattern(pattern.data(), frame++);
            BgraToPicture(pattern.data(), kPatternWidth, kPatternHeight, pic);
            ::usleep(66000);
        } else if (!camera_.Read(pic)) {
            continue; // waits at most 200 ms, so a stop is seen soon
        }
        // The frame is made outside the lock, and the swap hands the older picture's storage back
        // to pic for reuse.
        std::lock_guard g(lock_);
        std::swap(latest_, pic);
        has_ = true;
    }
}

bool CapturePreview::Take(uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    std::lock_guard g(lock_);
    if (!has_ || latest_.Empty())
        return false;
    // Drawn under the lock so that Run cannot swap the picture midway. It is not consumed: without
    // a newer frame, the next call draws it again.
    DrawScaled(PlaneView::Of(latest_), 0, 0, latest_.width, latest_.height, pixels, width, height);
    return true;
}

} // namespace av
