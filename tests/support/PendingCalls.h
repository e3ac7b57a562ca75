#pragma once
// Waits, without running them, until at least `count` calls are queued for
// the UI thread (what a worker delivered), or the time-out passes. True when
// they are there: a test that closes or drops something "with a delivery
// waiting" checks that one really waits.

// Synchronize.h brings the clock types (<chrono> itself does not build with
// the GBK execution character set).
#include "platform/win/Synchronize.h"

#include <cstddef>
#include <thread>

namespace testutil {

inline bool WaitForPendingCalls(size_t count, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (win::PendingCallCount() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return win::PendingCallCount() >= count;
}

} // namespace testutil
