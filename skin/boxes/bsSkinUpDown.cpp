/*
 * Turns mouse and timer messages on two button areas into steps of position_. UpdateHot finds the
 * button under the pointer, ButtonDown and ButtonUp handle press and release, and Tick steps while
 * a button is held; the steps go through SetPosition, which checks the range. hot_ is the button
 * under the pointer and captured_ the one being held, with -1 for none. Painting reads the hot and
 * pressed flags and the rectangles from CalcButtonRects, which has to run again whenever the skin,
 * the size or the orientation changes.
 */
#include "skin/boxes/bsSkinUpDown.h"

#include "skin/boxes/bsButtonFace.h"
#include "platform/components/Canvas.h"
#include "platform/win/Window.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

using namespace win;

namespace {
constexpr uintptr_t kRepeatTimer = 1;
constexpr TColor kHotFill = 0xD2BDB6;  // RGB(182, 189, 210)
constexpr TColor kDownFill = 0xB59385; // RGB(133, 147, 181)
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// The right and bottom edges count as inside, so neighbouring buttons share a line. At width 50
// both contain x = 25, and UpdateHot gives it to button 0 because it is tested first.
bool InsideWithEdges(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }
} // namespace

TbsSkinUpDown::TbsSkinUpDown(TComponent* owner) : TbsSkinCustomControl(owner)
{
    SetSkinDataName("hupdown");
    width_ = 50;
    height_ = 25;
    ControlStyle |= csCaptureMouse;
    CalcButtonRects();
}

void TbsSkinUpDown::SetPosition(int value)
{
    // A step past a limit is dropped, not shortened: at 95 with increment 10 and maximum 100, 105
    // is ignored and the position stays 95.
    if (value > max_ || value < min_) return;
    position_ = value;
    if (!(ComponentState() & csDesigning) && OnChange) OnChange(this);
}

void TbsSkinUpDown::SetMin(int value)
{
    min_ = value;
    // Moves the position without SetPosition, so OnChange does not fire. SetMax does the same at
    // the other end.
    if (position_ < min_) position_ = min_;
}

void TbsSkinUpDown::SetMax(int value)
{
    max_ = value;
    if (position_ > max_) position_ = max_;
}

void TbsSkinUpDown::SetOrientation(TUDOrientation value)
{
    orientation_ = value;
    // Only a change made in the designer picks the matching element. While a form loads, and in a
    // running program, the skin name is left alone.
    if ((ComponentState() & csDesigning) && !(ComponentState() & csLoading))
        SetSkinDataName(value == TUDOrientation::udVertical ? "vupdown" : "hupdown");
    CalcButtonRects();
    Repaint();
}

// ---------------------------------------------------------------- skin and size

void TbsSkinUpDown::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex != -1) {
        const auto* d =
            dynamic_cast<const TbsDataSkinUpDownControl*>(SkinData()->ControlList[size_t(SkinElementIndex)].get());
        // An element of another kind leaves the rectangles read earlier in place.
        if (d) {
            upRect_ = d->UpButtonRect;
            activeUpRect_ = d->ActiveUpButtonRect;
            // A skin without a pressed picture shows the active one instead; the down button
            // follows the same rule below.
            downUpRect_ = IsEmptyRect(d->DownUpButtonRect) ? d->ActiveUpButtonRect : d->DownUpButtonRect;
            downRect_ = d->DownButtonRect;
            activeDownRect_ = d->ActiveDownButtonRect;
            downDownRect_ = IsEmptyRect(d->DownDownButtonRect) ? d->ActiveDownButtonRect : d->DownDownButtonRect;
            LeftTopPoint = RightTopPoint = LeftBottomPoint = RightBottomPoint = POINT{0, 0};
            SkinClientRect = RECT{};
        }
    }
    // Has to follow the reading above, because the button areas are derived from upRect_ and
    // downRect_.
    CalcButtonRects();
}

void TbsSkinUpDown::CalcSize(int& w, int& h)
{
    // Without UseSkinSize the width and height passed in stay unchanged.
    if (UseSkinSize) TbsSkinCustomControl::CalcSize(w, h);
}

void TbsSkinUpDown::SetControlRegion()
{
    if (UseSkinSize) TbsSkinCustomControl::SetControlRegion();
}

void TbsSkinUpDown::CalcButtonRects()
{
    if (SkinElementIndex != -1 && UseSkinSize) {
        // Element rectangles are picture areas: place them relative to the element.
        buttons_[0].rect = upRect_;
        buttons_[1].rect = downRect_;
        // With SkinRect.left at 100, a button at 125 in the picture lands at 25 in the control.
        for (Button& b : buttons_) OffsetRect(&b.rect, -SkinRect.left, -SkinRect.top);
        return;
    }
    // Both buttons use the same halved coordinate, so an odd size leaves no gap: width 51 gives
    // 0..25 and 25..51.
    const int w = GetWidth(), h = GetHeight();
    if (orientation_ == TUDOrientation::udVertical) {
        buttons_[0].rect = {0, 0, w, h / 2};
        buttons_[1].rect = {0, h / 2, w, h};
    } else {
        buttons_[1].rect = {0, 0, w / 2, h};
        buttons_[0].rect = {w / 2, 0, w, h};
    }
}

// ---------------------------------------------------------------- mouse and timer

void TbsSkinUpDown::UpdateHot(int x, int y)
{
    prevHot_ = hot_;
    hot_ = -1;
    for (int i = 0; i < 2; ++i)
        if (InsideWithEdges(buttons_[i].rect, x, y)) {
            hot_ = i;
            break;
        }
    // During a press only the held button can be hot; dragging onto the other one counts as being
    // outside.
    if (captured_ != -1 && hot_ != captured_) hot_ = -1;
    // Nothing else is repainted or timed while the pointer stays on the same button.
    if (hot_ == prevHot_) return;
    if (prevHot_ != -1) {
        buttons_[prevHot_].hot = false;
        Repaint();
        // pressed stays set while the pointer is away. That lets the branch below resume the
        // repeat, and only the timer stops here.
        if (increment_ != 0 && buttons_[prevHot_].pressed && HandleAllocated()) KillTimer(Handle(), kRepeatTimer);
    }
    if (hot_ != -1) {
        buttons_[hot_].hot = true;
        buttons_[1 - hot_].hot = false;
        Repaint();
        // If the pointer left before the first tick, firstTick_ is still set, so the tick after 50
        // ms does not step and switches to 100 ms. If it left later, the steps go on every 50 ms.
        if (increment_ != 0 && buttons_[hot_].pressed && HandleAllocated()) SetTimer(Handle(), kRepeatTimer, 50, nullptr);
    }
}

void TbsSkinUpDown::ButtonDown(int i)
{
    buttons_[i].hot = true;
    buttons_[i].pressed = true;
    Repaint();
    // With increment 0 there is no timer and no step; the button then only fires its click event.
    if (increment_ != 0) {
        // Tick reads 2 as adding the increment and 1 as subtracting it.
        direction_ = i == 0 ? 2 : 1;
        firstTick_ = true;
        if (HandleAllocated()) SetTimer(Handle(), kRepeatTimer, 500, nullptr);
    }
}

void TbsSkinUpDown::ButtonUp(int i)
{
    // The timer goes before any handler below runs, so a handler that processes messages gets no
    // further ticks.
    if (increment_ != 0) {
        if (HandleAllocated()) KillTimer(Handle(), kRepeatTimer);
        direction_ = 0;
    }
    buttons_[i].pressed = false;
    if (i != hot_) buttons_[i].hot = false;
    Repaint();
    // A release away from the button does nothing, because UpdateHot has already cleared hot. Over
    // the button it adds a step to those of the timer: from 0 with increment 1, three repeat steps
    // and the release end at 4. OnChange fires before the click event.
    if (buttons_[i].hot) {
        if (i == 0) {
            if (increment_ != 0) SetPosition(position_ + increment_);
            if (OnUpButtonClick) OnUpButtonClick(this);
        } else {
            if (increment_ != 0) SetPosition(position_ - increment_);
            if (OnDownButtonClick) OnDownButtonClick(this);
        }
    }
}

void TbsSkinUpDown::Tick()
{
    if (firstTick_) {
        firstTick_ = false;
        if (HandleAllocated()) {
            KillTimer(Handle(), kRepeatTimer);
            SetTimer(Handle(), kRepeatTimer, 100, nullptr);
        }
        return;
    }
    // No limit is tested here. At the end of the range the timer keeps running and SetPosition
    // drops the steps.
    if (direction_ == 1) SetPosition(position_ - increment_);
    if (direction_ == 2) SetPosition(position_ + increment_);
}

void TbsSkinUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    UpdateHot(x, y);
    // Clears the other button's highlight; with nothing hot the index falls back to 0 to stay
    // inside the array.
    buttons_[hot_ == -1 ? 0 : 1 - hot_].hot = false;
    if (hot_ != -1) {
        captured_ = hot_;
        ButtonDown(hot_);
    }
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
}

void TbsSkinUpDown::MouseMove(TShiftState shift, int x, int y)
{
    UpdateHot(x, y);
    TbsSkinCustomControl::MouseMove(shift, x, y);
}

void TbsSkinUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (captured_ != -1) ButtonUp(captured_);
    captured_ = -1;
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
}

void TbsSkinUpDown::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_TIMER:
        TbsSkinCustomControl::Dispatch(m);
        // Only the repeat timer steps: the framework runs timers of its own
        // on the same window.
        if (m.WParam == kRepeatTimer) Tick();
        return;
    case WM_SIZE:
        TbsSkinCustomControl::Dispatch(m);
        // Without an element at its own size, the button areas are halves of the control and
        // follow its size.
        CalcButtonRects();
        return;
    // While a button is held the moves decide (the pointer leaving pauses
    // the repeat through UpdateHot, coming back resumes it).
    case CM_MOUSEENTER:
        // Forgetting the old index makes the next move count as a change, so UpdateHot sets the
        // highlight again.
        if (captured_ == -1) hot_ = prevHot_ = -1;
        TbsSkinCustomControl::Dispatch(m);
        return;
    case CM_MOUSELEAVE:
        if (captured_ != -1) {
            TbsSkinCustomControl::Dispatch(m);
            return;
        }
        hot_ = prevHot_ = -1;
        TbsSkinCustomControl::Dispatch(m);
        // UpdateHot is not called on leaving, so the flags are cleared directly.
        for (Button& b : buttons_)
            if (b.hot) {
                b.hot = false;
                Repaint();
            }
        return;
    default: break;
    }
    TbsSkinCustomControl::Dispatch(m);
}

// ---------------------------------------------------------------- painting

void TbsSkinUpDown::DrawArrow(TbsBitmap& b, const RECT& r, int i, TColor color)
{
    int kind = 0;
    if (orientation_ == TUDOrientation::udVertical)
        kind = i == 0 ? 3 : 4;
    else
        kind = i == 0 ? 2 : 1;
    DrawArrowImage(b.DC(), r, ColorToRGB(color), kind);
}

void TbsSkinUpDown::DrawPlainButton(TbsBitmap& b, int i)
{
    TCanvas* c = b.GetCanvas();
    const Button& bt = buttons_[i];
    TColor frame = clBtnShadow, fill = clBtnFace;
    // The pressed look needs both flags: a held button whose pointer has moved off is drawn as a
    // normal one. The skinned look follows the same rule.
    if (bt.pressed && bt.hot) {
        frame = clNavy;
        fill = kDownFill;
    } else if (bt.hot) {
        frame = clNavy;
        fill = kHotFill;
    }
    c->Brush()->SetColor(frame);
    // The whole area is filled in the frame colour and then covered one pixel further in, which
    // leaves a one-pixel border.
    c->FillRect(bt.rect);
    c->Brush()->SetColor(fill);
    c->FillRect(RECT{bt.rect.left + 1, bt.rect.top + 1, bt.rect.right - 1, bt.rect.bottom - 1});
    // DrawArrow paints straight on the bitmap's DC, so the canvas lets go of its own state first.
    c->Refresh();
    DrawArrow(b, bt.rect, i, clBlack);
}

void TbsSkinUpDown::CreateControlDefaultImage(TbsBitmap& b)
{
    // When this stands in for an element without picture, the areas still come from that element,
    // because CalcButtonRects goes by SkinElementIndex and not by the picture.
    CalcButtonRects();
    for (int i = 0; i < 2; ++i) DrawPlainButton(b, i);
}

void TbsSkinUpDown::CreateControlSkinImage(TbsBitmap& b)
{
    if (UseSkinSize) {
        if (!Picture || !Picture->Handle()) {
            CreateControlDefaultImage(b);
            return;
        }
        TbsSkinCustomControl::CreateControlSkinImage(b);
        for (int i = 0; i < 2; ++i) {
            const Button& bt = buttons_[i];
            RECT from{};
            if (bt.pressed && bt.hot)
                from = i == 0 ? downUpRect_ : downDownRect_;
            else if (bt.hot)
                from = i == 0 ? activeUpRect_ : activeDownRect_;
            // A button in the normal state leaves the rectangle empty; the inherited image already
            // shows it.
            if (IsEmptyRect(from)) continue;
            TbsBitmap piece;
            CopyPictureArea(piece, *Picture, from);
            if (!piece.Empty()) piece.DrawToDC(b.DC(), bt.rect.left, bt.rect.top);
        }
        return;
    }
    CalcButtonRects();
    const TbsButtonElement e = FindButtonElement(SkinData(), "resizebutton");
    if (!e) return; // blank buttons, no arrows
    for (int i = 0; i < 2; ++i) {
        const Button& bt = buttons_[i];
        TColor color = e.data->FontColor;
        if (bt.pressed && bt.hot)
            color = e.data->DownFontColor;
        else if (bt.hot)
            color = e.data->ActiveFontColor;
        TbsBitmap piece;
        BuildButtonFace(piece, e, bt.hot, bt.pressed, RectW(bt.rect), RectH(bt.rect));
        if (!piece.Empty()) piece.DrawToDC(b.DC(), bt.rect.left, bt.rect.top);
        DrawArrow(b, bt.rect, i, color);
    }
}
