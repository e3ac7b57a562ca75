#pragma once
// Start-up work a program hands to the layer before it builds its windows.

namespace win {

// Call first in main. Sets the heap up for the threads that build the first
// windows (one shared arena, pictures kept on the heap) and starts reading
// the font configuration on a worker. From then on SIGTERM, SIGHUP and
// SIGINT end the program in order (EndOnSignals).
void PrepareStartUp();

// Opens the display now rather than for the first window, for a program
// that would otherwise only wait meanwhile (for its skins, say).
void OpenDisplayAhead();

// Called by the message loop each time it has drawn what was pending and
// finds nothing more to do; the first such time ends the program's start-up.
void NoteUiIdle();

// For workers with work the first windows do not need: returns once the UI
// thread has drawn them and gone idle, at once in a program that never called
// PrepareStartUp, and after 300 ms at the latest.
void AwaitStartUpDrawn();

} // namespace win
