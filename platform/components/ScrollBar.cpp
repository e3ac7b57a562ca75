/*
 * Keeps range, page size and position in fields and mirrors them to the "SCROLLBAR" window. A user
 * action arrives in Dispatch, is turned into a wanted position, offered to OnScroll and then
 * stored through SetPosition. Every position change ends in SetParams, which clamps it, updates
 * the window and then raises OnChange.
 */
#include "platform/components/ScrollBar.h"

#include "platform/win/controls/Controls.h"

#include <algorithm>

using namespace win;

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner)
{
    ControlStyle = csDoubleClicks;
    width_ = 121;
    height_ = 17;
    SetTabStop(true);
}

void TScrollBar::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "SCROLLBAR");
    p.Style |= kind_ == TScrollBarKind::sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd()
{
    // UpdateBar does nothing without a handle, so values set earlier reach the window only here.
    TWinControl::CreateWnd();
    UpdateBar();
}

void TScrollBar::SetKind(TScrollBarKind kind)
{
    if (kind == kind_) return;
    kind_ = kind;
    // Turning the bar swaps its sides, 121 x 17 becoming 17 x 121. While loading, the size is left
    // as it is.
    if (!(ComponentState() & csLoading)) SetBounds(left_, top_, height_, width_);
    // The direction is a window style set in CreateParams, so the window has to be made again.
    if (HandleAllocated()) RecreateWnd();
}

int TScrollBar::LastPosition() const
{
    // With range 0 .. 100 and a page of 10 the last position is 91, where the page covers 91 ..
    // 100. A page larger than the range leaves only min_.
    return pageSize_ > 0 ? std::max(min_, max_ - pageSize_ + 1) : max_;
}

void TScrollBar::SetPageSize(int v)
{
    pageSize_ = std::max(0, v);
    SetParams(position_, min_, max_);
    // SetParams skips the window when range and position stay the same, so a new page size alone
    // has to be sent here.
    UpdateBar();
}

void TScrollBar::SetParams(int position, int min, int max)
{
    if (max < min) throw EInvalidOperation("Scroll bar property out of range");
    const bool rangeChanged = min != min_ || max != max_;
    min_ = min;
    max_ = max;
    position = std::clamp(position, min_, LastPosition());
    const bool changed = position != position_;
    position_ = position;
    if (rangeChanged || changed) UpdateBar();
    if (changed) Change();
}

void TScrollBar::UpdateBar()
{
    if (!HandleAllocated()) return;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = min_;
    si.nMax = max_;
    si.nPage = static_cast<UINT>(pageSize_);
    si.nPos = position_;
    SendMessage(Handle(), SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
}

void TScrollBar::Change()
{
    if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int& pos)
{
    if (OnScroll) OnScroll(this, code, pos);
}

void TScrollBar::Dispatch(TMessage& m)
{
    if (m.Msg == CN_HSCROLL || m.Msg == CN_VSCROLL) {
        const WORD code = LOWORD(m.WParam);
        int pos = position_;
        TScrollCode sc = TScrollCode::scEndScroll;
        switch (code) {
        case SB_LINEUP: sc = TScrollCode::scLineUp; pos -= SmallChange; break;
        case SB_LINEDOWN: sc = TScrollCode::scLineDown; pos += SmallChange; break;
        case SB_PAGEUP: sc = TScrollCode::scPageUp; pos -= LargeChange; break;
        case SB_PAGEDOWN: sc = TScrollCode::scPageDown; pos += LargeChange; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            // The thumb position is asked from the window because the scroll message itself
            // carries only 16 bits of it.
            SCROLLINFO si;
            si.fMask = SIF_TRACKPOS;
            SendMessage(Handle(), SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
            sc = code == SB_THUMBTRACK ? TScrollCode::scTrack : TScrollCode::scPosition;
            pos = si.nTrackPos;
            break;
        }
        case SB_TOP: sc = TScrollCode::scTop; pos = min_; break;
        case SB_BOTTOM: sc = TScrollCode::scBottom; pos = max_; break;
        default: break;
        }
        // OnScroll receives a position already in range. Whatever the handler writes into pos is
        // clamped again by SetPosition, and putting the current position back cancels the move.
        pos = std::clamp(pos, min_, LastPosition());
        Scroll(sc, pos);
        SetPosition(pos);
        return;
    }
    TWinControl::Dispatch(m);
}
