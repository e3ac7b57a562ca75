#pragma once
// A small kit for window-system tests: a class whose procedure logs the
// messages that matter (by name, per window) and lets a test override any
// message per window, plus a fixture that starts each test on a clean
// desktop with a virtual clock.

#include "platform/win/Clock.h"
#include "platform/win/Driver.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wtest {

using namespace win;

// "name:MESSAGE" entries, for the messages named in MsgName.
std::vector<std::string>& Log();
std::string MsgName(UINT msg);
// Registers the window name used in the log.
void Name(HWND h, const std::string& name);
std::string NameOf(HWND h);

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
// Called before the default handling; a value ends the message with it.
void On(HWND h, Handler handler);

// The logging procedure of classes "Test" (CS_DBLCLKS) and "TestNoDbl".
LRESULT CALLBACK_LogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Only the entries whose message is in the list, in order.
std::vector<std::string> Only(const std::vector<std::string>& msgs);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND Top(const std::string& name, RECT r, DWORD style = WS_POPUP | WS_VISIBLE, DWORD ex = 0,
             const char* cls = "Test");
    HWND Child(const std::string& name, HWND parent, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0,
               const char* cls = "Test");
    // Pumps once (and advances the virtual clock by the pump step).
    void Pump() { PumpMessages(); }
    void Click(POINT p, MouseButton b = MouseButton::Left)
    {
        InjectMouseButton(b, true, p);
        InjectMouseButton(b, false, p);
    }
    void Key(UINT vk)
    {
        InjectKey(vk, true);
        InjectKey(vk, false);
    }

    ScopedVirtualClock clock{1000};
};

} // namespace wtest
