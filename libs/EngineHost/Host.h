#pragma once
// The library's link to the program's UI thread, set by SetApplication.

#include <cstdint>
#include <functional>
#include <string>

#include "libs/sdk/HostApplication.h"

namespace enginehost {

void SetHost(const sdk::THostApplication* host);
// Runs fn on the UI thread later. False (fn dropped) without a host. When the
// host is taken away before fn runs, fn is dropped too.
bool PostToUi(std::function<void()> fn);
// UI thread: the window's procedure, now. 0 without a host.
intptr_t SendToWindow(uint32_t hwnd, uint32_t msg, intptr_t lParam);
// One line for the program's log (the standard error stream without one).
void LogLine(const std::string& text);

// The port every room connection dials instead of the room's own port; 0
// dials the room's port. Starts from the environment (QUENLO_ROOM_PORT), so a
// demo service on other ports can be reached; tests set it directly.
uint16_t RoomPortOverride();
void SetRoomPortOverride(uint16_t port);

} // namespace enginehost
