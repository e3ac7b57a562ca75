#include "platform/win/ProgramEnd.h"

#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace win {
namespace {

std::atomic<bool> g_requested{false};
int g_signalPipe[2] = {-1, -1};

// Only a write: the rest runs on a thread of its own.
void OnSignal(int sig)
{
    const char c = static_cast<char>(sig);
    const ssize_t r = write(g_signalPipe[1], &c, 1);
    (void)r;
}

} // namespace

void RequestProgramEnd(const char* why)
{
    if (g_requested.exchange(true)) return;
    std::fprintf(stderr, "Quenlo: %s; ending\n", why);
    // Through the UI thread's calls: the quit is posted there, by the thread
    // that owns the display, whichever thread asked.
    PostCall([] { PostQuitMessage(0); });
}

void EndOnSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (pipe2(g_signalPipe, O_CLOEXEC) != 0) return;
        std::thread([] {
            char sig = 0;
            while (read(g_signalPipe[0], &sig, 1) == 1)
                RequestProgramEnd(sig == SIGHUP ? "the session ended (SIGHUP)"
                                  : sig == SIGINT ? "interrupted (SIGINT)"
                                                  : "asked to end (SIGTERM)");
        }).detach();
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
    });
}

} // namespace win
