#pragma once
// The program's end asked from outside its windows: the display it shows on
// went away (an X server that ended, as at a desktop's logout), or a signal
// asked for it (SIGTERM, SIGHUP, SIGINT). Nothing ends the process there and
// then, on whatever thread noticed: the UI thread's loops all end as at a
// quit, so the main block's own end runs on the main thread (the windows
// freed in order, nothing half-written) and the process exits from main.

namespace win {

// Any thread, not a signal handler. Only the first request counts.
void RequestProgramEnd(const char* why);
// The first of these signals asks for the end; a second one ends the process
// at once, as the signal always did.
void EndOnSignals();

} // namespace win
