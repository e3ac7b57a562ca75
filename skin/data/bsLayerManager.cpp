/*
 * Builds a click-through layered popup from a picture and its mask and fades it in with a window
 * timer. Show replaces an earlier window, sets the picture at alpha 0 and starts the timer;
 * WM_TIMER finds the manager through the window's user data and calls FadeStep, which stops the
 * timer at the end alpha. Hide and the destructor stop the timer before they destroy the window.
 * The compositor functions forward to one shared table of callbacks and skip an empty entry.
 */
#include "skin/data/bsLayerManager.h"

#include "skin/data/bsUtils.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

#include <algorithm>

namespace {

constexpr const char* kLayerClass = "TbsLayerWindow";
constexpr uintptr_t kFadeTimer = 1;
constexpr win::UINT kFadeInterval = 25;

void RegisterLayerClass(win::WNDPROC proc)
{
    // The static's initialiser runs once, on the first Show; later calls do nothing, whatever proc
    // they pass.
    static const bool registered = [proc] {
        win::WNDCLASS wc;
        wc.style = win::CS_SAVEBITS;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = kLayerClass;
        return win::RegisterClass(wc) != 0;
    }();
    (void)registered;
}

} // namespace

TbsLayerManager::TbsLayerManager() = default;

TbsLayerManager::~TbsLayerManager()
{
    StopFade();
    if (window_) win::DestroyWindow(window_);
}

win::LRESULT TbsLayerManager::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp)
{
    switch (msg) {
    case win::WM_MOUSEACTIVATE:
        return win::MA_NOACTIVATE;
    case win::WM_TIMER:
        if (wp == kFadeTimer) {
            // The user data is set only after the window is created, so the pointer is tested
            // first.
            if (auto* self = reinterpret_cast<TbsLayerManager*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA)))
                self->FadeStep();
            return 0;
        }
        break;
    default:
        break;
    }
    return win::DefWindowProc(hwnd, msg, wp, lp);
}

void TbsLayerManager::Show(int x, int y, int alphaBlendValue, const TbsPictureRef& mask, const TbsPictureRef& bitmap)
{
    // A display that cannot blend would show the soft picture as an opaque block.
    if (!IsWin2000OrLater() || !win::CanBlendTranslucentWindows()) return;
    if (window_) Hide();
    showing_ = true;
    RegisterLayerClass(&TbsLayerManager::WindowProc);
    window_ = win::CreateWindowEx(win::WS_EX_TOOLWINDOW | win::WS_EX_TRANSPARENT, kLayerClass, "", win::WS_POPUP, x,
                                  y, bitmap.width, bitmap.height, 0, 0, 0, nullptr);
    if (!window_) return;
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    // The layered style must be in place before the first picture is handed to the window below.
    win::SetWindowLongPtr(window_, win::GWL_EXSTYLE,
                          win::GetWindowLongPtr(window_, win::GWL_EXSTYLE) | win::WS_EX_LAYERED);
    picture_ = std::make_unique<TbsBitmap>();
    MakeLayeredBitmap(bitmap, mask, *picture_);
    position_ = win::POINT{x, y};
    // Set at alpha 0 before the window is shown, so the glow does not flash at full strength.
    UpdateLayeredWindowFromBitmap(*picture_, 0, window_, position_);
    win::SetWindowPos(window_, StayOnTop ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, x, y, 0, 0,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOSIZE);
    // For 255 the step is 25: ten ticks reach 250 and the eleventh is cut to 255, about 275 ms in
    // all. For 5 the step is 1 and five ticks are needed.
    endAlpha_ = std::clamp(alphaBlendValue, 0, 255);
    // At least one step, so that small end values are reached too.
    alphaStep_ = std::max(endAlpha_ / 10, 1);
    StartFade();
}

void TbsLayerManager::Hide()
{
    if (!IsWin2000OrLater()) return;
    // Must come while window_ is still set, because StopFade kills the timer through it.
    StopFade();
    picture_.reset();
    showing_ = false;
    if (window_) {
        win::SetWindowPos(window_, 0, 0, 0, 0, 0,
                          win::SWP_HIDEWINDOW | win::SWP_NOACTIVATE | win::SWP_NOZORDER | win::SWP_NOMOVE |
                              win::SWP_NOSIZE);
        win::DestroyWindow(window_);
        window_ = 0;
    }
}

void TbsLayerManager::StartFade()
{
    // The fade restarts from 0, but the picture on screen changes only with the next FadeStep.
    currentAlpha_ = 0;
    if (window_) timer_ = win::SetTimer(window_, kFadeTimer, kFadeInterval, nullptr) != 0;
}

void TbsLayerManager::StopFade()
{
    if (timer_ && window_) win::KillTimer(window_, kFadeTimer);
    timer_ = false;
}

void TbsLayerManager::FadeStep()
{
    if (!picture_ || !window_) return;
    currentAlpha_ = std::min(currentAlpha_ + alphaStep_, endAlpha_);
    UpdateLayeredWindowFromBitmap(*picture_, static_cast<uint8_t>(currentAlpha_), window_, position_);
    // The min above makes the last step land exactly on the end alpha, so testing for equality is
    // enough.
    if (currentAlpha_ == endAlpha_) StopFade();
}

// ---- compositor --------------------------------------------------------------

TbsDwmEntries& DwmEntries()
{
    static TbsDwmEntries entries;
    return entries;
}

bool IsCompositionEnabled()
{
    const auto& e = DwmEntries();
    return e.IsCompositionEnabled ? e.IsCompositionEnabled() : false;
}

void SetWindowTransitions(win::HWND handle, bool enabled)
{
    const auto& e = DwmEntries();
    // The attribute disables transitions, so the value is inverted: enabled passes 0, disabled
    // passes -1, a non-zero BOOL.
    if (e.SetWindowAttribute) e.SetWindowAttribute(handle, 3, enabled ? 0 : -1);
}

void EnableBlurBehindWindow(win::HWND handle, bool enable, win::HRGN region)
{
    const auto& e = DwmEntries();
    if (!e.EnableBlurBehindWindow) return;
    // Flags 3 (1 | 2) mark both fEnable and the region as valid; without a region only fEnable
    // counts.
    e.EnableBlurBehindWindow(handle, region ? 3u : 1u, enable ? -1 : 0, region, 0);
}
