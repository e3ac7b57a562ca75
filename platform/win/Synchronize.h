#pragma once
// Calls from worker threads into the UI thread. A worker either posts a call
// (returns at once) or sends it (blocks until the UI thread ran it, as
// TThread::Synchronize does). The UI thread runs pending calls whenever its
// message loop turns (CheckSynchronize) and also while it waits for a worker
// (WaitWhileSynchronizing), so a worker blocked in SendCall never deadlocks
// against a UI thread that is waiting for that worker to end.
//
// The message loop registers a wake hook, so a call posted from a worker
// wakes a loop that sleeps in its event wait.

// The whole <chrono> of libstdc++ holds the micro sign (duration suffix) that the GBK
// execution charset cannot encode; the duration types alone are enough.
#if __has_include(<bits/chrono.h>)
#include <bits/chrono.h>
#else
#include <chrono>
#endif
#include <functional>

namespace win {

// Marks the calling thread as the UI thread (the first caller of
// CheckSynchronize otherwise).
void SetUiThread();
bool IsUiThread();

// Queues fn for the UI thread. Safe from any thread.
void PostCall(std::function<void()> fn);
// Runs fn on the UI thread and returns when it has run. On the UI thread it
// runs at once. An exception thrown by fn is rethrown in the caller.
void SendCall(const std::function<void()>& fn);

// Calls queued and not yet run. Safe from any thread.
size_t PendingCallCount();

// Runs every pending call; returns true when at least one ran. UI thread only.
bool CheckSynchronize();

// UI thread: waits until done() is true, running posted and sent calls
// meanwhile. Returns false when the time-out passed first.
bool WaitWhileSynchronizing(const std::function<bool()>& done,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds::max());

// Called (from any thread) after a call is queued, so an idle loop wakes up.
void SetWakeHook(std::function<void()> wake);

} // namespace win
