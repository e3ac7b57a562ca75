// The tests' own helpers for what they start (tests/support): a process a
// test started dies with the test however the test ends, here killed as
// ctest kills a test at its time-out.

#include <gtest/gtest.h>

#include "support/QuenloUnderX.h"

#include <sys/prctl.h>

#include <functional>
#include <string>

namespace {

// What a test process starts; the child's pid.
struct Starter {
    const char* how;
    std::function<pid_t()> start;
};

TEST(TestChildren, WhatATestStartedDiesWhenTheTestIsKilled)
{
    // Orphans come back to this process, which can then see how they ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string sleep = testx::FindTool("sleep");
    ASSERT_FALSE(sleep.empty());
    testx::XvfbServer noServer; // only names a display
    const Starter starters[] = {
        {"Spawn (the program, the demo service, tools)", [&] { return testx::Spawn({sleep, "60"}, {}, {}, true); }},
        {"XProgram (through a shell)",
         [&] {
             auto* program = new testx::XProgram(noServer, sleep + " 60"); // left running, as a killed test leaves it
             (void)program;
             return pid_t(0); // its pid is the shell's, which execs: read from the test below
         }},
    };
    for (const Starter& s : starters) {
        SCOPED_TRACE(s.how);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The test: starts the child, says its pid, and is killed.
        const pid_t test = fork();
        if (test == 0) {
            close(fds[0]);
            pid_t child = s.start();
            if (child == 0) {
                // The shell's child of XProgram: the only child this process has.
                for (int i = 0; i < 500 && child <= 0; ++i) {
                    usleep(10000);
                    std::ifstream kids("/proc/self/task/" + std::to_string(getpid()) + "/children");
                    kids >> child;
                }
            }
            (void)!write(fds[1], &child, sizeof child);
            pause();
            _exit(0);
        }
        close(fds[1]);
        pid_t child = -1;
        ASSERT_EQ(read(fds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
        close(fds[0]);
        ASSERT_GT(child, 0);
        // Once it runs the program asked for, it is all set up.
        const bool running = testx::WaitUntil(
            [&] {
                std::string comm;
                std::ifstream("/proc/" + std::to_string(child) + "/comm") >> comm;
                return comm == "sleep";
            },
            10000);
        EXPECT_TRUE(running) << "the child never ran its program";
        kill(test, SIGKILL);
        waitpid(test, nullptr, 0);
        const int status = testx::WaitChild(child, 10000);
        EXPECT_NE(status, -1) << "the child outlived the killed test";
        if (status == -1) testx::StopChild(child, SIGKILL);
        else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
}

} // namespace
