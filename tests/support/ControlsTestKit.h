#pragma once
// A fixture for the native controls: a clean desktop with a virtual clock, a
// top-level parent window that records the notifications its children send
// (WM_COMMAND, WM_NOTIFY, scroll and owner-draw messages), and the
// fixed-metric test font.

#include "platform/win/Clock.h"
#include "platform/win/Driver.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/controls/NativeControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ctest {

using namespace win;

struct Note {
    UINT msg = 0;
    UINT code = 0;   // WM_COMMAND: the notification code; WM_NOTIFY: NMHDR code; scroll: LOWORD(wParam)
    HWND from = 0;
    int value = 0;   // scroll: HIWORD(wParam) as signed
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class ControlTest : public ::testing::Test {
public:
    static std::vector<Note>& Notes();
    static Handler& ParentHandler();

protected:
    void SetUp() override;
    void TearDown() override;

    // A child control of the parent window (client coordinates of the parent).
    HWND Make(const char* cls, DWORD style, RECT r, const char* text = "", int id = 7);
    void Pump() { PumpMessages(); }
    // Key with modifiers held (VK_SHIFT / VK_CONTROL), then pumped.
    void Press(UINT vk, bool shift = false, bool ctrl = false);
    void Type(const std::string& cp936);
    void ClickAt(HWND h, POINT client, bool dbl = false);
    // Notes from one control, in order; only those with msg (0 = any).
    std::vector<UINT> Codes(HWND from, UINT msg = 0) const;


    HWND parent = 0;
    HFONT font = 0; // QuenloTest, 16 px: 8 per single byte, 16 per double byte
    ScopedVirtualClock clock{1000};
};

} // namespace ctest
