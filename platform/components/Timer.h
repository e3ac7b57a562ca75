#pragma once
// TTimer: OnTimer every Interval milliseconds of the layer's clock (a
// virtual clock in tests), through the message queue. It runs while
// Enabled, Interval > 0 and OnTimer is assigned; any change restarts the
// count. An exception from OnTimer goes to the application's handler.

#include "platform/components/Component.h"
#include "platform/win/Types.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    const char* ClassName() const override { return "TTimer"; }

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool on);
    win::UINT GetInterval() const { return interval_; }
    void SetInterval(win::UINT ms);
    void SetOnTimer(TNotifyEvent handler);
    const TNotifyEvent& GetOnTimer() const { return onTimer_; }

protected:
    virtual void Timer();

private:
    static void Proc(win::HWND, win::UINT, uintptr_t id, win::DWORD);
    void Update();
    bool enabled_ = true;
    win::UINT interval_ = 1000;
    TNotifyEvent onTimer_;
    uintptr_t id_ = 0;
};
