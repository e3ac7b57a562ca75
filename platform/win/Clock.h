#pragma once
// Time for the whole program. GetTickCount is a 32-bit millisecond count that
// wraps; differences are taken in unsigned 32-bit arithmetic. Everything that
// waits or times (timers, Sleep, fades) reads this clock, so tests swap in a
// virtual clock and advance it by hand.

#include <cstdint>

namespace win {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Ticks() = 0;           // milliseconds, wrapping
    virtual void Sleep(uint32_t ms) = 0;    // the virtual clock just advances
};

using DWORD = uint32_t;

DWORD GetTickCount();
void Sleep(DWORD ms);

// Real milliseconds of the monotonic clock, never wrapping and never the
// virtual one: for network deadlines, worker threads and media pacing, which
// run whatever a test does with the program's clock.
int64_t MonotonicMs();

// The clock in use; the system clock unless a test installed another.
Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock). Not owned.
void SetClock(Clock* clock);

class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint32_t start = 0) : now_(start) {}
    uint32_t Ticks() override { return now_; }
    void Sleep(uint32_t ms) override { now_ += ms; }
    void Advance(uint32_t ms) { now_ += ms; }
    void Set(uint32_t t) { now_ = t; }

private:
    uint32_t now_;
};

// Installs a virtual clock for the lifetime of the guard.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(uint32_t start = 0) : clock_(start) { SetClock(&clock_); }
    ~ScopedVirtualClock() { SetClock(nullptr); }
    VirtualClock& operator*() { return clock_; }
    VirtualClock* operator->() { return &clock_; }

private:
    VirtualClock clock_;
};

} // namespace win
