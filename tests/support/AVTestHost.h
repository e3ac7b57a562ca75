/*
 * Lets a test play the host of the AV control on its own thread and feed it video. Calls posted
 * through the THostApplication from App() wait in one queue shared by the whole process, and run
 * only when the test calls Pump or PumpUntil. Site keeps the last picture, the volumes and the
 * event counts for the test to check. CodedPattern encodes test pattern frames and uses
 * MakeDatagram to cut them into packets for the control.
 */
#pragma once
// A stand-in for the program's side of the AV control: a UI queue the test
// pumps by hand (THostApplication) and a site that records what the control
// drew and fired.

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "libs/AVEngine/MediaCodecs.h"
#include "libs/AVEngine/TestPattern.h"
#include "libs/sdk/AVEngine.h"
#include "libs/sdk/MediaWire.h"

namespace avtest {

// There is one queue per process, so calls left over from one test are met by the next Pump, even
// in another test; Pump(0) clears them.
struct UiQueue {
    static UiQueue& Get()
    {
        static UiQueue q;
        return q;
    }
    std::mutex lock;
    std::deque<std::pair<void (*)(void*, int32_t), void*>> calls;

    // Only the pointer is stored, so whatever `ctx` points to must stay valid until the call has
    // been pumped.
    static void Post(void (*fn)(void*, int32_t), void* ctx)
    {
        std::lock_guard g(Get().lock);
        Get().calls.push_back({fn, ctx});
    }
    // Runs what is queued (run = 1) or drops it (run = 0).
    void Pump(int32_t run = 1)
    {
        // A dropped call is still made, with 0 as its second argument, so the callee can clean up
        // its context.
        for (;;) {
            std::pair<void (*)(void*, int32_t), void*> c;
            {
                // The lock covers only taking the call out. The callback runs without it and may
                // post again, which would otherwise lock the same mutex twice. Such new calls run
                // in the same Pump.
                std::lock_guard g(lock);
                if (calls.empty())
                    return;
                c = calls.front();
                calls.pop_front();
            }
            c.first(c.second, run);
        }
    }
    static const sdk::THostApplication* App()
    {
        static const sdk::THostApplication app{sizeof(sdk::THostApplication), &UiQueue::Post, nullptr, nullptr,
                                               nullptr, 0};
        return &app;
    }
};

// Pumps the queue until done() or the time runs out.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 3000)
{
    // The queue is pumped before each check of done(), so a result that arrives by a posted call
    // is seen in the same round. With `ms` at 0 the function returns false without pumping.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        UiQueue::Get().Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct Site : sdk::IAVEngineSite {
    int32_t width = 160, height = 120;
    std::string caption = "12345\nTester";
    int videoOut = 0;
    std::vector<uint32_t> volumes;
    std::vector<uint32_t> picture;
    int32_t pw = 0, ph = 0;
    int presents = 0;
    std::function<void(int32_t)> onEvent;

    void FireEvent(int32_t id, uint32_t* volume) override
    {
        if (id == sdk::DISPID_AV_VIDEOOUT)
            ++videoOut;
        else if (id == sdk::DISPID_AV_VOLUMEOUT && volume)
            volumes.push_back(*volume);
        // The hook runs after the counters are updated, and also for a volume event with a null
        // pointer, which records no volume.
        if (onEvent)
            onEvent(id);
    }
    void GetViewSize(int32_t* w, int32_t* h) override
    {
        *w = width;
        *h = height;
    }
    void Present(const uint32_t* px, int32_t w, int32_t h) override
    {
        // The pixels are copied as w * h values without padding between rows, which is the layout
        // At relies on.
        picture.assign(px, px + size_t(w) * size_t(h));
        pw = w;
        ph = h;
        ++presents;
    }
    int32_t GetCaption(char* buf, int32_t size) override
    {
        // The text is cut to the buffer and gets no closing zero: the 12 byte default caption in a
        // buffer of 8 returns 8.
        const int32_t n = std::min<int32_t>(size, int32_t(caption.size()));
        std::copy_n(caption.data(), n, buf);
        return n;
    }
    // Before the first Present the picture is empty and at() throws.
    uint32_t At(int x, int y) const { return picture.at(size_t(y) * size_t(pw) + size_t(x)); }
    uint32_t LastVolume() const { return volumes.empty() ? 0 : volumes.back(); }
};

// Whether two colours are within `tol` on every channel.
inline bool Near(uint32_t a, uint32_t b, int tol)
{
    for (int sh : {0, 8, 16})
        if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > tol)
            return false;
    return true;
}

using Datagram = std::vector<uint8_t>;

inline Datagram MakeDatagram(sdk::TMediaKind kind, uint32_t seq, std::string_view payload, uint8_t flags = 0,
                             uint16_t index = 0, uint16_t count = 1)
{
    const sdk::TMediaHeader h = sdk::MakeMediaHeader(kind, seq, 0, flags, index, count);
    Datagram d(sizeof h + payload.size());
    std::memcpy(d.data(), &h, sizeof h);
    std::memcpy(d.data() + sizeof h, payload.data(), payload.size());
    return d;
}

// `count` frames of the test pattern, the first a key frame, each cut into
// datagrams of at most `part` payload bytes.
inline std::vector<std::vector<Datagram>> CodedPattern(uint32_t count, size_t part)
{
    std::vector<std::vector<Datagram>> frames;
    av::Vp8Encoder enc;
    if (!enc.Open(av::kPatternWidth, av::kPatternHeight, 15, 300))
        return frames;
    std::vector<uint32_t> px(size_t(av::kPatternWidth) * av::kPatternHeight);
    av::Picture pic;
    const av::CaptionStrip caption = av::RenderCaption({"12345", "Tester"});
    for (uint32_t f = 0; f < count; ++f) {
        av::DrawTestPattern(px.data(), f, caption);
        av::BgraToPicture(px.data(), av::kPatternWidth, av::kPatternHeight, pic);
        std::string out;
        bool key = false;
        if (!enc.Encode(pic, f == 0, out, key) || key != (f == 0))
            return {};
        // Rounds up: 2500 bytes with a `part` of 1000 give 3 datagrams, the last with 500 bytes,
        // as substr stops at the end. `part` must not be 0.
        const size_t n = (out.size() + part - 1) / part;
        std::vector<Datagram> frags;
        for (size_t i = 0; i < n; ++i)
            frags.push_back(MakeDatagram(sdk::TMediaKind::Video, f, std::string_view(out).substr(i * part, part),
                                         key ? sdk::kMediaKeyFrame : 0, uint16_t(i), uint16_t(n)));
        frames.push_back(std::move(frags));
    }
    return frames;
}

} // namespace avtest
