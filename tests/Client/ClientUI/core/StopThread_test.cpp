#include "Client/ClientUI/core/APIUtils.h"

#include "platform/components/Thread.h"
#include "platform/win/Clock.h"
#include "platform/win/Synchronize.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Loops until asked to stop; optionally calls onto the UI thread each turn,
// so the UI thread's wait must serve those calls or both block.
class Worker : public TThread {
public:
    Worker(bool synchronize, std::atomic<int>& uiCalls, std::atomic<bool>& destroyed)
        : TThread(false), synchronize_(synchronize), uiCalls_(uiCalls), destroyed_(destroyed)
    {
    }
    ~Worker() override
    {
        Terminate();
        if (!Suspended()) WaitFor();
        destroyed_ = true;
    }
    std::atomic<bool> running{false};

protected:
    void Execute() override
    {
        running = true;
        while (!Terminated()) {
            if (synchronize_) Synchronize([this] { ++uiCalls_; });
            std::this_thread::yield();
        }
    }

private:
    bool synchronize_;
    std::atomic<int>& uiCalls_;
    std::atomic<bool>& destroyed_;
};

TEST(StopThread, StopsAndFreesAWorker)
{
    win::SetUiThread();
    win::ScopedVirtualClock clock(1000);
    for (bool synchronize : {false, true}) {
        SCOPED_TRACE(synchronize);
        std::atomic<int> uiCalls{0};
        std::atomic<bool> destroyed{false};
        auto* worker = TThread::Create<Worker>(synchronize, uiCalls, destroyed);
        worker->FreeOnTerminate = true; // switched off, or the worker would free itself as well
        while (!worker->running) std::this_thread::yield();
        TThread* variable = worker;
        StopThread(variable);
        EXPECT_EQ(variable, nullptr);
        EXPECT_TRUE(destroyed);
    }
    EXPECT_EQ(clock->Ticks(), 1010u); // 5 ms pause each time, on the program's clock

    TThread* none = nullptr;
    StopThread(none);
    EXPECT_EQ(none, nullptr);
}

} // namespace
