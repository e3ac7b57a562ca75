/*
 * Gives a control its place, look and input, whether or not it has a window of its own. Perform
 * wraps a message and hands it to WindowProc, which leads by default through WndProc to Dispatch;
 * from there mouse messages go to MouseMessage, and what Dispatch doesn't know goes to
 * DefaultHandler. Setters usually return on an equal value, store the new one and then send a
 * change message, which in turn invalidates the control's rectangle in the parent's window. Moves
 * and size changes end by asking the parent to align again. Two file-wide pointers record which
 * control has the mouse over it and which windowless one has captured it, and the destructor
 * clears both.
 */
#include "platform/components/Control.h"
#include "platform/win/Encoding.h"

#include "platform/components/Form.h"
#include "platform/components/WinControl.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

#include <algorithm>

using namespace win;

namespace {

TControl* gMouseControl = nullptr;
TControl* gCaptureControl = nullptr; // a windowless control holding the mouse

} // namespace

TControl* MouseControl() { return gMouseControl; }

void SetMouseControl(TControl* control)
{
    if (control == gMouseControl) return;
    TControl* old = gMouseControl;
    // Stored before the leave message, so a handler that asks MouseControl gets the new control.
    gMouseControl = control;
    if (old) old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
    // The leave handler may have moved the mouse on or freed the new control, whose destructor
    // clears the global; either way the comparison fails and no enter message is sent.
    if (control && control == gMouseControl) control->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(control));
}

bool IsAccel(unsigned key, const std::string& caption)
{
    if (key == 0 || key > 0x7F) return false;
    // Walks by whole characters, so a trailing byte of a multibyte character is not taken for "&".
    // With key 'f', "&File" matches at 'F'; in "A&&B" the doubled mark is skipped and B is no
    // accelerator.
    for (size_t i = 0; i < caption.size(); i += win::CharLen(caption, i)) {
        if (caption[i] != '&' || i + 1 >= caption.size()) continue;
        ++i; // the character after "&"
        if (caption[i] == '&') continue;
        if (win::CharLen(caption, i) == 1 && win::AsciiUpper(caption[i]) == win::AsciiUpper(static_cast<char>(key))) return true;
    }
    return false;
}

TShiftState MouseShiftState(WPARAM keys)
{
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    // The mouse message's key flags don't carry Alt, so it is asked of the keyboard; a negative
    // result means the key is down.
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

TShiftState KeyboardShiftState()
{
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>())
{
    // Perform goes through this member, so whatever replaces it sees those messages first and has
    // to pass on the ones it doesn't handle.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    font_->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl()
{
    // Runs first so that owned components and listeners are dealt with while this is still a
    // TControl with its parent and font.
    DestroyOwned();
    if (gMouseControl == this) gMouseControl = nullptr;
    if (gCaptureControl == this) gCaptureControl = nullptr;
    if (parent_) parent_->RemoveControl(this);
    // Cuts the callback into this object before the font itself is destroyed.
    font_->OnChange = nullptr;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) {
        // Inserted first, because both Apply calls read parent_ and do nothing without it. A null
        // parent only detaches, leaving font and color as they were.
        parent->InsertControl(this);
        ApplyParentFont();
        ApplyParentColor();
    }
}

// ---------------------------------------------------------------- place

void TControl::SetConstraints(const TSizeConstraints& c)
{
    constraints_ = c;
    // Passes the present bounds through again, so a size outside the new limits is corrected at
    // once.
    SetBounds(left_, top_, width_, height_);
}

void TControl::ConstrainSize(int& width, int& height) const
{
    // Zero means no limit. The minimum is applied last and wins a conflict: with MaxWidth 50 and
    // MinWidth 80, a width of 60 becomes 50 and then 80.
    const TSizeConstraints& c = constraints_;
    if (c.MaxWidth > 0) width = std::min(width, c.MaxWidth);
    if (c.MinWidth > 0) width = std::max(width, c.MinWidth);
    if (c.MaxHeight > 0) height = std::min(height, c.MaxHeight);
    if (c.MinHeight > 0) height = std::max(height, c.MinHeight);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    ConstrainSize(width, height);
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Compared after clamping, so a request that comes out at the present bounds causes no
    // repaint, no event and no new alignment.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool resized = width != width_ || height != height_;
    // Must come before the fields change, since Invalidate works from the current bounds; the
    // second call covers the new place.
    Invalidate(); // the old place
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    // While InAlignOrAnchor holds, the stored edge distances stay as they are and keep describing
    // the last placement made outside it.
    if (!InAlignOrAnchor()) UpdateAnchorRules();
    if (resized) Resize();
    RequestAlign();
}

RECT TControl::GetClientRect() { return RECT{0, 0, width_, height_}; }

void TControl::SetClientSize(int width, int height)
{
    const RECT c = GetClientRect();
    // Keeps the difference between outer and client size. A control 200 wide with a client width
    // of 184, asked for 300, becomes 200 + 300 - 184 = 316 wide.
    SetBounds(left_, top_, width_ + width - RectW(c), height_ + height - RectH(c));
}

POINT TControl::ClientOrigin()
{
    // The sum of offsets up the parent chain ends here, where left and top already count as screen
    // coordinates. A child at (10, 20) in a parent with origin (100, 50) gets (110, 70).
    if (!parent_) return POINT{left_, top_};
    POINT p = parent_->ClientOrigin();
    return POINT{p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT p)
{
    const POINT o = ClientOrigin();
    return POINT{p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p)
{
    const POINT o = ClientOrigin();
    return POINT{p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_) return;
    const TAlign old = align_;
    align_ = align;
    // Changing the alignment discards custom anchors, so callers that want both set the anchors
    // afterwards.
    anchors_ = akLeft | akTop;
    if (old == TAlign::alNone || align == TAlign::alNone) UpdateAnchorRules();
    RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors)
{
    if (anchors == anchors_) return;
    anchors_ = anchors;
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules()
{
    if (!parent_) return;
    const RECT c = parent_->GetClientRect();
    // Gaps to the parent's right and bottom client edges: with a client width of 400, a control at
    // 300 that is 80 wide stores 20. A negative value means it reaches past the edge.
    rightDist_ = RectW(c) - (left_ + width_);
    bottomDist_ = RectH(c) - (top_ + height_);
}

void TControl::RequestAlign()
{
    if (parent_) parent_->AlignControl(this);
}

void TControl::Resize()
{
    if (OnResize) OnResize(this);
}

// ---------------------------------------------------------------- state and look

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    Perform(CM_VISIBLECHANGED, visible, 0);
    // The parent is invalidated because this control's own Invalidate does nothing once it is
    // hidden.
    if (parent_) parent_->Invalidate();
    RequestAlign();
}

// A control without a parent is never showing, even when its own flag is set.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

std::string TControl::GetTextBuf() { return text_; }
void TControl::SetTextBuf(const std::string& text) { text_ = text; }

std::string TControl::GetText() { return GetTextBuf(); }

void TControl::SetText(const std::string& text)
{
    if (GetTextBuf() == text) return;
    SetTextBuf(text);
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetColor(TColor color)
{
    if (color == color_) return;
    color_ = color;
    // A color set directly ends the following of the parent's color; one copied by
    // ApplyParentColor does not.
    if (!applyingParent_) parentColor_ = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool on)
{
    if (on == parentFont_) return;
    parentFont_ = on;
    // Switching the flag on copies the parent's font now; switching it off keeps the current font.
    ApplyParentFont();
}

void TControl::SetBiDiMode(TBiDiMode mode)
{
    if (mode == biDiMode_) return;
    biDiMode_ = mode;
    Invalidate();
}

unsigned TControl::DrawTextBiDiModeFlagsReadingOnly() const
{
    return UseRightToLeftReading() ? win::DT_RTLREADING : 0;
}

void TControl::SetParentColor(bool on)
{
    if (on == parentColor_) return;
    parentColor_ = on;
    ApplyParentColor();
}

void TControl::ApplyParentFont()
{
    if (!parentFont_ || !parent_) return;
    // Marks the change as coming from the parent, so FontChanged, called from the font's OnChange,
    // leaves parentFont_ on.
    applyingParent_ = true;
    font_->Assign(*parent_->Font());
    applyingParent_ = false;
}

void TControl::ApplyParentColor()
{
    if (!parentColor_ || !parent_) return;
    applyingParent_ = true;
    SetColor(parent_->GetColor());
    applyingParent_ = false;
}

void TControl::FontChanged()
{
    if (!applyingParent_) parentFont_ = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // The parent's font and color are taken again after loading, in case they were set after this
    // control joined it.
    ApplyParentFont();
    ApplyParentColor();
}

// ---------------------------------------------------------------- messages

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Handled before the call returns, without the message queue. The result stays 0 unless a
    // handler sets it.
    TMessage m{msg, wParam, lParam, 0};
    if (WindowProc) WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m) { Dispatch(m); }

void TControl::DefaultHandler(TMessage& m)
{
    switch (m.Msg) {
    // The length is in bytes and leaves out the terminating zero.
    case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(text_.size()); break;
    // Writes the text directly and sends no CM_TEXTCHANGED, unlike SetText; a null pointer empties
    // the text.
    case WM_SETTEXT: text_ = m.LParam ? reinterpret_cast<const char*>(m.LParam) : ""; m.Result = 1; break;
    default: break;
    }
}

void TControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: MouseMessage(m); return;
    case CM_MOUSEENTER:
        // Set before the event, so the handler already sees the new state.
        mouseIn_ = true;
        if (OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        mouseIn_ = false;
        if (OnMouseLeave) OnMouseLeave(this);
        return;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    case CM_PARENTFONTCHANGED: ApplyParentFont(); return;
    case CM_PARENTCOLORCHANGED: ApplyParentColor(); return;
    case CM_HITTEST: m.Result = 1; return; // HTCLIENT
    default: DefaultHandler(m); return;
    }
}

void TControl::MouseMessage(TMessage& m)
{
    // Read as signed values, since a captured mouse can be left of or above the control and give
    // negative coordinates.
    const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    const TShiftState shift = MouseShiftState(m.WParam);
    auto down = [&](TMouseButton b, bool dbl) {
        // Goes out before this control takes the capture or sets its own press flags.
        SendCancelMode();
        if (b == TMouseButton::mbLeft) {
            if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
            if (ControlStyle & csClickEvents) ControlState |= csClicked;
            ControlState |= csLButtonDown;
        }
        // DblClick comes before the second MouseDown, and that press arms a click again. With the
        // click and double-click styles on, a double-click inside the control gives MouseDown,
        // Click, MouseUp, DblClick, MouseDown, Click, MouseUp.
        if (dbl && b == TMouseButton::mbLeft && (ControlStyle & csDoubleClicks)) DblClick();
        MouseDown(b, shift | (dbl ? ssDouble : 0), x, y);
        DefaultHandler(m);
    };
    auto up = [&](TMouseButton b) {
        if (b == TMouseButton::mbLeft) {
            if (ControlStyle & csCaptureMouse) SetMouseCapture(false);
            // The flag is saved and cleared before Click runs, so the handler finds the press
            // already finished.
            const bool clicked = (ControlState & csClicked) != 0;
            ControlState &= ~(csClicked | csLButtonDown);
            const RECT c = GetClientRect();
            // A click needs a press that began here and a release inside the client area. PtInRect
            // leaves out the right and bottom edges, so on a control 100 wide a release at x = 99
            // counts and one at x = 100 does not.
            if (clicked && PtInRect(&c, POINT{x, y})) Click();
        }
        MouseUp(b, shift, x, y);
        DefaultHandler(m);
    };
    switch (m.Msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        DefaultHandler(m);
        break;
    case WM_LBUTTONDOWN: down(TMouseButton::mbLeft, false); break;
    case WM_LBUTTONDBLCLK: down(TMouseButton::mbLeft, true); break;
    case WM_RBUTTONDOWN: down(TMouseButton::mbRight, false); break;
    case WM_RBUTTONDBLCLK: down(TMouseButton::mbRight, true); break;
    case WM_MBUTTONDOWN: down(TMouseButton::mbMiddle, false); break;
    case WM_MBUTTONDBLCLK: down(TMouseButton::mbMiddle, true); break;
    case WM_LBUTTONUP: up(TMouseButton::mbLeft); break;
    case WM_RBUTTONUP: up(TMouseButton::mbRight); break;
    case WM_MBUTTONUP: up(TMouseButton::mbMiddle); break;
    default: break;
    }
}

void TControl::SendCancelMode()
{
    // A control that is not on a form has nobody to tell, and the call does nothing.
    if (TCustomForm* form = GetParentForm(this)) form->SendCancelMode(this);
}

void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}

void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y)
{
    if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}

void TControl::MouseMove(TShiftState s, int x, int y)
{
    if (OnMouseMove) OnMouseMove(this, s, x, y);
}

void TControl::Click()
{
    if (OnClick) OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

bool TControl::GetMouseCapture() const
{
    // HandleAllocated is tested first, so the handle is asked only of a window that exists.
    if (auto* w = dynamic_cast<const TWinControl*>(this)) return w->HandleAllocated() && GetCapture() == const_cast<TWinControl*>(w)->Handle();
    return gCaptureControl == this;
}

void TControl::SetMouseCapture(bool on)
{
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        // Release happens only while this window still holds the capture, so one taken meanwhile
        // by another window is left alone.
        if (on) SetCapture(w->Handle());
        else if (w->HandleAllocated() && GetCapture() == w->Handle()) ReleaseCapture();
        return;
    }
    if (on) {
        gCaptureControl = this;
        // A windowless control can't hold the system capture, so the parent's window takes it and
        // gCaptureControl records whom it is for.
        if (parent_) SetCapture(parent_->Handle());
    } else if (gCaptureControl == this) {
        // Cleared before ReleaseCapture, which notifies the window at once; code running then no
        // longer finds this control as the holder.
        gCaptureControl = nullptr;
        if (parent_ && parent_->HandleAllocated() && GetCapture() == parent_->Handle()) ReleaseCapture();
    }
}

TControl* CaptureControlOf(TWinControl* parent)
{
    // Only a direct child of the given parent is returned; a capture held under another parent
    // gives nullptr.
    return gCaptureControl && gCaptureControl->Parent() == parent ? gCaptureControl : nullptr;
}

// ---------------------------------------------------------------- painting and order

void TControl::Invalidate()
{
    // Without a parent window there is no surface to mark, and a hidden control covers nothing
    // there.
    if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
    RECT r = BoundsRect();
    InvalidateRect(parent_->Handle(), &r, TRUE);
}

void TControl::Update()
{
    if (parent_) parent_->Update();
}

void TControl::Repaint()
{
    // Marks the area first, because Update only has the parent paint what is already marked.
    Invalidate();
    Update();
}

void TControl::BringToFront()
{
    if (!parent_) return;
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // The end of the parent's list is the front and its beginning the back. Erasing first keeps a
    // single entry for this control.
    v.push_back(this);
    Invalidate();
}

void TControl::SendToBack()
{
    if (!parent_) return;
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
    Invalidate();
}
