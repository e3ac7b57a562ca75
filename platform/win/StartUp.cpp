#include "platform/win/StartUp.h"

#include "platform/win/FontEngine.h"
#include "platform/win/Sanitizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <thread>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace win {
namespace {

// About what the login and hall windows, the skins and the picture lists
// take before the first paint.
constexpr size_t kStartUpHeap = 24u << 20;

void ReserveStartUpHeap()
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
    void* block = std::malloc(kStartUpHeap);
    if (!block) return;
    constexpr uintptr_t page = 4096;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    std::free(block);
    // On a worker, in pieces: the program goes on meanwhile, and a piece
    // holds the address space's lock only briefly. Kernels before 5.14 refuse
    // the advice; the heap is then faulted in as it is used, as before.
    std::thread([first] {
        constexpr size_t kPiece = 2u << 20;
        for (size_t done = 0; done + kPiece <= kStartUpHeap - 2 * page; done += kPiece)
            if (madvise(reinterpret_cast<void*>(first + done), kPiece, MADV_POPULATE_WRITE) != 0) return;
    }).detach();
#endif
}

} // namespace

void PrepareStartUp()
{
    ReserveStartUpHeap();
    PrepareFontsAhead();
}

} // namespace win
