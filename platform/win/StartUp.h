#pragma once
// Start-up work a program hands to the layer before it builds its windows.

namespace win {

// Call first in main. Reserves the heap the program fills while it builds
// its first windows and faults it in on a worker thread, a few large pieces
// at a time, and starts reading the font configuration on another. Pages
// faulted one at a time were the largest cost of start-up: on a virtual
// machine each fault can cost over ten microseconds, and faulting pages in
// bulk costs a fraction of that.
void PrepareStartUp();

} // namespace win
