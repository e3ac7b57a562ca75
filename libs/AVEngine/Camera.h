#pragma once
// A V4L2 camera through libv4l2 (which converts whatever the device gives
// into I420). QUENLO_CAMERA names the device ("none" never opens one);
// otherwise the first /dev/videoN that delivers pictures is taken.

#include <memory>

#include "libs/AVEngine/MediaCodecs.h"

namespace av {

class Camera {
public:
    ~Camera();
    // Opens a camera for pictures near width x height; false when none serves.
    bool Open(int width, int height);
    // Opens that device (a /dev/videoN path) only.
    bool OpenPath(const char* path, int width, int height) { return OpenDevice(path, width, height); }
    // The next picture, waiting at most 200 ms; false when none came.
    bool Read(Picture& out);
    bool IsOpen() const { return fd_ >= 0; }

private:
    bool OpenDevice(const char* path, int width, int height);
    int fd_ = -1;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> buf_;
};

} // namespace av
