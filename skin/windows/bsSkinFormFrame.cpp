// Frame geometry of TbsSkinForm: the skin's frame fitted to the current
// size, the non-client margins, the track limits, the placement of the
// frame objects, the hit-test codes and the window region from the mask.

#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinCaptionObject.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinAnimateObject.h"
#include "skin/windows/bsSkinStdButtonObject.h"

#include <algorithm>

namespace {

// PtInRect counts the left and top edges but not the right and bottom ones: {0, 0, 10, 10} holds
// (9, 9) and not (10, 10).
bool InRect(const win::RECT& r, win::POINT p) { return win::PtInRect(&r, p); }

// These are the buttons that LayoutObjects packs side by side. Their SkinRect lies in another
// picture than the frame's, so it gives them a size but no position.
bool InButtonsRow(TbsActiveSkinObject* o)
{
    const bool button = dynamic_cast<TbsSkinStdButtonObject*>(o) || dynamic_cast<TbsSkinAnimateObject*>(o);
    return button && o->Visible && o->SkinRectInAPicture;
}

// Objects of other kinds give -1, so callers can compare commands without testing the class first.
int CommandOf(TbsActiveSkinObject* o)
{
    if (auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o)) return b->Command;
    if (auto* a = dynamic_cast<TbsSkinAnimateObject*>(o)) return a->Command;
    return -1;
}

// Gives the corner points in the coordinates of the unstretched skin picture, the source side when
// the border masks are fitted to the frame.
TbsFramePoints SkinPoints(const TbsSkinData& s, const win::RECT& client)
{
    return TbsFramePoints{s.LeftTopPoint, s.RightTopPoint, s.LeftBottomPoint, s.RightBottomPoint, client};
}

} // namespace

// Used where no skin is loaded. Callers add the 3 pixel border themselves, so the client area
// begins at 19 + 3 = 22, or at 15 + 3 = 18 in a tool window.
int TbsSkinForm::DefaultCaptionHeight() const
{
    const TFormBorderStyle b = form_->GetBorderStyle();
    return b == TFormBorderStyle::bsToolWindow || b == TFormBorderStyle::bsSizeToolWin ? 15 : 19;
}

int TbsSkinForm::DefaultButtonSize() const
{
    const TFormBorderStyle b = form_->GetBorderStyle();
    return b == TFormBorderStyle::bsToolWindow || b == TFormBorderStyle::bsSizeToolWin ? 13 : 17;
}

bool TbsSkinForm::CanResizeForm() const
{
    const TFormBorderStyle b = form_->GetBorderStyle();
    return AlwaysResize || b == TFormBorderStyle::bsSizeable || b == TFormBorderStyle::bsSizeToolWin;
}

// Carries the skin's geometry over to the current frame size: what belongs to the right edge moves
// by dx, what belongs to the bottom by dy. With a picture 200 wide and a frame 500 wide dx is 300,
// so a right top point at x 180 lands at 480. Without a skin the earlier values stay as they are.
void TbsSkinForm::CalcFrameMetrics()
{
    if (!skinData_ || skinData_->Empty) return;
    const TbsSkinData& s = *skinData_;
    // Only a zero size is filled in from the form; a size already set is used as it stands, even
    // when the form has changed since.
    if (FrameWidth == 0) FrameWidth = form_->GetWidth();
    if (FrameHeight == 0) FrameHeight = form_->GetHeight();
    const int pw = s.Picture.Width(), ph = s.Picture.Height();
    const int dx = FrameWidth - pw, dy = FrameHeight - ph;
    FramePoints[0] = s.LeftTopPoint;
    FramePoints[1] = win::POINT{s.RightTopPoint.x + dx, s.RightTopPoint.y};
    FramePoints[2] = win::POINT{s.LeftBottomPoint.x, s.LeftBottomPoint.y + dy};
    FramePoints[3] = win::POINT{s.RightBottomPoint.x + dx, s.RightBottomPoint.y + dy};
    FrameClientRect = win::RECT{s.ClientRect.left, s.ClientRect.top, s.ClientRect.right + dx, s.ClientRect.bottom + dy};
    CaptionRowRect = s.CaptionRect;
    // A null rectangle has to stay null, because LayoutObjects tests for it when it chooses the
    // row for the buttons.
    if (!IsNullRect(CaptionRowRect)) CaptionRowRect.right += dx;
    ButtonsRowRect = s.ButtonsRect;
    // A row that starts in the right half of the picture follows the right edge, one in the left
    // half stays put. With a picture 200 wide, a left of 150 moves by dx and a left of 100 does
    // not.
    if (!IsNullRect(ButtonsRowRect) && ButtonsRowRect.left > pw / 2) win::OffsetRect(&ButtonsRowRect, dx, 0);
    ButtonsOffset = s.ButtonsOffset;
    ButtonsInLeft = s.ButtonsInLeft;
    HitTestPoints[0] = s.HitTestLeftTopPoint;
    HitTestPoints[1] = win::POINT{s.HitTestRightTopPoint.x + dx, s.HitTestRightTopPoint.y};
    HitTestPoints[2] = win::POINT{s.HitTestLeftBottomPoint.x, s.HitTestLeftBottomPoint.y + dy};
    HitTestPoints[3] = win::POINT{s.HitTestRightBottomPoint.x + dx, s.HitTestRightBottomPoint.y + dy};
    MaskRect = win::RECT{s.MaskRectArea.left, s.MaskRectArea.top, s.MaskRectArea.right + dx, s.MaskRectArea.bottom + dy};
}

// Shrinks r from the window's rectangle to its client rectangle. A form without border, a
// maximised MDI child and a full layered border keep r whole, and only the layered case returns 1.
win::LRESULT TbsSkinForm::CalcNonClient(win::RECT& r)
{
    win::LRESULT result = 0;
    const bool none = form_->GetBorderStyle() == TFormBorderStyle::bsNone;
    if (IsMaximizedMDIChild() || none) {
        // the whole window is client
    } else if (!skinData_ || skinData_->Empty) {
        r.left += 3;
        r.top += DefaultCaptionHeight() + 3;
        r.right -= 3;
        r.bottom -= 3;
    } else if (LayeredBorderApplies() && LayeredBorderFullBorder()) {
        CalcFrameMetrics();
        result = 1;
    } else {
        CalcFrameMetrics();
        const TbsSkinData& s = *skinData_;
        r.left += s.ClientRect.left;
        r.top += s.ClientRect.top;
        // The margins keep the skin's own width at every window size: a picture 200 wide with its
        // client area ending at 194 always leaves 6 pixels on the right.
        r.right -= s.Picture.Width() - s.ClientRect.right;
        r.bottom -= s.Picture.Height() - s.ClientRect.bottom;
    }
    // A window smaller than its margins ends up with an empty client area instead of an inverted
    // rectangle.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return result;
}

// Without a skin a MinWidth that is not set gives 120. With one, MinWidth is the floor, then the
// skin's FormMinWidth counts, and failing that the picture's width: for a picture of 200 and a
// MinWidth of 150, a FormMinWidth of 120 gives 150 and one of 0 gives 200.
int TbsSkinForm::GetMinWidth()
{
    if (!skinData_ || skinData_->Empty) return MinWidth > 0 ? MinWidth : 120;
    const int pw = skinData_->Picture.Width();
    if (pw < MinWidth) return MinWidth;
    if (skinData_->FormMinWidth > 0) return skinData_->FormMinWidth >= MinWidth ? skinData_->FormMinWidth : MinWidth;
    return pw;
}

// In each case the skin's or default height must reach MinHeight, except when the form is rolled
// up: then MinHeight is ignored so that the form can shrink to its caption.
int TbsSkinForm::GetMinHeight()
{
    if (!skinData_ || skinData_->Empty) {
        const int h = DefaultCaptionHeight() + 6;
        return h >= MinHeight || rolledUp_ ? h : MinHeight;
    }
    const TbsSkinData& s = *skinData_;
    // This is the top and bottom border together: a picture 100 high with a client area of 70
    // leaves 30.
    const int captionOnly = s.Picture.Height() - RectHeight(s.ClientRect);
    if (LayeredBorderApplies() && LayeredBorderFullBorder()) return captionOnly >= MinHeight || rolledUp_ ? 10 : MinHeight;
    if (s.FormMinHeight != 0) return s.FormMinHeight >= MinHeight || rolledUp_ ? s.FormMinHeight : MinHeight;
    return captionOnly >= MinHeight || rolledUp_ ? captionOnly : MinHeight;
}

// Zero means that no limit was set, and the monitor's area is the limit. A form that has no window
// yet asks with a zero handle, so that no window is created just to answer.
int TbsSkinForm::GetMaxWidth()
{
    if (MaxWidth != 0) return MaxWidth;
    win::RECT r{};
    GetMonitorArea(form_->HandleAllocated() ? form_->Handle() : 0, !MaximizeOnFullScreen, r);
    return RectWidth(r);
}

int TbsSkinForm::GetMaxHeight()
{
    if (MaxHeight != 0) return MaxHeight;
    win::RECT r{};
    GetMonitorArea(form_->HandleAllocated() ? form_->Handle() : 0, !MaximizeOnFullScreen, r);
    return RectHeight(r);
}

// Maps a rectangle from skin picture coordinates to the frame. One that lies within a corner moves
// with that corner, one that spans two corners stretches between them, and one that fits neither
// case comes back unchanged. With dx 300, a button at 150 to 190 in the top right corner goes to
// 450 to 490, while a caption from 20 to 180 along the top becomes 20 to 480.
win::RECT TbsSkinForm::CalcObjectRect(win::RECT r) const
{
    if (!skinData_ || skinData_->Empty) return r;
    const TbsSkinData& s = *skinData_;
    const int pw = s.Picture.Width(), ph = s.Picture.Height();
    const int dx = FrameWidth - pw, dy = FrameHeight - ph;
    const win::RECT tl{0, 0, s.LeftTopPoint.x, s.LeftTopPoint.y};
    const win::RECT tr{s.RightTopPoint.x, 0, pw, s.RightTopPoint.y};
    const win::RECT bl{0, s.LeftBottomPoint.y, s.LeftBottomPoint.x, ph};
    const win::RECT br{s.RightBottomPoint.x, s.RightBottomPoint.y, pw, ph};
    if (RectInRect(r, tl)) return r;
    if (RectInRect(r, tr)) {
        win::OffsetRect(&r, dx, 0);
        return r;
    }
    if (RectInRect(r, bl)) {
        win::OffsetRect(&r, 0, dy);
        return r;
    }
    if (RectInRect(r, br)) {
        win::OffsetRect(&r, dx, dy);
        return r;
    }
    // No single corner holds the rectangle, so the corners holding its two opposite points tell
    // which edges it runs along.
    const win::POINT a{r.left, r.top}, b{r.right, r.bottom};
    if (InRect(tl, a) && InRect(br, b)) {
        r.right += dx;
        r.bottom += dy;
    } else if (InRect(tl, a) && InRect(tr, b)) {
        r.right += dx;
    } else if (InRect(bl, a) && InRect(br, b)) {
        // A strip along the bottom both widens and moves down with the bottom edge.
        r.right += dx;
        win::OffsetRect(&r, 0, dy);
    } else if (InRect(tl, a) && InRect(bl, b)) {
        r.bottom += dy;
    } else if (InRect(tr, a) && InRect(br, b)) {
        win::OffsetRect(&r, dx, 0);
        r.bottom += dy;
    }
    return r;
}

// Gives every object with a place in the frame picture its mapped rectangle, then packs the row
// buttons, then trims the caption to the room they leave. It reads FrameWidth and the row
// rectangles, so CalcFrameMetrics has to run first.
void TbsSkinForm::LayoutObjects()
{
    if (!skinData_ || skinData_->Empty) return;
    if (LayeredBorderApplies() && LayeredBorderFullBorder()) return;
    for (auto& o : objects_)
        if (!o->SkinRectInAPicture) o->ObjectRect = CalcObjectRect(o->SkinRect);
    // The skin's own button row comes first and the caption row stands in for it. With neither,
    // the row buttons keep the rectangles they had.
    win::RECT row;
    if (!IsNullRect(ButtonsRowRect))
        row = ButtonsRowRect;
    else if (!IsNullRect(CaptionRowRect))
        row = CaptionRowRect;
    else
        return;
    const int y = row.top;
    auto sizeOf = [&](TbsActiveSkinObject* o) {
        // The system menu button shows the form's icon here, so it takes the icon's size and not
        // the skin's.
        if (CommandOf(o) == cmSysMenu && o->SkinRectInAPicture && showIcon_) return GetSmallIconSize();
        return win::SIZE{RectWidth(o->SkinRect), RectHeight(o->SkinRect)};
    };
    TbsActiveSkinObject* caption = nullptr;
    for (auto& o : objects_)
        if (dynamic_cast<TbsSkinCaptionObject*>(o.get())) {
            caption = o.get();
            break;
        }
    // Only the first visible button for a command is found, so a second one with the same command
    // gets no place in the row.
    auto firstWith = [&](int command) -> TbsActiveSkinObject* {
        for (auto& o : objects_)
            if (InButtonsRow(o.get()) && CommandOf(o.get()) == command) return o.get();
        return nullptr;
    };
    // The order runs inward from the outer end of the row, so the close button sits at the far
    // right, or at the far left with ButtonsInLeft. The cmDefault buttons follow in list order,
    // and here all of them are taken.
    std::vector<TbsActiveSkinObject*> order;
    for (int c : {int(cmClose), int(cmMaximize), int(cmMinimize), int(cmRollUp), int(cmMinimizeToTray)})
        if (auto* o = firstWith(c)) order.push_back(o);
    for (auto& o : objects_)
        if (InButtonsRow(o.get()) && CommandOf(o.get()) == cmDefault) order.push_back(o.get());
    TbsActiveSkinObject* sysMenu = firstWith(cmSysMenu);
    if (!ButtonsInLeft) {
        // x is the right edge of the next button. With the row ending at 500, an offset of 2 and
        // buttons 20 wide, close takes 480 to 500 and the next 458 to 478; x is then 456, and
        // adding the offset gives 458, the left edge of the last button, where the caption must
        // end.
        int x = row.right;
        for (auto* o : order) {
            const win::SIZE sz = sizeOf(o);
            o->ObjectRect = win::RECT{x - sz.cx, y, x, y + sz.cy};
            x -= ButtonsOffset + sz.cx;
        }
        if (IsNullRect(ButtonsRowRect) && caption) caption->ObjectRect.right = x + ButtonsOffset;
        // A button row wider than the skin planned (an animated button in
        // it) takes its room from the caption, so that it can be hovered and
        // pressed rather than dragged.
        else if (caption && !order.empty()) caption->ObjectRect.right = std::min(caption->ObjectRect.right, x + ButtonsOffset);
        // The system menu button starts at the left of the caption row even when the skin has a
        // separate button row.
        x = CaptionRowRect.left;
        if (sysMenu) {
            const win::SIZE sz = sizeOf(sysMenu);
            win::RECT r{x, CaptionRowRect.top, x + sz.cx, CaptionRowRect.top + sz.cy};
            x += ButtonsOffset + sz.cx;
            // Centres the icon in the caption row: a row at 4 that is 24 high and an icon of 16
            // give a top of 4 + 12 - 8 = 8.
            r.top = CaptionRowRect.top + RectHeight(CaptionRowRect) / 2 - sz.cy / 2;
            r.bottom = r.top + sz.cy;
            sysMenu->ObjectRect = r;
            if (caption) caption->ObjectRect.left = x - ButtonsOffset;
        }
    } else {
        // Here x is the left edge of the next button and moves right. The system menu button joins
        // after the others, and only when the buttons share the caption row; with a row of its own
        // the caption needs no trimming.
        int x = row.left;
        for (auto* o : order) {
            const win::SIZE sz = sizeOf(o);
            o->ObjectRect = win::RECT{x, y, x + sz.cx, y + sz.cy};
            x += ButtonsOffset + sz.cx;
        }
        if (IsNullRect(ButtonsRowRect)) {
            if (sysMenu) {
                const win::SIZE sz = sizeOf(sysMenu);
                sysMenu->ObjectRect = win::RECT{x, y, x + sz.cx, y + sz.cy};
                x += ButtonsOffset + sz.cx;
            }
            if (caption) caption->ObjectRect.left = x + ButtonsOffset;
        }
    }
}

// The layout without a skin: buttons are packed leftwards from the 3 pixel border with no gaps,
// and DefaultCaptionRect keeps the rest. In a frame 300 wide with buttons of 17, close takes 280
// to 297, maximise 263 to 280, and the caption ends at 263. FrameWidth must be set before the
// call.
void TbsSkinForm::LayoutDefaultButtons()
{
    if (objects_.empty()) return;
    int x = FrameWidth - 3;
    DefaultCaptionRect = win::RECT{3, 3, FrameWidth - 3, DefaultCaptionHeight()};
    const int s = DefaultButtonSize();
    for (int c : {int(cmClose), int(cmMaximize), int(cmMinimize), int(cmRollUp), int(cmMinimizeToTray)}) {
        for (auto& o : objects_) {
            auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get());
            if (b && b->Command == c && b->Visible && b->SkinRectInAPicture) {
                b->ObjectRect = win::RECT{x - s, 4, x, 4 + s};
                x -= s;
                // One button for each command is enough; going on would take room for a duplicate.
                break;
            }
        }
    }
    DefaultCaptionRect.right = x;
    x = 3;
    for (auto& o : objects_) {
        auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get());
        if (b && b->Command == cmSysMenu) {
            const win::SIZE sz = showIcon_ ? GetSmallIconSize() : win::SIZE{s, s};
            b->ObjectRect = win::RECT{x, 4, x + sz.cx, 4 + sz.cy};
            DefaultCaptionRect.left = x + sz.cx;
            break;
        }
    }
}

// More than a getter: each call also places the default buttons again, since the caption is what
// they leave over. With no objects LayoutDefaultButtons returns at once, and the plain rectangle
// set here stands.
win::RECT TbsSkinForm::GetDefaultCaptionRect()
{
    if (FrameWidth == 0) FrameWidth = form_->GetWidth();
    if (FrameHeight == 0) FrameHeight = form_->GetHeight();
    if (objects_.empty()) DefaultCaptionRect = win::RECT{3, 3, FrameWidth - 3, DefaultCaptionHeight()};
    LayoutDefaultButtons();
    return DefaultCaptionRect;
}

// Turns a screen point into one measured from the window's top left corner, the form in which the
// hit tests take it.
void TbsSkinForm::ScreenToFrame(win::POINT& p)
{
    // An MDI child's Left and Top are relative to its parent, so they can't be taken from a screen
    // point. The point goes through the client area instead, and the frame's margin is added back:
    // without a skin, client (0, 0) becomes (3, 22).
    if (form_->GetFormStyle() == TFormStyle::fsMDIChild) {
        p = form_->ScreenToClient(p);
        if (skinFrameOn_) {
            p.x += FrameClientRect.left;
            p.y += FrameClientRect.top;
        } else {
            p.x += 3;
            p.y += DefaultCaptionHeight() + 3;
        }
        return;
    }
    p.x -= form_->GetLeft();
    p.y -= form_->GetTop();
}

// Hit test for the frame without a skin, with p in frame coordinates. HTOBJECT marks the parts
// that are neither client, caption nor sizing edge.
win::LRESULT TbsSkinForm::DefaultHitTest(win::POINT p)
{
    const int w = form_->GetWidth(), h = form_->GetHeight();
    const int x = p.x, y = p.y;
    // A maximised, rolled up or fixed form has no sizing edges, so its border pixels go on to the
    // caption and client tests.
    if (!(emulatedState_ == TWindowState::wsMaximized || rolledUp_ || !CanResizeForm())) {
        if (hoverIndex_ != -1) return HTOBJECT;
        // The corners come before the sides, because a corner point also passes the side tests.
        if (x <= 2 && y <= 2) return win::HTTOPLEFT;
        if (x >= w - 2 && y <= 2) return win::HTTOPRIGHT;
        if (x <= 2 && y >= h - 2) return win::HTBOTTOMLEFT;
        if (x >= w - 2 && y >= h - 2) return win::HTBOTTOMRIGHT;
        if (x <= 2) return win::HTLEFT;
        if (y <= 2) return win::HTTOP;
        if (x >= w - 2) return win::HTRIGHT;
        if (y >= h - 2) return win::HTBOTTOM;
    }
    if (InRect(GetDefaultCaptionRect(), p)) return win::HTCAPTION;
    // The same margins as in CalcNonClient; the two must change together or clicks near the border
    // go to the wrong part.
    if (InRect(win::RECT{3, DefaultCaptionHeight() + 3, w - 3, h - 3}, p)) return win::HTCLIENT;
    return HTOBJECT;
}

// Hit test for the skinned frame. It settles the states without sizing first, then tells cheaply
// whether p is near the edge, and only then looks for the corner or side. Whatever matches none of
// them goes through rest, where client wins over caption and caption over HTOBJECT.
win::LRESULT TbsSkinForm::SkinHitTest(win::POINT p)
{
    const int w = form_->GetWidth(), h = form_->GetHeight();
    const bool inClient = InRect(FrameClientRect, p);
    auto rest = [&] { return inClient ? win::HTCLIENT : InCaptionDragArea(p) ? win::HTCAPTION : HTOBJECT; };
    // Rolled up or minimised, the form shows no client area and can't be sized, so only dragging
    // by the caption is left.
    if (rolledUp_ || (form_->HandleAllocated() && win::IsIconic(form_->Handle())))
        return InCaptionDragArea(p) ? win::HTCAPTION : HTOBJECT;
    // A frame object under the mouse wins over the sizing codes, so that a button near the edge
    // can be pressed. During a move or resize this is left out, and the edge keeps its code.
    if (hoverIndex_ != -1 && !InCaptionDragArea(p) && !inClient && !inSizeMove_) return HTOBJECT;
    if (windowState_ == TWindowState::wsMaximized || !CanResizeForm()) return rest();
    if (!NearFrameEdge(p)) return rest();
    const win::POINT lt = HitTestPoints[0], rt = HitTestPoints[1], lb = HitTestPoints[2], rb = HitTestPoints[3];
    const int x = p.x, y = p.y;
    // The corners reach outward from their hit-test points without limit. With lt at (10, 10) the
    // point (4, 8) is the top left corner, while (4, 30) falls through to the left side.
    if (x <= lt.x && y <= lt.y) return win::HTTOPLEFT;
    if (x >= rt.x && y <= rt.y) return win::HTTOPRIGHT;
    if (x <= lb.x && y >= lb.y) return win::HTBOTTOMLEFT;
    if (x >= rb.x && y >= rb.y) return win::HTBOTTOMRIGHT;
    // Each side is the strip between two corner points, from the window's edge to the client area.
    if (InRect(win::RECT{lt.x, 0, rt.x, FrameClientRect.top}, p)) return win::HTTOP;
    if (InRect(win::RECT{lb.x, FrameClientRect.bottom, rb.x, h}, p)) return win::HTBOTTOM;
    if (InRect(win::RECT{0, lt.y, FrameClientRect.left, lb.y}, p)) return win::HTLEFT;
    if (InRect(win::RECT{FrameClientRect.right, rt.y, w, rb.y}, p)) return win::HTRIGHT;
    return rest();
}

// Probes four points one border width away from p: if one of them leaves the form's shape, p is
// near the edge. With a border of 4 in a form 300 wide, x 296 probes 300, which is outside, while
// x 295 probes 299 and is still inside.
bool TbsSkinForm::NearFrameEdge(win::POINT p)
{
    const int b = skinData_ ? skinData_->BorderWidth : 0;
    const win::POINT probes[4] = {{p.x - b, p.y}, {p.x, p.y - b}, {p.x + b, p.y}, {p.x, p.y + b}};
    if (!skinData_ || skinData_->MaskPicture.Empty()) {
        const win::RECT all{0, 0, form_->GetWidth(), form_->GetHeight()};
        for (const auto& q : probes)
            if (!InRect(all, q)) return true;
        return false;
    }
    // The solid middle of a masked form never counts as its edge, however close p is to the rim of
    // MaskRect.
    if (InRect(MaskRect, p)) return false;
    for (const auto& q : probes)
        if (!PtInMask(q)) return true;
    return false;
}

// Tells whether p belongs to the form's shape. MaskRect is solid; around it the strips decide,
// held as 0 top, 1 bottom, 2 left and 3 right.
bool TbsSkinForm::PtInMask(win::POINT p)
{
    if (InRect(MaskRect, p)) return true;
    auto inside = [&](const TbsBitmap& strip, int x, int y) {
        if (strip.Empty() || x < 0 || y < 0 || x >= strip.Width() || y >= strip.Height()) return false;
        // A black pixel is inside the shape; the mask drops the top byte, which is no part of the
        // colour.
        return (*strip.GetPixelPtr(x, y) & 0x00FFFFFFu) == 0;
    };
    const int x = p.x, y = p.y;
    if (y <= MaskRect.top) return inside(*maskStrips_[0], x, y);
    // Points in MaskRect have already returned, so x beyond its left edge here means right of it.
    // Each strip has its own origin: with MaskRect {10, 20, 290, 180} the point (295, 50) is read
    // at (5, 30).
    if (y < MaskRect.bottom && x > MaskRect.left) return inside(*maskStrips_[3], x - MaskRect.right, y - MaskRect.top);
    if (y < MaskRect.bottom) return inside(*maskStrips_[2], x, y - MaskRect.top);
    return inside(*maskStrips_[1], x, y - MaskRect.bottom);
}

// The quick buttons take the left end of the caption, so a point on them does not drag the form.
// The first caption object that holds the point decides.
bool TbsSkinForm::InCaptionDragArea(win::POINT p)
{
    for (auto& o : objects_) {
        auto* c = dynamic_cast<TbsSkinCaptionObject*>(o.get());
        if (!c || !InRect(c->ObjectRect, p)) continue;
        if (HasQuickButtons()) {
            win::RECT r = c->ObjectRect;
            r.left += QuickButtonsWidth();
            return InRect(r, p);
        }
        return true;
    }
    return false;
}

int TbsSkinForm::QuickButtonsWidth() const
{
    // Each button is its image with 8 pixels added: three images of 16 take 3 * 24 = 72.
    return HasQuickButtons() ? int(QuickButtons.size()) * (QuickImageList->GetWidth() + 8) : 0;
}

void TbsSkinForm::QuickButtonsChanged()
{
    if (!LoadingOrDesigning()) RepaintFrame();
}

void TbsSkinForm::SetRegion(win::HRGN region)
{
    // Callers give the region away in any case, so with no window to take it over it must be
    // deleted here or it would leak.
    if (!form_->HandleAllocated()) {
        if (region) win::DeleteObject(region);
        return;
    }
    // The window owns the region it was given; ours is only a reference.
    win::SetWindowRgn(form_->Handle(), region, win::TRUE);
    formRegion_ = region;
}

// Picks the window's region; the order of the cases matters, as each relies on the earlier ones
// having returned. With rebuild the mask is fitted to the frame through four border strips.
// Without it the region comes straight from the unstretched mask, and the strips stay as they
// were.
void TbsSkinForm::UpdateFormRegion(bool rebuild)
{
    if (!skinnableForm_) {
        if (formRegion_) SetRegion(0);
        return;
    }
    const bool skin = skinData_ && !skinData_->Empty;
    const bool none = form_->GetBorderStyle() == TFormBorderStyle::bsNone;
    if (FrameWidth == 0) FrameWidth = form_->GetWidth();
    if (FrameHeight == 0) FrameHeight = form_->GetHeight();
    if (skin && !none && LayeredBorderApplies() && LayeredBorderFullBorder()) {
        SetRegion(win::CreateRectRgn(0, 0, FrameWidth, FrameHeight));
        return;
    }
    if (none) {
        SetRegion(0);
        return;
    }
    if ((skin && skinData_->MaskPicture.Empty()) || IsMaximizedMDIChild()) {
        SetRegion(win::CreateRectRgn(0, 0, FrameWidth, FrameHeight));
        return;
    }
    if (!skin) {
        SetRegion(win::CreateRectRgn(0, 0, FrameWidth, FrameHeight));
        // Empty bitmaps, not null pointers: PtInMask dereferences the strips without a test.
        for (auto& s : maskStrips_) s = std::make_unique<TbsBitmap>();
        return;
    }
    const TbsSkinPicture& mask = skinData_->MaskPicture;
    if (!mask.Handle()) return;
    TbsBitmapDC maskDC(mask.Handle());
    if (rebuild) {
        const TbsFramePoints points = SkinPoints(*skinData_, skinData_->MaskRectArea);
        const TbsFramePoints now{FramePoints[0], FramePoints[1], FramePoints[2], FramePoints[3], MaskRect};
        for (auto& s : maskStrips_) s = std::make_unique<TbsBitmap>();
        // The strips are passed as top, left, right, bottom, which is not their order in the
        // array; the offsets in at follow the array.
        BuildFrameBorderMasks(points, now, maskDC, *maskStrips_[0], *maskStrips_[2], *maskStrips_[3], *maskStrips_[1],
                              FrameWidth, FrameHeight);
        // Starts from the solid middle and adds the shape of each strip at its place in the
        // window.
        win::HRGN rgn = win::CreateRectRgnIndirect(&MaskRect);
        const win::POINT at[4] = {{0, 0}, {0, MaskRect.bottom}, {0, MaskRect.top}, {MaskRect.right, MaskRect.top}};
        for (int i = 0; i < 4; ++i) {
            const TbsBitmap& strip = *maskStrips_[size_t(i)];
            if (strip.Width() <= 0 || strip.Height() <= 0) continue;
            std::vector<uint8_t> data;
            const win::DWORD size = GetRgnDataFromMask(strip, at[i].x, at[i].y, data);
            if (size == 0) continue;
            win::HRGN part = win::ExtCreateRegion(nullptr, size, reinterpret_cast<const win::RGNDATA*>(data.data()));
            if (!part) continue;
            win::CombineRgn(rgn, rgn, part, win::RGN_OR);
            // CombineRgn has copied the part into rgn, so the part is still ours to delete; rgn
            // itself goes to SetRegion.
            win::DeleteObject(part);
        }
        SetRegion(rgn);
        return;
    }
    std::vector<uint8_t> data;
    const win::DWORD size = GetRgnDataFromMask(maskDC, 0, 0, data);
    if (size == 0) return;
    if (win::HRGN rgn = win::ExtCreateRegion(nullptr, size, reinterpret_cast<const win::RGNDATA*>(data.data())))
        SetRegion(rgn);
}

// The order is fixed: the metrics feed the object layout, and the region is built from the frame
// points and MaskRect they set.
void TbsSkinForm::UpdateFrame(bool relayout)
{
    if (Designing() || !skinData_ || skinData_->Empty) return;
    CalcFrameMetrics();
    if (relayout && skinnableForm_) LayoutObjects();
    UpdateFormRegion(relayout);
    // Setting a region makes the system redraw the window. Where none is set, the frame has to be
    // asked to paint.
    if (!formRegion_ && skinnableForm_ && form_->GetBorderStyle() != TFormBorderStyle::bsNone &&
        form_->HandleAllocated())
        win::SendMessage(form_->Handle(), win::WM_NCPAINT, 0, 0);
    // A stretched background changes with every size, so the whole client area is drawn again, and
    // the child windows are told as they may show it through.
    if (skinFrameOn_ && skinData_->StretchEffect) {
        form_->Invalidate();
        for (int i = 0; i < form_->ControlCount(); ++i)
            if (auto* w = dynamic_cast<TWinControl*>(form_->Controls(i)); w && w->HandleAllocated())
                win::SendMessage(w->Handle(), BSM_PARENTBACKGROUNDCHANGED, 0, 0);
    }
}
