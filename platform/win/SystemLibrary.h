#pragma once
// Libraries of the system that the program loads on first use rather than
// with itself: each one linked at load time adds to the time before the first
// window shows.

#include <dlfcn.h>

namespace win {

// Looks `name` up in `lib` (a dlopen handle) into `fn`; false when missing.
template <class F>
bool BindSymbol(void* lib, F& fn, const char* name)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

// BindSymbol over pairs of a function pointer and its name; false at the
// first one missing.
inline bool BindSymbols(void*) { return true; }
template <class F, class... Rest>
bool BindSymbols(void* lib, F& fn, const char* name, Rest&&... rest)
{
    return BindSymbol(lib, fn, name) && BindSymbols(lib, rest...);
}

// Opens the library named `soname` for the process's life, as if it were
// linked, and has `bindAll(lib)` bind its calls. False, with the library
// closed again, when it is missing or lacks one of them.
template <class BindAll>
bool OpenSystemLibrary(const char* soname, BindAll bindAll)
{
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    if (!bindAll(lib)) {
        dlclose(lib);
        return false;
    }
    return true;
}

} // namespace win
