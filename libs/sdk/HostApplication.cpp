#include "libs/sdk/HostApplication.h"

#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"

namespace sdk {
namespace {

void PostCallImpl(void (*fn)(void*), void* ctx)
{
    win::PostCall([fn, ctx] { fn(ctx); });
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
