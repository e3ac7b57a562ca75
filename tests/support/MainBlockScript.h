#pragma once
// The program's main block run in the test's process, with a script playing
// the user: each step waits until its state is ready, then acts, one step
// whenever the program waits. A step not ready within 20 s fails the test
// and ends the program. Replies come over real sockets, so the clock is the
// real one and the loop is woken every few milliseconds to look again.

#include "Client/ClientUI/shell/LoginForm.h"
#include "Client/ClientUI/shell/MainBlock.h"
#include "platform/components/Application.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

// <thread> brings the clocks; <chrono> itself does not build with the GBK
// execution charset.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testx {

struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

// ABoxes (the message boxes seen so far) is printed when a step times out.
inline void PlayMainBlock(std::vector<Step> ASteps, const std::vector<std::string>& ABoxes,
                          const TProgramImports& AImports = {})
{
    using namespace std::chrono_literals;
    auto next = std::make_shared<size_t>(0);
    auto since = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    win::SetIdleHook([&ABoxes, steps = std::move(ASteps), next, since] {
        if (*next >= steps.size()) {
            ADD_FAILURE() << "the program still waits after the last step";
            Application->Terminate();
            return;
        }
        const Step& s = steps[*next];
        if (s.ready()) {
            ++*next;
            *since = std::chrono::steady_clock::now();
            s.act();
            return;
        }
        if (std::chrono::steady_clock::now() - *since > 20s) {
            ADD_FAILURE() << "timed out waiting for: " << s.what << "; boxes: " << ::testing::PrintToString(ABoxes);
            *next = steps.size();
            if (frmLogin && frmLogin->Showing()) frmLogin->ModalResult = mrCancel;
            Application->Terminate();
            return;
        }
        // Poll again shortly: replies arrive as posted messages, but some
        // waits are for state that changes without one.
        std::this_thread::sleep_for(2ms);
        win::PostMessage(0, win::WM_NULL, 0, 0);
    });
    EXPECT_EQ(RunMainBlock(AImports), 0);
    win::SetIdleHook(nullptr);
}

} // namespace testx
