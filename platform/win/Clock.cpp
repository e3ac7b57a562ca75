#include "platform/win/Clock.h"

#include <atomic>
#include <thread>
#include <time.h>

namespace win {
namespace {

// Milliseconds of the monotonic clock cut to 32 bits, so the count wraps
// every 49.7 days exactly as callers expect.
class SystemClock final : public Clock {
public:
    uint32_t Ticks() override { return static_cast<uint32_t>(MonotonicMs()); }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SystemClock g_system;
std::atomic<Clock*> g_clock{nullptr};

} // namespace

int64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

Clock& CurrentClock()
{
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : g_system;
}

void SetClock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

DWORD GetTickCount() { return CurrentClock().Ticks(); }

void Sleep(DWORD ms) { CurrentClock().Sleep(ms); }

} // namespace win
