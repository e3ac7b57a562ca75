#pragma once
// What the program hands the engine library at start (SetApplication): its
// ways into the UI thread. A stand-in library is a shared object with its own
// copy of every static piece of code, the platform layer included, so it
// cannot reach the program's message queue and windows by itself; it calls
// these instead.

#include <cstdint>

namespace sdk {

extern "C" {
struct THostApplication {
    uint32_t Size; // sizeof(THostApplication), for later additions
    // Queues fn for the UI thread. Any thread. fn is called exactly once:
    // fn(ctx, 1) on the UI thread, or fn(ctx, 0) when the call is dropped
    // unrun (the queue goes away first), so ctx can always be freed.
    void (*PostCall)(void (*fn)(void* ctx, int32_t run), void* ctx);
    // Runs the window's procedure now. UI thread only; 0 for a stale window.
    intptr_t (*SendMessage)(uint32_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Queues a message for the window. Any thread; 0 for a stale window.
    int32_t (*PostMessage)(uint32_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
};
}

// The program's own services (its platform layer), to pass to SetApplication.
const THostApplication* HostApplication();

} // namespace sdk
