/*
 * Paints a value within a range as a filled bar, skinned or plain, and runs a highlight over the
 * skinned fill. Both paint paths take GetProgressValue, turn it into a rectangle with
 * GetProgressRect and draw the ProgressLabel text last, unless OnGaugePaint takes over.
 * GetSkinData loads the element's values, and CalcSize must have placed progressAreaRect_ before
 * the skinned fill is worked out. The timer handlers and the paint share frame_: the handlers step
 * it and repaint, and CreateControlSkinImage draws that cell, 0 meaning none.
 */
#include "skin/controls/bsSkinGauge.h"

#include "skin/controls/bsButtonCore.h" // the family's timers, FrameStripCell

#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"

#include <algorithm>

using namespace win;

TbsSkinGauge::TbsSkinGauge(TComponent* owner) : TbsSkinCustomControl(owner)
{
    width_ = 100;
    height_ = 20;
    SetSkinDataName("gauge");
}

void TbsSkinGauge::SetMinValue(int32_t v)
{
    minValue_ = v;
    if (value_ < minValue_) value_ = minValue_;
    Repaint();
}

void TbsSkinGauge::SetMaxValue(int32_t v)
{
    maxValue_ = v;
    if (value_ > maxValue_) value_ = maxValue_;
    Repaint();
}

void TbsSkinGauge::SetValue(int32_t v)
{
    // Set the range before the value: with the default range of 0 to 100, a value of 150 is stored
    // as 100, and raising the maximum afterwards does not bring 150 back.
    v = std::max(minValue_, std::min(v, maxValue_));
    if (v == value_) return;
    value_ = v;
    Invalidate();
}

void TbsSkinGauge::SetVertical(bool v)
{
    vertical_ = v;
    // Only a change made in the designer picks the matching element and turns the control, so 100
    // by 20 becomes 20 by 100. While loading, the name and bounds are left alone.
    if (Designing() && !(ComponentState() & csLoading)) {
        SetSkinDataName(v ? "vgauge" : "gauge");
        if ((v && width_ > height_) || (!v && height_ > width_)) SetBounds(left_, top_, height_, width_);
    }
    Repaint();
}

void TbsSkinGauge::SetShowPercent(bool v)
{
    showPercent_ = v;
    Repaint();
}

void TbsSkinGauge::SetShowProgressText(bool v)
{
    showProgressText_ = v;
    Repaint();
}

void TbsSkinGauge::SetProgressText(const std::string& v)
{
    progressText_ = v;
    Repaint();
}

RECT TbsSkinGauge::GetProgressRect(const RECT& area, int32_t v) const
{
    // An empty range counts as nothing filled, which avoids a division by zero. Fractions of a
    // pixel are dropped: value 50 of 0 to 100 in an area from 1 to 99 gives 1 + 49, a right edge
    // of 50. Vertical gauges fill upward from the bottom.
    const double f = maxValue_ == minValue_ ? 0.0 : double(v - minValue_) / (double(maxValue_) - minValue_);
    RECT r = area;
    if (vertical_) r.top = area.bottom - int(RectH(area) * f);
    else r.right = area.left + int(RectW(area) * f);
    return r;
}

std::string TbsSkinGauge::ProgressLabel(int32_t v) const
{
    // The percentage is cut, not rounded: 2 in a range of 0 to 3 shows 66%. It follows the
    // progress text with no space between.
    const int p = maxValue_ == minValue_ ? 0 : int(double(v - minValue_) / (double(maxValue_) - minValue_) * 100);
    std::string s = showProgressText_ ? progressText_ : std::string();
    if (showPercent_) s += std::to_string(p) + "%";
    return s;
}

void TbsSkinGauge::GetSkinData()
{
    TbsSkinCustomControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    const auto* d = dynamic_cast<const TbsDataSkinGaugeControl*>(SkinData()->ControlList[SkinElementIndex].get());
    // An element of another kind leaves the values of the last gauge element, or the defaults, in
    // place. A gauge element also overrides the direction given to SetVertical.
    if (!d) return;
    progressRect_ = d->ProgressRect;
    progressArea_ = d->ProgressArea;
    beginOffset_ = d->BeginOffset;
    endOffset_ = d->EndOffset;
    fontName_ = d->FontName;
    fontStyle_ = d->FontStyle;
    fontHeight_ = d->FontHeight;
    fontColor_ = d->FontColor;
    progressTransparent_ = d->ProgressTransparent;
    progressTransparentColor_ = d->ProgressTransparentColor;
    progressStretch_ = d->ProgressStretch;
    vertical_ = d->Vertical;
    animationRect_ = d->ProgressAnimationSkinRect;
    animationFrames_ = d->ProgressAnimationCountFrames;
    animationInterval_ = d->ProgressAnimationTimerInterval;
}

// ---------------------------------------------------------------- highlight animation

TbsSkinGauge::~TbsSkinGauge()
{
    // The tick handlers capture this, so the timers must be quiet before teardown goes on.
    StopAnimation();
    DestroyOwned();
}

void TbsSkinGauge::SetProgressAnimationPause(int32_t v)
{
    // Zero is accepted here; StartAnimation raises it to 1 ms. A new pause takes effect at the
    // next StartAnimation, since EndFrames only re-enables the timer.
    if (v >= 0) animationPause_ = v;
}

bool TbsSkinGauge::AnimationRunning() const
{
    return ButtonTimerRunning(pauseTimer_) || ButtonTimerRunning(frameTimer_);
}

void TbsSkinGauge::StartAnimation()
{
    GetSkinData();
    if (SkinElementIndex == -1 || IsNullRect(animationRect_)) return;
    StopAnimation();
    // Both timers are set up here with their intervals and handlers, because BeginFrames and
    // EndFrames only switch existing ones on and off. BeginFrames then leaves just the frame timer
    // running, so the first run starts without a pause.
    RestartButtonTimer(pauseTimer_, this, win::UINT(std::max(1, animationPause_)), [this](TObject*) { BeginFrames(); });
    RestartButtonTimer(frameTimer_, this, win::UINT(std::max(1, animationInterval_)), [this](TObject*) { NextFrame(); });
    StopButtonTimer(frameTimer_);
    BeginFrames();
}

void TbsSkinGauge::StopAnimation()
{
    const bool shown = frame_ != 0;
    frame_ = 0;
    StopButtonTimer(pauseTimer_);
    StopButtonTimer(frameTimer_);
    // A highlight frame left on screen would stay there.
    if (shown) Invalidate();
}

void TbsSkinGauge::BeginFrames()
{
    StopButtonTimer(pauseTimer_);
    frame_ = 0;
    if (frameTimer_) frameTimer_->SetEnabled(true);
    Repaint();
}

void TbsSkinGauge::NextFrame()
{
    ++frame_;
    // With 5 frames, ticks one to five show frames 1 to 5 and the sixth ends the run, so the last
    // frame stays up for a full interval.
    if (frame_ > animationFrames_) EndFrames();
    Repaint();
}

void TbsSkinGauge::EndFrames()
{
    frame_ = 0;
    if (pauseTimer_) pauseTimer_->SetEnabled(true);
    StopButtonTimer(frameTimer_);
    Repaint();
}

void TbsSkinGauge::ChangeSkinData()
{
    if (!AnimationRunning()) {
        TbsSkinCustomControl::ChangeSkinData();
        return;
    }
    // Stopped before the skin changes, so no tick uses a frame number of the old element.
    // StartAnimation returns early when the new element has no animation strip, and the gauge then
    // stays still.
    StopAnimation();
    TbsSkinCustomControl::ChangeSkinData();
    StartAnimation();
}

void TbsSkinGauge::CalcSize(int& w, int& h)
{
    TbsSkinCustomControl::CalcSize(w, h);
    // The area keeps its margins by growing as much as the control does: with a skin 50 wide and a
    // control 120 wide, its right edge moves by 70. The base goes first because it may change w
    // and h.
    progressAreaRect_ = progressArea_;
    if (ResizeMode >= 1) {
        if (vertical_) progressAreaRect_.bottom += h - RectH(SkinRect);
        else progressAreaRect_.right += w - RectW(SkinRect);
    }
}

void TbsSkinGauge::DrawProgressText(TCanvas* c, int32_t v)
{
    const std::string text = ProgressLabel(v);
    if (text.empty()) return;
    TFont* f = c->Font();
    f->Assign(*DefaultFont());
    if (SkinElementIndex != -1) {
        if (UseSkinFont) {
            f->SetName(fontName_);
            f->SetHeight(fontHeight_);
            f->SetStyle(fontStyle_);
        }
        f->SetColor(fontColor_);
    }
    TbsSkinData* data = SkinData();
    if (data && data->GetResourceStrData()) f->SetCharset(data->GetResourceStrData()->CharSet);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    const SIZE s = c->TextExtent(text);
    const int odd = f->GetHeight() % 2 != 0 ? 1 : 0;
    // Vertical gauges show the text across, like horizontal ones: the
    // layer's text drawing has no turned fonts.
    c->TextOut(width_ / 2 - s.cx / 2, height_ / 2 - s.cy / 2 - odd, text);
}

void TbsSkinGauge::CreateControlDefaultImage(TbsBitmap& b)
{
    TCanvas* c = b.GetCanvas();
    c->Brush()->SetColor(clWindow);
    c->FillRect(RECT{0, 0, width_, height_});
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(RECT{0, 0, width_, height_});
    const RECT area{1, 1, width_ - 1, height_ - 1};
    const int32_t v = GetProgressValue();
    const RECT fill = GetProgressRect(area, v);
    if (OnGaugePaint) {
        OnGaugePaint(c, area, fill);
        return;
    }
    if (RectW(fill) > 0 && RectH(fill) > 0) {
        c->Brush()->SetColor(TColor(0xD2BDB6)); // RGB(182, 189, 210)
        c->FillRect(fill);
    }
    DrawProgressText(c, v);
}

void TbsSkinGauge::CreateControlSkinImage(TbsBitmap& b)
{
    TbsSkinCustomControl::CreateControlSkinImage(b);
    const int32_t v = GetProgressValue();
    const RECT fill = GetProgressRect(progressAreaRect_, v);
    if (OnGaugePaint) {
        OnGaugePaint(b.GetCanvas(), progressAreaRect_, fill);
        return;
    }
    // The strip needs at least one pixel between its fixed ends to fill the middle from; otherwise
    // only the text is drawn.
    const int along = vertical_ ? RectH(progressRect_) : RectW(progressRect_);
    if (Picture && Picture->Handle() && RectW(fill) > 0 && RectH(fill) > 0 &&
        along - beginOffset_ - endOffset_ > 0) {
        TbsBitmapDC src(Picture->Handle());
        TbsBitmap g;
        g.SetSize(RectW(fill), RectH(fill));
        if (vertical_)
            BuildVStripImage(beginOffset_, endOffset_, g, src, progressRect_, RectW(fill), RectH(fill),
                             progressStretch_);
        else
            BuildHStripImage(beginOffset_, endOffset_, g, src, progressRect_, RectW(fill), RectH(fill),
                             progressStretch_);
        // The current highlight frame, less its ends, stretched over the middle.
        if (ButtonTimerRunning(frameTimer_) && frame_ > 0 && frame_ <= animationFrames_) {
            const win::RECT cell = FrameStripCell(animationRect_, animationFrames_, frame_, progressRect_);
            // The end pieces stay free of the highlight. With offsets of 5 and 5, a cell 40 wide
            // and a fill 49 wide, the 30 middle pixels are stretched over 39. A fill no longer
            // than its two ends gets no highlight.
            RECT from = cell, to{0, 0, g.Width(), g.Height()};
            if (vertical_) {
                from.top += beginOffset_;
                from.bottom -= endOffset_;
                to.top += beginOffset_;
                to.bottom -= endOffset_;
            } else {
                from.left += beginOffset_;
                from.right -= endOffset_;
                to.left += beginOffset_;
                to.right -= endOffset_;
            }
            if (RectW(from) > 0 && RectH(from) > 0 && RectW(to) > 0 && RectH(to) > 0)
                win::StretchBlt(g.DC(), to.left, to.top, RectW(to), RectH(to), src.Ref().dc, from.left, from.top,
                                RectW(from), RectH(from), win::SRCCOPY);
        }
        if (progressTransparent_) g.SetTransparentColor(ColorToBsColor(::ColorToRGB(progressTransparentColor_)));
        g.DrawToBitmap(b, fill.left, fill.top);
    }
    DrawProgressText(b.GetCanvas(), v);
}
