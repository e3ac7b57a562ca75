/*
 * Ties each windowed control to a window of the win layer and routes that window's messages.
 * FrameworkWndProc finds the control in a shared handle map and passes the message through
 * WindowProc; Dispatch handles it, forwards it to a child or hands it to the window's default
 * procedure. Windows are made on demand, parents first, and can be destroyed and made again
 * because text and bounds are kept in the control's fields. Layout, tab order and the painting of
 * windowless children work on the parent's own lists, controls_ and tabList_.
 */
#include "platform/components/WinControl.h"

#include "platform/components/Form.h"
#include "platform/components/Screen.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/NativeControls.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

using namespace win;

namespace {

// Maps live windows to their controls. AttachHandle adds an entry; WMNCDestroy and DestroyWnd take
// it out, so FindControl does not return a control whose window is gone.
std::unordered_map<HWND, TWinControl*>& Windows()
{
    static auto& map = *new std::unordered_map<HWND, TWinControl*>; // outlives static destructors
    return map;
}

// The control whose window CreateWindowEx is making: its first messages
// arrive before CreateWindowEx returns the handle.
TWinControl* gCreating = nullptr;

TExceptionSink& Sink()
{
    static TExceptionSink sink;
    return sink;
}

// True for a class with a procedure of its own. DefWindowProc stands for "no native behaviour",
// and the answer decides how the window is created, painted and erased.
bool IsNativeProc(WNDPROC p) { return p && p != &DefWindowProc; }

} // namespace

void SetDispatchExceptionSink(TExceptionSink sink) { Sink() = std::move(sink); }

// Must be called from inside a catch block: the sink gets only the sender and has to fetch the
// current exception itself, and the bare throw below would end the program if none were active.
// When the sink throws, its exception is dropped and the original one is current again for the
// stderr line.
void HandleDispatchException(TObject* sender)
{
    if (Sink()) {
        try {
            Sink()(sender);
            return;
        } catch (...) {
            // The handler failed too: fall through to the last resort below.
        }
    }
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unhandled exception in a message handler: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception in a message handler\n");
    }
}

TWinControl* FindControl(HWND hwnd)
{
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

LRESULT FrameworkWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* c = FindControl(hwnd);
    if (!c) {
        if (!gCreating) return DefWindowProc(hwnd, msg, wParam, lParam);
        c = gCreating;
        // Cleared before anything else runs, so that a window created while this one handles its
        // first messages is not bound to the same control.
        gCreating = nullptr;
        c->AttachHandle(hwnd);
    }
    TMessage m{msg, wParam, lParam, 0};
    // An exception stops here and does not unwind into the window layer that called us; the caller
    // gets whatever Result held by then.
    try {
        c->WindowProc(m);
    } catch (...) {
        HandleDispatchException(c);
    }
    return m.Result;
}

// ---------------------------------------------------------------- life

TWinControl::TWinControl(TComponent* owner) : TControl(owner)
{
    SetColor(clBtnFace);
    brush_.SetColor(clBtnFace);
}

TWinControl::~TWinControl()
{
    // The form is told first, while this control still has its parent chain and can be found from
    // it.
    if (TCustomForm* f = GetParentForm(this); f && f != this) f->ControlDestroyed(this);
    DestroyOwned();
    // Children go with their parent, whoever owns them (their owner hears of it).
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        // RemoveControl shortens the list, which ends the loop, and clears the child's parent, so
        // the child's destructor does not call back into this one.
        RemoveControl(c);
        c->Free();
    }
    // Leave the parent while still a windowed control (its tab list holds us
    // as one; ~TControl would see only a plain control).
    if (Parent()) Parent()->RemoveControl(this);
    DestroyHandle();
}

HWND TWinControl::Handle()
{
    HandleNeeded();
    return handle_;
}

void TWinControl::HandleNeeded()
{
    if (handle_) return;
    if (Parent()) Parent()->HandleNeeded();
    // Checked again because making the parent's window runs its CreateChildHandles, which may
    // already have made this one.
    if (!handle_) CreateHandle();
}

void TWinControl::CreateHandle()
{
    if (handle_) return;
    CreateWnd();
}

// Describes the window from the control's fields. Derived classes call this first and then change
// the result, for example through CreateSubClass.
void TWinControl::CreateParams(TCreateParams& p)
{
    p.Caption = text_;
    p.Style = Parent() ? (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) : WS_POPUP;
    if (GetVisible() && Parent()) p.Style |= WS_VISIBLE;
    if (!GetEnabled()) p.Style |= WS_DISABLED;
    if (tabStop_) p.Style |= WS_TABSTOP;
    p.X = left_;
    p.Y = top_;
    p.Width = width_;
    p.Height = height_;
    // Handle() creates the parent's window if it does not exist yet, so a child is not created
    // without its parent window.
    p.WndParent = Parent() ? Parent()->Handle() : 0;
    p.WindowClass.style = CS_DBLCLKS;
    // Marks the class as not native; CreateWindowHandle puts FrameworkWndProc in its place when it
    // registers the class.
    p.WindowClass.lpfnWndProc = &DefWindowProc;
    p.WindowClass.hCursor = IDC_ARROW;
    p.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& p, const char* className)
{
    WNDCLASS wc;
    if (!GetClassInfo(className, &wc)) {
        // The native classes are registered on the first miss, then looked up once more; a name
        // still unknown is an error.
        RegisterNativeControls();
        if (!GetClassInfo(className, &wc)) throw EInvalidOperation(Format("Unknown window class %s", className));
    }
    // Taking over the native class brings its window procedure along, and that is what makes
    // CreateWindowHandle subclass the window.
    p.WindowClass = wc;
    p.WinClassName = className;
}

void TWinControl::CreateWnd()
{
    TCreateParams p;
    CreateParams(p);
    if (p.WinClassName.empty()) p.WinClassName = ClassName();
    ControlState |= csCreating;
    try {
        CreateWindowHandle(p);
    } catch (...) {
        ControlState &= ~csCreating;
        throw;
    }
    ControlState &= ~csCreating;
    // Needs the finished window. The font goes in before the bounds are read back, and children
    // get their windows before Realign places them.
    SendMessage(handle_, WM_SETFONT, Font()->Handle(), 0);
    UpdateBounds();
    CreateChildHandles();
    Realign();
}

// Creates the window in one of two ways. A framework class is registered with FrameworkWndProc, so
// the control sees the creation messages too. A native class keeps its own procedure during
// creation and is subclassed afterwards, so the control sees its messages only from then on.
void TWinControl::CreateWindowHandle(const TCreateParams& p)
{
    const bool native = IsNativeProc(p.WindowClass.lpfnWndProc);
    WNDCLASS existing;
    // Controls of one class share a single registration; later ones find it and skip this.
    if (!native && !GetClassInfo(p.WinClassName, &existing)) {
        WNDCLASS wc = p.WindowClass;
        wc.lpfnWndProc = &FrameworkWndProc;
        wc.lpszClassName = p.WinClassName.c_str();
        RegisterClass(wc);
    }
    if (!native) {
        defWndProc_ = &DefWindowProc; // the creation messages need their default handling
        gCreating = this;
    }
    HWND h = CreateWindowEx(p.ExStyle, p.WinClassName, p.Caption, p.Style, p.X, p.Y, p.Width, p.Height, p.WndParent,
                            0, 0, p.Param);
    // Cleared even if no message claimed it; otherwise the next unknown window would be bound to
    // this control.
    gCreating = nullptr;
    if (!h) throw EInvalidOperation(Format("Error creating window of class %s", p.WinClassName));
    if (native) {
        // Subclassed: the native procedure stays the default handling.
        defWndProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameworkWndProc)));
        AttachHandle(h);
    } else if (!handle_) {
        AttachHandle(h);
    }
}

void TWinControl::AttachHandle(HWND h)
{
    handle_ = h;
    Windows()[h] = this;
}

void TWinControl::CreateChildHandles()
{
    // Walks a copy, because creating a child's window runs code that can change controls_.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
}

void TWinControl::DestroyHandle()
{
    if (!handle_) return;
    ControlState |= csDestroyingHandle;
    // Children go first, while their windows still exist: DestroyWnd reads each window's text, and
    // destroying the parent window would take the child windows with it.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    DestroyWnd();
    ControlState &= ~csDestroyingHandle;
}

void TWinControl::DestroyWnd()
{
    // Saves what the user may have typed; CreateParams passes it as the caption of the next
    // window.
    text_ = GetWindowText(handle_);
    // A copy is needed, because WMNCDestroy sets handle_ to 0 while DestroyWindow is running.
    const HWND h = handle_;
    DestroyWindow(h);
    // WM_NCDESTROY has let go already; a window the layer refused to destroy is forgotten anyway.
    Windows().erase(h);
    handle_ = 0;
}

// For settings that a window takes only at creation. Does nothing without a window, as the next
// one will pick the setting up anyway; focus is given back if the control had it.
void TWinControl::RecreateWnd()
{
    if (!handle_) return;
    const bool focused = Focused();
    DestroyHandle();
    HandleNeeded();
    if (focused && CanFocus()) SetFocus();
}

void TWinControl::WMNCDestroy(TMessage& m)
{
    // The default handling comes first, since DefaultHandler needs handle_ to reach the window's
    // own procedure.
    DefaultHandler(m);
    Windows().erase(handle_);
    handle_ = 0;
}

// ---------------------------------------------------------------- text, look

std::string TWinControl::GetTextBuf() { return handle_ ? GetWindowText(handle_) : text_; }

void TWinControl::SetTextBuf(const std::string& text)
{
    // Stored as well as sent, so the text is there when the window is created later.
    text_ = text;
    if (handle_) SetWindowText(handle_, text);
}

void TWinControl::FontChanged() { TControl::FontChanged(); }

void TWinControl::SetVisible(bool visible)
{
    if (visible == GetVisible()) return;
    TControl::SetVisible(visible);
    // SW_SHOWNA shows the window without activating it, so making a control visible does not take
    // the activation away.
    if (handle_) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled()) return;
    TControl::SetEnabled(enabled);
}

bool TWinControl::Showing() const
{
    // IsWindowVisible also takes the parent windows into account. Without a window the same answer
    // is built by climbing the parents, and a control with neither window nor parent is not
    // showing.
    if (handle_) return IsWindowVisible(handle_);
    return GetVisible() && Parent() && Parent()->Showing();
}

void TWinControl::Invalidate()
{
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update()
{
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::BringToFront()
{
    TControl::BringToFront();
    if (handle_) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SendToBack()
{
    TControl::SendToBack();
    if (handle_) SetWindowPos(handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- children

void TWinControl::InsertControl(TControl* c)
{
    // A null or already inserted control is ignored, so it cannot appear twice in controls_ or
    // tabList_.
    if (!c || ContainsControl(c)) return;
    controls_.push_back(c);
    c->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(c)) tabList_.push_back(w);
    c->UpdateAnchorRules();
    if (auto* w = dynamic_cast<TWinControl*>(c); w && handle_) {
        // A window made without a parent is a top-level one; a child needs its own kind.
        w->DestroyHandle();
        w->HandleNeeded();
    }
    // The last argument is 1 for a control that was added; RemoveControl sends 0.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 1);
    if (c->GetAlign() != TAlign::alNone) AlignControl(c);
    c->Invalidate();
}

void TWinControl::RemoveControl(TControl* c)
{
    if (!c || !ContainsControl(c)) return;
    // Done while the child still has its parent and bounds, which tell what area to repaint.
    c->Invalidate();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 0);
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        // Focus moves to this window before the child's window is destroyed, so it is not left on
        // a window that no longer exists.
        if (w->Focused()) ::win::SetFocus(handle_);
        w->DestroyHandle();
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
    }
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    c->parent_ = nullptr;
    // Drops the remembered control under the mouse, which could otherwise outlive the child as a
    // dangling pointer.
    if (MouseControl() == c) SetMouseControl(nullptr);
    // An aligned child gave up its strip along an edge, so its siblings are laid out again to fill
    // it.
    if (c->GetAlign() != TAlign::alNone) Realign();
}

bool TWinControl::ContainsControl(TControl* c) const
{
    return std::find(controls_.begin(), controls_.end(), c) != controls_.end();
}

TControl* TWinControl::ControlAtPos(POINT p, bool allowDisabled, bool allowWinControls)
{
    // Searches from the back, because later controls are painted over earlier ones and the topmost
    // should win.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        if (!c->GetVisible() || (!allowDisabled && !c->GetEnabled())) continue;
        const RECT r = c->BoundsRect();
        // The child may refuse the point. It is asked in its own coordinates: for a child at (10,
        // 20), the point (15, 28) becomes (5, 8).
        if (PtInRect(&r, p) && c->Perform(CM_HITTEST, 0, MAKELPARAM(p.x - r.left, p.y - r.top))) return c;
    }
    return nullptr;
}

void TWinControl::Broadcast(TMessage& m)
{
    for (TControl* c : std::vector<TControl*>(controls_)) {
        // A handler may remove or free siblings, so each entry of the copy is checked against the
        // live list before it is used. The first child that sets a nonzero Result ends the round.
        if (!ContainsControl(c)) continue;
        c->WindowProc(m);
        if (m.Result) return;
    }
}

// ---------------------------------------------------------------- layout

RECT TWinControl::GetClientRect()
{
    RECT r{0, 0, width_, height_};
    // Without a window there are no borders to subtract, so the whole size counts as client area.
    if (handle_) ::win::GetClientRect(handle_, &r);
    return r;
}

POINT TWinControl::ClientOrigin()
{
    if (!handle_) return TControl::ClientOrigin();
    POINT p{0, 0};
    ::win::ClientToScreen(handle_, &p);
    return p;
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    ConstrainSize(width, height);
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // With a window the fields are not written here. The window is moved, and UpdateBounds reads
    // back where it ended up, so the fields follow the window if it settles on another size.
    if (handle_) {
        SetWindowPos(handle_, 0, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateBounds(); // in case the layer sent nothing
    } else {
        const bool resized = width != width_ || height != height_;
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        if (resized) {
            Resize();
            Realign();
        }
    }
    // Only a move from outside the layout sets new anchor distances. If the layout's own moves did
    // so, each resize would shift the reference that anchors are measured from.
    if (!InAlignOrAnchor()) UpdateAnchorRules();
    RequestAlign();
}

void TWinControl::SetClientSize(int width, int height)
{
    const RECT c = GetClientRect();
    // Adds the difference between wanted and present client size to the outer size: with width 200
    // and client width 184, asking for 300 gives 200 + 300 - 184 = 316.
    SetBounds(left_, top_, width_ + width - RectW(c), height_ + height - RectH(c));
}

void TWinControl::UpdateBounds()
{
    if (!handle_) return;
    RECT r;
    GetWindowRect(handle_, &r);
    // GetWindowRect answers in screen coordinates; a child's position is kept relative to its
    // parent's client area, so it is converted. A popup stays in screen coordinates.
    if (const HWND p = GetParent(handle_); p && (GetWindowLong(handle_, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(0, p, &r);
    const bool resized = RectW(r) != width_ || RectH(r) != height_;
    left_ = r.left;
    top_ = r.top;
    width_ = RectW(r);
    height_ = RectH(r);
    const RECT c = GetClientRect();
    // Compared with the client size of the last layout, so a plain move causes no new layout,
    // while a change of the client area alone does.
    const bool clientChanged = RectW(c) != lastClientW_ || RectH(c) != lastClientH_;
    if (resized) Resize();
    if (clientChanged) {
        Realign();
    }
}

void TWinControl::WMWindowPosChanged(TMessage& m)
{
    DefaultHandler(m);
    UpdateBounds();
}

void TWinControl::EnableAlign()
{
    // Calls that disable alignment may nest. Only the last EnableAlign lays out, and only if a
    // request was put off meanwhile.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && (ControlState & csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control)
{
    // A control that changes its size while it is being placed (a bar that
    // takes a second row at a narrow width) asks for alignment in the middle
    // of this one: that request is carried out once this pass is over, a few
    // times at most, so that controls fighting over their sizes cannot hang.
    for (int pass = 0; pass < 3; ++pass) {
        RECT r = GetClientRect();
        AlignControls(control, r);
        // Stops when this call is itself nested in a running layout, because the outer call then
        // does the repeat, or when nothing asked for another pass. A repeat concerns no single
        // control, hence the null below.
        if (aligning_ || alignDisabled_ > 0 || !(ControlState & csAlignmentNeeded)) break;
        control = nullptr;
    }
}

void TWinControl::AdjustClientRect(RECT&) {}

void TWinControl::AlignControls(TControl* control, RECT& rect)
{
    // The request is only noted here; AlignControl's loop, EnableAlign or the next layout takes it
    // up.
    if (aligning_ || alignDisabled_ > 0 || (ComponentState() & (csLoading | csDestroying))) {
        ControlState |= csAlignmentNeeded;
        return;
    }
    aligning_ = true;
    ControlState &= ~csAlignmentNeeded;
    // The full client area is kept for the anchors, because rect is narrowed by AdjustClientRect
    // and by each strip cut off below.
    const RECT client = rect;
    AdjustClientRect(rect);
    // placing_ is raised while SetBounds runs, to tell a move by the layout from one by a caller,
    // and lowered again even when SetBounds throws.
    auto place = [](TControl* c, int l, int t, int w, int h) {
        ++c->placing_;
        try {
            c->SetBounds(l, t, w, h);
        } catch (...) {
            --c->placing_;
            throw;
        }
        --c->placing_;
    };
    // Top and bottom strips take the full width first, left and right share the height between
    // them, and client gets the rest. In a 200 by 100 area, a top control 20 high and a left one
    // 50 wide leave the client control at (50, 20), 150 by 80.
    for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->GetAlign() == a && c->GetVisible()) list.push_back(c);
        // Nearest the edge first; the control that just moved wins a tie.
        auto key = [a](TControl* c) {
            switch (a) {
            case TAlign::alTop: return c->top_;
            // Negated so that the lowest edge sorts first: bottoms at 100 and 80 give -100 and
            // -80.
            case TAlign::alBottom: return -(c->top_ + c->height_);
            case TAlign::alLeft: return c->left_;
            case TAlign::alRight: return -(c->left_ + c->width_);
            default: return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) {
            const int kx = key(x), ky = key(y);
            if (kx != ky) return kx < ky;
            return x == control && y != control;
        });
        for (TControl* c : list) {
            const int w = std::max<int>(RectW(rect), 0), h = std::max<int>(RectH(rect), 0);
            switch (a) {
            case TAlign::alTop:
                place(c, rect.left, rect.top, w, c->height_);
                // Uses the height after placing, since the control may have chosen another one in
                // SetBounds; the next strip then starts where this one really ends.
                rect.top += c->height_;
                break;
            case TAlign::alBottom:
                place(c, rect.left, rect.bottom - c->height_, w, c->height_);
                rect.bottom -= c->height_;
                break;
            case TAlign::alLeft:
                place(c, rect.left, rect.top, c->width_, h);
                rect.left += c->width_;
                break;
            case TAlign::alRight:
                place(c, rect.right - c->width_, rect.top, c->width_, h);
                rect.right -= c->width_;
                break;
            // The rectangle is not reduced here, so several client-aligned controls get the same
            // area and lie on top of each other.
            default: place(c, rect.left, rect.top, w, h); break;
            }
        }
    }
    ApplyAnchors(client);
    lastClientW_ = RectW(client);
    lastClientH_ = RectH(client);
    aligning_ = false;
}

void TWinControl::ApplyAnchors(const RECT& client)
{
    for (TControl* c : controls_) {
        if (c->GetAlign() != TAlign::alNone || c->InAlignOrAnchor()) continue;
        const TAnchors a = c->GetAnchors();
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        if (a & akRight) {
            // Anchored on both sides the control stretches, anchored right only it moves. With
            // client width 400, rightDist_ 190, left 10 and width 100, stretching gives width 400
            // - 190 - 10 = 200 and moving gives left 400 - 190 - 100 = 110.
            if (a & akLeft) w = RectW(client) - c->rightDist_ - l;
            else l = RectW(client) - c->rightDist_ - w;
        }
        if (a & akBottom) {
            if (a & akTop) h = RectH(client) - c->bottomDist_ - t;
            else t = RectH(client) - c->bottomDist_ - h;
        }
        if (l == c->left_ && t == c->top_ && w == c->width_ && h == c->height_) continue;
        ++c->placing_;
        c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
        --c->placing_;
    }
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // The distances are taken before Realign, because ApplyAnchors computes from them.
    for (TControl* c : controls_) c->UpdateAnchorRules();
    Realign();
}

// ---------------------------------------------------------------- focus and tabs

int TWinControl::GetTabOrder() const
{
    if (!Parent()) return -1;
    auto& v = Parent()->tabList_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent()) return;
    auto& v = Parent()->tabList_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Clamped after the control has left the list: with three siblings two remain, so order 9
    // becomes 2, which puts it last.
    order = std::clamp(order, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + order, this);
}

void TWinControl::SetTabStop(bool on)
{
    if (on == tabStop_) return;
    tabStop_ = on;
    if (handle_) {
        const LONG s = GetWindowLong(handle_, GWL_STYLE);
        // Changes the live window's style in place, so no new window is needed; without one,
        // CreateParams sets the style later.
        SetWindowLong(handle_, GWL_STYLE, on ? (s | static_cast<LONG>(WS_TABSTOP)) : (s & ~static_cast<LONG>(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list)
{
    // Depth first: a control is followed by its own descendants before its next sibling.
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop, bool checkParent)
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const int n = static_cast<int>(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    // When current is not in the list, the start is chosen so that the first step lands on an end:
    // forward from n - 1 goes to 0, backward from 0 goes to n - 1.
    int start = it == list.end() ? (forward ? n - 1 : 0) : static_cast<int>(it - list.begin());
    int i = start;
    do {
        if (forward) i = (i + 1) % n;
        else i = (i + n - 1) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        // Each entry is tried once, the starting one last, so the loop ends even when nothing
        // qualifies.
        if (c != current && c->CanFocus() && (!checkTabStop || c->tabStop_) && (!checkParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop)
{
    // With tab stops required, the search covers nested controls too; without them it stays among
    // the direct children of this control.
    if (TWinControl* c = FindNextControl(current, forward, checkTabStop, !checkTabStop)) c->SetFocus();
}

bool TWinControl::CanFocus()
{
    TCustomForm* form = GetParentForm(this);
    // Climbs up to the form but leaves the form itself out, so a control on a hidden form can
    // still be chosen as the one to focus.
    for (TControl* c = this; c && c != form; c = c->Parent())
        if (!c->GetVisible() || !c->GetEnabled()) return false;
    return true;
}

bool TWinControl::Focused() { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus()
{
    if (TCustomForm* form = GetParentForm(this); form && form != this && !form->Showing()) {
        // Not on screen yet: the form focuses it when it shows.
        form->SetActiveControl(this);
        return;
    }
    ::win::SetFocus(Handle());
}

void TWinControl::WMSetFocus(TMessage& m)
{
    DefaultHandler(m);
    if (TCustomForm* form = GetParentForm(this); form && form != this) form->SetFocusedControl(this);
}

void TWinControl::WMKillFocus(TMessage& m) { DefaultHandler(m); }

void TWinControl::DoEnter()
{
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit) OnExit(this);
}

// ---------------------------------------------------------------- keys

void TWinControl::CNKeyDown(TMessage& m)
{
    // The early returns leave Result at 1, meaning the key is used up; only the last line resets
    // it to 0 so that normal handling follows.
    m.Result = 1;
    if (TCustomForm* form = GetParentForm(this)) {
        TWMKey key;
        // CN_BASE was added when the message was sent to the control; taking it off gives the
        // ordinary key message number.
        key.Msg = m.Msg - CN_BASE;
        key.CharCode = static_cast<WORD>(m.WParam);
        key.KeyData = m.LParam;
        if (form->IsShortCut(key)) return;
    }
    const UINT key = static_cast<UINT>(m.WParam);
    // Names the dialog code with which a control claims the key. Ordinary keys keep 0 and skip the
    // dialog step below.
    LRESULT mask = 0;
    switch (key) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
    }
    // The form gets the key for navigation only if the control claims it neither through
    // CM_WANTSPECIALKEY nor through WM_GETDLGCODE. A memo that wants tabs thus keeps Tab.
    if (mask && !Perform(CM_WANTSPECIALKEY, key, 0) && !(Perform(WM_GETDLGCODE, 0, 0) & mask)) {
        if (TCustomForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGKEY, key, m.LParam)) return;
    }
    m.Result = 0;
}

void TWinControl::CNChar(TMessage& m)
{
    m.Result = 1;
    // A plain character is offered to the form as an accelerator unless the control wants
    // characters. With Alt held it is offered regardless, except for the space, which belongs to
    // the window menu.
    const bool ask = m.Msg == CN_SYSCHAR ? m.WParam != VK_SPACE : !(Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS);
    if (ask) {
        if (TCustomForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam)) return;
    }
    m.Result = 0;
}

bool TWinControl::DoKeyDown(TMessage& m)
{
    WORD key = static_cast<WORD>(m.WParam);
    KeyDown(key, KeyboardShiftState());
    // A handler swallows the key by setting it to 0; any other value, changed or not, goes on to
    // the default handling.
    if (!key) return true;
    m.WParam = key;
    return false;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    if (OnKeyPress) OnKeyPress(this, key);
}

// ---------------------------------------------------------------- painting

void TWinControl::WMPaint(TMessage& m)
{
    const bool hasWindowless = std::any_of(controls_.begin(), controls_.end(),
                                           [](TControl* c) { return !dynamic_cast<TWinControl*>(c); });
    // A native window paints itself undisturbed unless windowless children have to be drawn on top
    // of it.
    if (IsNativeProc(defWndProc_) && !hasWindowless) {
        DefaultHandler(m);
        return;
    }
    // A nonzero WParam is a device context supplied by the sender, so BeginPaint and EndPaint are
    // left out.
    if (m.WParam) {
        PaintHandler(m);
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle_, &ps);
    // Hands the context to PaintHandler through the message; it is cleared afterwards because it
    // is no longer valid after EndPaint.
    m.WParam = dc;
    PaintHandler(m);
    EndPaint(handle_, &ps);
    m.WParam = 0;
}

void TWinControl::PaintHandler(TMessage& m)
{
    HDC dc = static_cast<HDC>(m.WParam);
    const int saved = SaveDC(dc);
    PaintWindow(dc);
    // Undoes clipping and origin changes made by PaintWindow before the windowless children are
    // drawn over it.
    RestoreDC(dc, saved);
    PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC dc)
{
    TMessage pm{WM_PAINT, dc, 0, 0};
    DefaultHandler(pm);
}

void TWinControl::PaintControls(HDC dc, TControl* first)
{
    auto it = first ? std::find(controls_.begin(), controls_.end(), first) : controls_.begin();
    for (; it != controls_.end(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) || !c->GetVisible()) continue;
        const RECT r = c->BoundsRect();
        if (!RectVisible(dc, &r)) continue;
        const int saved = SaveDC(dc);
        // Moves the origin and clips to the child's rectangle, so it draws as if its corner were
        // (0, 0) and cannot paint over its neighbours. RestoreDC resets both for the next child.
        OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
        IntersectClipRect(dc, 0, 0, RectW(r), RectH(r));
        c->Perform(WM_PAINT, dc, 0);
        RestoreDC(dc, saved);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& m)
{
    if (IsNativeProc(defWndProc_)) {
        DefaultHandler(m);
        return;
    }
    RECT r = GetClientRect();
    FillRect(static_cast<HDC>(m.WParam), &r, brush_.Handle());
    // Reports the background as erased, so that the default handling does not fill it again.
    m.Result = 1;
}

// ---------------------------------------------------------------- dispatch

void TWinControl::ReflectToChild(TMessage& m)
{
    // Finds the window the message is about, which each kind of message stores elsewhere;
    // WM_MEASUREITEM carries only a control id, so the window is looked up by it.
    HWND from = 0;
    switch (m.Msg) {
    case WM_NOTIFY: from = m.LParam ? reinterpret_cast<const NMHDR*>(m.LParam)->hwndFrom : 0; break;
    case WM_DRAWITEM: from = m.LParam ? reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam)->hwndItem : 0; break;
    case WM_MEASUREITEM:
        if (m.LParam)
            from = GetDlgItem(handle_, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(m.LParam)->CtlID));
        break;
    default: from = static_cast<HWND>(m.LParam); break;
    }
    // This control's own handle is excluded, so a message about itself takes the default path and
    // is not reflected back.
    TWinControl* child = from && from != handle_ ? FindControl(from) : nullptr;
    if (child) m.Result = child->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
    else DefaultHandler(m);
}

void TWinControl::ForwardMouse(TMessage& m)
{
    TControl* target = nullptr;
    // While this window holds the capture, the capturing control gets the mouse wherever the
    // pointer is, so a drag can leave its bounds.
    if (handle_ && GetCapture() == handle_) target = CaptureControlOf(this);
    else target = ControlAtPos(POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}, false);
    if (!target) {
        TControl::Dispatch(m);
        return;
    }
    // Converts to the target's coordinates: (50, 40) over a child at (30, 10) arrives as (20, 30).
    const LPARAM l = MAKELPARAM(GET_X_LPARAM(m.LParam) - target->left_, GET_Y_LPARAM(m.LParam) - target->top_);
    m.Result = target->Perform(m.Msg, m.WParam, l);
}

void TWinControl::DefaultHandler(TMessage& m)
{
    // The window's original procedure is preferred; the base class answers while there is no
    // window.
    if (handle_ && defWndProc_) {
        m.Result = CallWindowProc(defWndProc_, handle_, m.Msg, m.WParam, m.LParam);
        return;
    }
    TControl::DefaultHandler(m);
}

void TWinControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_PAINT: WMPaint(m); return;
    case WM_ERASEBKGND: WMEraseBkgnd(m); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(m); return;
    case WM_SETFOCUS: WMSetFocus(m); return;
    case WM_KILLFOCUS: WMKillFocus(m); return;
    case WM_NCDESTROY: WMNCDestroy(m); return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: CNKeyDown(m); return;
    case CN_CHAR:
    case CN_SYSCHAR: CNChar(m); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!DoKeyDown(m)) DefaultHandler(m);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        WORD key = static_cast<WORD>(m.WParam);
        KeyUp(key, KeyboardShiftState());
        if (key) {
            m.WParam = key;
            DefaultHandler(m);
        }
        return;
    }
    case WM_CHAR: {
        char c = static_cast<char>(m.WParam);
        KeyPress(c);
        // A handler that sets the character to 0 keeps it from the window.
        if (c) {
            // Goes through unsigned char so a byte above 127, such as a lead byte 0xC4, stays 196
            // instead of being sign-extended.
            m.WParam = static_cast<unsigned char>(c);
            DefaultHandler(m);
        }
        return;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (m.Msg == WM_COMMAND || m.Msg == WM_HSCROLL || m.Msg == WM_VSCROLL) {
            if (!m.LParam) break; // menus, accelerators and the window's own bars
        }
        ReflectToChild(m);
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: ForwardMouse(m); return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    // Each windowed child broadcasts in turn, so the message travels down the tree until some
    // control answers with a nonzero Result.
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR: Broadcast(m); return;
    // Left unanswered: Result stays as it came, so by default a control claims no special key.
    case CM_WANTSPECIALKEY:
    case CM_CANCELMODE: return;
    case CM_FONTCHANGED: {
        if (handle_) SendMessage(handle_, WM_SETFONT, Font()->Handle(), 1);
        Invalidate();
        TMessage n{CM_PARENTFONTCHANGED, 0, 0, 0};
        // Children hear of the change through a copy of the list, since their handlers may alter
        // it.
        for (TControl* c : std::vector<TControl*>(controls_)) c->WindowProc(n);
        return;
    }
    case CM_COLORCHANGED: {
        brush_.SetColor(GetColor());
        Invalidate();
        TMessage n{CM_PARENTCOLORCHANGED, 0, 0, 0};
        for (TControl* c : std::vector<TControl*>(controls_)) c->WindowProc(n);
        return;
    }
    case CM_ENABLEDCHANGED:
        if (handle_) EnableWindow(handle_, GetEnabled());
        Invalidate();
        return;
    case CM_TEXTCHANGED: return; // the window shows its own text
    case WM_MOUSELEAVE: {
        POINT p;
        GetCursorPos(&p);
        // The pointer may now be over another control, so the control under it is looked up
        // afresh.
        SetMouseControl(FindControlAtScreen(p));
        DefaultHandler(m);
        return;
    }
    case WM_SETCURSOR:
        // The screen's cursor overrides all; else the cursor of the control under the pointer.
        if (static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(m.LParam))) == HTCLIENT) {
            TCursor cursor = Screen->GetCursor();
            if (cursor == crDefault) {
                POINT p;
                GetCursorPos(&p);
                ::win::ScreenToClient(handle_, &p);
                TControl* under = ControlAtPos(p, false);
                cursor = under ? under->Cursor : Cursor;
            }
            // If the cursor is still crDefault, the window's own procedure chooses one.
            if (cursor != crDefault) {
                ::win::SetCursor(LoadCursor(0, CursorHandle(cursor)));
                m.Result = 1;
                return;
            }
        }
        DefaultHandler(m);
        return;
    default: break;
    }
    TControl::Dispatch(m);
}

// The control under a screen point: the framework window there, then its
// windowless children.
TControl* FindControlAtScreen(POINT screen)
{
    HWND h = WindowFromPoint(screen);
    TWinControl* w = nullptr;
    while (h && !(w = FindControl(h))) h = GetParent(h);
    if (!w) return nullptr;
    POINT p = screen;
    ScreenToClient(w->Handle(), &p);
    // Disabled children count here, unlike in ForwardMouse; if no child is hit, the answer is the
    // windowed control itself.
    if (TControl* c = w->ControlAtPos(p, true)) return c;
    return w;
}
