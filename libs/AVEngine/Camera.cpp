/*
 * Opens a V4L2 capture device in planar YUV 4:2:0 and copies its frames into Picture planes. Open
 * settles on a path, and OpenDevice negotiates the format, sizes the buffer and tries real reads
 * before keeping the device. Read relies on the descriptor, size and buffer set there.
 */
#include "libs/AVEngine/Camera.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace av {

Camera::~Camera()
{
    if (fd_ >= 0)
        v4l2_close(fd_);
}

bool Camera::Open(int width, int height)
{
    const char* want = std::getenv("QUENLO_CAMERA");
    if (want && std::strcmp(want, "none") == 0)
        return false;
    // A named device is the only one tried; its failure does not fall back to the scan.
    if (want && *want)
        return OpenDevice(want, width, height);
    for (int i = 0; i < 8; ++i)
        if (OpenDevice(("/dev/video" + std::to_string(i)).c_str(), width, height))
            return true;
    return false;
}

bool Camera::OpenDevice(const char* path, int width, int height)
{
    const int fd = v4l2_open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    v4l2_capability cap{};
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = unsigned(width);
    fmt.fmt.pix.height = unsigned(height);
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUV420;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    // S_FMT may change the requested size, so the answer is checked: even sides for the halved
    // chroma planes, and rows without padding, since Read copies whole planes.
    const bool ok = v4l2_ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && (cap.capabilities & V4L2_CAP_VIDEO_CAPTURE) &&
                    v4l2_ioctl(fd, VIDIOC_S_FMT, &fmt) == 0 && fmt.fmt.pix.pixelformat == V4L2_PIX_FMT_YUV420 &&
                    fmt.fmt.pix.width >= 16 && fmt.fmt.pix.height >= 16 && fmt.fmt.pix.width <= kMaxVideoWidth &&
                    fmt.fmt.pix.height <= kMaxVideoHeight && fmt.fmt.pix.width % 2 == 0 &&
                    fmt.fmt.pix.height % 2 == 0 && fmt.fmt.pix.bytesperline == fmt.fmt.pix.width;
    if (!ok) {
        v4l2_close(fd);
        return false;
    }
    fd_ = fd;
    width_ = int(fmt.fmt.pix.width);
    height_ = int(fmt.fmt.pix.height);
    // A full Y plane plus two quarter-size chroma planes: 320x240 takes 76800 + 2 * 19200 = 115200
    // bytes.
    buf_.resize(size_t(width_) * size_t(height_) * 3 / 2);
    // A device that lists but delivers nothing within a second is no camera.
    Picture probe;
    // Read needs fd_ already set, so a failed probe must put it back to -1 after closing.
    bool delivers = false;
    for (int i = 0; i < 5 && !delivers; ++i)
        delivers = Read(probe);
    if (!delivers) {
        v4l2_close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool Camera::Read(Picture& out)
{
    if (fd_ < 0)
        return false;
    // Never blocks long: a stalled camera must not hold up the stream's stop.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0)
        return false;
    const ssize_t n = v4l2_read(fd_, buf_.data(), buf_.size());
    // A short frame is refused before out is touched.
    if (n < ssize_t(buf_.size()))
        return false;
    if (out.width != width_ || out.height != height_)
        out.Resize(width_, height_);
    const size_t ys = out.y.size(), cs = out.u.size();
    std::memcpy(out.y.data(), buf_.data(), ys);
    std::memcpy(out.u.data(), buf_.data() + ys, cs);
    std::memcpy(out.v.data(), buf_.data() + ys + cs, cs);
    return true;
}

} // namespace av
