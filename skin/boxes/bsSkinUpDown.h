#pragma once
// TbsSkinUpDown: a pair of step buttons with a position between Min and
// Max. Pressing a button steps by Increment on release; holding it repeats
// (500 ms to the first tick, which only switches the timer to 100 ms; 50 ms
// after the pointer comes back onto the pressed button, the repeat pausing
// while it is off). A click event fires on release over the button, also at
// a limit. Button 0 (increment) is the right or top one.
//
// Looks: the element "hupdown" / "vupdown" at its own size (UseSkinSize),
// each button from "resizebutton" at any size, or a plain look. An element
// without picture is painted in the plain look.

#include "skin/controls/bsSkinCustomControl.h"

enum class TUDOrientation { udHorizontal, udVertical };

class TbsSkinUpDown : public TbsSkinCustomControl {
public:
    explicit TbsSkinUpDown(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinUpDown"; }

    bool UseSkinSize = true;
    TUDOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TUDOrientation value);
    int GetIncrement() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }
    int GetPosition() const { return position_; }
    // Ignored outside Min..Max; fires OnChange also for an equal value.
    void SetPosition(int value);
    int GetMin() const { return min_; }
    void SetMin(int value);
    int GetMax() const { return max_; }
    void SetMax(int value);

    TNotifyEvent OnUpButtonClick;
    TNotifyEvent OnDownButtonClick;
    TNotifyEvent OnChange;

    win::RECT ButtonRect(int i) const { return buttons_[i & 1].rect; }
    bool ButtonHot(int i) const { return buttons_[i & 1].hot; }
    bool ButtonPressed(int i) const { return buttons_[i & 1].pressed; }
    int HotIndex() const { return hot_; }
    void CalcButtonRects();

    void GetSkinData() override;
    void CalcSize(int& w, int& h) override;
    void SetControlRegion() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void Dispatch(TMessage& message) override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    struct Button {
        win::RECT rect{};
        bool hot = false;
        bool pressed = false;
    };
    void UpdateHot(int x, int y);
    void ButtonDown(int i);
    void ButtonUp(int i);
    void Tick();
    void DrawArrow(TbsBitmap& b, const win::RECT& r, int i, TColor color);
    void DrawPlainButton(TbsBitmap& b, int i);

    TUDOrientation orientation_ = TUDOrientation::udHorizontal;
    Button buttons_[2];
    int prevHot_ = -1, hot_ = -1, captured_ = -1;
    int direction_ = 0;
    bool firstTick_ = false;
    int increment_ = 1, position_ = 0, min_ = 0, max_ = 100;
    win::RECT upRect_{}, activeUpRect_{}, downUpRect_{}, downRect_{}, activeDownRect_{}, downDownRect_{};
};
