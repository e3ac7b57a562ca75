/*
 * Draws a picture and plays a GIF of several frames with a timer. A change of the picture comes in
 * through OnChange to PictureChanged, which sets the size if asked, arms the timer for the current
 * frame and repaints. When the timer fires, NextFrame sets another frame, and the notice from that
 * leads back to PictureChanged.
 */
#include "platform/components/Image.h"

#include <algorithm>

using namespace win;

TImage::TImage(TComponent* owner) : TGraphicControl(owner), timer_(new TTimer(this))
{
    ControlStyle |= csReplicatable;
    width_ = 105;
    height_ = 105;
    timer_->SetEnabled(false);
    timer_->SetOnTimer([this](TObject*) { NextFrame(); });
    picture_.OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage()
{
    DestroyOwned();
    // picture_ outlives this body; without the handler a late change cannot call into a control
    // half destroyed.
    picture_.OnChange = nullptr;
}

void TImage::SetStretch(bool on)
{
    if (on == stretch_) return;
    stretch_ = on;
    Invalidate();
}

void TImage::SetCenter(bool on)
{
    if (on == center_) return;
    center_ = on;
    Invalidate();
}

void TImage::SetAutoSize(bool on)
{
    if (on == autoSize_) return;
    autoSize_ = on;
    PictureChanged();
}

void TImage::SetAnimate(bool on)
{
    if (on == animate_) return;
    animate_ = on;
    // The count of finished plays starts again, but the GIF keeps the frame it stands on.
    loopsDone_ = 0;
    ScheduleFrame();
}

void TImage::PictureChanged()
{
    if (autoSize_ && picture_.GetWidth() > 0 && picture_.GetHeight() > 0)
        SetBounds(left_, top_, picture_.GetWidth(), picture_.GetHeight());
    ScheduleFrame();
    Invalidate();
}

void TImage::ScheduleFrame()
{
    auto* gif = dynamic_cast<TGIFImage*>(picture_.Graphic());
    if (!animate_ || !gif || gif->FrameCount() < 2) {
        timer_->SetEnabled(false);
        return;
    }
    const int delay = gif->FrameDelay(gif->GetFrame());
    timer_->SetInterval(static_cast<UINT>(delay <= 0 ? 100 : std::max(delay, 20)));
    timer_->SetEnabled(true);
}

void TImage::NextFrame()
{
    auto* gif = dynamic_cast<TGIFImage*>(picture_.Graphic());
    if (!gif || gif->FrameCount() < 2) return;
    int next = gif->GetFrame() + 1;
    if (next >= gif->FrameCount()) {
        // No loop count: once; 0: forever; n: the first play and n repeats.
        ++loopsDone_;
        const int loops = gif->LoopCount();
        // With a loop count of 2, the first two ends give 1 and 2 and start over; the third gives
        // 3 and stops.
        if ((loops < 0 && loopsDone_ >= 1) || (loops > 0 && loopsDone_ > loops)) {
            timer_->SetEnabled(false);
            return;
        }
        next = 0;
    }
    gif->SetFrame(next); // notifies the picture: repaint and the next delay
}

void TImage::Paint()
{
    TGraphic* g = picture_.Graphic();
    if (!g || g->Empty()) return;
    RECT r{0, 0, g->GetWidth(), g->GetHeight()};
    // Stretch wins over centring. A picture 205 wide in a control 105 wide is offset by -50, so it
    // overhangs both sides equally.
    if (stretch_) r = RECT{0, 0, width_, height_};
    else if (center_) OffsetRect(&r, (width_ - g->GetWidth()) / 2, (height_ - g->GetHeight()) / 2);
    Canvas()->StretchDraw(r, g);
}
