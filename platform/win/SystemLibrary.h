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

} // namespace win
