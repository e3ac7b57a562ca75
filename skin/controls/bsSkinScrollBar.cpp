/*
 * Keeps a scroll bar's range and position, lays out its parts, paints them and turns mouse, wheel,
 * key and timer input into position changes. CalcRects derives the rectangles in Parts: 0 is the
 * thumb, 1 the right or bottom button, which raises the position, and 2 the left or top button,
 * which lowers it. Painting and hit testing run it first, because the setters leave the rectangles
 * stale. A held press goes on through timer 1, with TimerMode saying what to repeat. Input ends in
 * SetPosition, which clamps, repaints and fires OnChange, unless a button-click handler takes the
 * step over.
 */
#include "skin/controls/bsSkinScrollBar.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves to the even neighbour.
int Nearest(double x) { return static_cast<int>(std::nearbyint(x)); }

// Lets a skin leave out the picture of a state: a null rectangle gives way to the fallback.
win::RECT Or(const win::RECT& r, const win::RECT& fallback) { return IsNullRect(r) ? fallback : r; }

// The low byte is red and the high byte blue, so the 0x85 at the end is the red 133.
constexpr TColor kDownFill = 0xB59385; // red 133, green 147, blue 181
constexpr TColor kHotFill = 0xD2BDB6;  // red 182, green 189, blue 210

} // namespace

TbsSkinScrollBar::TbsSkinScrollBar(TComponent* owner) : TbsSkinCustomControl(owner)
{
    SetTabStop(false);
    SetBounds(GetLeft(), GetTop(), 200, 19);
    SetDefaultHeight(19);
    SetSkinDataName("hscrollbar");
}

TbsSkinScrollBar::~TbsSkinScrollBar()
{
    // The timer goes first, because KillTimer1 can reach it only while the window handle exists.
    KillTimer1();
    DestroyOwned();
}

// ---------------------------------------------------------------- model

int32_t TbsSkinScrollBar::Clamp(int32_t value) const
{
    if (value < min_) return min_;
    // With a page, the last position is the one whose page ends at Max: for 0..99 and a page of 10
    // that is 90. If the page exceeds the range, upper falls below Min and the outer max still
    // returns Min.
    const int32_t upper = pageSize_ != 0 ? max_ - pageSize_ + 1 : max_;
    return std::max(min_, std::min(value, upper));
}

void TbsSkinScrollBar::SetPosition(int32_t value)
{
    const int32_t v = Clamp(value);
    // The clamped value is compared, so pushing against an end neither repaints nor fires
    // OnChange.
    if (v == position_) return;
    position_ = v;
    Repaint();
    if (OnChange) OnChange(this);
}

// Replaces all four values before clamping, so the position is judged by the new range and page
// and not by a mix with the old ones. OnChange is not fired, even when the clamp moves the
// position.
void TbsSkinScrollBar::SetRange(int32_t aMin, int32_t aMax, TbsScrollPageSize aPageSize, TbsScrollPosition aPosition)
{
    const int32_t was[] = {min_, max_, pageSize_, position_};
    min_ = aMin;
    max_ = aMax;
    pageSize_ = aPageSize.Value;
    position_ = Clamp(aPosition.Value);
    // A list box sets its range again at every erase: the same range
    // changes nothing to paint.
    if (was[0] != min_ || was[1] != max_ || was[2] != pageSize_ || was[3] != position_) Repaint();
}

void TbsSkinScrollBar::SetMin(int32_t value)
{
    min_ = value;
    // Moves the position without firing OnChange, as SetMax does too.
    if (position_ < min_) position_ = min_;
    Repaint();
}

void TbsSkinScrollBar::SetMax(int32_t value)
{
    max_ = value;
    // Measured from Min, so that a range not starting at 0 keeps the page inside.
    if (pageSize_ != 0) {
        // Keeps the end of the page within the new Max: with a page of 10 at position 90, lowering
        // Max from 99 to 49 gives position 40. When the page no longer fits at all, the next line
        // falls back to Min.
        if (value - min_ < pageSize_ + (position_ - min_)) position_ = value - pageSize_ + 1;
        if (position_ < min_) position_ = min_;
    } else if (position_ > value) {
        position_ = value;
    }
    Repaint();
}

void TbsSkinScrollBar::SetPageSize(int32_t value)
{
    // A page that would run past Max from the current position is ignored: in 0..99 at position
    // 50, a page of 50 is taken and 51 is not. The result therefore depends on the range and
    // position set before.
    if (max_ - min_ + 1 >= value + (position_ - min_)) pageSize_ = value;
    Repaint();
}

void TbsSkinScrollBar::SetKind(TScrollBarKind value)
{
    if (value == kind_) return;
    kind_ = value;
    // Only a change made in the designer swaps the skin element, the size and the defaults. While
    // loading or at run time these keep their own values and only the direction changes.
    if (Designing() && !(ComponentState() & csLoading)) {
        SetSkinDataName(Vertical() ? "vscrollbar" : "hscrollbar");
        if ((Vertical() && GetWidth() > GetHeight()) || (!Vertical() && GetHeight() > GetWidth()))
            SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
        if (Vertical()) {
            // The default thickness moves to the other axis. It has to be read before the next
            // line clears it.
            SetDefaultWidth(GetDefaultHeight());
            SetDefaultHeight(0);
        } else {
            SetDefaultHeight(GetDefaultWidth());
            SetDefaultWidth(0);
        }
    }
    Repaint();
}

void TbsSkinScrollBar::SetBoth(bool value)
{
    if (value == both_) return;
    both_ = value;
    // At run time the bar borrows the element named by BothSkinDataName and remembers its own
    // name, so that turning Both off can restore it.
    if (!Designing()) {
        if (value) {
            savedSkinDataName_ = SkinDataName();
            SetSkinDataName(BothSkinDataName);
        } else if (!savedSkinDataName_.empty()) {
            SetSkinDataName(savedSkinDataName_);
        }
    }
    if (SkinElementIndex == -1)
        Repaint();
    else
        ChangeSkinData();
}

void TbsSkinScrollBar::SetBothMarkerWidth(int32_t value)
{
    if (value < 0) return;
    bothMarkerWidth_ = value;
    // The marker width enters only the unskinned layout in CalcRects, so a skinned bar has nothing
    // to repaint.
    if (SkinElementIndex == -1) Repaint();
}

void TbsSkinScrollBar::SetCanFocused(bool value)
{
    canFocused_ = value;
    SetTabStop(value);
}

// ---------------------------------------------------------------- skin and geometry

void TbsSkinScrollBar::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    const auto* d =
        dynamic_cast<const TbsDataSkinScrollBarControl*>(SkinData()->ControlList[SkinElementIndex].get());
    // An element of another kind leaves the values read earlier in place.
    if (!d) return;
    TrackArea = d->TrackArea;
    UpButtonRect = d->UpButtonRect;
    ActiveUpButtonRect = d->ActiveUpButtonRect;
    // The fallbacks form a chain, so the hot rectangle must be set before the pressed one that
    // falls back on it. Buttons have no fallback to the normal rectangle: a null result means that
    // nothing is drawn over the base image.
    DownUpButtonRect = Or(d->DownUpButtonRect, ActiveUpButtonRect);
    DownButtonRect = d->DownButtonRect;
    ActiveDownButtonRect = d->ActiveDownButtonRect;
    DownDownButtonRect = Or(d->DownDownButtonRect, ActiveDownButtonRect);
    ThumbRect = d->ThumbRect;
    ActiveThumbRect = Or(d->ActiveThumbRect, ThumbRect);
    DownThumbRect = Or(d->DownThumbRect, ActiveThumbRect);
    ThumbOffset1 = d->ThumbOffset1;
    ThumbOffset2 = d->ThumbOffset2;
    ThumbTransparent = d->ThumbTransparent;
    ThumbTransparentColor = d->ThumbTransparentColor;
    ThumbStretchEffect = d->ThumbStretchEffect;
    ThumbMinSize = d->ThumbMinSize;
    ThumbMinPageSize = d->ThumbMinPageSize;
    GlyphRect = d->GlyphRect;
    ActiveGlyphRect = Or(d->ActiveGlyphRect, GlyphRect);
    DownGlyphRect = Or(d->DownGlyphRect, ActiveGlyphRect);
    GlyphTransparent = d->GlyphTransparent;
    GlyphTransparentColor = d->GlyphTransparentColor;
}

void TbsSkinScrollBar::CalcSize(int& w, int& h)
{
    TbsSkinCustomControl::CalcSize(w, h);
    CalcRects();
}

// Computes TrackRect, the three part rectangles and the thumb's travel from the current size,
// range and position. Coordinates are first reduced to one axis along the bar (a..b) and one
// across it (c0..c1), so both directions share the thumb arithmetic. ThumbPos is the thumb's
// offset in pixels from the start of its travel, the same unit that PositionFromOffset takes back.
void TbsSkinScrollBar::CalcRects()
{
    const double range = max_ - min_;
    // An empty range would divide by zero, so its thumb rests at the start.
    const double r = range != 0 ? (position_ - min_) / range : 0.0;
    const bool vertical = Vertical();
    const int w = GetWidth(), h = GetHeight();
    // Along the bar: a = start, b = end of the track; across: c0..c1.
    int a, b, c0, c1, minLen, fixedLen, thick;
    bool centred;
    if (SkinElementIndex == -1) {
        if (!vertical) {
            // The marker's width is left free at the right end, so the right button and the track
            // end before it.
            const int ww = both_ ? w - bothMarkerWidth_ : w;
            Parts[2].R = {1, 1, 17, h - 1};
            Parts[1].R = {ww - 17, 1, ww - 1, h - 1};
            TrackRect = {17, 1, ww - 17, h - 1};
        } else {
            Parts[2].R = {1, 1, w - 1, 17};
            Parts[1].R = {1, h - 17, w - 1, h - 1};
            TrackRect = {1, 17, w - 1, h - 17};
        }
        minLen = fixedLen = 16;
        centred = false;
        thick = 0;
    } else {
        // The amount by which the bar exceeds its skin picture. A 200-pixel bar on a 60-pixel
        // picture has dw = 140, so a button at 43..60 lying beyond RightTopPoint.x moves to
        // 183..200, while one before that point stays put.
        const int dw = w - RectWidth(SkinRect), dh = h - RectHeight(SkinRect);
        TrackRect = TrackArea;
        Parts[1].R = UpButtonRect;
        Parts[2].R = DownButtonRect;
        auto shift = [&](win::RECT& x) {
            if (!vertical && x.left > RightTopPoint.x) {
                x.left += dw;
                x.right += dw;
            } else if (vertical && x.top > LeftBottomPoint.y) {
                x.top += dh;
                x.bottom += dh;
            }
        };
        if (!vertical)
            TrackRect.right += dw;
        else
            TrackRect.bottom += dh;
        shift(Parts[1].R);
        shift(Parts[2].R);
        const int tl = vertical ? RectHeight(ThumbRect) : RectWidth(ThumbRect);
        thick = vertical ? RectWidth(ThumbRect) : RectHeight(ThumbRect);
        minLen = ThumbMinSize != 0 ? ThumbMinSize : tl;
        // The thumb length used without a page: ThumbMinPageSize, then ThumbMinSize, then the
        // picture's own length.
        fixedLen = ThumbMinPageSize != 0 ? ThumbMinPageSize : minLen;
        centred = true;
    }
    a = vertical ? TrackRect.top : TrackRect.left;
    b = vertical ? TrackRect.bottom : TrackRect.right;
    c0 = vertical ? TrackRect.left : TrackRect.top;
    c1 = vertical ? TrackRect.right : TrackRect.bottom;
    const int trackLen = std::max(0, b - a);
    int half;
    double p;
    if (pageSize_ != 0) {
        const double span = max_ - min_ + 1;
        // The thumb takes the page's share of the track. An unskinned 200-pixel bar has a track of
        // 17..183, so a page of 10 in 0..99 gives 166 * 10 / 100 = 16.6, rounded to 17. The
        // minimum is applied before the track limit, so on a very short track the limit wins.
        int len = span != 0 ? Nearest(trackLen * double(pageSize_) / span) : 0;
        len = std::max(len, minLen);
        // A page as large as the range would make the thumb longer than its track.
        len = std::min(len, std::max(trackLen, 0));
        half = len / 2;
        // The number of steps the position can take, 90 in that example. It is zero or less when
        // the page covers the range, and dividing by it must then be avoided.
        const double steps = max_ - pageSize_ - min_ + 1;
        if (steps > 0)
            p = (position_ - min_) / steps;
        else
            p = vertical ? 0.0 : 1.0;
    } else {
        half = fixedLen / 2;
        p = r;
    }
    TrackStart = a + half;
    TrackEnd = b - half;
    // Continuing the example at position 45: half is 8, the travel runs from 25 to 175 and p is 45
    // / 90, so ThumbPos is 75 and the thumb covers 92..108. Its length is 2 * half, so an odd
    // length loses a pixel.
    ThumbPos = Nearest(p * (TrackEnd - TrackStart));
    const int t0 = SkinElementIndex == -1 ? a + ThumbPos : TrackStart + ThumbPos - half;
    const int t1 = SkinElementIndex == -1 ? a + ThumbPos + 2 * half : TrackStart + ThumbPos + half;
    int x0 = c0, x1 = c1;
    if (centred) {
        // A skinned thumb keeps the thickness of its picture and is centred across the track. The
        // unskinned one fills the track's thickness.
        x0 = c0 + (c1 - c0) / 2 - thick / 2;
        x1 = x0 + thick;
    }
    Parts[0].R = vertical ? win::RECT{x0, t0, x1, t1} : win::RECT{t0, x0, t1, x1};
}

// The inverse of the ThumbPos computation: maps a pixel offset along the thumb's travel to a
// position. With a page of 10 in 0..99 and a travel of 150 pixels, offset 75 gives 90 * 0.5 = 45.
// Offsets beyond the ends are clamped, so a drag may leave the bar.
int32_t TbsSkinScrollBar::PositionFromOffset(int d)
{
    int ts = TrackStart, te = TrackEnd;
    if (pageSize_ != 0) {
        // With a page, the travel is taken from the laid-out thumb, so CalcRects must have run
        // since the last change.
        const win::RECT& t = Parts[0].R;
        const int len = Vertical() ? RectHeight(t) : RectWidth(t);
        ts = (Vertical() ? TrackRect.top : TrackRect.left) + len / 2;
        te = (Vertical() ? TrackRect.bottom : TrackRect.right) - len / 2;
    }
    double f = te > ts ? double(d) / (te - ts) : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    if (pageSize_ != 0) return min_ + Nearest((max_ - min_ - pageSize_ + 1) * f);
    return min_ + Nearest((max_ - min_) * f);
}

// ---------------------------------------------------------------- painting

void TbsSkinScrollBar::CreateControlDefaultImage(TbsBitmap& b)
{
    CalcRects();
    TbsSkinCustomControl::CreateControlDefaultImage(b);
    TCanvas* c = b.GetCanvas();
    const bool focusedBar = canFocused_ && HandleAllocated() && Focused();
    for (int i = 0; i < 3; ++i) {
        // A disabled bar shows its buttons and track but no thumb.
        if (i == 0 && !GetEnabled()) continue;
        const Part& part = Parts[i];
        TColor frame = clBtnShadow, fill = clBtnFace;
        // A button looks pressed only while the pointer is on it, but the thumb keeps the pressed
        // look during a drag that strays off it. Focus also shows on the thumb as the pressed
        // look.
        if ((part.Down && part.MouseIn) || (i == 0 && (part.Down || focusedBar))) {
            frame = clNavy;
            fill = kDownFill;
        } else if (part.MouseIn) {
            frame = clNavy;
            fill = kHotFill;
        }
        // The frame is the one-pixel rim left when the smaller fill is painted over the full
        // rectangle.
        c->Brush()->SetColor(frame);
        c->FillRect(part.R);
        c->Brush()->SetColor(fill);
        c->FillRect(win::RECT{part.R.left + 1, part.R.top + 1, part.R.right - 1, part.R.bottom - 1});
    }
    c->Refresh();
    DrawArrowImage(b.DC(), Parts[1].R, 0, Vertical() ? 4 : 2);
    DrawArrowImage(b.DC(), Parts[2].R, 0, Vertical() ? 3 : 1);
}

void TbsSkinScrollBar::CreateControlSkinImage(TbsBitmap& b)
{
    TbsSkinCustomControl::CreateControlSkinImage(b);
    CalcRects();
    if (!Picture || !Picture->Handle()) return;
    TbsBitmapDC src(Picture->Handle());
    for (int i = 1; i <= 2; ++i) {
        const Part& part = Parts[i];
        const win::RECT* from = nullptr;
        // Only hot and pressed buttons are drawn here; otherwise the base image shows through.
        if (part.Down && part.MouseIn)
            from = i == 1 ? &DownUpButtonRect : &DownDownButtonRect;
        else if (part.MouseIn)
            from = i == 1 ? &ActiveUpButtonRect : &ActiveDownButtonRect;
        if (from && !IsNullRect(*from))
            win::StretchBlt(b.DC(), part.R.left, part.R.top, RectWidth(part.R), RectHeight(part.R), src.Ref().dc,
                            from->left, from->top, RectWidth(*from), RectHeight(*from), win::SRCCOPY);
    }
    if (GetEnabled()) DrawSkinThumb(b, src);
}

void TbsSkinScrollBar::DrawSkinThumb(TbsBitmap& b, const TbsPictureRef& src)
{
    const Part& t = Parts[0];
    const bool focusedBar = canFocused_ && HandleAllocated() && Focused();
    const win::RECT& r = t.Down || focusedBar ? DownThumbRect : t.MouseIn ? ActiveThumbRect : ThumbRect;
    const win::RECT& g = t.Down || focusedBar ? DownGlyphRect : t.MouseIn ? ActiveGlyphRect : GlyphRect;
    const int w = RectWidth(t.R), h = RectHeight(t.R);
    if (IsNullRect(r) || w <= 0 || h <= 0) return;
    TbsBitmap thumb;
    // The thumb is rebuilt to the computed size when its length can differ from the picture
    // through a page or ThumbMinPageSize. Otherwise the picture is copied in its own size.
    if (pageSize_ != 0 || ThumbMinPageSize != 0) {
        if (Vertical())
            BuildVStripImage(ThumbOffset1, ThumbOffset2, thumb, src, r, w, h, ThumbStretchEffect);
        else
            BuildHStripImage(ThumbOffset1, ThumbOffset2, thumb, src, r, w, h, ThumbStretchEffect);
    } else {
        thumb.SetSize(RectWidth(r), RectHeight(r));
        win::BitBlt(thumb.DC(), 0, 0, RectWidth(r), RectHeight(r), src.dc, r.left, r.top, win::SRCCOPY);
    }
    if (thumb.Empty()) return;
    const int along = Vertical() ? RectHeight(g) : RectWidth(g);
    const int thumbAlong = Vertical() ? thumb.Height() : thumb.Width();
    // The glyph is left out when the thumb is not longer than it. It goes into the thumb bitmap
    // first, so both reach the bar in one draw.
    if (!IsNullRect(g) && along < thumbAlong) {
        TbsBitmap glyph;
        glyph.SetSize(RectWidth(g), RectHeight(g));
        win::BitBlt(glyph.DC(), 0, 0, RectWidth(g), RectHeight(g), src.dc, g.left, g.top, win::SRCCOPY);
        if (GlyphTransparent) {
            glyph.SetTransparentColor(ColorToBsColor(::ColorToRGB(GlyphTransparentColor)));
            glyph.Transparent = true;
        }
        glyph.DrawToDC(thumb.DC(), thumb.Width() / 2 - glyph.Width() / 2, thumb.Height() / 2 - glyph.Height() / 2);
    }
    if (ThumbTransparent) {
        thumb.SetTransparentColor(ColorToBsColor(::ColorToRGB(ThumbTransparentColor)));
        thumb.Transparent = true;
    }
    thumb.DrawToDC(b.DC(), t.R.left, t.R.top);
}

// ---------------------------------------------------------------- mouse

bool TbsSkinScrollBar::BeforeThumb(int x, int y) const
{
    return Vertical() ? y < Parts[0].R.top : x < Parts[0].R.left;
}

bool TbsSkinScrollBar::AfterThumb(int x, int y) const
{
    // A point level with the thumb is neither before nor after it. Timer relies on this to end
    // paging once the thumb has reached the pointer.
    return Vertical() ? y > Parts[0].R.bottom : x > Parts[0].R.right;
}

void TbsSkinScrollBar::SetTimer1(win::UINT ms)
{
    if (!HandleAllocated()) return;
    // Setting a timer with an id already in use on the window replaces it, so a new interval needs
    // no kill first.
    win::SetTimer(Handle(), 1, ms, nullptr);
    timerOn_ = true;
}

void TbsSkinScrollBar::KillTimer1()
{
    if (timerOn_ && HandleAllocated()) win::KillTimer(Handle(), 1);
    timerOn_ = false;
}

void TbsSkinScrollBar::StopTimer()
{
    KillTimer1();
    // Clearing the mode ends the repeat for good, whereas KillTimer1 alone only pauses it.
    TimerMode = 0;
}

void TbsSkinScrollBar::StepUp()
{
    // A handler replaces the step: the position then moves only if the handler moves it. StepDown
    // works alike.
    if (OnUpButtonClick)
        OnUpButtonClick(this);
    else
        SetPosition(position_ + SmallChange);
}

void TbsSkinScrollBar::StepDown()
{
    if (OnDownButtonClick)
        OnDownButtonClick(this);
    else
        SetPosition(position_ - SmallChange);
}

void TbsSkinScrollBar::PartDown(int i, int x, int y)
{
    Part& p = Parts[i];
    p.Down = true;
    if (i == 0) {
        // The pointer's coordinate and the thumb's offset are kept together, so the thumb moves
        // with the pointer from wherever it was grabbed instead of jumping to it.
        DragStartCoord = Vertical() ? y : x;
        DragStartPos = ThumbPos;
        Dragging = true;
        Repaint();
        return;
    }
    Repaint();
    if (i == 1) {
        StepUp();
        TimerMode = 2;
    } else {
        StepDown();
        TimerMode = 1;
    }
    // The long first interval keeps a short click to one step; Timer then changes to the quick
    // repeat.
    SetTimer1(500);
}

void TbsSkinScrollBar::PartUp(int i)
{
    Part& p = Parts[i];
    p.Down = false;
    // A part released away from the pointer gets no later PartLeave, so its hot state is dropped
    // here.
    if (i != ActivePart) p.MouseIn = false;
    Repaint();
    if (i == 0)
        Dragging = false;
    else
        StopTimer();
}

void TbsSkinScrollBar::PartEnter(int i)
{
    Parts[i].MouseIn = true;
    Repaint();
    // Coming back onto a button still held down resumes the repeat that PartLeave paused.
    // TimerMode was kept for this.
    if (i != 0 && Parts[i].Down) SetTimer1(50);
}

void TbsSkinScrollBar::PartLeave(int i)
{
    Parts[i].MouseIn = false;
    Repaint();
    if (i != 0 && Parts[i].Down) KillTimer1();
}

// Finds the part under the pointer and sends leave and enter calls only when it changes, so moves
// within one part do not repaint. Rectangles exclude their right and bottom edges.
void TbsSkinScrollBar::HitTestParts(int x, int y)
{
    CalcRects();
    OldActivePart = ActivePart;
    int hit = -1;
    for (int i = 0; i < 3; ++i)
        if (x >= Parts[i].R.left && x < Parts[i].R.right && y >= Parts[i].R.top && y < Parts[i].R.bottom) {
            hit = i;
            break;
        }
    // A captured part keeps the others from lighting up.
    if (CapturePart != -1 && hit != CapturePart) hit = -1;
    ActivePart = hit;
    if (ActivePart != OldActivePart) {
        if (OldActivePart != -1) PartLeave(OldActivePart);
        if (ActivePart != -1) PartEnter(ActivePart);
    }
}

void TbsSkinScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    MouseIsDown = true;
    CalcRects();
    TimerMode = 0;
    FirstTick = true;
    LastX = x;
    LastY = y;
    // The parts are tested before the track because the thumb lies inside it.
    for (int i = 0; i < 3; ++i) {
        const win::RECT& r = Parts[i].R;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            CapturePart = i;
            PartDown(i, x, y);
            return;
        }
    }
    if (x >= TrackRect.left && x < TrackRect.right && y >= TrackRect.top && y < TrackRect.bottom) {
        if (BeforeThumb(x, y)) {
            // A press on the free track moves one LargeChange at once, then repeats by timer.
            // OnPageUp comes after the move, so its handler sees the new position.
            SetPosition(position_ - LargeChange);
            TimerMode = 3;
            SetTimer1(500);
            if (OnPageUp) OnPageUp(this);
        } else {
            SetPosition(position_ + LargeChange);
            TimerMode = 4;
            SetTimer1(500);
            if (OnPageDown) OnPageDown(this);
        }
    }
}

void TbsSkinScrollBar::MouseMove(TShiftState shift, int x, int y)
{
    LastX = x;
    LastY = y;
    HitTestParts(x, y);
    if (Dragging) {
        // If the thumb was grabbed at x = 100 with ThumbPos 75, moving to 110 gives 85. In the
        // example of 90 steps over 150 pixels that is position 51. HitTestParts has just refreshed
        // the rectangles this relies on.
        const int d = (Vertical() ? y : x) - DragStartCoord + DragStartPos;
        SetPosition(PositionFromOffset(d));
    }
    TbsSkinCustomControl::MouseMove(shift, x, y);
}

void TbsSkinScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinCustomControl::MouseUp(button, shift, x, y);
    // Only the left release ends what the left press began.
    if (button != TMouseButton::mbLeft) return;
    MouseIsDown = false;
    if (TimerMode == 3 || TimerMode == 4) StopTimer();
    if (CapturePart != -1) {
        // The index is kept so that the capture can be cleared before OnLastChange runs. That
        // event marks the end of a thumb press, even one that did not move the position.
        const int captured = CapturePart;
        PartUp(captured);
        CapturePart = -1;
        if (captured == 0 && OnLastChange) OnLastChange(this);
    }
}

void TbsSkinScrollBar::Timer()
{
    CalcRects();
    // The first tick after a press only switches the interval from 500 to 50 ms; stepping begins
    // with the next one.
    if (FirstTick) {
        FirstTick = false;
        KillTimer1();
        SetTimer1(50);
        return;
    }
    switch (TimerMode) {
    case 1: StepDown(); break;
    case 2: StepUp(); break;
    case 3:
        // Uses the last known pointer position, since the pointer may rest while the thumb moves.
        // The hit test also lights the thumb up when it arrives there.
        HitTestParts(LastX, LastY);
        if (BeforeThumb(LastX, LastY)) {
            SetPosition(position_ - LargeChange);
            if (OnPageUp) OnPageUp(this);
        } else {
            StopTimer();
        }
        break;
    case 4:
        HitTestParts(LastX, LastY);
        if (AfterThumb(LastX, LastY)) {
            SetPosition(position_ + LargeChange);
            if (OnPageDown) OnPageDown(this);
        } else {
            StopTimer();
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- keys and messages

void TbsSkinScrollBar::KeyDown(win::WORD& key, TShiftState shift)
{
    TbsSkinCustomControl::KeyDown(key, shift);
    if (!canFocused_) return;
    // Both arrow pairs work in either direction of the bar, and left and up lower the position.
    if (key == win::VK_LEFT || key == win::VK_UP)
        SetPosition(position_ - SmallChange);
    else if (key == win::VK_RIGHT || key == win::VK_DOWN)
        SetPosition(position_ + SmallChange);
}

void TbsSkinScrollBar::WndProc(TMessage& m)
{
    if (canFocused_) {
        if ((m.Msg == win::WM_LBUTTONDOWN || m.Msg == win::WM_LBUTTONDBLCLK) && !Designing() && HandleAllocated() &&
            !Focused()) {
            // The focus is taken before the click is handled. If it cannot be had, the press is
            // dropped and no part goes down. While it is being moved, the flag makes CN_COMMAND
            // messages be ignored.
            settingFocus_ = true;
            if (CanFocus()) SetFocus();
            settingFocus_ = false;
            if (!Focused()) return;
        }
        if (m.Msg == CN_COMMAND && settingFocus_) return;
    }
    TbsSkinCustomControl::WndProc(m);
}

void TbsSkinScrollBar::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case win::WM_ERASEBKGND:
        EraseMessage(m);
        return;
    case CM_ENABLEDCHANGED:
        TbsSkinCustomControl::Dispatch(m);
        Repaint();
        return;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
        TbsSkinCustomControl::Dispatch(m);
        // The thumb shows the focus, so a bar that can take it must be repainted when it comes or
        // goes.
        if (canFocused_) Repaint();
        return;
    case CM_WANTSPECIALKEY:
        TbsSkinCustomControl::Dispatch(m);
        // Claims the arrow keys for the bar, so that they reach KeyDown instead of moving the
        // focus to another control.
        if (canFocused_ && (m.WParam == win::VK_LEFT || m.WParam == win::VK_RIGHT || m.WParam == win::VK_UP ||
                            m.WParam == win::VK_DOWN))
            m.Result = 1;
        return;
    case win::WM_MOUSEWHEEL:
        if (canFocused_ && HandleAllocated() && Focused()) {
            // The high word is signed: 0xFF88 is -120, which raises the position. Only the sign
            // counts, so each message moves one SmallChange however large the turn.
            const int16_t delta = int16_t((m.WParam >> 16) & 0xFFFF);
            SetPosition(delta > 0 ? position_ - SmallChange : position_ + SmallChange);
            return;
        }
        TbsSkinCustomControl::Dispatch(m);
        return;
    case win::WM_TIMER:
        TbsSkinCustomControl::Dispatch(m);
        // Other timer ids are left to the base class.
        if (m.WParam == 1) Timer();
        return;
    case CM_MOUSELEAVE:
        TbsSkinCustomControl::Dispatch(m);
        if (Designing()) return;
        // A captured or dragged part keeps its state until the release. Without a capture no
        // button is held, so clearing the flag is enough and no repeat has to be paused.
        if (ActivePart != -1 && CapturePart == -1 && !Dragging) {
            Parts[ActivePart].MouseIn = false;
            ActivePart = -1;
            Repaint();
        }
        // Paging ends when the pointer leaves the bar and does not resume on return, because
        // StopTimer clears the mode.
        if (MouseIsDown && (TimerMode == 3 || TimerMode == 4)) StopTimer();
        return;
    default: TbsSkinCustomControl::Dispatch(m);
    }
}
