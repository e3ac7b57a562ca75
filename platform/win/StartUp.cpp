#include "platform/win/StartUp.h"

#include "platform/win/Driver.h"
#include "platform/win/FontEngine.h"
#include "platform/win/Sanitizer.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>

namespace win {
namespace {

void ReserveStartUpHeap()
{
#ifndef QUENLO_ASAN // the sanitizer's allocator is its own
    // About what the login and hall windows, the skins and the picture lists
    // take before the first paint.
    constexpr size_t kStartUpHeap = 24u << 20;
    // The skin readers and the other start-up threads share the main heap:
    // an arena of their own would be faulted in page by page again.
    mallopt(M_ARENA_MAX, 1);
    // Pictures and window buffers come from the heap rather than from a
    // mapping of their own each, which is faulted in anew every time, and a
    // free at the heap's top keeps what the next window will use.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    void* block = std::malloc(kStartUpHeap);
    if (!block) return;
    // Huge pages over the reserved heap: one fault then brings in 2 MB for
    // about a third of what its 512 small pages cost one by one. Faulting
    // them in ahead on a worker gained nothing: that holds the address
    // space's lock, and the program's own mappings (thread stacks, libraries)
    // waited behind it. Where huge pages are off the advice is refused and
    // the heap is faulted in as it is used.
    constexpr uintptr_t kHuge = 2u << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + kStartUpHeap) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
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
    ReserveStartUpHeap();
    PrepareFontsAhead();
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
