/*
 * Resolves a CP936 library name to a disk path and passes it to the dlopen family; loading and the
 * loaded-already query share that lookup, so both mean the same file.
 */
#include "platform/win/DynLib.h"

#include "platform/win/Files.h"

#include <dlfcn.h>
#include <string>

namespace win {

std::string LibraryDiskPath(std::string_view path)
{
    if (path.empty())
        return {};
    std::string disk = MapPath(path);
    if (!disk.empty() && disk.front() == '/')
        return disk;
    // ExeFolder ends in a delimiter, so plain joining gives a path with a slash, which dlopen
    // opens without searching.
    return MapPath(ExeFolder() + std::string(path));
}

HMODULE LoadLibrary(std::string_view path)
{
    std::string disk = LibraryDiskPath(path);
    if (disk.empty())
        return nullptr;
    return static_cast<HMODULE>(::dlopen(disk.c_str(), RTLD_NOW | RTLD_LOCAL));
}

HMODULE GetModuleHandle(std::string_view path)
{
    std::string disk = LibraryDiskPath(path);
    if (disk.empty())
        return nullptr;
    void* h = ::dlopen(disk.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        ::dlclose(h); // RTLD_NOLOAD still counts a reference
    return static_cast<HMODULE>(h);
}

void* GetProcAddress(HMODULE module, std::string_view name)
{
    if (!module || name.empty())
        return nullptr;
    return ::dlsym(module, std::string(name).c_str());
}

bool FreeLibrary(HMODULE module) { return module && ::dlclose(module) == 0; }

} // namespace win
