#pragma once
// File access by on-disk names (UTF-8, "/"), for the few places whose paths
// come from the operating system rather than from the program's own text
// (the registry file under $XDG_CONFIG_HOME, lock files). Everything else goes
// through Files.h, which maps system paths first.

#include <optional>
#include <string>
#include <string_view>

namespace win::disk {

std::optional<std::string> ReadAll(const std::string& diskPath);
// Temporary file in the same folder, flushed, then renamed over the target.
bool WriteAtomic(const std::string& diskPath, std::string_view bytes);
// Creates every missing folder of a path (mode 0700 for new ones).
bool MakeDirs(const std::string& diskPath);

} // namespace win::disk
