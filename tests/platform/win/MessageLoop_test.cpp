// The queue and its loops: timers on the virtual clock, nested modal loops
// and quitting, and sending from worker threads.

#include "support/WindowTestKit.h"

#include "platform/win/Synchronize.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace wtest {
namespace {

using Seq = std::vector<std::string>;

class Loop : public WindowTest {};

TEST_F(Loop, TimersFireOnTheVirtualClockAndRestartWhenSetAgain)
{
    HWND h = Top("w", Rect(0, 0, 10, 10));
    std::vector<std::pair<uintptr_t, DWORD>> ticks;
    On(h, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) ticks.emplace_back(w, GetTickCount());
        return std::nullopt;
    });
    SetPumpStep(10);
    SetTimer(h, 1, 100, nullptr);
    for (int i = 0; i < 9; ++i) Pump(); // 90 ms
    EXPECT_TRUE(ticks.empty());
    Pump();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], (std::pair<uintptr_t, DWORD>{1, 1100}));
    // Setting the same id again restarts it.
    for (int i = 0; i < 5; ++i) Pump();
    SetTimer(h, 1, 100, nullptr);
    for (int i = 0; i < 9; ++i) Pump();
    EXPECT_EQ(ticks.size(), 1u);
    Pump();
    EXPECT_EQ(ticks.size(), 2u);
    // A long stall gives one tick, not a burst.
    clock->Advance(1000);
    Pump();
    Pump();
    EXPECT_EQ(ticks.size(), 3u);
}

// A display whose events arrive only when the pump asks it for them.
class KeyOnWaitDriver : public Driver {
public:
    const char* Name() const override { return "keyonwait"; }
    bool Open() override { return true; }
    SIZE ScreenSize() override { return SIZE{1280, 800}; }
    RECT WorkArea() override { return RECT{0, 0, 1280, 800}; }
    void WaitEvents(int) override
    {
        if (!sent_) InjectKey('A', true);
        sent_ = true;
    }
    void Wake() override {}

private:
    bool sent_ = false;
};

class LoopInput : public WindowTest {
protected:
    void SetUp() override
    {
        RegisterDriver("keyonwait", [] { return std::unique_ptr<Driver>(new KeyOnWaitDriver); });
        ASSERT_TRUE(UseDriver("keyonwait"));
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        UseDriver("null");
    }
};

// A window that never stops repainting keeps a paint pending for ever; the
// display's input still comes through.
TEST_F(LoopInput, AWindowThatKeepsRepaintingDoesNotStarveTheDisplaysInput)
{
    HWND h = Top("w", Rect(0, 0, 10, 10));
    SetFocus(h);
    bool key = false;
    MSG m;
    for (int i = 0; i < 50 && !key && GetMessage(&m, 0, 0, 0); ++i) {
        if (m.message == WM_KEYDOWN) key = true;
        if (m.message != WM_PAINT) DispatchMessage(&m); // the paint is never done
    }
    EXPECT_TRUE(key);
}

// A display that keeps the books of its wake-ups: a wait that nothing could
// end early (no wake-up pending) is counted, and the loop is rescued with an
// empty message instead of sleeping for ever (or, under the tests' virtual
// clock, until the next look for a stall).
class WakeLedgerDriver : public Driver {
public:
    const char* Name() const override { return "wakeledger"; }
    bool Open() override { return true; }
    SIZE ScreenSize() override { return SIZE{1280, 800}; }
    RECT WorkArea() override { return RECT{0, 0, 1280, 800}; }
    void WaitEvents(int timeoutMs) override
    {
        bool stuck = false;
        {
            std::lock_guard<std::mutex> lock(m_);
            stuck = timeoutMs != 0 && !woken_;
            woken_ = false;
        }
        if (stuck) {
            ++sleptForEver;
            PostMessage(0, WM_NULL, 0, 0);
        }
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> lock(m_);
        woken_ = true;
    }
    static inline std::atomic<int> sleptForEver{0};

private:
    std::mutex m_;
    bool woken_ = false;
};

class LoopEnd : public WindowTest {
protected:
    void SetUp() override
    {
        RegisterDriver("wakeledger", [] { return std::unique_ptr<Driver>(new WakeLedgerDriver); });
        ASSERT_TRUE(UseDriver("wakeledger"));
        WindowTest::SetUp();
        WakeLedgerDriver::sleptForEver = 0;
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        UseDriver("null");
    }
};

// The end of a waiting loop reached by something PeekMessage handled itself
// (and whose wake-up it used): the loop ends there and never goes to sleep.
TEST_F(LoopEnd, AWaitingLoopEndsOnWhateverPeekMessageHandledOnTheWay)
{
    struct Way {
        const char* how;
        // Arranges for the end to come inside the loop's first PeekMessage.
        std::function<void(HWND, bool& done)> plant;
    };
    const Way ways[] = {
        {"a worker's posted call (a download's complete)",
         [](HWND, bool& done) { std::thread([&done] { PostCall([&done] { done = true; }); }).join(); }},
        {"a worker's sent message",
         [](HWND h, bool& done) {
             On(h, [&done](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                 if (m == WM_USER + 7) done = true;
                 return std::nullopt;
             });
             std::thread([h] { SendMessage(h, WM_USER + 7, 0, 0); }).detach();
             for (int i = 0; i < 2000 && PendingCallCount() == 0; ++i)
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
             ASSERT_EQ(PendingCallCount(), 1u) << "the worker's message never reached the UI thread's queue";
         }},
        {"a click the routing ate",
         [](HWND h, bool& done) {
             On(h, [&done](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                 if (m != WM_MOUSEACTIVATE) return std::nullopt;
                 done = true;
                 return MA_NOACTIVATEANDEAT;
             });
             InjectMouseButton(MouseButton::Left, true, POINT{5, 5});
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.how);
        // Never active, so a press on it asks whether to activate.
        HWND h = Top("w", Rect(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE);
        Pump(); // painted: nothing else is pending when the loop turns
        bool done = false;
        way.plant(h, done);
        EXPECT_TRUE(RunModalLoop([&] { return done; }));
        EXPECT_EQ(WakeLedgerDriver::sleptForEver.load(), 0) << "the loop slept after its end came";
        WakeLedgerDriver::sleptForEver = 0;
        InjectMouseButton(MouseButton::Left, false, POINT{5, 5});
        Pump();
        DestroyWindow(h);
    }
}

// A caption drag whose capture a worker's call takes away ends at once.
TEST_F(LoopEnd, ADragEndsWhenItsCaptureGoesInsidePeekMessage)
{
    HWND h = Top("w", Rect(100, 100, 200, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetActiveWindow(h);
    Pump(); // active and painted: the press changes nothing to paint
    bool dragging = false;
    On(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ENTERSIZEMOVE) {
            dragging = true;
            PostCall([] { ReleaseCapture(); });
        }
        if (m == WM_EXITSIZEMOVE) dragging = false;
        return std::nullopt;
    });
    InjectMouseButton(MouseButton::Left, true, POINT{150, 110});
    Pump();
    EXPECT_FALSE(dragging);
    EXPECT_EQ(WakeLedgerDriver::sleptForEver.load(), 0) << "the drag slept after its capture went";
    InjectMouseButton(MouseButton::Left, false, POINT{150, 110});
    Pump();
}

TEST_F(Loop, TimersSurviveTheTickCountWrap)
{
    clock->Set(0xFFFFFF00u);
    HWND h = Top("w", Rect(0, 0, 10, 10));
    int n = 0;
    On(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) ++n;
        return std::nullopt;
    });
    SetTimer(h, 7, 0x200, nullptr); // due at 0x100, after the wrap
    clock->Set(0xFFFFFFF0u);
    Pump();
    EXPECT_EQ(n, 0);
    clock->Set(0xF0u);
    Pump();
    EXPECT_EQ(n, 0);
    clock->Set(0x100u);
    PumpMessages();
    EXPECT_EQ(n, 1);
}

TEST_F(Loop, KillingATimerInItsOwnTickAndTimersDyingWithTheirWindow)
{
    HWND h = Top("w", Rect(0, 0, 10, 10));
    int n = 0;
    On(h, [&](HWND self, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) {
            ++n;
            EXPECT_TRUE(KillTimer(self, w));
            EXPECT_FALSE(KillTimer(self, w));
        }
        return std::nullopt;
    });
    SetTimer(h, 1, 10, nullptr);
    SetTimer(h, 2, 10, nullptr);
    for (int i = 0; i < 5; ++i) Pump();
    EXPECT_EQ(n, 2);
    // A thread timer with a procedure; a window timer whose window dies.
    static int procTicks = 0;
    procTicks = 0;
    uintptr_t id = SetTimer(0, 0, 20, [](HWND, UINT, uintptr_t, DWORD) { ++procTicks; });
    EXPECT_NE(id, 0u);
    HWND d = Top("d", Rect(0, 0, 10, 10));
    SetTimer(d, 1, 10, nullptr);
    DestroyWindow(d);
    Log().clear();
    for (int i = 0; i < 4; ++i) Pump();
    EXPECT_EQ(procTicks, 2);
    EXPECT_EQ(Only({"TIMER"}), Seq{});
    KillTimer(0, id);
}

TEST_F(Loop, BusyWaitsOnTheTickCountEndUnderThePump)
{
    DWORD start = GetTickCount();
    int turns = 0;
    while (GetTickCount() - start < 250) {
        PumpMessages();
        ++turns;
    }
    EXPECT_EQ(turns, 25);
}

TEST_F(Loop, NestedModalLoopsEndByTheirConditionAndAllUnwindOnQuit)
{
    HWND h = Top("w", Rect(0, 0, 10, 10));
    std::vector<std::string> trace;
    bool innerDone = false;
    On(h, [&](HWND self, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER + 5) return std::nullopt;
        if (w == 1) {
            trace.push_back("outer modal");
            PostMessage(self, WM_USER + 5, 2, 0);
            bool r = RunModalLoop([&] { return innerDone; });
            trace.push_back(std::string("inner ended ") + (r ? "by condition" : "by quit"));
            PostMessage(self, WM_USER + 5, 3, 0);
            bool r2 = RunModalLoop([] { return false; });
            trace.push_back(std::string("second ended ") + (r2 ? "by condition" : "by quit"));
        } else if (w == 2) {
            innerDone = true;
        } else if (w == 3) {
            PostQuitMessage(7);
        }
        return 0;
    });
    PostMessage(h, WM_USER + 5, 1, 0);
    EXPECT_EQ(RunMessageLoop(), 7);
    EXPECT_EQ(trace, (Seq{"outer modal", "inner ended by condition", "second ended by quit"}));
}

TEST_F(Loop, TheIdleHookCanActInsideAModalLoop)
{
    HWND h = Top("w", Rect(100, 100, 200, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    int step = 0;
    SetIdleHook([&] {
        // Drives a caption drag that is already under way, one event per idle turn.
        if (step == 0) InjectMouseMove(POINT{160, 130});
        if (step == 1) InjectMouseButton(MouseButton::Left, false, POINT{160, 130});
        ++step;
    });
    InjectMouseButton(MouseButton::Left, true, POINT{150, 110});
    Pump();
    SetIdleHook(nullptr);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Rect(110, 120, 210, 220));
}

TEST_F(Loop, SendingFromAWorkerRunsOnTheUiThreadWhileItIsBusy)
{
    HWND h = Top("w", Rect(0, 0, 10, 10));
    std::thread::id ui = std::this_thread::get_id();
    std::atomic<bool> ranOnUi{false};
    On(h, [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_USER + 5) {
            ranOnUi = std::this_thread::get_id() == ui;
            return static_cast<LRESULT>(w + static_cast<WPARAM>(l));
        }
        return std::nullopt;
    });
    std::atomic<LRESULT> result{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        result = SendMessage(h, WM_USER + 5, 40, 2);
        finished = true;
        PostMessage(h, WM_USER + 6, 0, 0); // wakes the loop below
    });
    // The UI thread is busy for a while before it turns its loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(finished.load());
    bool r = RunModalLoop([&] { return finished.load(); });
    worker.join();
    EXPECT_TRUE(r);
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(ranOnUi.load());
    // Posting from a worker to a window destroyed meanwhile is a no-op.
    DestroyWindow(h);
    std::thread late([&] { EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0)); });
    late.join();
}

} // namespace
} // namespace wtest
