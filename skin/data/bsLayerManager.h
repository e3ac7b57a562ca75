#pragma once
// The soft glow frame that skinned buttons and window borders show while the
// mouse is over them: a separate top-level layered window ("TbsLayerWindow")
// floating at the control's place, click-through and never activated, whose
// picture (the glow picture cut by its grey mask) fades in by a tenth of the
// end alpha every 25 ms. TbsLayerManager owns one such window at a time.
//
// Also here: the desktop compositor's three services. No compositor runs
// here, so they answer "off" and do nothing unless entries are installed.

#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinImage.h"
#include "platform/win/Types.h"

#include <functional>
#include <memory>

class TbsLayerManager {
public:
    TbsLayerManager();
    ~TbsLayerManager();
    TbsLayerManager(const TbsLayerManager&) = delete;
    TbsLayerManager& operator=(const TbsLayerManager&) = delete;

    // The layer is placed HWND_TOPMOST, else HWND_NOTOPMOST.
    bool StayOnTop = true;

    // Shows bitmap, shaped and made translucent by mask, as a layered window
    // at screen position (x, y), fading in to alphaBlendValue (0..255).
    void Show(int x, int y, int alphaBlendValue, const TbsPictureRef& mask, const TbsPictureRef& bitmap);
    // Hides and frees the layer.
    void Hide();
    void StartFade();
    void StopFade();
    // One fade step (the timer's).
    void FadeStep();

    bool Showing() const { return showing_; }
    win::HWND LayerWindow() const { return window_; }
    const TbsBitmap* LayerPicture() const { return picture_.get(); }
    int CurrentAlpha() const { return currentAlpha_; }
    bool Fading() const { return timer_; }

private:
    static win::LRESULT WindowProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

    win::HWND window_ = 0;
    std::unique_ptr<TbsBitmap> picture_;
    bool showing_ = false;
    bool timer_ = false;
    win::POINT position_;
    int currentAlpha_ = 0;
    int endAlpha_ = 0;
    int alphaStep_ = 0;
};

// The compositor's entries; empty where there is no compositor.
struct TbsDwmEntries {
    std::function<bool()> IsCompositionEnabled;
    // DWMWA_TRANSITIONS_FORCEDISABLED (3) with a 4-byte value.
    std::function<void(win::HWND, int attribute, int32_t value)> SetWindowAttribute;
    // dwFlags (DWM_BB_ENABLE 1, DWM_BB_BLURREGION 2), fEnable, hRgnBlur,
    // fTransitionOnMaximized.
    std::function<void(win::HWND, uint32_t flags, int32_t enable, win::HRGN region, int32_t onMaximized)>
        EnableBlurBehindWindow;
};
TbsDwmEntries& DwmEntries();

bool IsCompositionEnabled();
void SetWindowTransitions(win::HWND handle, bool enabled);
void EnableBlurBehindWindow(win::HWND handle, bool enable, win::HRGN region);
