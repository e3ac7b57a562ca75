#pragma once
// The notification area of the headless display: it records every call the
// layer makes and shows the icons as a list; tests click on them, remove the
// tray or bring it back ("restart" it).

#include "platform/win/TrayIcon.h"

#include <vector>

namespace win::headless {

struct TrayCall {
    DWORD op = NIM_ADD; // NIM_ADD, NIM_MODIFY or NIM_DELETE
    TrayIconState icon; // for NIM_DELETE only hwnd and id
};

// Icons in the tray now, in the order they were added.
std::vector<TrayIconState> TrayIcons();
// Every call that reached the tray since the last ClearTrayCalls.
std::vector<TrayCall> TrayCalls();
void ClearTrayCalls();
// A present, empty tray with no calls, and the layer's table forgotten.
void ResetTray();

// Without a tray (false) adds fail and the icons go; true brings it back
// empty and the windows are told (TaskbarCreated). On by default.
void SetTrayPresent(bool present);
// The tray restarts: its icons go and the windows are told.
void RestartTray();

// Input on an icon at a screen point.
void TrayMouseMove(HWND hwnd, UINT id, POINT at);
void TrayMouse(HWND hwnd, UINT id, MouseButton button, bool down, POINT at);
void TrayClick(HWND hwnd, UINT id, MouseButton button, POINT at); // down and up
void TrayBalloonClick(HWND hwnd, UINT id);

} // namespace win::headless
