#pragma once
// The in-memory display: a desktop of configurable size (1280x800 unless
// set) that composes the top-level windows in z-order with their shapes,
// constant alpha and per-pixel alpha, plus the test side: injecting input
// and reading the composed desktop or one window as a picture.

#include "platform/win/Driver.h"
#include "platform/win/Image.h"

#include <string_view>

namespace win::headless {

// Switches the window system to the headless display (before any window is
// made). False if the driver is not linked (it always is with this library).
bool Use();
// True when the headless display is the current driver.
bool Active();

// The screen and work area (the work area leaves a 30-pixel panel at the bottom by default).
void SetScreen(SIZE size, RECT workArea);
// Plays a display that cannot blend translucent windows (it can by default).
void SetBlendsTranslucentWindows(bool blends);

// The composed desktop (opaque pixels, 0xFFRRGGBB). Empty when not active.
Image Desktop();
// The last frame a top-level window presented, as the window looks alone
// (shape applied: outside it alpha is 0). Empty for unknown windows.
Image WindowImage(HWND hwnd);
// PNG files (system paths) of the desktop or of one window; false when
// there is nothing to write or the file cannot be written.
bool SaveScreenshot(std::string_view path);
bool SaveWindowShot(HWND hwnd, std::string_view path);
// The desktop colour where no window covers it.
constexpr uint32_t kDesktopColour = 0xFF3A6EA5u;
// The shape cursor of the last SetCursor.
HCURSOR CursorShape();
// Times the display was asked to beep.
int Beeps();
// Text another program put on the clipboard (UTF-8), read as the X11 display
// reads it, until the program puts text of its own there.
void SetOthersClipboard(std::string_view utf8);

// Input, queued as the display would deliver it.
void MoveMouse(int x, int y);
void MouseDown(int x, int y, MouseButton b = MouseButton::Left);
void MouseUp(int x, int y, MouseButton b = MouseButton::Left);
void Click(int x, int y, MouseButton b = MouseButton::Left);
void Wheel(int x, int y, int delta);
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void Key(UINT vk); // down and up
// CP936 text as an input method delivers it.
void Type(std::string_view cp936);

} // namespace win::headless
