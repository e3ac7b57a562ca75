/*
 * Binds timers that belong to no window to TTimer objects through a shared map from timer id to
 * object. The setters end in Update, which drops the old timer and starts a new one if the
 * conditions hold; Proc turns a tick into a call of Timer.
 */
#include "platform/components/Timer.h"

#include "platform/components/WinControl.h"
#include "platform/win/Window.h"

#include <unordered_map>

using namespace win;

namespace {

std::unordered_map<uintptr_t, TTimer*>& Timers()
{
    static auto& map = *new std::unordered_map<uintptr_t, TTimer*>; // outlives static destructors
    return map;
}

} // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer()
{
    DestroyOwned();
    // Disabling first makes Update kill the timer without starting another.
    enabled_ = false;
    Update();
}

void TTimer::Proc(HWND, UINT, uintptr_t id, DWORD)
{
    auto it = Timers().find(id);
    // A tick for an id already dropped is ignored.
    if (it == Timers().end()) return;
    TTimer* t = it->second;
    try {
        t->Timer();
    } catch (...) {
        HandleDispatchException(t);
    }
}

void TTimer::Update()
{
    if (id_) {
        KillTimer(0, id_);
        Timers().erase(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0 && onTimer_) {
        id_ = SetTimer(0, 0, interval_, &TTimer::Proc);
        if (id_) Timers()[id_] = this;
    }
}

void TTimer::SetEnabled(bool on)
{
    if (on == enabled_) return;
    enabled_ = on;
    Update();
}

void TTimer::SetInterval(UINT ms)
{
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    Update();
}

void TTimer::Timer()
{
    if (onTimer_) onTimer_(this);
}
