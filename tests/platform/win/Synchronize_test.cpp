/*
 * Checks how worker threads hand calls to the UI thread, either sent, where the caller waits for
 * the outcome, or posted, where it goes on. Queued calls run when the UI thread makes a pass with
 * CheckSynchronize or waits in WaitWhileSynchronizing. The queue and the wake hook outlive a
 * single test, so the fixture names the current thread as the UI thread and drains the queue
 * first, and removes the hook at the end.
 */
#include "platform/win/Synchronize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace win;
using namespace std::chrono_literals;

namespace {
struct Sync : ::testing::Test {
    void SetUp() override
    {
        SetUiThread();
        // A pass returns true when it ran something, so the loop ends at the first pass that finds
        // nothing queued.
        while (CheckSynchronize()) {
        }
    }
    // A test's hook refers to its local counter, so it must not stay installed for later posts.
    void TearDown() override { SetWakeHook(nullptr); }
};
} // namespace

TEST_F(Sync, WorkerSendsWhileTheUiThreadWaitsForIt)
{
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> finished{false};
    // Needs no lock: the sent calls append on the UI thread, which also does the reading.
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            SendCall([&] { ranOn.push_back(std::this_thread::get_id()); });
        finished = true;
    });
    // The UI thread waits for the worker's end; the worker's sends must be
    // served meanwhile or both would hang.
    EXPECT_TRUE(WaitWhileSynchronizing([&] { return finished.load(); }, 10s));
    worker.join();
    ASSERT_EQ(ranOn.size(), 3u);
    for (auto id : ranOn)
        EXPECT_EQ(id, ui);
}

TEST_F(Sync, ExceptionOfASentCallReachesTheSender)
{
    std::atomic<bool> finished{false};
    // Written by the worker and read only after join; the flag is atomic because it is polled
    // while the worker runs.
    std::string caught;
    std::thread worker([&] {
        try {
            SendCall([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        finished = true;
    });
    EXPECT_TRUE(WaitWhileSynchronizing([&] { return finished.load(); }, 10s));
    worker.join();
    EXPECT_EQ(caught, "boom");
    // On the UI thread a send runs at once and throws straight through.
    EXPECT_THROW(SendCall([] { throw std::logic_error("here"); }), std::logic_error);
}

TEST_F(Sync, PostedCallsRunInOrderOnePassAtATime)
{
    std::vector<int> order;
    EXPECT_FALSE(CheckSynchronize());
    PostCall([&] { order.push_back(1); });
    PostCall([&] {
        order.push_back(2);
        // Posted during a pass: waits for the next one.
        PostCall([&] { order.push_back(4); });
    });
    PostCall([&] { order.push_back(3); });
    EXPECT_TRUE(CheckSynchronize());
    // Call 4 was posted before 3 had run, yet it is not part of this pass.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(CheckSynchronize());
}

TEST_F(Sync, AThrowingPostedCallLeavesTheRestQueued)
{
    int ran = 0;
    PostCall([] { throw std::runtime_error("posted"); });
    PostCall([&] { ++ran; });
    EXPECT_THROW(CheckSynchronize(), std::runtime_error);
    // The exception ends the pass before the second call. The throwing call itself is used up, or
    // the next pass would throw again.
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(ran, 1);
}

TEST_F(Sync, WakeHookFiresForCallsFromWorkers)
{
    std::atomic<int> wakes{0};
    SetWakeHook([&] { ++wakes; });
    std::thread([] { PostCall([] {}); }).join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_TRUE(IsUiThread());
    bool workerIsUi = true;
    std::thread([&] { workerIsUi = IsUiThread(); }).join();
    EXPECT_FALSE(workerIsUi);
}

TEST_F(Sync, WaitTimesOut)
{
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitWhileSynchronizing([] { return false; }, 30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 30ms);
    // The condition is tested even with no time to wait.
    EXPECT_TRUE(WaitWhileSynchronizing([] { return true; }, 0ms));
}
