// Start-up of the program to its login window on the screen, beside the
// same for a bare X program that maps one window. Both run under an Xvfb of
// their own; the time runs from fork to the window's MapNotify as another
// client sees it, and for the program on to its first paint: the first time
// the window shows anything but the black it is mapped with. The program is
// started from its built program folder.

#include "tests/support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <ctime>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// <chrono> cannot be compiled with the GBK execution charset (its "µs").
double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

testx::XvfbServer& Server()
{
    static testx::XvfbServer server;
    static const bool started = server.Start();
    (void)started;
    return server;
}

std::string WindowName(Display* d, Window w)
{
    XTextProperty tp{};
    std::string name;
    if (XGetWMName(d, w, &tp) && tp.value) {
        name.assign(reinterpret_cast<const char*>(tp.value), tp.nitems);
        XFree(tp.value);
    }
    return name;
}

// Whether the window's middle row shows any pixel that is not black. One row
// is enough (the first paint covers the whole window) and keeps the watcher
// light: reading the whole window every 200 us kept the one-threaded X
// server busy while the program drew through it, and slowed what it timed.
bool Painted(Display* d, Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return false;
    XImage* img = XGetImage(d, w, 0, a.height / 2, unsigned(a.width), 1, AllPlanes, ZPixmap);
    if (!img)
        return false;
    bool painted = false;
    for (int y = 0; y < img->height && !painted; ++y)
        for (int x = 0; x < img->width && !painted; ++x)
            painted = (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(img);
    return painted;
}

// A killed program's window may be gone between two requests.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Starts AProgram and returns the seconds until a top-level window named
// AName is mapped (and with APainted, until it shows its first paint);
// negative when it never is (10 s).
double TimeToWindow(const std::string& AProgram, const std::string& AName, bool APainted)
{
    // One connection for the whole run: Xvfb resets when its last client
    // leaves, and refuses connections meanwhile.
    static Display* const d = XOpenDisplay(Server().Display().c_str());
    if (!d) return -1;
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", Server().Display().c_str(), 1);
        setenv("QUENLO_DRIVER", "x11", 1);
        execl(AProgram.c_str(), AProgram.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    Window mapped = 0;
    while (seconds < 0 && Now() - start < 10) {
        if (mapped) {
            if (Painted(d, mapped))
                seconds = Now() - start;
            else
                usleep(200);
            continue;
        }
        if (!XPending(d)) {
            usleep(200);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && WindowName(d, e.xmap.window) == AName) {
            if (APainted)
                mapped = e.xmap.window;
            else
                seconds = Now() - start;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XSync(d, True); // drop what the killed program's windows left
    return seconds;
}

void Measure(benchmark::State& state, const std::string& AProgram, const std::string& AName, bool APainted)
{
    if (Server().Display().empty()) {
        state.SkipWithError("Xvfb does not start");
        return;
    }
    for (auto _ : state) {
        const double s = TimeToWindow(AProgram, AName, APainted);
        if (s < 0) {
            state.SkipWithError(("no window named " + AName + " from " + AProgram).c_str());
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_BareX11Window(benchmark::State& state) { Measure(state, QUENLO_BENCH_TOOLS_DIR "/bare_window", "bare", false); }
// The login window's caption, as the X11 driver names the window (UTF-8).
void BM_QuenloToLoginWindow(benchmark::State& state)
{
    Measure(state, QUENLO_BENCH_BIN_DIR "/Quenlo", "\xe7\x94\xa8\xe6\x88\xb7\xe7\x99\xbb\xe5\xbd\x95", true);
}

} // namespace

BENCHMARK(BM_BareX11Window)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuenloToLoginWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
