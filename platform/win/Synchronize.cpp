#include "platform/win/Synchronize.h"

#include "platform/win/WindowImpl.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// One queue of calls for the UI thread. A sent call carries a small state the
// sender blocks on; the UI thread marks it done (with any exception) after
// running it. Waiting on the UI thread is a loop that runs calls and sleeps on
// the queue's condition, so a sender is served even while the UI thread waits
// for that sender to finish.

namespace win {
namespace {

struct SentState {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr error;
};

struct Item {
    std::function<void()> fn;
    std::shared_ptr<SentState> sent; // null for a posted call
};

struct CallQueue {
    std::mutex m;
    std::condition_variable cv; // signalled on every new call
    std::deque<Item> items;
    std::shared_ptr<std::function<void()>> wake;
};

CallQueue& Q()
{
    static CallQueue q;
    return q;
}

std::atomic<std::thread::id> g_uiThread{std::thread::id()};

void Enqueue(Item item)
{
    CallQueue& q = Q();
    std::shared_ptr<std::function<void()>> wake;
    {
        std::lock_guard lock(q.m);
        q.items.push_back(std::move(item));
        wake = q.wake;
    }
    q.cv.notify_all();
    if (wake && *wake)
        (*wake)();
}

// Runs one call; a sent call's exception goes back to its sender, a posted
// call's exception leaves through CheckSynchronize.
void Run(Item& item)
{
    HandlerScope handler; // a loop the call runs has the call beneath it
    if (!item.sent) {
        item.fn();
        return;
    }
    std::exception_ptr error;
    try {
        item.fn();
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard lock(item.sent->m);
        item.sent->done = true;
        item.sent->error = error;
    }
    item.sent->cv.notify_all();
}

} // namespace

void SetUiThread() { g_uiThread.store(std::this_thread::get_id()); }

bool IsUiThread() { return g_uiThread.load() == std::this_thread::get_id(); }

void PostCall(std::function<void()> fn)
{
    if (fn)
        Enqueue(Item{std::move(fn), nullptr});
}

size_t PendingCallCount()
{
    CallQueue& q = Q();
    std::lock_guard lock(q.m);
    return q.items.size();
}

void SendCall(const std::function<void()>& fn)
{
    if (!fn)
        return;
    if (IsUiThread()) {
        fn();
        return;
    }
    auto state = std::make_shared<SentState>();
    Enqueue(Item{fn, state});
    std::unique_lock lock(state->m);
    state->cv.wait(lock, [&] { return state->done; });
    if (state->error)
        std::rethrow_exception(state->error);
}

bool CheckSynchronize()
{
    std::thread::id none;
    g_uiThread.compare_exchange_strong(none, std::this_thread::get_id());
    if (!IsUiThread())
        return false;
    CallQueue& q = Q();
    // Only the calls present now: a call that posts another must not keep
    // this turn of the loop busy forever. Popping one at a time keeps the
    // order right when a call runs a nested loop.
    size_t budget;
    {
        std::lock_guard lock(q.m);
        budget = q.items.size();
    }
    bool ran = false;
    for (; budget > 0; --budget) {
        Item item;
        {
            std::lock_guard lock(q.m);
            if (q.items.empty())
                break;
            item = std::move(q.items.front());
            q.items.pop_front();
        }
        ran = true;
        Run(item);
    }
    return ran;
}

bool WaitWhileSynchronizing(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    using Steady = std::chrono::steady_clock;
    // A time-out beyond a day counts as none, which also keeps the deadline
    // arithmetic clear of overflow.
    const bool forever = timeout > std::chrono::hours(24);
    const auto deadline = Steady::now() + (forever ? std::chrono::milliseconds(0) : timeout);
    CallQueue& q = Q();
    for (;;) {
        if (done && done())
            return true;
        if (CheckSynchronize())
            continue;
        if (!forever && Steady::now() >= deadline)
            return false;
        // done() may turn true without a queued call (a worker ends), so the
        // sleep is short.
        auto slice = std::chrono::milliseconds(5);
        if (!forever)
            slice = std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()) +
                                        std::chrono::milliseconds(1));
        std::unique_lock lock(q.m);
        if (q.items.empty() || !IsUiThread())
            q.cv.wait_for(lock, slice);
    }
}

void SetWakeHook(std::function<void()> wake)
{
    CallQueue& q = Q();
    auto hook = wake ? std::make_shared<std::function<void()>>(std::move(wake)) : nullptr;
    std::lock_guard lock(q.m);
    q.wake = std::move(hook);
}

} // namespace win
