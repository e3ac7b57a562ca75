/*
 * Exercises worker threads against a UI thread, whose part is played by the thread running the
 * test. Workers hand calls over with Synchronize and block until the UI thread runs them, which it
 * does while it sits in a waiting call. The small thread classes each show one behaviour: sending
 * calls, running until told to stop, or failing. Every test therefore has to wait through WaitFor
 * or WaitWhileSynchronizing, since a plain blocking wait would leave a sending worker stuck.
 */
#include "platform/components/Thread.h"

#include "platform/win/Synchronize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct ThreadTest : ::testing::Test {
    void SetUp() override
    {
        // Claims the UI role for this thread, then runs down calls still queued, so that none from
        // an earlier test runs in this one.
        win::SetUiThread();
        while (win::CheckSynchronize()) {
        }
    }
};

// Sends a few calls to the UI thread and records where they ran.
class Sender : public TThread {
public:
    using TThread::TThread;
    std::vector<std::thread::id> ranOn;
    std::atomic<int> loops{0};

protected:
    void Execute() override
    {
        for (int i = 0; i < 3; ++i)
            Synchronize([this] { ranOn.push_back(std::this_thread::get_id()); });
        SetReturnValue(42);
    }
};

class Spinner : public TThread {
public:
    using TThread::TThread;
    // Execute uses this object's members: stop it before they go.
    ~Spinner() override
    {
        // The flag has to be set first, as Execute loops until it sees it. A suspended thread is
        // not waited for, because WaitFor raises EThread on one and an exception leaving a
        // destructor ends the program.
        Terminate();
        if (!Suspended())
            WaitFor();
    }
    std::atomic<int> turns{0};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            ++turns;
            std::this_thread::yield();
        }
    }
};

class Thrower : public TThread {
public:
    using TThread::TThread;

protected:
    void Execute() override
    {
        Synchronize([] { throw std::runtime_error("from the UI thread"); });
    }
};

} // namespace

TEST_F(ThreadTest, SynchronizeRunsOnTheUiThreadWhileItWaits)
{
    // The UI thread blocks in WaitFor while the worker is inside Synchronize;
    // the sent calls and OnTerminate must run meanwhile or both would hang.
    Sender* t = TThread::Create<Sender>(false);
    std::thread::id terminateOn;
    // The worker is already running, but it cannot get past its first Synchronize until this
    // thread waits, so the handler is set in time.
    t->OnTerminate = [&](TObject* sender) {
        EXPECT_EQ(sender, t);
        terminateOn = std::this_thread::get_id();
    };
    EXPECT_EQ(t->WaitFor(), 42);
    EXPECT_TRUE(t->Finished());
    ASSERT_EQ(t->ranOn.size(), 3u);
    for (const auto id : t->ranOn)
        EXPECT_EQ(id, std::this_thread::get_id());
    delete t;
}

TEST_F(ThreadTest, SuspendedTerminateAndDestroy)
{
    Spinner* t = TThread::Create<Spinner>(true);
    EXPECT_TRUE(t->Suspended());
    EXPECT_THROW(t->WaitFor(), EThread);
    t->Start();
    // Waits until Execute has really begun, so that Terminate stops a running loop and not a
    // thread yet to start.
    while (t->turns.load() == 0)
        std::this_thread::yield();
    t->Terminate();
    EXPECT_TRUE(t->Terminated());
    t->WaitFor();
    EXPECT_TRUE(t->Finished());
    delete t;

    // Deleting a running thread stops and waits for it.
    Spinner* running = TThread::Create<Spinner>(false);
    while (running->turns.load() == 0)
        std::this_thread::yield();
    delete running;

    // Terminated before it started: Execute never runs.
    Spinner* never = TThread::Create<Spinner>(true);
    never->Terminate();
    never->Start();
    never->WaitFor();
    EXPECT_EQ(never->turns.load(), 0);
    delete never;
}

TEST_F(ThreadTest, ExceptionsAreKept)
{
    auto* t = TThread::Create<Thrower>(false);
    t->WaitFor();
    // Must stop the test when empty, since rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(t->FatalException);
    EXPECT_THROW(std::rethrow_exception(t->FatalException), std::runtime_error);
    delete t;
}

namespace {

// Lives outside the object because it is read after the object is gone.
std::atomic<bool> g_selfFreed{false};

class SelfFreeing : public Sender {
public:
    using Sender::Sender;
    ~SelfFreeing() override { g_selfFreed = true; }
};

} // namespace

TEST_F(ThreadTest, FreeOnTerminateDeletesItself)
{
    g_selfFreed = false;
    std::atomic<bool> terminated{false};
    // Created suspended so that both settings below are in place before it runs. After Start the
    // pointer may dangle at any moment and must not be used.
    auto* t = new SelfFreeing(true);
    t->FreeOnTerminate = true;
    t->OnTerminate = [&](TObject*) { terminated = true; };
    t->Start();
    ASSERT_TRUE(win::WaitWhileSynchronizing([&] { return g_selfFreed.load(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(terminated.load());
}
