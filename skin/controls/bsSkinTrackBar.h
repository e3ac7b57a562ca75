#pragma once
// TbsSkinTrackBar: a value between MinValue and MaxValue shown by a
// draggable thumb on a track; the element's "active" picture covers the
// track up to the thumb. Focusable on request (CanFocused): then the arrow
// keys and the wheel step the value by exactly 1, whatever the range.

#include "skin/controls/bsSkinCustomControl.h"

class TbsSkinTrackBar : public TbsSkinCustomControl {
public:
    explicit TbsSkinTrackBar(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinTrackBar"; }

    int32_t GetMinValue() const { return minValue_; }
    void SetMinValue(int32_t v);
    int32_t GetMaxValue() const { return maxValue_; }
    void SetMaxValue(int32_t v);
    int32_t GetValue() const { return value_; }
    // Clamped to the range; a change repaints and fires OnChange.
    void SetValue(int32_t v);
    bool GetVertical() const { return vertical_; }
    void SetVertical(bool v);
    bool GetCanFocused() const { return canFocused_; }
    void SetCanFocused(bool v);
    bool MouseSupport = true;
    bool JumpWhenClick = false;
    TNotifyEvent OnChange;
    TNotifyEvent OnLastChange;
    TNotifyEvent OnStartDragButton;

    void GetSkinData() override;
    void CalcSize(int& w, int& h) override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;

    // The thumb for the track area, and the value a travel d of the thumb
    // centre gives.
    win::RECT GetThumbRect(const win::RECT& area);
    int32_t ValueFromOffset(int d) const;
    // Where the thumb is drawn now, in client coordinates.
    win::RECT CurrentThumb();
    bool Dragging() const { return dragging_; }

    void Dispatch(TMessage& message) override;
    void WndProc(TMessage& message) override;

protected:
    bool CachesPaint() const override { return true; }
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void Step(int by);

    int32_t minValue_ = 0, maxValue_ = 100, value_ = 50;
    bool vertical_ = false;
    bool canFocused_ = false;
    bool settingFocus_ = false;
    int trackStart_ = 0, trackEnd_ = 0, thumbPos_ = 0;
    win::RECT thumb_{};
    bool dragging_ = false;
    int dragStartCoord_ = 0, dragStartPos_ = 0;
    win::RECT trackRect_{};
    win::RECT activeSkinRect_{}, trackArea_{}, buttonRect_{}, activeButtonRect_{};
    bool buttonTransparent_ = false;
    TColor buttonTransparentColor_ = 0;
};
