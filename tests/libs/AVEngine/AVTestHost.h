#pragma once
// A stand-in for the program's side of the AV control: a UI queue the test
// pumps by hand (THostApplication) and a site that records what the control
// drew and fired.

#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/sdk/AVEngine.h"

namespace avtest {

struct UiQueue {
    static UiQueue& Get()
    {
        static UiQueue q;
        return q;
    }
    std::mutex lock;
    std::deque<std::pair<void (*)(void*, int32_t), void*>> calls;

    static void Post(void (*fn)(void*, int32_t), void* ctx)
    {
        std::lock_guard g(Get().lock);
        Get().calls.push_back({fn, ctx});
    }
    // Runs what is queued (run = 1) or drops it (run = 0).
    void Pump(int32_t run = 1)
    {
        for (;;) {
            std::pair<void (*)(void*, int32_t), void*> c;
            {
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
        picture.assign(px, px + size_t(w) * size_t(h));
        pw = w;
        ph = h;
        ++presents;
    }
    int32_t GetCaption(char* buf, int32_t size) override
    {
        const int32_t n = std::min<int32_t>(size, int32_t(caption.size()));
        std::copy_n(caption.data(), n, buf);
        return n;
    }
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

} // namespace avtest
