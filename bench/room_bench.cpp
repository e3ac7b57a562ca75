// Room windows as users feel them: the time from the hall's request to a room
// entered (window made, engine loaded, entry answered by the demo service in
// this process), for one room and for two open side by side, each in a fresh
// process, and the two timed in turn; the 200th room opened and closed in a process against the first
// ones of another (in turn), the memory they leave, and the heap each of
// 1,000 such cycles keeps; and a
// full repaint of an entered room window with the shipped skins timed in turn
// with a plain copy of its 1008 x 720 frame.

#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "libs/sdk/HostApplication.h"
#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/win/Files.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "server/DemoServer.h"
#include "tests/support/CrowdClients.h"

#include "bench/InTurn.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern "C" void EngineHostSetRoomPort(uint16_t APort);

namespace {

// The program's context once: the built program folder (skins, engine
// library) and the demo service with every room on one port.
struct Setting {
    Setting()
    {
        win::headless::Use();
        // Nothing may wait for a person: any box is noted and answered.
        SetDialogHook([](TDialogRequest& r) {
            std::fprintf(stderr, "box: %s\n", r.Text.c_str());
            return mrOk;
        });
        win::SetUiThread();
        SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
        win::SetExeFolderForTests(QUENLO_BENCH_BIN_DIR "/");
        module = new TgResModule(nullptr);
        server::DemoServerOptions o;
        o.DataFolder = QUENLO_BENCH_SOURCE_DIR "/data/server/";
        // The same account enters again the moment it left, cycle after cycle.
        o.MinChatIntervalMs = 0;
        service.Start(o);
        EngineHostSetRoomPort(service.RoomPorts().at(0));
    }
    TgResModule* module = nullptr;
    server::DemoServer service;
};

Setting& Context()
{
    static Setting s;
    return s;
}

// The heap's bytes allocated and not freed, in KB.
double HeapInUseKb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1024.0;
}

bool Entered(TfrmRoom* r) { return r->Showing() && r->Users().FindUser(10001); }

// Opens ARooms rooms (1001 and 1003) as the hall does and waits until each
// is entered; the rooms stay open.
std::vector<TfrmRoom*> OpenRooms(int ARooms)
{
    static const int32_t kRooms[] = {1001, 1003};
    std::vector<TfrmRoom*> rooms;
    for (int i = 0; i < ARooms; ++i) {
        auto* r = new TfrmRoom(Application);
        r->AddRoomServer(0x0100007F);
        r->EnterRoom(kRooms[i], 10001, "", MD5Hex("demo123").c_str(),
                    static_cast<uint16_t>(kRooms[i] + 30000), false);
        rooms.push_back(r);
    }
    win::WaitWhileSynchronizing([&] {
        for (TfrmRoom* r : rooms)
            if (!Entered(r))
                return false;
        return true;
    }, std::chrono::milliseconds(10000));
    return rooms;
}

// Closes the rooms and gives the program's loop its turn, as the running
// program would (what was posted to the closed windows is dropped there).
void CloseRooms(std::vector<TfrmRoom*>& rooms)
{
    for (TfrmRoom* r : rooms)
        delete r;
    rooms.clear();
    win::WaitWhileSynchronizing([] { return false; }, std::chrono::milliseconds(2));
    Application->ProcessMessages();
}

// The program's own full path, empty when it cannot be found.
std::string Self()
{
    char self[4096] = {};
    return ::readlink("/proc/self/exe", self, sizeof self - 1) > 0 ? std::string(self) : std::string();
}

// Child mode of this program: opens and closes a room ACycles times and
// writes the heap in use after the last cycle beyond that after the first,
// in KB a cycle. Started with the allocator's per-thread caches off: the
// chunks they keep for reuse count as in use, and they fill up over hundreds
// of cycles, which would pass for memory a room keeps.
int HeapCyclesChild(int ACycles)
{
    Context();
    double first = 0;
    for (int i = 0; i < ACycles; ++i) {
        std::vector<TfrmRoom*> rooms = OpenRooms(1);
        const bool entered = Entered(rooms.at(0));
        CloseRooms(rooms);
        if (!entered)
            return 1;
        if (i == 0)
            first = HeapInUseKb();
    }
    std::printf("%.6f\n", (HeapInUseKb() - first) / (ACycles - 1));
    std::fflush(stdout);
    return 0;
}

// Child mode of this program: opens and closes ARooms rooms AIterations
// times and writes the milliseconds each opening took, one a line.
int OpenRoomsChild(int ARooms, int AIterations)
{
    Context();
    for (int i = 0; i < AIterations; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<TfrmRoom*> rooms = OpenRooms(ARooms);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        bool entered = true;
        for (TfrmRoom* r : rooms)
            entered = entered && Entered(r);
        CloseRooms(rooms);
        if (!entered)
            return 1;
        std::printf("%.4f\n", ms);
    }
    std::fflush(stdout);
    return 0;
}

// One room and two side by side, each case in a fresh process, so that the
// second case does not profit from what the first left warm.
void BM_OpenRooms(benchmark::State& state)
{
    const std::string self = Self();
    if (self.empty()) {
        state.SkipWithError("cannot find this program");
        return;
    }
    const std::string cmd = self + " --open-rooms-child " + std::to_string(state.range(0)) + " " +
                            std::to_string(state.max_iterations) + " 2>/dev/null";
    std::vector<double> times;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        double ms = 0;
        while (std::fscanf(p, "%lf", &ms) == 1)
            times.push_back(ms);
        ::pclose(p);
    }
    if (times.size() != size_t(state.max_iterations)) {
        state.SkipWithError("a room was not entered");
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(times[i++] / 1000.0);
}
BENCHMARK(BM_OpenRooms)->Arg(1)->Arg(2)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The UI thread's processor time so far, in ms (a cycle's wall time is mostly
// waiting for the service, and swings with the machine's load).
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What one cycle took: the wall and the UI thread's milliseconds (negative:
// a room was not entered), and the process's resident KB after it.
struct Cycle {
    double wallMs = -1;
    double threadMs = -1;
    long kb = 0;
};

// Child mode of this program: for each number N read from its input, opens
// ARooms rooms side by side, waits until each is entered and closes them, N
// times, and writes the last cycle (see Cycle).
int CyclesChild(int ARooms)
{
    Context();
    int cycles = 0;
    while (std::scanf("%d", &cycles) == 1) {
        Cycle c;
        for (int i = 0; i < cycles; ++i) {
            const double w0 = bench::Seconds(), t0 = ThreadMs();
            std::vector<TfrmRoom*> rooms = OpenRooms(ARooms);
            bool entered = true;
            for (TfrmRoom* r : rooms)
                entered = entered && Entered(r);
            const double wall = (bench::Seconds() - w0) * 1e3;
            CloseRooms(rooms);
            c.wallMs = entered ? wall : -1;
            c.threadMs = entered ? ThreadMs() - t0 : -1;
            if (!entered)
                break;
        }
        std::printf("%.4f %.4f %ld\n", c.wallMs, c.threadMs, servertest::crowd::ResidentKb());
        std::fflush(stdout);
    }
    return 0;
}

// One CyclesChild process, driven through pipes, kept on processor ACpu:
// two processes timed in turn on one processor meet the same neighbours (a
// busy sibling thread slows a cycle by a fifth), which two processors would
// not.
class CyclesProcess {
public:
    CyclesProcess(const std::string& ASelf, int ACpu, int ARooms = 1)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(ACpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::freopen("/dev/null", "w", stderr);
            const std::string rooms = std::to_string(ARooms);
            ::execl(ASelf.c_str(), ASelf.c_str(), "--cycles-child", rooms.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    ~CyclesProcess()
    {
        if (to_) std::fclose(to_); // its input ends, and so does it
        if (from_) std::fclose(from_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // Runs ACycles cycles and gives the last.
    Cycle Run(int ACycles)
    {
        Cycle c;
        if (!to_ || !from_) return c;
        std::fprintf(to_, "%d\n", ACycles);
        std::fflush(to_);
        if (std::fscanf(from_, "%lf %lf %ld", &c.wallMs, &c.threadMs, &c.kb) != 3) c = Cycle{};
        return c;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// APairs cycles of AFirst and ASecond in turn, each figure picked by ATime:
// sets the counters <AFirstName>_ms and <ASecondName>_ms (each side's median)
// and ARatio (the median of the pairs' ratios, second over first), and gives
// ASecond's last cycle. A room not entered skips the benchmark (wallMs
// negative in what it gives).
Cycle CyclesInTurn(benchmark::State& state, CyclesProcess& AFirst, CyclesProcess& ASecond, int APairs,
                   double Cycle::*ATime, const std::string& AFirstName, const std::string& ASecondName,
                   const std::string& ARatio)
{
    std::vector<double> first, second, ratios;
    Cycle last;
    for (int i = 0; i < APairs; ++i) {
        const double a = AFirst.Run(1).*ATime;
        last = ASecond.Run(1);
        const double b = last.*ATime;
        if (a <= 0 || b <= 0)
            break;
        first.push_back(a);
        second.push_back(b);
        ratios.push_back(b / a);
    }
    if (ratios.size() != size_t(APairs)) {
        state.SkipWithError("a room was not entered");
        return Cycle{};
    }
    state.counters[AFirstName + "_ms"] = bench::Median(first);
    state.counters[ASecondName + "_ms"] = bench::Median(second);
    state.counters[ARatio] = bench::Median(ratios);
    return last;
}

// A user who opens and closes rooms all day: is the 200th room of a process
// as quick as the first ones? Two processes: one that has opened and closed
// 199 rooms and one that has opened only its first (which pays the one-time
// loads); then each opens, enters and closes one more room, in turn, 30
// times, both on one processor. x_first is the median of the pairs' ratios
// (worn over fresh), so a busy spell of the machine falls on both; first_ms
// and last_ms are each side's median. rss_growth_mb is what the worn process
// holds after its last cycle beyond what it held after its first.
// heap_kb_per_cycle: the heap in use (what was allocated and not freed)
// after 1,000 cycles beyond that after the first, per cycle, from a fresh
// process.
void BM_RoomsOpenedAndClosedAllDay(benchmark::State& state)
{
    constexpr int kCycles = 200;
    constexpr int kHeapCycles = 1000;
    constexpr int kPairs = 30;
    const std::string self = Self();
    double heapPerCycle = 0;
    bool heapMeasured = false;
    {
        const std::string cmd = "GLIBC_TUNABLES=glibc.malloc.tcache_count=0 " + self + " --heap-cycles-child " +
                                std::to_string(kHeapCycles) + " 2>/dev/null";
        if (FILE* p = self.empty() ? nullptr : ::popen(cmd.c_str(), "r")) {
            heapMeasured = std::fscanf(p, "%lf", &heapPerCycle) == 1;
            ::pclose(p);
        }
    }
    if (!heapMeasured) {
        state.SkipWithError("the heap cycles were not measured");
        return;
    }
    for (auto _ : state) {
        const int cpu = std::max(0, ::sched_getcpu());
        CyclesProcess fresh(self, cpu), worn(self, cpu);
        const Cycle wornFirst = worn.Run(1);
        if (fresh.Run(1).threadMs < 0 || wornFirst.threadMs < 0 || worn.Run(kCycles - 2).threadMs < 0) {
            state.SkipWithError("a room was not entered");
            return;
        }
        const Cycle wornLast = CyclesInTurn(state, fresh, worn, kPairs, &Cycle::threadMs, "first", "last", "x_first");
        if (wornLast.wallMs < 0)
            return;
        state.counters["rss_growth_mb"] = double(wornLast.kb - wornFirst.kb) / 1024.0;
        state.counters["heap_kb_per_cycle"] = heapPerCycle;
    }
}
BENCHMARK(BM_RoomsOpenedAndClosedAllDay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One room and two side by side, each in a process of its own, opened in
// turn (both processes on one processor) 20 times after a first opening
// each: x_one is the median of the pairs' ratios (two over one, wall time
// to entered).
void BM_TwoRoomsInTurnWithOne(benchmark::State& state)
{
    constexpr int kPairs = 20;
    const std::string self = Self();
    for (auto _ : state) {
        const int cpu = std::max(0, ::sched_getcpu());
        CyclesProcess one(self, cpu, 1), two(self, cpu, 2);
        if (one.Run(1).wallMs < 0 || two.Run(1).wallMs < 0) {
            state.SkipWithError("a room was not entered");
            return;
        }
        CyclesInTurn(state, one, two, kPairs, &Cycle::wallMs, "one", "two", "x_one");
    }
}
BENCHMARK(BM_TwoRoomsInTurnWithOne)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full repaint of an entered room and a copy of its frame's pixels, in
// turn in one loop: x_copy is the median of the repaint's time over the
// copy's.
void BM_FullRepaintOfTheRoomInTurnWithACopy(benchmark::State& state)
{
    Context();
    std::vector<TfrmRoom*> rooms = OpenRooms(1);
    TfrmRoom* room = rooms.at(0);
    for (int i = 0; i < 40; ++i)
        room->Sink().OnChatMessage("<font color=\"red\">line</font> of the room's chat", 1, 1);
    win::PaintAllNow();
    bench::TimeInTurn(state,
                      {{"repaint",
                        [room] {
                            win::RedrawWindow(room->Handle(), nullptr, 0,
                                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN |
                                                  win::RDW_UPDATENOW | win::RDW_FRAME);
                        },
                        nullptr},
                       bench::CopyOfAFrame(1008, 720)},
                      {"x_copy"});
    // QUENLO_ROOM_SHOT=file.png keeps the repainted window, so a change to the
    // paint path can be checked for drawing the same pixels.
    if (const char* shot = std::getenv("QUENLO_ROOM_SHOT"))
        win::headless::SaveWindowShot(room->Handle(), shot);
    CloseRooms(rooms);
}
BENCHMARK(BM_FullRepaintOfTheRoomInTurnWithACopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--open-rooms-child") == 0)
        return OpenRoomsChild(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--cycles-child") == 0)
        return CyclesChild(std::max(1, std::atoi(argv[2])));
    if (argc == 3 && std::strcmp(argv[1], "--heap-cycles-child") == 0)
        return HeapCyclesChild(std::max(2, std::atoi(argv[2])));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
