// Start-up of the program to its login window on the screen, in turn with
// the same for a bare X program that maps one window. Both run under an Xvfb of
// their own; the time runs from fork to the window's MapNotify as another
// client sees it, and for the program on to its first paint: the first time
// the window shows anything but the black it is mapped with. The program is
// started from its built program folder.

#include "tests/support/XvfbServer.h"

#include "bench/InTurn.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <ctime>
#include <csignal>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

struct Start {
    double seconds = -1; // negative: no such window within 10 s
    long faults = 0;     // page faults of the program until it was stopped there
};

// Starts AProgram and times it until a top-level window named AName is
// mapped (and with APainted, until it shows its first paint).
Start TimeToWindow(const std::string& AProgram, const std::string& AName, bool APainted)
{
    // One connection for the whole run: Xvfb resets when its last client
    // leaves, and refuses connections meanwhile.
    static Display* const d = XOpenDisplay(Server().Display().c_str());
    if (!d) return {};
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const double start = bench::Seconds();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", Server().Display().c_str(), 1);
        setenv("QUENLO_DRIVER", "x11", 1);
        execl(AProgram.c_str(), AProgram.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    Window mapped = 0;
    while (seconds < 0 && bench::Seconds() - start < 10) {
        if (mapped) {
            if (Painted(d, mapped))
                seconds = bench::Seconds() - start;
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
                seconds = bench::Seconds() - start;
        }
    }
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    XSync(d, True); // drop what the killed program's windows left
    return {seconds, usage.ru_minflt + usage.ru_majflt};
}

// The bare window and the program started in turn, a pair an iteration:
// x_bare is the median of the pairs' ratios (the program's time over the bare
// window's), and beside it the page faults each took to its window (they do
// not move with the machine's load as times do).
void BM_ProgramInTurnWithABareWindow(benchmark::State& state)
{
    if (Server().Display().empty()) {
        state.SkipWithError("Xvfb does not start");
        return;
    }
    // The login window's caption, as the X11 driver names the window (UTF-8).
    const std::string login = "\xe7\x94\xa8\xe6\x88\xb7\xe7\x99\xbb\xe5\xbd\x95";
    std::vector<double> bare, program, ratio, bareFaults, programFaults, faultRatio;
    for (auto _ : state) {
        const Start b = TimeToWindow(QUENLO_BENCH_TOOLS_DIR "/bare_window", "bare", false);
        const Start p = TimeToWindow(QUENLO_BENCH_BIN_DIR "/Quenlo", login, true);
        if (b.seconds < 0 || p.seconds < 0) {
            state.SkipWithError(b.seconds < 0 ? "no window from bare_window" : "no login window from Quenlo");
            return;
        }
        bare.push_back(b.seconds * 1e3);
        program.push_back(p.seconds * 1e3);
        ratio.push_back(p.seconds / b.seconds);
        bareFaults.push_back(double(b.faults));
        programFaults.push_back(double(p.faults));
        faultRatio.push_back(b.faults ? double(p.faults) / double(b.faults) : 0);
        state.SetIterationTime(p.seconds);
    }
    state.counters["x_bare"] = bench::Median(ratio);
    state.counters["bare_ms"] = bench::Median(bare);
    state.counters["program_ms"] = bench::Median(program);
    state.counters["bare_faults"] = bench::Median(bareFaults);
    state.counters["program_faults"] = bench::Median(programFaults);
    state.counters["x_bare_faults"] = bench::Median(faultRatio);
}

} // namespace

BENCHMARK(BM_ProgramInTurnWithABareWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
