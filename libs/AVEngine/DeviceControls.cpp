/*
 * Lists, reads and sets picture controls through one interface with two implementations, and
 * recolours pixels by the pattern's tone. OpenDeviceControls picks the implementation: the
 * pattern's name gives one backed by a process-wide tone, any other string is opened as a V4L2
 * device whose descriptor the returned object owns. The tone lives under one lock, and callers
 * work on copies of it, so drawing never holds the lock. Results are 0 or an errno value
 * throughout.
 */
#include "libs/AVEngine/DeviceControls.h"

#include "libs/AVEngine/CapturePreview.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

namespace av {

namespace {

// Saturates instead of wrapping, because extended controls carry 64-bit limits: a maximum of
// 5000000000 becomes 2147483647.
int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Turns the ioctl convention into 0 or errno, and repeats a call that a signal interrupted so that
// callers never see EINTR.
int Xioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r < 0 ? errno : 0;
}

// Only controls that hold one number a track bar can show and move.
bool Adjustable(uint32_t type, uint32_t flags)
{
    if (flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY))
        return false;
    return type == V4L2_CTRL_TYPE_INTEGER || type == V4L2_CTRL_TYPE_BOOLEAN || type == V4L2_CTRL_TYPE_MENU ||
           type == V4L2_CTRL_TYPE_INTEGER_MENU;
}

// The driver's name field is a fixed array, so the length is bounded by its size in case no zero
// byte ends it.
std::string NameOf(const char* name, size_t size) { return std::string(name, strnlen(name, size)); }

// Owns the descriptor from construction on and closes it when destroyed, so the opener must not
// close it as well.
class V4l2Controls : public DeviceControls {
public:
    explicit V4l2Controls(int fd) : fd_(fd) {}
    ~V4l2Controls() override { ::close(fd_); }

    int List(std::vector<DeviceControl>& out) override
    {
        out.clear();
        // The extended query first (it walks every class of control); older
        // drivers answer only the plain one.
        v4l2_query_ext_ctrl ext{};
        // The NEXT flags ask for the first control with an id above the given one, here above 0.
        ext.id = V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
        int err = Xioctl(fd_, VIDIOC_QUERY_EXT_CTRL, &ext);
        if (err == 0) {
            for (; err == 0; err = Xioctl(fd_, VIDIOC_QUERY_EXT_CTRL, &ext)) {
                // Array controls have more than one element and cannot be shown as one number, so
                // they are left out.
                if (Adjustable(ext.type, ext.flags) && ext.elems <= 1)
                    Add(out, ext.id, NameOf(ext.name, sizeof ext.name), ext.minimum, ext.maximum,
                        int64_t(ext.step), ext.default_value);
                // The driver has replaced id with that of the control it found. Without the flags
                // the next query would return this same control again and the loop would not end.
                ext.id |= V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
            }
        } else {
            // Reached when the very first extended query fails, whatever the error. A device
            // without controls ends both walks with EINVAL and gives an empty list and 0.
            v4l2_queryctrl q{};
            q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
            for (err = Xioctl(fd_, VIDIOC_QUERYCTRL, &q); err == 0; err = Xioctl(fd_, VIDIOC_QUERYCTRL, &q)) {
                if (Adjustable(q.type, q.flags))
                    Add(out, q.id, NameOf(reinterpret_cast<const char*>(q.name), sizeof q.name), q.minimum, q.maximum,
                        q.step, q.default_value);
                q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
            }
        }
        // The walk ends with EINVAL past the last control.
        if (err != EINVAL)
            return err;
        // The queries return limits and defaults but not the current value, so each listed control
        // is read here. One failed read fails the whole list.
        for (DeviceControl& c : out)
            if (const int e = Get(c.id, c.value))
                return e;
        return 0;
    }

    // On failure value keeps what the caller had in it.
    int Get(uint32_t id, int32_t& value) override
    {
        v4l2_control c{};
        c.id = id;
        const int err = Xioctl(fd_, VIDIOC_G_CTRL, &c);
        if (err == 0)
            value = c.value;
        return err;
    }

    int Set(uint32_t id, int32_t value) override
    {
        v4l2_control c{};
        c.id = id;
        c.value = value;
        return Xioctl(fd_, VIDIOC_S_CTRL, &c);
    }

private:
    static void Add(std::vector<DeviceControl>& out, uint32_t id, std::string name, int64_t min, int64_t max,
                    int64_t step, int64_t def)
    {
        // Puts the limits in a form a track bar can use. A maximum below the minimum is raised to
        // it, so 10..5 becomes 10..10, and a step of 0 becomes 1. The value stays 0 until List
        // reads it.
        DeviceControl c;
        c.id = id;
        c.name = std::move(name);
        c.min = Clamp32(min);
        c.max = Clamp32(std::max(min, max));
        c.step = Clamp32(std::max<int64_t>(step, 1));
        c.def = Clamp32(def);
        out.push_back(std::move(c));
    }
    int fd_;
};

// Guards gTone, which is shared by the whole process: a change made through one PatternControls
// object is seen by the others and by whoever draws the pattern.
std::mutex gToneLock;
PatternTone gTone;

struct PatternSetting {
    uint32_t id;
    const char8_t* name;
    // A pointer to member, so that List, Get and Set can share one table instead of switching on
    // the id.
    int32_t PatternTone::*field;
};
constexpr PatternSetting kPatternSettings[] = {
    {V4L2_CID_BRIGHTNESS, u8"亮度", &PatternTone::brightness},
    {V4L2_CID_CONTRAST, u8"对比度", &PatternTone::contrast},
    {V4L2_CID_SATURATION, u8"饱和度", &PatternTone::saturation},
};

class PatternControls : public DeviceControls {
public:
    int List(std::vector<DeviceControl>& out) override
    {
        out.clear();
        // One copy for the whole list, so the three values belong to the same moment even if
        // another thread sets the tone meanwhile.
        const PatternTone tone = CurrentPatternTone();
        for (const PatternSetting& s : kPatternSettings) {
            DeviceControl c;
            c.id = s.id;
            c.name = reinterpret_cast<const char*>(s.name);
            c.min = 0;
            c.max = 255;
            c.def = 128;
            c.value = tone.*s.field;
            out.push_back(std::move(c));
        }
        return 0;
    }
    int Get(uint32_t id, int32_t& value) override
    {
        const PatternSetting* s = Find(id);
        if (!s)
            return EINVAL;
        value = CurrentPatternTone().*s->field;
        return 0;
    }
    // Refuses a value outside 0..255 with ERANGE rather than clamping it, and an id missing from
    // the table with EINVAL. In both cases the tone stays as it was.
    int Set(uint32_t id, int32_t value) override
    {
        const PatternSetting* s = Find(id);
        if (!s)
            return EINVAL;
        if (value < 0 || value > 255)
            return ERANGE;
        std::lock_guard g(gToneLock);
        gTone.*s->field = value;
        return 0;
    }

private:
    static const PatternSetting* Find(uint32_t id)
    {
        for (const PatternSetting& s : kPatternSettings)
            if (s.id == id)
                return &s;
        return nullptr;
    }
};

} // namespace

// On success error is 0. On failure it holds the reason and no descriptor stays open.
std::unique_ptr<DeviceControls> OpenDeviceControls(const std::string& device, int& error)
{
    error = 0;
    if (device == kPatternDevice)
        return std::make_unique<PatternControls>();
    // Controls can be read and set while another opening streams pictures.
    const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    v4l2_capability cap{};
    if (const int err = Xioctl(fd, VIDIOC_QUERYCAP, &cap)) {
        ::close(fd);
        // ENOTTY means the file opened but does not know the video request, which a caller
        // understands better as no such device.
        error = err == ENOTTY ? ENODEV : err; // not a video device
        return nullptr;
    }
    return std::make_unique<V4l2Controls>(fd);
}

PatternTone CurrentPatternTone()
{
    std::lock_guard g(gToneLock);
    return gTone;
}

// Replaces all three settings under one lock, so a reader never gets a mixture of old and new.
void SetPatternTone(const PatternTone& tone)
{
    std::lock_guard g(gToneLock);
    gTone = tone;
}

void ApplyPatternTone(uint32_t* px, size_t count, const PatternTone& tone)
{
    // At 128 each the formulas below change nothing, so the pixels are left alone without a pass
    // over them.
    if (tone == PatternTone{})
        return;
    // Runs from -256 at 0 through 0 at 128 to 254 at 255, so with neutral contrast brightness 0
    // turns any colour black.
    const int shift = (tone.brightness - 128) * 2;
    auto level = [&](int v, int grey) {
        // Saturation comes first, then contrast and brightness, with one clamp at the end so that
        // steps in between may leave 0..255. With level 200, grey 100, saturation 64 and contrast
        // 192: 100 + 100 * 64 / 128 = 150, then 128 + 22 * 192 / 128 = 161.
        v = grey + (v - grey) * tone.saturation / 128;
        v = 128 + (v - 128) * tone.contrast / 128 + shift;
        return uint32_t(std::clamp(v, 0, 255));
    };
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = px[i];
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        // The weights add up to 256, so the shift by 8 maps white to exactly 255 and a grey pixel
        // to itself.
        const int grey = (r * 77 + g * 150 + b * 29) >> 8;
        px[i] = (p & 0xFF000000u) | level(r, grey) << 16 | level(g, grey) << 8 | level(b, grey);
    }
}

} // namespace av
