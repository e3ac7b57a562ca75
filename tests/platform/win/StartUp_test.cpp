#include "platform/win/StartUp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace win;

TEST(StartUp, DeferredWorkWaitsForTheFirstIdleOfAProgramThatPreparedItsStart)
{
    // A program that never prepared its start holds no one back.
    AwaitStartUpDrawn();

    PrepareStartUp();
    std::atomic<bool> idle{false};
    bool sawIdle = false;
    std::thread worker([&] {
        AwaitStartUpDrawn();
        sawIdle = idle.load();
    });
    usleep(20 * 1000); // well inside the 300 ms the wait may last
    idle = true;
    NoteUiIdle();
    worker.join();
    EXPECT_TRUE(sawIdle);

    // Once idle, the start-up is over for good.
    NoteUiIdle();
    AwaitStartUpDrawn();
}
