#include "platform/win/StartUp.h"

#include "platform/win/Driver.h"
#include "platform/win/FontEngine.h"
#include "platform/win/ProgramEnd.h"
#include "platform/win/Sanitizer.h"

#include <atomic>
#include <condition_variable>
#include <malloc.h>
#include <mutex>

namespace win {
namespace {

void ConfigureStartUpHeap()
{
#ifndef QUENLO_ASAN // the sanitizer's allocator is its own
    // The skin readers and the other start-up threads share the main heap:
    // an arena of their own would be faulted in page by page again.
    mallopt(M_ARENA_MAX, 1);
    // Pictures and window buffers come from the heap rather than from a
    // mapping of their own each, which is faulted in anew every time, and a
    // free at the heap's top keeps what the next window will use.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // No huge pages under the heap: each is a fresh 2 MB block the kernel
    // zeroes whole at its first touch, on a virtual machine often memory the
    // host has not backed yet, so one fault could cost milliseconds. With
    // them start-up took about a third longer than with small pages, which
    // come from memory the system freed moments before.
#endif
}

struct StartUpGate {
    std::mutex lock;
    std::condition_variable drawn;
    std::atomic<bool> open{true}; // written under lock
};

StartUpGate& Gate()
{
    static StartUpGate gate;
    return gate;
}

} // namespace

void PrepareStartUp()
{
    {
        StartUpGate& g = Gate();
        std::lock_guard l(g.lock);
        g.open.store(false);
    }
    ConfigureStartUpHeap();
    PrepareFontsAhead();
    EndOnSignals();
}

void OpenDisplayAhead() { CurrentDriver(); }

void NoteUiIdle()
{
    StartUpGate& g = Gate();
    if (g.open.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard l(g.lock);
        g.open.store(true);
    }
    g.drawn.notify_all();
}

void AwaitStartUpDrawn()
{
    StartUpGate& g = Gate();
    if (g.open.load()) return;
    std::unique_lock l(g.lock);
    g.drawn.wait_for(l, std::chrono::milliseconds(300), [&] { return g.open.load(); });
}

} // namespace win
