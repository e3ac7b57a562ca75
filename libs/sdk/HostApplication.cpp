#include "libs/sdk/HostApplication.h"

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

const THostApplication kHost{sizeof(THostApplication), PostCallImpl, SendMessageImpl, PostMessageImpl};

} // namespace

const THostApplication* HostApplication() { return &kHost; }

} // namespace sdk
