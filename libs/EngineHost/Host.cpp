/*
 * Keeps two process-wide values, the program's service table and the port override, as atomics
 * that any thread may read. PostToUi puts a function on the heap and hands it to the host, which
 * gives it back to RunPosted later. SendToWindow and LogLine call the host directly on the
 * caller's thread.
 */
#include "libs/EngineHost/Host.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace enginehost {
namespace {

std::atomic<const sdk::THostApplication*> g_host{nullptr};

// A number out of range becomes 0 instead of wrapping: 70000 would otherwise turn into 4464.
std::atomic<uint16_t> g_roomPort{[] {
    const char* v = std::getenv("QUENLO_ROOM_PORT");
    const long p = v ? std::strtol(v, nullptr, 10) : 0;
    return static_cast<uint16_t>(p > 0 && p < 65536 ? p : 0);
}()};

void RunPosted(void* ctx, int32_t run)
{
    // Taking ownership first frees the function even when it is dropped without running.
    std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(ctx));
    if (run && g_host.load())
        (*fn)();
}

} // namespace

void SetHost(const sdk::THostApplication* host)
{
    if (host && host->Size < sdk::kHostApplicationBaseSize)
        host = nullptr; // an older program: nothing we could call safely
    g_host.store(host);
}

bool PostToUi(std::function<void()> fn)
{
    const sdk::THostApplication* host = g_host.load();
    if (!host || !host->PostCall)
        return false;
    host->PostCall(&RunPosted, new std::function<void()>(std::move(fn)));
    return true;
}

intptr_t SendToWindow(uint32_t hwnd, uint32_t msg, intptr_t lParam)
{
    const sdk::THostApplication* host = g_host.load();
    if (!host || !host->SendMessage)
        return 0;
    return host->SendMessage(hwnd, msg, 0, lParam);
}

void LogLine(const std::string& text)
{
    const sdk::THostApplication* host = g_host.load();
    // Size is checked before Log is read, since a shorter table ends before that field.
    if (host && host->Size >= offsetof(sdk::THostApplication, Log) + sizeof host->Log && host->Log)
        host->Log(text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

uint16_t RoomPortOverride() { return g_roomPort.load(); }
void SetRoomPortOverride(uint16_t port) { g_roomPort.store(port); }

} // namespace enginehost
