#pragma once
// Start-up work a program hands to the layer before it builds its windows.

namespace win {

// Call first in main. Reserves the heap the program fills while it builds
// its first windows, backed by huge pages where the system offers them, and
// starts reading the font configuration on a worker. Pages faulted one at a
// time were the largest cost of start-up: on a virtual machine each fault
// can cost over ten microseconds, and a huge page costs about a third of
// its small pages.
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
