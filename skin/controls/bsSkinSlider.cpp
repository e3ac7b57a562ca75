#include "skin/controls/bsSkinSlider.h"

#include "platform/components/Canvas.h"
#include "platform/components/ImageList.h"
#include "platform/components/Timer.h"
#include "platform/win/Gdi.h"
#include "skin/controls/bsSkinButton.h" // the family's timers
#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 6;
constexpr TColor kKey = 0xFF00FF; // the built-in pictures' background

int Nearest(double v) { return int(std::nearbyint(v)); }

// The built-in pictures: the horizontal thumb (two 9 x 17 cells, pointing
// down), the horizontal ruler (10 x 8 groove), the vertical thumb (two
// 19 x 9 cells, pointing right) and the vertical ruler (8 x 10).
void BuiltIn(int index, TBitmap& b)
{
    const bool thumb = index % 2 == 0;
    const bool vertical = index >= 2;
    const int w = thumb ? (vertical ? 38 : 18) : (vertical ? 8 : 10);
    const int h = thumb ? (vertical ? 9 : 17) : (vertical ? 10 : 8);
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    c->Brush()->SetColor(kKey);
    c->FillRect(win::RECT{0, 0, w, h});
    if (thumb) {
        for (int cell = 0; cell < 2; ++cell) {
            const TColor face = cell ? TColor(0xF0E0D0) : TColor(clBtnFace);
            win::RECT r = vertical ? win::RECT{cell * 19, 0, cell * 19 + 15, 8} : win::RECT{cell * 9, 0, cell * 9 + 9, 13};
            c->Brush()->SetColor(clBtnShadow);
            c->FillRect(r);
            c->Brush()->SetColor(face);
            c->FillRect(win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
            // The point towards the ruler.
            for (int k = 0; k < 4; ++k) {
                c->Brush()->SetColor(k == 3 ? TColor(clBtnShadow) : face);
                if (vertical)
                    c->FillRect(win::RECT{r.right + k, 1 + k, r.right + k + 1, 8 - k});
                else
                    c->FillRect(win::RECT{r.left + 1 + k, r.bottom + k, r.right - 1 - k, r.bottom + k + 1});
            }
        }
    } else {
        const win::RECT groove = vertical ? win::RECT{2, 0, 6, h} : win::RECT{0, 2, w, 6};
        c->Brush()->SetColor(clBtnShadow);
        c->FillRect(groove);
        c->Brush()->SetColor(clBtnHighlight);
        if (vertical)
            c->FillRect(win::RECT{5, 0, 6, h});
        else
            c->FillRect(win::RECT{0, 5, w, 6});
    }
    c->Refresh();
}

void ToBs(TBitmap& source, TbsBitmap& dest)
{
    if (source.Empty()) return;
    dest.SetSize(source.GetWidth(), source.GetHeight());
    win::BitBlt(dest.DC(), 0, 0, source.GetWidth(), source.GetHeight(), source.Canvas()->GetHandle(), 0, 0,
                win::SRCCOPY);
}

// dest drawn at (x, y) on target, its bottom-left colour left out.
void DrawKeyed(TbsBitmap& piece, TbsBitmap& target, int x, int y)
{
    if (piece.Empty()) return;
    piece.SetTransparentColor(*piece.GetPixelPtr(0, piece.Height() - 1) & 0xFFFFFFu);
    piece.Transparent = true;
    piece.DrawToBitmap(target, x, y);
}

} // namespace

TbsSkinCustomSlider::TbsSkinCustomSlider(TComponent* owner)
    : TbsSkinControl(owner), ruler_(std::make_unique<TbsBitmap>())
{
    ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks;
    SetTabStop(true);
    SetBounds(GetLeft(), GetTop(), 150, 40);
    for (int i = 0; i < 4; ++i) SetImage(i, nullptr);
    SetSkinDataName("slider");
    constructing_ = false;
    LayoutElements();
}

TbsSkinCustomSlider::~TbsSkinCustomSlider()
{
    OnChange = OnChanged = OnDrawPoints = nullptr;
    StopButtonTimer(timer_);
    DestroyOwned();
}

// ---------------------------------------------------------------- writers

void TbsSkinCustomSlider::SetOrientation(TbsSliderOrientation value)
{
    if (value == orientation_) return;
    orientation_ = value;
    LayoutElements();
}

void TbsSkinCustomSlider::SetOptions(TbsSliderOptions value)
{
    if (value == options_) return;
    options_ = value;
    Invalidate();
}

void TbsSkinCustomSlider::SetRange(int32_t aMin, int32_t aMax)
{
    if (aMin >= aMax && !(ComponentState() & csLoading)) return;
    min_ = aMin;
    max_ = aMax;
    if (!(ComponentState() & csLoading) && aMax < aMin + increment_) increment_ = aMax - aMin;
    if (options_ & soShowPoints) Invalidate();
    SetValue(value_);
}

void TbsSkinCustomSlider::SetIncrement(int32_t value)
{
    if (value <= 0 || value == increment_) return;
    increment_ = value;
    SetValue(value_);
    Invalidate();
}

void TbsSkinCustomSlider::SetValue(int32_t value)
{
    value = std::clamp(value, min_, std::max(min_, max_));
    const int32_t old = value_;
    value_ = value;
    MoveThumb(ValueToOffset(value));
    if (value_ != old) Change();
}

void TbsSkinCustomSlider::SetEdgeSize(int32_t value)
{
    const TBitmap* r = images_[Vertical() ? 3 : 1].get();
    const int length = r ? (Vertical() ? r->GetHeight() : r->GetWidth()) : 0;
    if (2 * value >= length || value == edgeSize_ || value < 0) return;
    edgeSize_ = value;
    LayoutElements();
}

void TbsSkinCustomSlider::SetNumThumbStates(int value)
{
    value = std::clamp(value, 1, 2);
    if (value == numThumbStates_) return;
    numThumbStates_ = value;
    LayoutElements();
}

void TbsSkinCustomSlider::SetTransparent(bool value)
{
    transparent_ = value;
    Invalidate();
}

void TbsSkinCustomSlider::SetImage(int index, const TBitmap* picture)
{
    if (index < 0 || index > 3) return;
    if (!images_[index]) images_[index] = std::make_unique<TBitmap>();
    if (picture) {
        images_[index]->Assign(*picture);
        userImages_ |= 1u << index;
    } else {
        BuiltIn(index, *images_[index]);
        userImages_ &= ~(1u << index);
        if (!(ComponentState() & csLoading)) {
            options_ &= index % 2 == 0 ? ~unsigned(soThumbOpaque) : ~unsigned(soRulerOpaque);
            Invalidate();
        }
    }
    if (!constructing_) LayoutElements();
}

void TbsSkinCustomSlider::SetThumbImageList(TImageList* value)
{
    if (value == thumbImageList_) return;
    if (thumbImageList_) RemoveFreeNotification(thumbImageList_);
    thumbImageList_ = value;
    if (value) FreeNotification(value);
    LayoutElements();
}

void TbsSkinCustomSlider::Notification(TComponent* component, TOperation operation)
{
    TbsSkinControl::Notification(component, operation);
    if (operation != TOperation::opRemove || component != thumbImageList_) return;
    thumbImageList_ = nullptr;
    if (!(ComponentState() & csDestroying)) LayoutElements();
}

// ---------------------------------------------------------------- skin

void TbsSkinCustomSlider::GetSkinData()
{
    TbsSkinControl::GetSkinData();
    picture_ = nullptr;
    if (SkinElementIndex == -1) return;
    const auto* d = dynamic_cast<const TbsDataSkinSlider*>(SkinData()->ControlList[SkinElementIndex].get());
    if (!d) {
        SkinElementIndex = -1;
        return;
    }
    picture_ = SkinData()->GetActivePicture(d->PictureIndex);
    hRulerRect_ = d->HRulerRect;
    hThumbRect_ = d->HThumbRect;
    vRulerRect_ = d->VRulerRect;
    vThumbRect_ = d->VThumbRect;
    skinEdgeSize_ = d->EdgeSize;
    bgColor_ = TColor(d->BGColor);
    pointsColor_ = TColor(d->PointsColor);
}

void TbsSkinCustomSlider::ChangeSkinData() { LayoutElements(); }

bool TbsSkinCustomSlider::SkinThumb() const
{
    return SkinElementIndex != -1 && UseSkinThumb && picture_ && picture_->Handle();
}

// ---------------------------------------------------------------- layout

win::SIZE TbsSkinCustomSlider::ThumbCell() const
{
    if (SkinThumb()) {
        const win::RECT& t = Vertical() ? vThumbRect_ : hThumbRect_;
        return win::SIZE{RectWidth(t) / 2, RectHeight(t)};
    }
    if (thumbImageList_) return win::SIZE{thumbImageList_->GetWidth(), thumbImageList_->GetHeight()};
    return OwnThumbCell();
}

win::SIZE TbsSkinCustomSlider::OwnThumbCell() const
{
    const TBitmap* t = images_[Vertical() ? 2 : 0].get();
    return win::SIZE{t->GetWidth() / numThumbStates_, t->GetHeight()};
}

int TbsSkinCustomSlider::RulerLength() const { return Vertical() ? ruler_->Height() : ruler_->Width(); }

int TbsSkinCustomSlider::RulerSpan() const
{
    const win::SIZE cell = ThumbCell();
    return std::max(0, RulerLength() - (Vertical() ? cell.cy : cell.cx));
}

void TbsSkinCustomSlider::BuildRuler()
{
    const int length = std::max(0, (Vertical() ? GetHeight() : GetWidth()) - 2 * kMargin);
    ruler_ = std::make_unique<TbsBitmap>();
    if (length <= 0) return;
    if (SkinElementIndex != -1 && picture_ && picture_->Handle()) {
        const win::RECT& r = Vertical() ? vRulerRect_ : hRulerRect_;
        if (IsNullRect(r)) return;
        TbsBitmapDC src(picture_->Handle());
        if (Vertical())
            BuildVStripImage(skinEdgeSize_, skinEdgeSize_, *ruler_, src, r, RectWidth(r), length, false);
        else
            BuildHStripImage(skinEdgeSize_, skinEdgeSize_, *ruler_, src, r, length, RectHeight(r), false);
        return;
    }
    TbsBitmap pic;
    ToBs(*images_[Vertical() ? 3 : 1], pic);
    const int plen = Vertical() ? pic.Height() : pic.Width();
    const int thick = Vertical() ? pic.Width() : pic.Height();
    if (plen <= 0 || thick <= 0) return;
    const int e = std::clamp(edgeSize_, 0, (plen - 1) / 2);
    Vertical() ? ruler_->SetSize(thick, length) : ruler_->SetSize(length, thick);
    const int step = std::max(1, plen - 2 * e);
    const int inner = std::max(0, length - 2 * e);
    const int n = inner / step, rest = inner % step;
    // The picture's ends stay, its middle repeats.
    auto piece = [&](int from, int len, int at) {
        if (len <= 0) return;
        const win::RECT src = Vertical() ? win::RECT{0, from, thick, from + len} : win::RECT{from, 0, from + len, thick};
        Vertical() ? pic.DrawRectToBitmap(*ruler_, 0, at, src) : pic.DrawRectToBitmap(*ruler_, at, 0, src);
    };
    piece(0, std::min(plen - e, length), 0);
    for (int i = 1; i < n; ++i) piece(e, step, e + i * step);
    if (n >= 1) piece(plen - e - rest, e + rest, e + n * step);
}

void TbsSkinCustomSlider::LayoutElements()
{
    if (constructing_) return;
    GetSkinData();
    const int v = value_;
    BuildRuler();
    const win::SIZE cell = ThumbCell();
    const int rw = ruler_->Width(), rh = ruler_->Height();
    if (!Vertical()) {
        if (cell.cy > rh) {
            thumbBounds_ = {kMargin, kMargin, kMargin + cell.cx, kMargin + cell.cy};
            rulerPos_ = {kMargin, kMargin + (cell.cy - rh) / 2};
            pointsRect_ = {rulerPos_.x, kMargin + cell.cy + 1, rulerPos_.x + rw, GetHeight() - 1};
        } else {
            rulerPos_ = {kMargin, kMargin};
            thumbBounds_ = {kMargin, kMargin + (rh - cell.cy) / 2, kMargin + cell.cx, kMargin + (rh - cell.cy) / 2 + cell.cy};
            pointsRect_ = {rulerPos_.x, kMargin + rh + 1, rulerPos_.x + rw, GetHeight() - 1};
        }
    } else {
        if (cell.cx > rw) {
            thumbBounds_ = {kMargin, kMargin, kMargin + cell.cx, kMargin + cell.cy};
            rulerPos_ = {kMargin + (cell.cx - rw) / 2, kMargin};
            pointsRect_ = {kMargin + cell.cx + 1, rulerPos_.y, GetWidth() - 1, rulerPos_.y + rh};
        } else {
            rulerPos_ = {kMargin, kMargin};
            thumbBounds_ = {kMargin + (rw - cell.cx) / 2, kMargin, kMargin + (rw - cell.cx) / 2 + cell.cx, kMargin + cell.cy};
            pointsRect_ = {kMargin + rw + 1, rulerPos_.y, GetWidth() - 1, rulerPos_.y + rh};
        }
    }
    SetValue(v);
    Invalidate();
}

// ---------------------------------------------------------------- values

int TbsSkinCustomSlider::ValueToOffset(int v) const
{
    const int s = RulerSpan();
    const int x = max_ > min_ ? Nearest(double(s) * double(v - min_) / double(max_ - min_)) : 0;
    if (!Vertical()) return kMargin + x;
    return std::max(kMargin, GetHeight() - kMargin - x - ThumbCell().cy);
}

int TbsSkinCustomSlider::OffsetToValue(int p) const
{
    const int s = RulerSpan();
    if (s <= 0 || max_ <= min_) return value_;
    const int c = Vertical() ? GetHeight() - p - ThumbCell().cy - kMargin : p - kMargin;
    const double x = double(c) * double(max_ - min_) / double(s);
    int v = Nearest(x);
    if (!(options_ & soSmooth)) v = increment_ * Nearest(double(v) / double(increment_));
    return std::min(std::max(v, 0) + min_, max_);
}

int TbsSkinCustomSlider::SnapThumb(int p) const
{
    const int s = RulerSpan();
    const int b = kMargin;
    p = std::clamp(p, b, b + s);
    p = ValueToOffset(OffsetToValue(p));
    return std::min(p, Vertical() ? std::max(b, GetHeight() - kMargin - ThumbCell().cy) : b + s);
}

void TbsSkinCustomSlider::MoveThumb(int p)
{
    const int old = value_;
    if (RulerSpan() <= 0 && sliding_) return;
    const int np = sliding_ ? SnapThumb(p) : p;
    Invalidate(); // old and new places are both inside the control
    const win::SIZE cell = ThumbCell();
    if (Vertical())
        thumbBounds_ = {thumbBounds_.left, np, thumbBounds_.left + cell.cx, np + cell.cy};
    else
        thumbBounds_ = {np, thumbBounds_.top, np + cell.cx, thumbBounds_.top + cell.cy};
    if (sliding_) {
        value_ = OffsetToValue(np);
        if (value_ != old) Change();
    }
}

void TbsSkinCustomSlider::Change()
{
    if (OnChange) OnChange(this);
}

void TbsSkinCustomSlider::Changed()
{
    if (OnChanged) OnChanged(this);
}

// ---------------------------------------------------------------- mouse and keys

void TbsSkinCustomSlider::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft || (shift & ssDouble)) return;
    if (CanFocus()) SetFocus();
    const win::POINT p{x, y};
    if (IsPointInRect(thumbBounds_, p) && p.x < thumbBounds_.right && p.y < thumbBounds_.bottom) {
        if (!CanChangeValue()) return;
        sliding_ = thumbDown_ = true;
        hitOffset_ = Vertical() ? y - thumbBounds_.top : x - thumbBounds_.left;
        Repaint();
        return;
    }
    win::RECT ruler{rulerPos_.x, rulerPos_.y, rulerPos_.x + ruler_->Width(), rulerPos_.y + ruler_->Height()};
    if (Vertical()) {
        ruler.left -= 3;
        ruler.right += 3;
    } else {
        ruler.top -= 3;
        ruler.bottom += 3;
    }
    if (x >= ruler.left && x < ruler.right && y >= ruler.top && y < ruler.bottom && CanChangeValue()) {
        tracking_ = true;
        mousePos_ = p;
        pressDirection_ = HitDirection(x, y);
        RulerStep();
    }
}

void TbsSkinCustomSlider::MouseMove(TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseMove(shift, x, y);
    if (sliding_ && (shift & ssLeft))
        MoveThumb((Vertical() ? y : x) - hitOffset_);
    else if (tracking_)
        mousePos_ = win::POINT{x, y};
}

void TbsSkinCustomSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    StopTracking();
    if (sliding_ && button == TMouseButton::mbLeft) {
        sliding_ = thumbDown_ = false;
        Repaint();
        Changed();
    }
    TbsSkinControl::MouseUp(button, shift, x, y);
}

int TbsSkinCustomSlider::HitDirection(int x, int y) const
{
    if (!Vertical()) return x < thumbBounds_.left ? 4 : x >= thumbBounds_.right ? 3 : 0;
    return y < thumbBounds_.top ? 3 : y >= thumbBounds_.bottom ? 4 : 0;
}

void TbsSkinCustomSlider::RulerStep()
{
    if (HitDirection(mousePos_.x, mousePos_.y) != pressDirection_) return;
    StepValue(pressDirection_);
    if (!ButtonTimerRunning(timer_)) RestartButtonTimer(timer_, this, 400, [this](TObject*) { RulerStep(); });
}

void TbsSkinCustomSlider::StopTracking()
{
    if (!tracking_) return;
    StopButtonTimer(timer_);
    tracking_ = false;
    Changed();
}

void TbsSkinCustomSlider::StepValue(int kind)
{
    int v = value_;
    const int rel = value_ - min_;
    switch (kind) {
    case 1: v = min_; break;
    case 2: v = max_; break;
    // The next grid value above or below, the grid counted from MinValue.
    case 3: v = min_ + increment_ * (rel / increment_ + 1); break;
    case 4: v = min_ + increment_ * ((rel + increment_ - 1) / increment_ - 1); break;
    default: return;
    }
    v = std::clamp(v, min_, max_);
    if (v != value_) SetValue(v);
}

void TbsSkinCustomSlider::KeyDown(win::WORD& key, TShiftState shift)
{
    int kind = 0;
    if ((shift & (ssShift | ssCtrl | ssAlt)) == 0) {
        if (key == win::VK_HOME) kind = 1;
        else if (key == win::VK_END) kind = 2;
        else if (!Vertical() && key == win::VK_LEFT) kind = 4;
        else if (!Vertical() && key == win::VK_RIGHT) kind = 3;
        else if (Vertical() && key == win::VK_UP) kind = 3;
        else if (Vertical() && key == win::VK_DOWN) kind = 4;
    }
    if (kind && CanChangeValue()) {
        key = 0;
        StepValue(kind);
        Changed();
    }
    TbsSkinControl::KeyDown(key, shift);
}

void TbsSkinCustomSlider::Resize()
{
    TbsSkinControl::Resize();
    LayoutElements();
}

// ---------------------------------------------------------------- painting

void TbsSkinCustomSlider::DrawPoints(int step, int smallSize, int bigSize)
{
    const win::HDC dc = Canvas()->GetHandle();
    const int s = RulerSpan();
    if (step <= 0 || max_ <= min_) return;
    int m = 0, l = s;
    for (int h = 1;; ++h) {
        m = Nearest(double(max_ - min_) / double(step * h));
        l = m + 1 <= 1 ? s : s / m;
        if (l >= 4 || l >= s) {
            step *= h;
            break;
        }
    }
    const win::COLORREF color = ColorToRGB(SkinElementIndex != -1 ? pointsColor_ : TColor(clWindowText));
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, color);
    const win::HGDIOBJ old = win::SelectObject(dc, pen);
    const win::SIZE cell = SkinThumb() ? ThumbCell() : OwnThumbCell();
    for (int i = 0; i <= m; ++i) {
        const int v = i == m ? max_ : min_ + step * i;
        const int len = (v == min_ || v == max_) ? bigSize : smallSize;
        const int o = ValueToOffset(v);
        if (!Vertical()) {
            win::MoveToEx(dc, o + cell.cx / 2, pointsRect_.top, nullptr);
            win::LineTo(dc, o + cell.cx / 2, pointsRect_.top + len);
        } else {
            win::MoveToEx(dc, pointsRect_.left, o + cell.cy / 2, nullptr);
            win::LineTo(dc, pointsRect_.left + len, o + cell.cy / 2);
        }
    }
    win::SelectObject(dc, old);
    win::DeleteObject(pen);
}

void TbsSkinCustomSlider::DrawThumb(TbsBitmap& b)
{
    const bool active = thumbDown_ || !GetEnabled();
    const win::SIZE cell = ThumbCell();
    TbsBitmap piece;
    if (SkinThumb()) {
        const win::RECT& t = Vertical() ? vThumbRect_ : hThumbRect_;
        const win::RECT src{t.left + (active ? cell.cx : 0), t.top, t.left + (active ? 2 * cell.cx : cell.cx), t.bottom};
        CopyPictureArea(piece, *picture_, src);
        DrawKeyed(piece, b, thumbBounds_.left, thumbBounds_.top);
        return;
    }
    if (thumbImageList_) {
        const int index = active ? ThumbActiveImageIndex : ThumbImageIndex;
        if (index >= 0 && index < thumbImageList_->Count()) {
            TCanvas* c = b.GetCanvas();
            thumbImageList_->Draw(c, thumbBounds_.left, thumbBounds_.top, index);
            c->Refresh();
        }
        return;
    }
    TbsBitmap pic;
    ToBs(*images_[Vertical() ? 2 : 0], pic);
    const int x0 = numThumbStates_ == 2 && active ? cell.cx : 0;
    piece.SetSize(cell.cx, cell.cy);
    pic.DrawRectToBitmap(piece, 0, 0, win::RECT{x0, 0, x0 + cell.cx, cell.cy});
    if (options_ & soThumbOpaque)
        piece.DrawToBitmap(b, thumbBounds_.left, thumbBounds_.top);
    else
        DrawKeyed(piece, b, thumbBounds_.left, thumbBounds_.top);
}

void TbsSkinCustomSlider::Paint()
{
    GetSkinData();
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return;
    TbsBitmap b;
    b.SetSize(w, h);
    if (transparent_) {
        PaintParentInto(this, b.DC());
    } else {
        TCanvas* c = b.GetCanvas();
        c->Brush()->SetColor(SkinElementIndex != -1 ? bgColor_ : GetColor());
        c->FillRect(win::RECT{0, 0, w, h});
        c->Refresh();
    }
    if (ruler_->Width() > 0) {
        TbsBitmap r;
        r.Assign(*ruler_);
        if (SkinElementIndex == -1 && (options_ & soRulerOpaque))
            r.DrawToBitmap(b, rulerPos_.x, rulerPos_.y);
        else
            DrawKeyed(r, b, rulerPos_.x, rulerPos_.y);
    }
    if ((options_ & soShowFocus) && HandleAllocated() && Focused() && !Designing()) {
        const TbsSkinData* data = SkinData();
        const win::HBRUSH brush = win::CreateSolidBrush(
            ColorToRGB(SkinElementIndex != -1 && data ? TColor(data->SkinColors.CBtnText) : TColor(clBtnText)));
        const win::HGDIOBJ old = win::SelectObject(b.DC(), brush);
        DrawSkinFocusRect(b.DC(), win::RECT{2, 2, w - 2, h - 2});
        win::SelectObject(b.DC(), old);
        win::DeleteObject(brush);
    }
    DrawThumb(b);
    const win::HDC dc = Canvas()->GetHandle();
    b.DrawToDC(dc, 0, 0);
    if (options_ & soShowPoints) {
        if (OnDrawPoints)
            OnDrawPoints(this);
        else
            DrawPoints(increment_, 3, 5);
    }
}

void TbsSkinCustomSlider::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case win::WM_GETDLGCODE: m.Result = win::DLGC_WANTARROWS; return;
    case BSM_PARENTBACKGROUNDCHANGED:
        if (transparent_) Repaint();
        return;
    case win::WM_MOVE:
        TbsSkinControl::Dispatch(m);
        if (transparent_) Invalidate();
        return;
    case CM_ENABLEDCHANGED:
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
        TbsSkinControl::Dispatch(m);
        Invalidate();
        return;
    default: TbsSkinControl::Dispatch(m);
    }
}
