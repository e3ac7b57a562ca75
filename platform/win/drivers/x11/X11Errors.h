#pragma once
// Xlib's own handlers end the process from inside Xlib: exit(1) on a protocol
// error (a window of ours destroyed from outside) and on a broken connection
// (the X server ended, as at a desktop's logout), on whichever thread met it,
// while the other threads run on into the exit's clean-up. Here neither
// does. Protocol errors about windows that went are expected and ignored. A
// broken connection marks its display lost, after which every Xlib call on it
// does nothing; the display the windows are on then asks the program to end
// in order (win::RequestProgramEnd).

#include <X11/Xlib.h>

#include <atomic>

namespace win::x11 {

// For every display the program opens, right after XOpenDisplay. `lost`
// turns true when the connection breaks and must outlive the display.
void WatchDisplay(Display* d, std::atomic<bool>* lost, bool endsProgram);

// Closes a display, or keeps a lost one for the rest of the run: Xlib leaves
// it locked by the thread that met the break, so it is never touched again.
void CloseDisplay(Display* d, bool lost);

} // namespace win::x11
