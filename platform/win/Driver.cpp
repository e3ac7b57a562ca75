// The driver registry and chooser, and the null display used when no
// driver library is linked (it shows nothing and only waits).

#include "platform/win/Driver.h"

#include "platform/win/Synchronize.h"
#include "platform/win/WindowImpl.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>

namespace win {

namespace {

// Holds the one display driver in use: factories are stored by name, the first CurrentDriver call
// chooses and opens one, and failures fall back in steps to NullDriver, whose Open cannot fail.
// The registry's mutex guards the factories and the current driver. Reports from the display take
// another path: they are posted to the UI thread, where the window is looked up afresh because it
// may be gone by then.
class NullDriver : public Driver {
public:
    const char* Name() const override { return "null"; }
    bool Open() override { return true; }
    SIZE ScreenSize() override { return SIZE{1280, 800}; }
    RECT WorkArea() override { return RECT{0, 0, 1280, 800}; }
    void WaitEvents(int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_);
        if (timeoutMs < 0)
            cv_.wait(lock, [&] { return woken_; });
        else
            cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return woken_; });
        // The flag remembers a Wake that came before the wait, which then returns at once;
        // clearing it here makes several wakes before one wait count as one.
        woken_ = false;
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> lock(m_);
        woken_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool woken_ = false;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, DriverFactory> factories;
    std::unique_ptr<Driver> current;
    std::string currentName;
};

Registry& Reg()
{
    // Built on first use, so drivers can register during static initialisation in whatever order
    // that runs.
    static Registry r;
    return r;
}

// Callers hold the registry's mutex; locking it again here would deadlock. An unknown name, an
// empty factory result and a failed Open all give nullptr.
std::unique_ptr<Driver> Make(const std::string& name)
{
    auto& r = Reg();
    auto it = r.factories.find(name);
    if (it == r.factories.end()) return nullptr;
    auto d = it->second();
    if (!d || !d->Open()) return nullptr;
    return d;
}

} // namespace

void RegisterDriver(const char* name, DriverFactory factory)
{
    if (!name || !factory) return;
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Registering a name again replaces its factory.
    r.factories[name] = factory;
}

std::string ChooseDriverName(const char* quenloDriver, const char* display, const std::vector<std::string>& registered)
{
    auto has = [&](const std::string& n) {
        return std::find(registered.begin(), registered.end(), n) != registered.end();
    };
    // An unregistered name is passed over: "foo" with DISPLAY set and x11 registered still gives
    // "x11".
    if (quenloDriver && *quenloDriver && has(quenloDriver)) return quenloDriver;
    // Asking for headless rules x11 out even when headless is not registered; the result is then
    // "null".
    bool headlessAsked = quenloDriver && std::string(quenloDriver) == "headless";
    if (!headlessAsked && display && *display && has("x11")) return "x11";
    if (has("headless")) return "headless";
    return "null";
}

Driver& CurrentDriver()
{
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.current) {
        std::vector<std::string> names;
        for (auto& [n, f] : r.factories) names.push_back(n);
        std::string pick = ChooseDriverName(std::getenv("QUENLO_DRIVER"), std::getenv("DISPLAY"), names);
        std::unique_ptr<Driver> d;
        if (pick != "null") d = Make(pick);
        // Reached when x11 is registered but cannot open, for example. pick follows each fallback,
        // so the stored name matches the driver really in use.
        if (!d && pick != "headless" && r.factories.count("headless")) {
            pick = "headless";
            d = Make(pick);
        }
        if (!d) {
            pick = "null";
            d = std::make_unique<NullDriver>();
        }
        r.current = std::move(d);
        r.currentName = pick;
    }
    // The reference outlives the lock, but a later UseDriver destroys the object, so it must not
    // be kept across a switch.
    return *r.current;
}

bool UseDriver(std::string_view name)
{
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::unique_ptr<Driver> d;
    if (name == "null")
        d = std::make_unique<NullDriver>();
    else
        d = Make(std::string(name));
    // A failed switch leaves the current driver in place.
    if (!d) return false;
    r.current = std::move(d);
    r.currentName = std::string(name);
    return true;
}

std::string CurrentDriverName()
{
    // Makes sure a driver has been chosen. It takes the same mutex, so it must run before the lock
    // below.
    CurrentDriver();
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.currentName;
}

void NotifyMovedByDisplay(HWND hwnd, RECT screenRect)
{
    // Runs on the UI thread through the queue, so the window system stays single-threaded.
    PostCall([hwnd, screenRect] {
        Wnd* w = GetWnd(hwnd);
        // A report that matches the known rectangle stops here, so a display echoing the program's
        // own move does not cause another.
        if (!w || !IsTopLevel(w) || w->rect == screenRect) return;
        SetWindowPos(hwnd, 0, screenRect.left, screenRect.top, RectW(screenRect), RectH(screenRect),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

void NotifyMinimizedByDisplay(HWND hwnd, bool minimized)
{
    PostCall([hwnd, minimized] {
        Wnd* w = GetWnd(hwnd);
        if (!w || !IsTopLevel(w) || (IsIconic(hwnd) != FALSE) == minimized) return;
        // Sent as a system command, so the window's procedure can act on it as on the user's own.
        SendMessage(hwnd, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
    });
}

void NotifyExposed(HWND hwnd)
{
    PostCall([hwnd] {
        Wnd* w = GetWnd(hwnd);
        if (w && IsTopLevel(w)) PresentWhole(w);
    });
}

} // namespace win
