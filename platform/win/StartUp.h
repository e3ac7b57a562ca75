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

} // namespace win
