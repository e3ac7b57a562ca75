/*
 * Maps a value to a thumb position and back, and paints the track and thumb with or without a
 * skin. GetThumbRect turns the value into a rectangle and also stores the track ends and thumb
 * travel, which ValueFromOffset and dragging then read, so it has to run first at the current
 * size. Mouse, keys and wheel all end in SetValue, which clamps, repaints and fires OnChange.
 * OnLastChange marks the end of a drag or a single step.
 */
#include "skin/controls/bsSkinTrackBar.h"

#include "platform/components/Messages.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"

#include <algorithm>
#include <cmath>

using namespace win;

TbsSkinTrackBar::TbsSkinTrackBar(TComponent* owner) : TbsSkinCustomControl(owner)
{
    SetTabStop(false);
    width_ = 100;
    height_ = 20;
    SetSkinDataName("htrackbar");
}

void TbsSkinTrackBar::SetMinValue(int32_t v)
{
    minValue_ = v;
    // The value is pulled up to the new minimum without firing OnChange; SetMaxValue pulls it down
    // in the same way.
    if (value_ < minValue_) value_ = minValue_;
    Repaint();
}

void TbsSkinTrackBar::SetMaxValue(int32_t v)
{
    maxValue_ = v;
    if (value_ > maxValue_) value_ = maxValue_;
    Repaint();
}

void TbsSkinTrackBar::SetValue(int32_t v)
{
    v = std::max(minValue_, std::min(v, maxValue_));
    // Stops here when nothing changed, so a drag that moves within one value causes neither a
    // repaint nor an event.
    if (v == value_) return;
    value_ = v;
    Repaint();
    if (OnChange) OnChange(this);
}

void TbsSkinTrackBar::SetVertical(bool v)
{
    vertical_ = v;
    // Only a change made in the designer swaps the skin element and turns the shape, for example
    // 100 by 20 into 20 by 100; while loading, the name and bounds are left as they are.
    if (Designing() && !(ComponentState() & csLoading)) {
        SetSkinDataName(v ? "trackbar" : "htrackbar");
        if ((v && width_ > height_) || (!v && height_ > width_)) SetBounds(left_, top_, height_, width_);
    }
    Repaint();
}

void TbsSkinTrackBar::SetCanFocused(bool v)
{
    canFocused_ = v;
    SetTabStop(v);
}

void TbsSkinTrackBar::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    const auto* d = dynamic_cast<const TbsDataSkinTrackBarControl*>(SkinData()->ControlList[SkinElementIndex].get());
    if (!d) return;
    activeSkinRect_ = d->ActiveSkinRect;
    trackArea_ = d->TrackArea;
    buttonRect_ = d->ButtonRect;
    // An element without a separate active button shows the normal one in both states.
    activeButtonRect_ = IsRectEmpty(&d->ActiveButtonRect) ? d->ButtonRect : d->ActiveButtonRect;
    buttonTransparent_ = d->ButtonTransparent;
    buttonTransparentColor_ = d->ButtonTransparentColor;
    // The skin element decides the orientation, replacing what SetVertical stored.
    vertical_ = d->Vertical;
}

void TbsSkinTrackBar::CalcSize(int& w, int& h)
{
    TbsSkinCustomControl::CalcSize(w, h);
    trackRect_ = trackArea_;
    if (ResizeMode >= 1) {
        // The track grows by as much as the control exceeds the skin picture, so its far margin
        // stays constant: with a picture 100 wide and a control 150 wide, a right end of 90
        // becomes 140.
        if (vertical_) trackRect_.bottom += h - RectH(SkinRect);
        else trackRect_.right += w - RectW(SkinRect);
    }
}

RECT TbsSkinTrackBar::GetThumbRect(const RECT& area)
{
    int bw, bh;
    if (SkinElementIndex != -1) {
        bw = RectW(buttonRect_);
        bh = RectH(buttonRect_);
    } else if (vertical_) {
        bw = width_ - 4;
        // Without a skin the thumb is half as long as it is thick: a control 20 high gets one 8
        // wide and 16 high.
        bh = (width_ - 4) / 2;
    } else {
        bh = height_ - 4;
        bw = (height_ - 4) / 2;
    }
    // Equal bounds put the thumb at the start instead of dividing by zero.
    const double f = maxValue_ == minValue_ ? 0.0 : double(value_ - minValue_) / (double(maxValue_) - minValue_);
    if (!vertical_) {
        // The ends are those of the thumb's centre, half a thumb inside the area. Unskinned at 100
        // by 20, the area runs from 2 to 98 and the thumb is 8 wide, so the ends are 6 and 94;
        // value 50 of 0 to 100 travels 44 and the thumb's left is 46.
        trackStart_ = area.left + bw / 2;
        trackEnd_ = area.right - bw / 2;
        thumbPos_ = int(std::nearbyint(f * (trackEnd_ - trackStart_)));
        const int l = trackStart_ + thumbPos_ - bw / 2, t = area.top + RectH(area) / 2 - bh / 2;
        return {l, t, l + bw, t + bh};
    }
    trackStart_ = area.top + bh / 2;
    trackEnd_ = area.bottom - bh / 2;
    thumbPos_ = int(std::nearbyint(f * (trackEnd_ - trackStart_)));
    // Vertical travel counts up from the bottom, so larger values sit higher.
    const int l = area.left + RectW(area) / 2 - bw / 2, t = trackEnd_ - thumbPos_ - bh / 2;
    return {l, t, l + bw, t + bh};
}

int32_t TbsSkinTrackBar::ValueFromOffset(int d) const
{
    const int span = trackEnd_ - trackStart_;
    // The inverse of the travel above: 22 of a span of 88 is 0.25, or value 25 in 0 to 100. Travel
    // beyond either end is clamped, and a track with no room gives the minimum.
    double f = span > 0 ? double(d) / span : 0.0;
    f = std::max(0.0, std::min(f, 1.0));
    return minValue_ + int32_t(std::nearbyint((double(maxValue_) - minValue_) * f));
}

RECT TbsSkinTrackBar::CurrentThumb()
{
    // Refreshes the skin data and, when skinned, trackRect_ before computing; the mouse handlers
    // rely on these side effects as much as on the result.
    GetSkinData();
    if (SkinElementIndex == -1) return GetThumbRect(RECT{2, 2, width_ - 2, height_ - 2});
    int w = width_, h = height_;
    CalcSize(w, h);
    return GetThumbRect(trackRect_);
}

void TbsSkinTrackBar::CreateControlDefaultImage(TbsBitmap& b)
{
    TbsSkinCustomControl::CreateControlDefaultImage(b);
    TCanvas* c = b.GetCanvas();
    const int w = width_, h = height_;
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(RECT{0, 0, w, h});
    const RECT groove = vertical_ ? RECT{w / 2 - 1, 4, w / 2 + 1, h - 4} : RECT{4, h / 2 - 1, w - 4, h / 2 + 1};
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(groove.left, groove.bottom);
    c->LineTo(groove.left, groove.top);
    c->LineTo(groove.right, groove.top);
    c->Pen()->SetColor(clBtnHighlight);
    c->LineTo(groove.right, groove.bottom);
    c->LineTo(groove.left, groove.bottom);
    // The same inset of 2 as in CurrentThumb, so the thumb is hit where it is painted.
    thumb_ = GetThumbRect(RECT{2, 2, w - 2, h - 2});
    TColor frame = clBtnShadow, fill = clBtnFace;
    if (dragging_) {
        frame = TColor(0x800000);
        fill = TColor(0xB59385); // RGB(133, 147, 181)
    } else if (canFocused_ && HandleAllocated() && Focused()) {
        frame = TColor(0x800000);
        fill = TColor(0xD2BDB6); // RGB(182, 189, 210)
    }
    c->Brush()->SetColor(fill);
    c->FillRect(thumb_);
    c->Brush()->SetColor(frame);
    c->FrameRect(thumb_);
}

void TbsSkinTrackBar::CreateControlSkinImage(TbsBitmap& b)
{
    TbsSkinCustomControl::CreateControlSkinImage(b);
    if (!Picture || !Picture->Handle()) return;
    thumb_ = GetThumbRect(trackRect_);
    if (!IsRectEmpty(&activeSkinRect_)) {
        TbsBitmap active;
        active.SetSize(width_, height_);
        // The active picture is built at full control size, then only the part from the minimum
        // end to the thumb's centre is copied: the left part, or the lower part when vertical.
        CreateSkinControlImage(active, Picture, activeSkinRect_);
        if (!vertical_) {
            const int upTo = thumb_.left + RectW(thumb_) / 2;
            if (upTo > 0) active.DrawRectToBitmap(b, 0, 0, RECT{0, 0, upTo, height_});
        } else {
            const int from = thumb_.top + RectH(thumb_) / 2;
            active.DrawRectToBitmap(b, 0, from, RECT{0, from, width_, height_});
        }
    }
    const RECT& src = dragging_ || (canFocused_ && HandleAllocated() && Focused()) ? activeButtonRect_ : buttonRect_;
    if (IsRectEmpty(&src)) return;
    TbsBitmapDC pic(Picture->Handle());
    TbsBitmap t;
    t.SetSize(RectW(thumb_), RectH(thumb_));
    const RECT whole{0, 0, RectW(thumb_), RectH(thumb_)};
    // The thumb has the size of buttonRect_ even when the active button is the source, so its size
    // does not change during a drag.
    BuildAreaImage(RECT{0, 0, RectW(src), RectH(src)}, whole, t, stFull, true, RectH(thumb_), RectW(thumb_), src, pic);
    if (buttonTransparent_) t.SetTransparentColor(ColorToBsColor(::ColorToRGB(buttonTransparentColor_)));
    t.DrawToBitmap(b, thumb_.left, thumb_.top);
}

void TbsSkinTrackBar::Step(int by)
{
    SetValue(value_ + by);
    // Fires even when the value was already at its limit and SetValue did nothing.
    if (OnLastChange) OnLastChange(this);
}

void TbsSkinTrackBar::KeyDown(WORD& key, TShiftState shift)
{
    TbsSkinCustomControl::KeyDown(key, shift);
    if (!canFocused_) return;
    if (key == VK_LEFT || key == VK_DOWN) Step(-1);
    else if (key == VK_UP || key == VK_RIGHT) Step(1);
}

void TbsSkinTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
    if (!MouseSupport || button != TMouseButton::mbLeft) return;
    thumb_ = CurrentThumb();
    // The thumb's right and bottom edges count as inside.
    if (x < thumb_.left || x > thumb_.right || y < thumb_.top || y > thumb_.bottom) return;
    dragStartCoord_ = vertical_ ? y : x;
    // thumbPos_ was just updated by CurrentThumb; it is the travel from which the drag counts.
    dragStartPos_ = thumbPos_;
    dragging_ = true;
    Repaint();
    if (OnStartDragButton) OnStartDragButton(this);
}

void TbsSkinTrackBar::MouseMove(TShiftState shift, int x, int y)
{
    if (dragging_) {
        CurrentThumb(); // the track ends at the current size
        // Adds the mouse movement to the starting travel, so the thumb does not jump to the
        // cursor. Pressed at x 50 with travel 44 and moved to 72, the travel is 66, which on a
        // span of 88 gives 75. Vertically y is subtracted, because moving up raises the value.
        SetValue(ValueFromOffset(vertical_ ? dragStartCoord_ + dragStartPos_ - y : x + dragStartPos_ - dragStartCoord_));
    }
    TbsSkinCustomControl::MouseMove(shift, x, y);
}

void TbsSkinTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
    if (!MouseSupport) return;
    // The end of a drag returns here, so the same release is not also taken as a click on the
    // track.
    if (dragging_) {
        dragging_ = false;
        Repaint();
        if (OnLastChange) OnLastChange(this);
        return;
    }
    if (!JumpWhenClick || button != TMouseButton::mbLeft) return;
    thumb_ = CurrentThumb();
    const bool skinned = SkinElementIndex != -1;
    const int o = !skinned ? 2 : (vertical_ ? trackRect_.top : trackRect_.left);
    // Takes off half the thumb and the track's origin, so the thumb's centre lands on the click:
    // unskinned and horizontal, x 28 with a thumb 8 wide gives travel 22.
    const int d = vertical_ ? height_ - y - RectH(thumb_) / 2 - o : x - RectW(thumb_) / 2 - o;
    SetValue(ValueFromOffset(d));
}

void TbsSkinTrackBar::WndProc(TMessage& m)
{
    if (canFocused_ && (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && !Designing() && HandleAllocated() &&
        !Focused()) {
        settingFocus_ = true;
        if (CanFocus()) SetFocus();
        settingFocus_ = false;
        // When the focus was not obtained the press is dropped before the base class sees it, so
        // no drag starts.
        if (!Focused()) return;
    }
    TbsSkinCustomControl::WndProc(m);
}

void TbsSkinTrackBar::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_ERASEBKGND:
        EraseMessage(m);
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TbsSkinCustomControl::Dispatch(m);
        // The thumb looks different with the focus, so gaining or losing it needs a repaint.
        if (canFocused_) Repaint();
        return;
    case CM_WANTSPECIALKEY:
        TbsSkinCustomControl::Dispatch(m);
        // Claims the arrow keys, which would otherwise move the focus between controls and not
        // reach KeyDown; set after the base call so that its result does not replace this one.
        if (canFocused_ && (m.WParam == VK_LEFT || m.WParam == VK_RIGHT || m.WParam == VK_UP || m.WParam == VK_DOWN))
            m.Result = 1;
        return;
    case WM_MOUSEWHEEL:
        if (canFocused_ && HandleAllocated() && Focused()) {
            // The wheel distance is the signed high word, so the cast is needed to see a backward
            // turn as negative.
            const bool forward = int16_t((m.WParam >> 16) & 0xFFFF) > 0;
            // Forward raises a vertical bar and lowers a horizontal one; backward does the
            // opposite.
            Step(vertical_ == forward ? 1 : -1);
            return;
        }
        TbsSkinCustomControl::Dispatch(m);
        return;
    default: TbsSkinCustomControl::Dispatch(m);
    }
}
