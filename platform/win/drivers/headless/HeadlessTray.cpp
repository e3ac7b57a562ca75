// The headless notification area: a list of icons and a log of calls.

#include "platform/win/drivers/headless/HeadlessTray.h"

#include <algorithm>
#include <mutex>

namespace win::headless {

namespace {

// Keeps a pretend notification area in memory: the backend turns add, modify and delete calls into
// edits of one shared icon list and a call log, both guarded by one mutex. The free functions
// further down hand out copies of that state, reset it, or play the user and the desktop by
// passing events on to the layer. Those events go out with the mutex released.
struct State {
    std::mutex mutex;
    std::vector<TrayIconState> icons;
    std::vector<TrayCall> calls;
    bool present = true;
};

State& S()
{
    // Built on the first call, so it is ready even if used while other statics are still being set
    // up.
    static State s;
    return s;
}

class HeadlessTray : public TrayBackend {
public:
    bool Add(const TrayIconState& icon) override
    {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Refused before logging: an add without a tray leaves no trace in the calls.
        if (!s.present) return false;
        s.calls.push_back(TrayCall{NIM_ADD, icon});
        s.icons.push_back(icon);
        return true;
    }
    bool Modify(const TrayIconState& icon) override
    {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = Find(s, icon.hwnd, icon.id);
        if (it == s.icons.end()) return false;
        s.calls.push_back(TrayCall{NIM_MODIFY, icon});
        *it = icon;
        return true;
    }
    bool Delete(HWND hwnd, UINT id) override
    {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mutex);
        TrayCall call{NIM_DELETE, {}};
        call.icon.hwnd = hwnd;
        call.icon.id = id;
        // Logged before the search, unlike Modify: deleting an unknown icon returns false, yet the
        // log grows by one.
        s.calls.push_back(call);
        auto it = Find(s, hwnd, id);
        if (it == s.icons.end()) return false;
        s.icons.erase(it);
        return true;
    }

private:
    // The caller must hold the mutex for as long as it uses the iterator.
    static std::vector<TrayIconState>::iterator Find(State& s, HWND hwnd, UINT id)
    {
        return std::find_if(s.icons.begin(), s.icons.end(),
                            [&](const TrayIconState& i) { return i.hwnd == hwnd && i.id == id; });
    }
};

struct Registrar {
    Registrar()
    {
        RegisterTrayBackend("headless", [] { return std::unique_ptr<TrayBackend>(new HeadlessTray); });
    }
};
Registrar g_registrar;

} // namespace

std::vector<TrayIconState> TrayIcons()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().icons;
}

std::vector<TrayCall> TrayCalls()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().calls;
}

void ClearTrayCalls()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().calls.clear();
}

void ResetTray()
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().icons.clear();
        S().calls.clear();
        S().present = true;
    }
    ResetTrayForTests();
}

void SetTrayPresent(bool present)
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // The call log survives here; only ResetTray and ClearTrayCalls empty it.
        S().present = present;
        S().icons.clear();
    }
    // A window may answer by adding its icon again, and Add takes the same non-recursive mutex, so
    // the lock must be gone by now.
    if (present) NotifyTrayCreated();
}

void RestartTray() { SetTrayPresent(true); }

void TrayMouseMove(HWND hwnd, UINT id, POINT at) { NotifyTrayMouseMove(hwnd, id, at); }
void TrayMouse(HWND hwnd, UINT id, MouseButton button, bool down, POINT at)
{
    NotifyTrayMouseButton(hwnd, id, button, down, at);
}
void TrayClick(HWND hwnd, UINT id, MouseButton button, POINT at)
{
    TrayMouse(hwnd, id, button, true, at);
    TrayMouse(hwnd, id, button, false, at);
}
void TrayBalloonClick(HWND hwnd, UINT id) { NotifyTrayBalloonClick(hwnd, id); }

} // namespace win::headless

// Referenced by the link line (HeadlessTray.cmake) so the registrar is linked in.
extern "C" {
int quenlo_headless_tray_anchor = 0;
}
