/*
 * Xlib's default on a broken connection is to exit the process; here a per-display exit handler
 * raises a flag instead, and CloseDisplay shelves a lost display rather than closing it.
 */
#include "platform/win/drivers/x11/X11Errors.h"

#include "platform/win/ProgramEnd.h"

#include <mutex>
#include <vector>

namespace win::x11 {
namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Says nothing: what follows the break is the exit handler's.
int IgnoreIoError(Display*) { return 0; }

void Lost(Display*, void* lost) { static_cast<std::atomic<bool>*>(lost)->store(true); }

void LostAndEnd(Display* d, void* lost)
{
    Lost(d, lost);
    RequestProgramEnd("the display's connection ended");
}

std::mutex& KeptLock()
{
    // Never deleted, so it stays usable during static destruction.
    static auto& m = *new std::mutex;
    return m;
}

std::vector<Display*>& Kept()
{
    static auto& v = *new std::vector<Display*>;
    return v;
}

} // namespace

void CloseDisplay(Display* d, bool lost)
{
    if (!d) return;
    if (!lost) {
        XCloseDisplay(d);
        return;
    }
    // XCloseDisplay would sync over the dead connection, so the pointer is kept for good.
    std::lock_guard<std::mutex> lock(KeptLock());
    Kept().push_back(d);
}

void WatchDisplay(Display* d, std::atomic<bool>* lost, bool endsProgram)
{
    static std::once_flag once;
    // These two handlers are process-wide, the exit handler below per display; its flag must
    // outlive the display's use.
    std::call_once(once, [] {
        XSetErrorHandler(IgnoreError);
        XSetIOErrorHandler(IgnoreIoError);
    });
    XSetIOErrorExitHandler(d, endsProgram ? LostAndEnd : Lost, lost);
}

} // namespace win::x11
