#pragma once
// What the socket library (libLinkHost.so) needs of the program that loads
// it. The library runs its sockets on a worker thread of its own, but every
// sink call must reach the program's UI thread: the program hands over its
// way of posting there (and its log) once, right after loading the library
// and before asking for a socket. Without it CreateClientSocket gives nil.
//
// A plain C table, so the library needs none of the program's symbols.

#include <cstdint>

namespace sdk {

extern "C" {

struct TSocketHostServices {
    // Queues fn(ctx) for the UI thread; safe from any thread. Required.
    void (*Post)(void (*fn)(void* ctx), void* ctx);
    // One line for the program's log; may be null (the library then writes
    // to the standard error stream).
    void (*Log)(const char* text);
    // Time allowed for a connection to be made; 0 means 10 seconds.
    uint32_t ConnectTimeoutMs;
};

// Exported by the library as "SetSocketHostServices"; the table is copied.
using TSetSocketHostServices = void (*)(const TSocketHostServices* services);
}

} // namespace sdk
