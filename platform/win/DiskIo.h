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
// Who may read a file or folder the program makes: Shared follows the user's
// umask (as any other program's files do); Private is the owner's alone
// (0600 files, 0700 folders), for what holds credentials.
enum class Access { Shared, Private };

// The mode a new file or folder gets: 0666 or 0777 less the umask, or 0600
// or 0700.
unsigned NewFileMode(Access access);
unsigned NewFolderMode(Access access);

// Temporary file in the same folder, flushed, then renamed over the target.
// A file that exists keeps its mode, except that Private always makes it
// the owner's alone. A written file's leftovers (below) go with the write.
bool WriteAtomic(const std::string& diskPath, std::string_view bytes, Access access = Access::Shared);
// Removes what a WriteAtomic of diskPath left behind when the process was
// killed before its rename: regular files named diskPath, a dot and six
// letters or digits (the temporary's own pattern), except six lower-case
// letters (a person's "backup"), and nothing else; one younger than a
// minute may be another program's save under way and stays.
void RemoveAtomicLeftovers(const std::string& diskPath);
// Creates every missing folder of a path (mode 0700 for new ones).
bool MakeDirs(const std::string& diskPath);

} // namespace win::disk
