#pragma once
// TbsSkinCustomSlider / TbsSkinSlider: a ruler picture, a two-state thumb
// and optional tick marks, laid out with fixed 6-pixel margins. The thumb
// and ruler come from the skin element "slider" or from the slider's own
// pictures (built-in until others are given).
//
// Values move in steps of Increment unless soSmooth; a press on the ruler
// beside the thumb steps at once and then every 400 ms while held, until
// the thumb reaches the pointer; keys step by Increment (Home and End jump
// to the ends). Vertical sliders have MinValue at the bottom.
//
// Decisions:
//  - keys and ruler steps go to the next grid value strictly above or below
//    the current one, the grid counted from MinValue (Increment steps from
//    MinValue), so an off-grid value (32767 in 0..65535) lands on the grid
//    instead of skipping a step;
//  - a ruler no longer than the thumb, or an empty range, leaves the thumb
//    at the start and drags change nothing;
//  - the wheel is the framework's (OnMouseWheel only): the slider does not
//    turn it into steps.

#include "platform/components/Bitmap.h"
#include "skin/controls/bsSkinControl.h"

#include <memory>

class TTimer;
class TbsBitmap;

enum TbsSliderOrientation { soHorizontal, soVertical };
enum TbsSliderOption : unsigned {
    soShowFocus = 1,
    soShowPoints = 2,
    soSmooth = 4,
    soRulerOpaque = 8,
    soThumbOpaque = 16,
};
using TbsSliderOptions = unsigned;

class TbsSkinCustomSlider : public TbsSkinControl {
public:
    explicit TbsSkinCustomSlider(TComponent* owner);
    ~TbsSkinCustomSlider() override;
    const char* ClassName() const override { return "TbsSkinCustomSlider"; }

    TbsSliderOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TbsSliderOrientation value);
    TbsSliderOptions GetOptions() const { return options_; }
    void SetOptions(TbsSliderOptions value);
    int32_t GetMinValue() const { return min_; }
    int32_t GetMaxValue() const { return max_; }
    void SetMinValue(int32_t value) { SetRange(value, max_); }
    void SetMaxValue(int32_t value) { SetRange(min_, value); }
    // Refused when aMin >= aMax.
    void SetRange(int32_t aMin, int32_t aMax);
    int32_t GetIncrement() const { return increment_; }
    void SetIncrement(int32_t value);
    int32_t GetValue() const { return value_; }
    void SetValue(int32_t value);
    int32_t GetEdgeSize() const { return edgeSize_; }
    void SetEdgeSize(int32_t value);
    int GetNumThumbStates() const { return numThumbStates_; }
    void SetNumThumbStates(int value);
    bool UseSkinThumb = true;
    // A thumb from an image list (one image a state) in place of the own
    // pictures; forgotten when the list is freed.
    TImageList* GetThumbImageList() const { return thumbImageList_; }
    void SetThumbImageList(TImageList* value);
    int ThumbImageIndex = 0;
    int ThumbActiveImageIndex = 1;
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Index 0 horizontal thumb, 1 horizontal ruler, 2 vertical thumb, 3
    // vertical ruler; nil restores the built-in picture.
    void SetImage(int index, const TBitmap* picture);
    TBitmap* GetImage(int index) const { return images_[index].get(); }
    unsigned UserImages() const { return userImages_; }
    TNotifyEvent OnChange;
    TNotifyEvent OnChanged;
    TNotifyEvent OnDrawPoints;

    // ---- layout (client coordinates) ----
    const win::RECT& ThumbBounds() const { return thumbBounds_; }
    win::POINT RulerPos() const { return rulerPos_; }
    int RulerLength() const;
    // The ruler's length less the thumb's: the thumb's travel.
    int RulerSpan() const;
    int ValueToOffset(int v) const;
    int OffsetToValue(int p) const;
    bool Sliding() const { return sliding_; }
    bool Tracking() const { return tracking_; }

    virtual bool CanChangeValue() { return true; }
    virtual void LayoutElements();
    virtual void DrawPoints(int step, int smallSize, int bigSize);

    void GetSkinData() override;
    void ChangeSkinData() override;
    void Dispatch(TMessage& m) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool Vertical() const { return orientation_ == soVertical; }
    bool SkinThumb() const;
    win::SIZE ThumbCell() const;
    // A cell of the own thumb picture (the tick marks are centred on it
    // whatever draws the thumb).
    win::SIZE OwnThumbCell() const;
    void BuildRuler();
    void MoveThumb(int p);
    int SnapThumb(int p) const;
    int HitDirection(int x, int y) const;
    void RulerStep();
    void StopTracking();
    void StepValue(int kind);
    void Change();
    void Changed();
    void DrawThumb(TbsBitmap& b);

    TbsSliderOrientation orientation_ = soHorizontal;
    TbsSliderOptions options_ = soShowFocus | soShowPoints | soSmooth;
    int32_t min_ = 0, max_ = 100, increment_ = 10, value_ = 0;
    int32_t edgeSize_ = 2;
    int numThumbStates_ = 2;
    bool transparent_ = false;
    std::unique_ptr<TBitmap> images_[4];
    TImageList* thumbImageList_ = nullptr;
    unsigned userImages_ = 0;
    std::unique_ptr<TbsBitmap> ruler_;
    win::POINT rulerPos_{};
    win::RECT thumbBounds_{};
    win::RECT pointsRect_{};
    bool thumbDown_ = false, sliding_ = false, tracking_ = false, constructing_ = true;
    int hitOffset_ = 0;
    win::POINT mousePos_{};
    int pressDirection_ = 0;
    TTimer* timer_ = nullptr;
    // Copies of the skin element.
    win::RECT hRulerRect_{}, hThumbRect_{}, vRulerRect_{}, vThumbRect_{};
    int32_t skinEdgeSize_ = 0;
    TColor bgColor_ = clBtnFace, pointsColor_ = clWindowText;
    const class TbsSkinPicture* picture_ = nullptr;
};

class TbsSkinSlider : public TbsSkinCustomSlider {
public:
    using TbsSkinCustomSlider::TbsSkinCustomSlider;
    const char* ClassName() const override { return "TbsSkinSlider"; }
};
