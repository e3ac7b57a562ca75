#pragma once
// What the program imports from the engine library at load time. The program
// is linked against libEngineHost.so, so it does not start without it.
// SetApplication receives the application object at start and nil at the end.

extern "C" void SetApplication(void* AApplication);
