#include "libs/sdk/HostApplication.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"

namespace sdk {
namespace {

// Calls fn once: run when the queue gets to it, dropped when the queued call
// is destroyed unrun.
struct PendingCall {
    PendingCall(void (*f)(void*, int32_t), void* c) : fn(f), ctx(c) {}
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
    void (*fn)(void*, int32_t);
    void* ctx;
    bool done = false;
    ~PendingCall()
    {
        if (!done)
            fn(ctx, 0);
    }
};

void PostCallImpl(void (*fn)(void*, int32_t), void* ctx)
{
    auto call = std::make_shared<PendingCall>(fn, ctx);
    win::PostCall([call] {
        call->done = true;
        call->fn(call->ctx, 1);
    });
}

intptr_t SendMessageImpl(uint32_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    return win::SendMessage(static_cast<win::HWND>(hwnd), msg, wParam, lParam);
}

int32_t PostMessageImpl(uint32_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    return win::PostMessage(static_cast<win::HWND>(hwnd), msg, wParam, lParam) ? 1 : 0;
}

std::atomic<void (*)(const char*)> gLog{nullptr};

// The table's slot stays fixed; the program's log behind it is set later.
void LogImpl(const char* text)
{
    if (!text)
        return;
    if (auto log = gLog.load())
        log(text);
    else
        std::fprintf(stderr, "%s\n", text);
}

const THostApplication kHost{sizeof(THostApplication), PostCallImpl, SendMessageImpl, PostMessageImpl, LogImpl, 0};

} // namespace

const THostApplication* HostApplication() { return &kHost; }

void SetHostLog(void (*ALog)(const char* text)) { gLog.store(ALog); }

} // namespace sdk
