#pragma once
// The settings a capture device offers (brightness, contrast and the like):
// listed, read and set by number. A V4L2 camera's are its driver's controls;
// the test pattern has settings of its own under the same numbers, which
// every picture of the pattern follows (the setup's preview and the stream
// sent without a camera alike), as a camera's settings hold for whoever
// reads it. Every failure is an errno value, for the caller to put in words.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace av {

struct DeviceControl {
    uint32_t id = 0;
    std::string name; // as the device calls it (UTF-8)
    int32_t min = 0, max = 0, step = 1, def = 0, value = 0;
};

class DeviceControls {
public:
    virtual ~DeviceControls() = default;
    // The controls a track bar can move, with their current values; 0 or an errno.
    virtual int List(std::vector<DeviceControl>& out) = 0;
    virtual int Get(uint32_t id, int32_t& value) = 0;
    virtual int Set(uint32_t id, int32_t value) = 0;
};

// The settings of a device as listed (a /dev/videoN path or the pattern);
// nullptr with error set when the device cannot be opened.
std::unique_ptr<DeviceControls> OpenDeviceControls(const std::string& device, int& error);

// The pattern's settings: 0..255 each, 128 leaves the colours as drawn.
struct PatternTone {
    int32_t brightness = 128, contrast = 128, saturation = 128;
    bool operator==(const PatternTone&) const = default;
};
PatternTone CurrentPatternTone();
void SetPatternTone(const PatternTone& tone);
// Brightness shifts, contrast spreads from the middle grey, saturation
// moves each colour from its grey.
void ApplyPatternTone(uint32_t* pixels, size_t count, const PatternTone& tone);

} // namespace av
