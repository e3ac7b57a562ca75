// The scrolling pages of the ribbon and of its application menu: children
// reaching past the page's end get two 12-pixel scroll buttons in the
// non-client area, one at each end.
//
// The buttons change the non-client area, so they show by re-creating the
// window; the client extent used for the scroll page is read after they
// appear, so that the last content pixel can be scrolled into view.

#include "skin/ribbon/bsRibbon.h"

#include "platform/components/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/boxes/bsBoxPaint.h"
#include "skin/boxes/bsButtonFace.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

namespace {

constexpr uintptr_t kScrollTimer = 1;
constexpr uintptr_t kLeaveTimer = 2;
constexpr TColor kHotFrame = 0x800000;

} // namespace

TbsScrollingPage::TbsScrollingPage(TComponent* owner, bool vertical) : TCustomControl(owner), vertical_(vertical)
{
    SetBounds(0, 0, 150, 30);
}

TbsScrollingPage::~TbsScrollingPage() = default;

// Without the two redraw styles Windows does not invalidate the whole page on a resize; WM_SIZE in
// Dispatch does it instead.
void TbsScrollingPage::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // The pages paint their whole background themselves.
    if (pageOfControls_) params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// 0 is allowed and makes ScrollStep move by the page's whole extent; a negative value is ignored.
void TbsScrollingPage::SetScrollOffset(int value)
{
    if (value >= 0) scrollOffset_ = value;
}

void TbsScrollingPage::SetScrollTimerInterval(int value)
{
    if (value > 0) scrollTimerInterval_ = value;
}

// Client length along the scrolling axis. WM_NCCALCSIZE takes the shown buttons off it, so it
// drops by 24 when they appear.
int TbsScrollingPage::Extent() const
{
    auto* self = const_cast<TbsScrollingPage*>(this);
    const RECT c = self->GetClientRect();
    return vertical_ ? RectHeight(c) : RectWidth(c);
}

// Far edge of the visible children where they stand now, already shifted by scrolling. The full
// content length is therefore scrollPos_ plus this value, the sum Recalc works with.
int TbsScrollingPage::ChildrenEnd() const
{
    int e = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->GetVisible()) continue;
        e = std::max(e, vertical_ ? c->GetTop() + c->GetHeight() : c->GetLeft() + c->GetWidth());
    }
    return e;
}

void TbsScrollingPage::StartScrollTimer()
{
    if (!HandleAllocated()) return;
    KillTimer(Handle(), kScrollTimer);
    SetTimer(Handle(), kScrollTimer, UINT(scrollTimerInterval_), nullptr);
}

void TbsScrollingPage::StopScrollTimer()
{
    if (HandleAllocated()) KillTimer(Handle(), kScrollTimer);
    // With the direction cleared, a WM_TIMER already in the queue causes no further step.
    scrollDirection_ = 0;
}

// d is the button's index, while 0 in scrollDirection_ stands for no scrolling, so 0 and 1 are
// stored as 1 and 2. The first step waits for a timer tick.
void TbsScrollingPage::BeginScroll(int d)
{
    if (d != 0 && d != 1) return;
    scrollDirection_ = d == 0 ? 1 : 2;
    StartScrollTimer();
}

// The release makes a step of its own, so a click shorter than the timer interval still scrolls.
void TbsScrollingPage::EndScroll(int d)
{
    StopScrollTimer();
    scrollDirection_ = 0;
    ScrollStep(d);
}

// A positive delta shifts children towards the start: 20 takes one from 100 to 80. Alignment is
// held off so that no layout pass runs between the single moves.
void TbsScrollingPage::MoveChildren(int delta)
{
    if (delta == 0) return;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (vertical_)
            c->SetBounds(c->GetLeft(), c->GetTop() - delta, c->GetWidth(), c->GetHeight());
        else
            c->SetBounds(c->GetLeft() - delta, c->GetTop(), c->GetWidth(), c->GetHeight());
    }
    EnableAlign();
    if (InvalidateOnMove()) Invalidate();
}

void TbsScrollingPage::UpdateScroll()
{
    if (CanScroll && RecalcAllowed()) Recalc();
}

// Both buttons come and go together, so testing buttons_[0] is enough elsewhere. The timers end
// with the old window; clearing mouseTracking_ lets the next hit test arm the leave timer again.
// HandleNeeded creates the new window at once, because Recalc reads its client area right after.
void TbsScrollingPage::ShowScrollButtons(bool show)
{
    if (show == buttons_[0].Shown) return;
    buttons_[0].Shown = buttons_[1].Shown = show;
    mouseTracking_ = false;
    if (HandleAllocated()) {
        RecreateWnd();
        HandleNeeded();
    }
    SetButtonAreas();
}

// For content that overflows, scrollMax_ ends up as the index of the last content pixel,
// scrollPage_ as the visible length and appliedPos_ as the offset the children really stand at.
void TbsScrollingPage::Recalc()
{
    const int e = ChildrenEnd();
    if (e == 0) {
        if (buttons_[0].Shown) ShowScrollButtons(false);
        return;
    }
    int c = Extent();
    // Everything fits. With 300 pixels of content scrolled by 50, e is 250, so an extent of 300 or
    // more moves the children back to 0 and drops the buttons.
    if (c >= scrollPos_ + e) {
        if (scrollPos_ > 0) MoveChildren(-scrollPos_);
        growth_ = scrollMax_ = scrollPos_ = scrollPage_ = appliedPos_ = 0;
        if (buttons_[0].Shown) ShowScrollButtons(false);
        return;
    }
    if (!buttons_[0].Shown) {
        ShowScrollButtons(true);
        c = Extent();
    }
    // The page grew while scrolled and has a gap after the last child, so content follows the
    // growth. At position 50 with e 250, c 260 and growth 10, the position becomes 40 and the
    // children end at 260. scrollMax_ is worked out before scrollPos_ changes, because e was
    // measured at the old position.
    if (scrollPos_ > 0 && c > e && growth_ > 0) {
        growth_ = std::min(growth_, scrollPos_);
        scrollMax_ = scrollPos_ + e - 1;
        scrollPos_ -= growth_;
        scrollPage_ = c;
        MoveChildren(-growth_);
        appliedPos_ = scrollPos_;
    } else if (growth_ == 0 && scrollPos_ + e - 1 < scrollMax_ && scrollPos_ > 0 && c > e) {
        scrollMax_ = scrollPos_ + e - 1;
        const int back = std::min(c - e, scrollPos_);
        scrollPos_ -= back;
        scrollPage_ = c;
        MoveChildren(-back);
        growth_ = 0;
        appliedPos_ = scrollPos_;
    } else {
        scrollMax_ = scrollPos_ + e - 1;
        scrollPage_ = c;
        growth_ = 0;
        appliedPos_ = scrollPos_;
    }
}

// scrollPos_ takes the wanted position and its distance from appliedPos_ is the move. Forwards it
// stops at the last full page: scrollMax_ 299 and scrollPage_ 200 give a limit of 100, so a step
// of 80 from 60 ends there. Once nothing moves, the timer is stopped.
void TbsScrollingPage::ScrollStep(int d)
{
    const int s = scrollOffset_ ? scrollOffset_ : Extent();
    if (d == 1)
        scrollPos_ = std::max(0, std::min(scrollPos_ + s, scrollMax_ - scrollPage_ + 1));
    else
        scrollPos_ = std::max(0, scrollPos_ - s);
    if (scrollPos_ == appliedPos_) {
        StopScrollTimer();
        return;
    }
    MoveChildren(scrollPos_ - appliedPos_);
    // The framework re-lays nothing after a move: record it here.
    appliedPos_ = scrollPos_;
}

void TbsScrollingPage::SetBounds(int left, int top, int width, int height)
{
    const int old = vertical_ ? GetHeight() : GetWidth();
    TCustomControl::SetBounds(left, top, width, height);
    const int now = vertical_ ? GetHeight() : GetWidth();
    // Set before UpdateScroll because Recalc reads it. Growing from 0 is a first sizing and does
    // not count.
    growth_ = (now > old && old != 0) ? now - old : 0;
    if (CanScroll) UpdateScroll();
}

// The buttons follow the size once it is in place.
void TbsScrollingPage::Resize()
{
    TCustomControl::Resize();
    SetButtonAreas();
    if (CanScroll && buttons_[0].Shown && NCPaintOnSize()) NCPaint();
}

// Aligned children are laid out over the whole scrolled content, not just the visible part. At
// position 40 with scrollMax_ 299 and a client width of 260, the rectangle runs from -40 to 259.
void TbsScrollingPage::AdjustClientRect(RECT& rect)
{
    if (CanScroll) {
        const RECT c = GetClientRect();
        if (vertical_)
            rect = RECT{0, -scrollPos_, RectWidth(c), -scrollPos_ + std::max(scrollMax_, RectHeight(c))};
        else
            rect = RECT{-scrollPos_, 0, -scrollPos_ + std::max(scrollMax_, RectWidth(c)), RectHeight(c)};
    }
    TCustomControl::AdjustClientRect(rect);
}

// Leaving is found by polling: the timer has Dispatch compare the window under the cursor with
// this one. mouseTracking_ keeps further hit tests from arming it again.
void TbsScrollingPage::ArmMouseLeave()
{
    if (ComponentState() & csDesigning) return;
    mouseTracking_ = true;
    if (ScrollActive() && HandleAllocated()) {
        KillTimer(Handle(), kLeaveTimer);
        SetTimer(Handle(), kLeaveTimer, 100, nullptr);
    }
}

void TbsScrollingPage::MouseLeft()
{
    if (ComponentState() & csDesigning) return;
    mouseTracking_ = false;
    POINT p{};
    GetCursorPos(&p);
    // The cursor may have come back in the meantime, in which case the hot button stays as it is.
    if (!CanScroll || (HandleAllocated() && WindowFromPoint(p) == Handle())) return;
    TbsScrollButton* hot = nullptr;
    if (buttons_[0].Hot && buttons_[0].Shown) hot = &buttons_[0];
    else if (buttons_[1].Hot && buttons_[1].Shown) hot = &buttons_[1];
    if (!hot) return;
    if (scrollDirection_) StopScrollTimer();
    hot->Hot = false;
    NCPaint();
}

// Areas are in window coordinates, matching the DC from GetWindowDC. A horizontal page of 150 by
// 30 has its buttons at 0 to 12 and 138 to 150.
void TbsScrollingPage::SetButtonAreas()
{
    const int w = GetWidth(), h = GetHeight();
    if (vertical_) {
        buttons_[0].Area = RECT{0, 0, w, kbsScrollButtonSize};
        buttons_[1].Area = RECT{0, h - kbsScrollButtonSize, w, h};
    } else {
        buttons_[0].Area = RECT{0, 0, kbsScrollButtonSize, h};
        buttons_[1].Area = RECT{w - kbsScrollButtonSize, 0, w, h};
    }
}

void TbsScrollingPage::NCPaint()
{
    if (HandleAllocated()) SendMessage(Handle(), WM_NCPAINT, 1, 0);
}

void TbsScrollingPage::DrawShownButtons(HDC dc)
{
    for (int i = 0; i < 2; ++i)
        if (buttons_[size_t(i)].Shown) DrawScrollButton(dc, i);
}

int TbsScrollingPage::HitOf(LPARAM lParam)
{
    // The words are signed, since screens left of or above the main one have negative coordinates.
    // In client coordinates the start button lies below 0 and the end button past the extent.
    POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    win::ScreenToClient(Handle(), &p);
    const int v = vertical_ ? p.y : p.x;
    if (v < 0 && buttons_[0].Shown) return HitScrollStart;
    if (v > Extent() && buttons_[1].Shown) return HitScrollEnd;
    return 0;
}

// The codes HitOf gives for WM_NCHITTEST come back as WParam of the non-client mouse messages,
// which is how the cases below know the button. While CanScroll is false everything goes to the
// base class.
void TbsScrollingPage::WndProc(TMessage& m)
{
    if (!CanScroll) {
        TCustomControl::WndProc(m);
        return;
    }
    TbsScrollButton& s = buttons_[0];
    TbsScrollButton& e = buttons_[1];
    switch (m.Msg) {
    case WM_NCHITTEST:
        if (ComponentState() & csDesigning) break;
        if (!mouseTracking_) ArmMouseLeave();
        if (const int hit = HitOf(m.LParam)) {
            m.Result = hit;
            return;
        }
        break;
    case WM_NCMOUSEMOVE: {
        int candidate = 0;
        // Acts only on entering a button; doing so on each move would keep restarting the
        // HotScroll timer and hold off its ticks.
        if (m.WParam == WPARAM(HitScrollStart) && !s.Hot) {
            s.Hot = true;
            e.Hot = false;
            candidate = 1;
        } else if (m.WParam == WPARAM(HitScrollEnd) && !e.Hot) {
            e.Hot = true;
            s.Hot = false;
            candidate = 2;
        }
        if (candidate) {
            NCPaint();
            if (HotScroll) {
                scrollDirection_ = candidate;
                StartScrollTimer();
            }
        }
        break;
    }
    case WM_NCLBUTTONDOWN:
    // The second of two quick clicks arrives as a double click and has to count as a press too.
    case WM_NCLBUTTONDBLCLK:
        if (m.WParam == WPARAM(HitScrollStart)) {
            s.Pressed = true;
            NCPaint();
            BeginScroll(0);
        } else if (m.WParam == WPARAM(HitScrollEnd)) {
            e.Pressed = true;
            NCPaint();
            BeginScroll(1);
        }
        break;
    case WM_NCLBUTTONUP:
        if (m.WParam == WPARAM(HitScrollStart)) {
            s.Pressed = false;
            NCPaint();
            EndScroll(0);
        } else if (m.WParam == WPARAM(HitScrollEnd)) {
            e.Pressed = false;
            NCPaint();
            EndScroll(1);
        }
        break;
    case WM_MOUSEMOVE: {
        // A mouse move in the client area means the pointer has left the buttons.
        TbsScrollButton* hot = s.Hot && s.Shown ? &s : e.Hot && e.Shown ? &e : nullptr;
        if (hot) {
            if (scrollDirection_) StopScrollTimer();
            hot->Hot = false;
            NCPaint();
        }
        break;
    }
    default: break;
    }
    TCustomControl::WndProc(m);
}

void TbsScrollingPage::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    // Also reached when ShowScrollButtons re-creates the window.
    case WM_DESTROY:
        if (HandleAllocated()) {
            KillTimer(Handle(), kScrollTimer);
            KillTimer(Handle(), kLeaveTimer);
        }
        mouseTracking_ = false;
        break;
    case WM_TIMER:
        TCustomControl::Dispatch(m);
        if (m.WParam == kScrollTimer) {
            if (scrollDirection_ == 1) ScrollStep(0);
            else if (scrollDirection_ == 2) ScrollStep(1);
        } else if (m.WParam == kLeaveTimer) {
            POINT p{};
            GetCursorPos(&p);
            if (WindowFromPoint(p) != Handle()) {
                KillTimer(Handle(), kLeaveTimer);
                MouseLeft();
            }
        }
        return;
    case WM_SETCURSOR:
        // The page's own hit codes are replaced by the client code, so the base class picks the
        // cursor as it does for the client area.
        if (CanScroll && (LOWORD(m.LParam) == HitScrollStart || LOWORD(m.LParam) == HitScrollEnd))
            m.LParam = MAKELPARAM(WORD(HTCLIENT), HIWORD(m.LParam));
        break;
    // The rectangle arrives as the window's and goes back as the client area: a horizontal span of
    // 0 to 150 becomes 12 to 138. The base class is not called, so nothing more is taken off.
    case WM_NCCALCSIZE: {
        RECT* r = m.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam)->rgrc[0]
                           : reinterpret_cast<RECT*>(m.LParam);
        if (vertical_) {
            if (buttons_[0].Shown) r->top += kbsScrollButtonSize;
            if (buttons_[1].Shown) r->bottom -= kbsScrollButtonSize;
        } else {
            if (buttons_[0].Shown) r->left += kbsScrollButtonSize;
            if (buttons_[1].Shown) r->right -= kbsScrollButtonSize;
        }
        m.Result = 0;
        return;
    }
    case WM_NCPAINT:
        if (CanScroll && buttons_[0].Shown && HandleAllocated()) {
            HDC dc = GetWindowDC(Handle());
            DrawShownButtons(dc);
            ReleaseDC(Handle(), dc);
        }
        return;
    case WM_SIZE:
        TCustomControl::Dispatch(m);
        if (CanScroll && buttons_[0].Shown && NCPaintOnSize()) NCPaint();
        if (pageOfControls_) Invalidate();
        return;
    case WM_ERASEBKGND:
        if (!pageOfControls_) break;
        if (m.WParam) PaintBackground(static_cast<HDC>(m.WParam));
        // Tells Windows the background is done, so it does not erase with the class brush.
        m.Result = 1;
        return;
    case BSM_SKINPAINTQUERY:
        if (m.WParam && buttons_[0].Shown) {
            DrawShownButtons(static_cast<HDC>(m.WParam));
            m.Result = SkinPaintAnswer;
        } else {
            m.Result = 0;
        }
        return;
    case BSM_PAINTFRAMETODC:
        // A message without the signature is left to the base class.
        if (m.LParam != PaintToDCSignature) break;
        if (m.WParam && buttons_[0].Shown) DrawShownButtons(static_cast<HDC>(m.WParam));
        m.Result = PaintToDCSignature;
        return;
    default: break;
    }
    TCustomControl::Dispatch(m);
}

void TbsScrollingPage::DrawScrollButton(HDC dc, int i)
{
    const TbsScrollButton& b = buttons_[size_t(i & 1)];
    const int w = RectWidth(b.Area), h = RectHeight(b.Area);
    if (w <= 0 || h <= 0) return;
    TbsBitmap bmp;
    bmp.SetSize(w, h);
    RECT f{0, 0, w, h};
    COLORREF arrow = ::ColorToRGB(clBtnText);
    // With HotScroll on, hovering alone scrolls, so it shows the down look as well.
    const bool downFace = (b.Pressed && b.Hot) || (b.Hot && HotScroll);
    const TbsButtonElement el = FindButtonElement(ButtonSkin(), "resizetoolbutton");
    if (el) {
        const TbsDataSkinButtonControl& d = *el.data;
        RECT src = d.SkinRect;
        TbsSkinColor color = d.FontColor;
        if (!IsNullRect(d.DownSkinRect) && downFace) {
            src = d.DownSkinRect;
            color = d.DownFontColor;
        } else if (b.Hot && !IsNullRect(d.ActiveSkinRect)) {
            src = d.ActiveSkinRect;
            color = d.ActiveFontColor;
        }
        BuildButtonFaceFrom(bmp, el, src, w, h);
        arrow = ::ColorToRGB(TColor(color));
    } else {
        TColor frame = clBtnShadow, fill = clBtnFace;
        if (downFace) {
            frame = kHotFrame;
            fill = boxpaint::kDownFill;
        } else if (b.Hot) {
            frame = kHotFrame;
            fill = boxpaint::kHotFill;
        }
        boxpaint::FramedFill(bmp, f, frame, fill);
        // Keeps the arrow's rectangle inside the one-pixel frame.
        InflateRect(&f, -1, -1);
    }
    const int kind = vertical_ ? (i == 0 ? 3 : 4) : (i == 0 ? 1 : 2);
    DrawArrowImage(bmp.DC(), f, arrow, kind);
    BitBlt(dc, b.Area.left, b.Area.top, w, h, bmp.DC(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- the two kinds

TbsRibbonCustomPage::TbsRibbonCustomPage(TComponent* owner) : TbsScrollingPage(owner, false) {}

// The free notification lets Notification clear ribbon_ when the ribbon is destroyed first;
// without it the pointer would dangle. The former ribbon's is withdrawn before the switch.
void TbsRibbonCustomPage::SetRibbon(TbsRibbon* ribbon)
{
    if (ribbon_ == ribbon) return;
    if (ribbon_) ribbon_->RemoveFreeNotification(this);
    ribbon_ = ribbon;
    if (ribbon) ribbon->FreeNotification(this);
}

TbsSkinData* TbsRibbonCustomPage::ButtonSkin() const
{
    if (!ribbon_) return nullptr;
    ribbon_->GetSkinData();
    return ribbon_->SkinElementIndex != -1 ? UsableSkin(ribbon_->SkinData()) : nullptr;
}

// Asked by MoveChildren: under a stretched skin background the whole page is redrawn after its
// children move.
bool TbsRibbonCustomPage::InvalidateOnMove() const
{
    return ribbon_ && ribbon_->Skinned() && ribbon_->TabData()->StretchEffect;
}

void TbsRibbonCustomPage::Notification(TComponent* component, TOperation operation)
{
    TbsScrollingPage::Notification(component, operation);
    if (operation == TOperation::opRemove && component == ribbon_) ribbon_ = nullptr;
}

TbsAppMenuCustomPage::TbsAppMenuCustomPage(TComponent* owner) : TbsScrollingPage(owner, true)
{
    // Scrolling starts switched off, so WndProc passes messages straight on and UpdateScroll does
    // nothing until CanScroll is set.
    CanScroll = false;
}

void TbsAppMenuCustomPage::SetOwnerMenu(TbsAppMenu* menu)
{
    if (ownerMenu_ == menu) return;
    if (ownerMenu_) ownerMenu_->RemoveFreeNotification(this);
    ownerMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

TbsSkinData* TbsAppMenuCustomPage::ButtonSkin() const
{
    if (!ownerMenu_) return nullptr;
    ownerMenu_->GetSkinData();
    return ownerMenu_->SkinElementIndex != -1 ? UsableSkin(ownerMenu_->SkinData()) : nullptr;
}

// Limits the button repaint after a resize to times when the owning menu is visible.
bool TbsAppMenuCustomPage::NCPaintOnSize() const { return ownerMenu_ && ownerMenu_->GetVisible(); }
