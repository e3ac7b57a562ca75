#pragma once
// The program's main block and its stop order.
//
// Start: the units start (the engine library is handed the application's
// services, sdk::HostApplication()), the application is initialised, the data module is created
// before any window, then the windows; the message loop runs with the first
// window as the main one. Stop: the units end in reverse order (the engine
// library gets nil first, then the context's text globals are cleared),
// and last the application frees what it owns, newest first: the windows,
// then the data module.
//
// No command-line argument is read.

struct TProgramImports {
    // The engine library's SetApplication; null while the program is built
    // without the library.
    void (*SetApplication)(void* AApplication) = nullptr;
};

// Runs the program; returns its exit code.
int RunMainBlock(const TProgramImports& AImports);
