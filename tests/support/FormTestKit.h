#pragma once
// A fixture for framework tests on the headless display: a clean desktop
// with a virtual clock, the application reset, every form freed afterwards,
// and input helpers that act at a control's client coordinates.
//
// Script runs steps one by one whenever a message loop would wait (inside
// ShowModal, Run, ...); when it runs out it ends the application, so a test
// whose dialog never closes fails instead of hanging.

#include "platform/components/Application.h"
#include "platform/components/Control.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Screen.h"
#include "platform/win/Clock.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace win {
inline void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
inline void PrintTo(const POINT& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }
} // namespace win

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(win::headless::Use());
        win::SetScreenGeometryForTests(win::SIZE{1280, 800}, win::RECT{0, 0, 1280, 770});
        win::ResetWindowSystemForTests();
        Application->ResetForTests();
        // A loop of the program that nothing will end fails the test with
        // what it waited in, and every loop unwinds.
        win::SetLoopStallHandler([](const std::string& what) {
            ADD_FAILURE() << what;
            Application->Terminate();
        });
    }

    void TearDown() override
    {
        win::SetIdleHook(nullptr);
        win::SetLoopStallHandler(nullptr);
        SetDialogHook(nullptr);
        Application->OnException = nullptr;
        Application->OnMessage = nullptr;
        while (Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
        Application->DestroyComponents();
        Application->ResetForTests();
        win::ResetWindowSystemForTests();
    }

    void Pump() { Application->ProcessMessages(); }
    // Runs the message loop until done() or `ms` of real time have passed:
    // for what other threads post (media, sockets), with no virtual clock.
    bool PumpUntilInRealTime(const std::function<bool()>& done, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    win::POINT At(TControl* c, win::POINT client) { return c->ClientToScreen(client); }
    void MoveTo(TControl* c, win::POINT p = {2, 2})
    {
        const win::POINT s = At(c, p);
        win::headless::MoveMouse(s.x, s.y);
        Pump();
    }
    void Click(TControl* c, win::POINT p = {2, 2})
    {
        const win::POINT s = At(c, p);
        win::headless::MoveMouse(s.x, s.y);
        win::headless::Click(s.x, s.y);
        Pump();
    }
    void Key(win::UINT vk)
    {
        win::headless::Key(vk);
        Pump();
    }
    void ShiftTab()
    {
        win::headless::KeyDown(win::VK_SHIFT);
        win::headless::Key(win::VK_TAB);
        win::headless::KeyUp(win::VK_SHIFT);
        Pump();
    }

    // Steps run one per idle moment of a message loop.
    void Script(std::vector<std::function<void()>> steps)
    {
        auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
        win::SetIdleHook([queue] {
            if (queue->empty()) {
                ADD_FAILURE() << "the script ran out while a loop was still waiting";
                Application->Terminate();
                return;
            }
            auto step = std::move(queue->front());
            queue->pop_front();
            step();
        });
    }

    win::ScopedVirtualClock clock{1000};
};
