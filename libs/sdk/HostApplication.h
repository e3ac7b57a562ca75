#pragma once
// What the program hands each library it loads at run time: its ways into the
// UI thread and its log. A stand-in library is a shared object with its own
// copy of every static piece of code, the platform layer included, so it
// cannot reach the program's message queue, windows and log by itself; it
// calls these instead. The engine library gets the table through
// SetApplication, the socket library through SetHostApplication.
//
// A plain C table, so a library needs none of the program's symbols. Fields
// are only ever added at the end; Size tells a library which ones it got.

#include <cstddef>
#include <cstdint>

namespace sdk {

extern "C" {
struct THostApplication {
    uint32_t Size; // sizeof(THostApplication) of the program that filled it
    // Queues fn for the UI thread. Any thread. fn is called exactly once:
    // fn(ctx, 1) on the UI thread, or fn(ctx, 0) when the call is dropped
    // unrun (the queue goes away first), so ctx can always be freed.
    void (*PostCall)(void (*fn)(void* ctx, int32_t run), void* ctx);
    // Runs the window's procedure now. UI thread only; 0 for a stale window.
    intptr_t (*SendMessage)(uint32_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Queues a message for the window. Any thread; 0 for a stale window.
    int32_t (*PostMessage)(uint32_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // One line for the program's log. Any thread; may be null (a library then
    // writes to the standard error stream).
    void (*Log)(const char* text);
    // Time allowed for a connection to be made; 0 means the library's own.
    uint32_t ConnectTimeoutMs;
};

// Exported by the socket library as "SetHostApplication"; the table is
// copied, nil forgets it.
using TSetHostApplication = void (*)(const THostApplication* AApplication);
}

// The size of the first tables, before the log and the time-out were added.
inline constexpr uint32_t kHostApplicationBaseSize = offsetof(THostApplication, Log);

// The program's own services (its platform layer), to pass to SetApplication
// and SetHostApplication.
const THostApplication* HostApplication();

// Where the table's Log writes: the program sets its own log at start
// (libs/sdk cannot reach it). Until then, and after nil, lines go to the
// standard error stream. Any thread.
void SetHostLog(void (*ALog)(const char* text));

} // namespace sdk
