#pragma once
// Shared libraries (the vendor stand-ins shipped beside the executable). A
// relative name is looked up in the executable's folder, never on the
// system's library path, so the program always loads its own copies.

#include <string>
#include <string_view>

namespace win {

// Opaque; null means none.
using HMODULE = struct ModuleTag*;

// Loads (or adds a reference to) a library; null on failure.
HMODULE LoadLibrary(std::string_view path);
// The library when it is loaded already (no reference added), else null.
HMODULE GetModuleHandle(std::string_view path);
// A symbol of the library; null when missing or the module is null.
void* GetProcAddress(HMODULE module, std::string_view name);
// Drops one reference; false for a null module.
bool FreeLibrary(HMODULE module);

// The on-disk name a library name resolves to (see above).
std::string LibraryDiskPath(std::string_view path);

} // namespace win
