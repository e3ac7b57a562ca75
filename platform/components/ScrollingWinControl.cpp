/*
 * Scrolls by moving the child controls themselves. A TControlScrollBar holds range and position
 * for one direction, and a change of position calls back into ScrollBy with the difference. Scroll
 * messages and ScrollInView both go through SetPosition, which does the clamping. With AutoScroll
 * on, each alignment pass measures the children again and sets both ranges.
 */
#include "platform/components/ScrollingWinControl.h"

#include "platform/win/controls/Controls.h"

#include <algorithm>

using namespace win;

int TControlScrollBar::ClientSize() const
{
    const RECT c = control_->GetClientRect();
    return kind_ == TScrollBarKind::sbHorizontal ? RectW(c) : RectH(c);
}

bool TControlScrollBar::IsScrollBarVisible() const { return Visible && range_ > ClientSize(); }

void TControlScrollBar::SetRange(int range)
{
    range_ = std::max(range, 0);
    // Setting the same position again clamps it to the new range, so content that shrank is pulled
    // back into view.
    SetPosition(position_);
}

void TControlScrollBar::SetPosition(int position)
{
    position = std::clamp(position, 0, std::max(range_ - ClientSize(), 0));
    if (position == position_) return;
    // Children move against the scroll direction: going from 0 to 30 gives -30, which shifts them
    // left or up. ScrollBy does not touch position_, so the two have to change together here.
    const int delta = position_ - position;
    position_ = position;
    if (kind_ == TScrollBarKind::sbHorizontal) control_->ScrollBy(delta, 0);
    else control_->ScrollBy(0, delta);
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner)
{
    ControlStyle |= csAcceptsControls;
}

void TScrollingWinControl::SetAutoScroll(bool on)
{
    if (on == autoScroll_) return;
    autoScroll_ = on;
    UpdateScrollRanges();
}

void TScrollingWinControl::ScrollBy(int dx, int dy)
{
    if (!dx && !dy) return;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Aligned children are placed by the alignment and do not scroll. Hidden ones without
        // alignment do move, so they are in the right place when shown.
        if (c->GetAlign() != TAlign::alNone) continue;
        c->SetBounds(c->GetLeft() + dx, c->GetTop() + dy, c->GetWidth(), c->GetHeight());
    }
    EnableAlign();
    Invalidate();
}

void TScrollingWinControl::ScrollInView(TControl* control)
{
    if (!control || control->Parent() != this) return;
    const RECT c = GetClientRect();
    // A child's left edge is relative to the scrolled view. At position 0 with a client width of
    // 200, a child at 250 that is 50 wide gives 0 + 250 + 50 - 200 = 100, which puts its right
    // edge on the client edge.
    if (control->GetLeft() < 0) horz_.SetPosition(horz_.position_ + control->GetLeft());
    else if (control->GetLeft() + control->GetWidth() > RectW(c))
        horz_.SetPosition(horz_.position_ + control->GetLeft() + control->GetWidth() - RectW(c));
    if (control->GetTop() < 0) vert_.SetPosition(vert_.position_ + control->GetTop());
    else if (control->GetTop() + control->GetHeight() > RectH(c))
        vert_.SetPosition(vert_.position_ + control->GetTop() + control->GetHeight() - RectH(c));
}

void TScrollingWinControl::UpdateScrollRanges()
{
    // SetRange may move children, and a realignment caused by that would come back here; updating_
    // stops the nested call.
    if (!autoScroll_ || updating_) return;
    updating_ = true;
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->GetVisible() || c->GetAlign() != TAlign::alNone) continue;
        // Adding the position undoes the scrolling: a child 100 wide at -30 with position 30 still
        // ends at 100. Without it the range would shrink as the user scrolls.
        right = std::max(right, c->GetLeft() + c->GetWidth() + horz_.position_);
        bottom = std::max(bottom, c->GetTop() + c->GetHeight() + vert_.position_);
    }
    horz_.SetRange(right);
    vert_.SetRange(bottom);
    updating_ = false;
}

void TScrollingWinControl::AlignControls(TControl* control, RECT& rect)
{
    TWinControl::AlignControls(control, rect);
    UpdateScrollRanges();
}

void TScrollingWinControl::Scroll(TControlScrollBar& bar, WORD code, int thumb)
{
    // At least one pixel, so paging still moves when the client area is empty.
    const int page = std::max(bar.ClientSize(), 1);
    switch (code) {
    case SB_LINEUP: bar.SetPosition(bar.position_ - bar.Increment); break;
    case SB_LINEDOWN: bar.SetPosition(bar.position_ + bar.Increment); break;
    case SB_PAGEUP: bar.SetPosition(bar.position_ - page); break;
    case SB_PAGEDOWN: bar.SetPosition(bar.position_ + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: bar.SetPosition(thumb); break;
    // SetPosition cuts the full range down to the last valid position.
    case SB_TOP: bar.SetPosition(0); break;
    case SB_BOTTOM: bar.SetPosition(bar.range_); break;
    default: break;
    }
}

void TScrollingWinControl::Dispatch(TMessage& m)
{
    // A nonzero LParam names a separate scroll bar control, whose messages go on to the base
    // class.
    if ((m.Msg == WM_HSCROLL || m.Msg == WM_VSCROLL) && !m.LParam) {
        Scroll(m.Msg == WM_HSCROLL ? horz_ : vert_, LOWORD(m.WParam), static_cast<int16_t>(HIWORD(m.WParam)));
        return;
    }
    TWinControl::Dispatch(m);
}
