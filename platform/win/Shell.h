#pragma once
// Opening a URL or a file with the desktop's default program (xdg-open).

#include <functional>
#include <string_view>

namespace win {

// Starts the default program for target (CP936: a URL, or a system path that
// is mapped to its on-disk name) detached from this process. False when the
// opener is missing or ends with a failure within a short wait (up to two
// seconds); true when it ends well or is still running then.
bool ShellOpen(std::string_view target);

// Replaces the real launch: ShellOpen hands the target, as given, to recorder
// and returns its result. Tests record instead of opening; nullptr restores.
void SetShellOpenRecorder(std::function<bool(std::string_view)> recorder);

} // namespace win
