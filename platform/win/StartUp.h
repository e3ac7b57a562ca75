#pragma once
// Start-up work a program hands to the layer before it builds its windows.

namespace win {

// Call first in main. Reserves the heap the program fills while it builds
// its first windows and faults it in with one call, and starts reading the
// font configuration on a worker thread. Page faults taken a page at a time
// were the largest cost of start-up: on virtual machines each one costs tens
// of microseconds, against a fraction of one for a page faulted in bulk.
void PrepareStartUp();

} // namespace win
