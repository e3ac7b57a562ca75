#pragma once
// TScrollingWinControl: a windowed control whose children can be scrolled.
// Each scroll bar keeps a Range (the extent of the content, in pixels) and a
// Position (how far the content is scrolled, 0 .. Range - client size).
// Changing the position moves every child by the difference. With
// AutoScroll the ranges follow the children's extent. The scroll messages
// of the window's own bars (WM_HSCROLL / WM_VSCROLL without a control) move
// by Increment per line and by the client size per page.

#include "platform/components/WinControl.h"

class TScrollingWinControl;

enum class TScrollBarKind { sbHorizontal, sbVertical };

class TControlScrollBar {
public:
    TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind) : control_(control), kind_(kind) {}
    int GetRange() const { return range_; }
    void SetRange(int range);
    int GetPosition() const { return position_; }
    void SetPosition(int position); // clamped to 0 .. Range - client size
    int Increment = 8;
    bool Visible = true;
    // Whether the content is larger than the client area in this direction.
    bool IsScrollBarVisible() const;

private:
    friend class TScrollingWinControl;
    int ClientSize() const;
    TScrollingWinControl* control_;
    TScrollBarKind kind_;
    int range_ = 0;
    int position_ = 0;
};

class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* owner);
    const char* ClassName() const override { return "TScrollingWinControl"; }

    TControlScrollBar* HorzScrollBar() { return &horz_; }
    TControlScrollBar* VertScrollBar() { return &vert_; }
    bool GetAutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool on);
    // Moves every child by (dx, dy).
    void ScrollBy(int dx, int dy);
    // Scrolls so that the control is inside the client area.
    void ScrollInView(TControl* control);

    void Dispatch(TMessage& message) override;

protected:
    void AlignControls(TControl* control, win::RECT& rect) override;
    void UpdateScrollRanges();

private:
    void Scroll(TControlScrollBar& bar, win::WORD code, int thumb);
    TControlScrollBar horz_{this, TScrollBarKind::sbHorizontal};
    TControlScrollBar vert_{this, TScrollBarKind::sbVertical};
    bool autoScroll_ = false;
    bool updating_ = false;
};
