#pragma once
// TControl: a component with a place on a parent, a look and mouse input.
//
// Messages: Perform runs WindowProc (replaceable; WndProc by default),
// which hands the message to Dispatch. Each class overrides Dispatch with a
// switch from message ids to its handler methods and passes every other id
// to its base class's Dispatch; a handler that wants the inherited handling
// calls the base class's Dispatch itself. What nobody handles ends in
// DefaultHandler (a windowed control's window procedure).
//
// Layout: Align places a control along an edge of its parent's client area
// (alTop, alBottom, alLeft, alRight in that order, then alClient in what is
// left), controls of one kind in their order along that edge; Anchors keep
// the distances to the parent's right and bottom edges as they were when the
// control was last placed by hand. A parent aligns its controls whenever its
// size, or the place, size, alignment or visibility of an aligned child,
// changes; never while it is loading or DisableAlign is in force.
//
// Mouse: a windowless control gets mouse messages from its parent, in its
// own coordinates. A press on a control first sends CM_CANCELMODE (LParam =
// the control) to its form's focused control. Controls with csCaptureMouse
// keep the mouse from a left press to its release; csClickEvents makes a
// release inside the control after a press in it a Click.

#include "platform/components/Component.h"
#include "platform/components/Graphics.h"
#include "platform/components/Messages.h"
#include "platform/win/Types.h"

#include <functional>
#include <memory>
#include <string>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

enum TControlStyleBits : unsigned {
    csAcceptsControls = 0x0001,
    csCaptureMouse = 0x0002,
    csDesignInteractive = 0x0004,
    csClickEvents = 0x0008,
    csFramed = 0x0010,
    csSetCaption = 0x0020,
    csOpaque = 0x0040,
    csDoubleClicks = 0x0080,
    csFixedWidth = 0x0100,
    csFixedHeight = 0x0200,
    csNoDesignVisible = 0x0400,
    csReplicatable = 0x0800,
    csNoStdEvents = 0x1000,
    csDisplayDragImage = 0x2000,
    csReflector = 0x4000,
    csActionClient = 0x8000,
    csMenuEvents = 0x10000,
    csPaintCopy = 0x20000,
};
using TControlStyle = unsigned;

enum TControlStateBits : unsigned {
    csLButtonDown = 0x01,
    csClicked = 0x02,
    csPalette = 0x04,
    csReadingState = 0x08,
    csAlignmentNeeded = 0x10,
    csFocusing = 0x20,
    csCreating = 0x40,
    csPaintCopying = 0x80,
    csCustomPaint = 0x100,
    csDestroyingHandle = 0x200,
    csDocking = 0x400,
};
using TControlState = unsigned;

enum TShiftStateBits : uint8_t {
    ssShift = 0x01, ssAlt = 0x02, ssCtrl = 0x04, ssLeft = 0x08, ssRight = 0x10, ssMiddle = 0x20, ssDouble = 0x40
};
using TShiftState = uint8_t;
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using TCursor = int;
constexpr TCursor crDefault = 0;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, win::WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TWndMethod = std::function<void(TMessage&)>;

// The shift state from a mouse message's key flags (and the Alt key now).
TShiftState MouseShiftState(win::WPARAM keys);
// The shift state of the keyboard now.
TShiftState KeyboardShiftState();

// Size limits of a control; 0 is no limit. SetBounds keeps the size within them.
struct TSizeConstraints {
    int MaxWidth = 0;
    int MinWidth = 0;
    int MaxHeight = 0;
    int MinHeight = 0;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    // ---- place ----
    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    win::RECT BoundsRect() const { return win::RECT{left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const win::RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    virtual win::RECT GetClientRect();
    int ClientWidth() { return win::RectW(GetClientRect()); }
    int ClientHeight() { return win::RectH(GetClientRect()); }
    virtual void SetClientSize(int width, int height);
    const TSizeConstraints& Constraints() const { return constraints_; }
    // Stores the limits and brings the current size within them.
    void SetConstraints(const TSizeConstraints& c);
    // The screen position of the client area's top-left corner.
    virtual win::POINT ClientOrigin();
    win::POINT ClientToScreen(win::POINT p);
    win::POINT ScreenToClient(win::POINT p);

    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors GetAnchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);

    // ---- state and look ----
    bool GetVisible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible with every parent up to a shown top-level window.
    virtual bool Showing() const;
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    std::string GetText();
    void SetText(const std::string& text);
    std::string GetCaption() { return GetText(); }
    void SetCaption(const std::string& text) { SetText(text); }
    TFont* Font() { return font_.get(); }
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    bool GetParentFont() const { return parentFont_; }
    void SetParentFont(bool on);
    bool GetParentColor() const { return parentColor_; }
    void SetParentColor(bool on);
    TCursor Cursor = crDefault;
    std::string Hint;
    bool ShowHint = false;

    TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState ControlState = 0;
    bool MouseInControl() const { return mouseIn_; }

    // ---- messages ----
    win::LRESULT Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    // What runs a message; WndProc unless replaced (the saved one is
    // usually called by the replacement for what it does not handle).
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& message);
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // ---- painting and order ----
    virtual void Invalidate();
    virtual void Update();
    void Repaint();
    void Refresh() { Repaint(); }
    virtual void BringToFront();
    virtual void SendToBack();

    virtual void Click();
    virtual void DblClick();
    // Keeps the mouse for this control (a windowless one through its parent's window).
    bool GetMouseCapture() const;
    void SetMouseCapture(bool on);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;

    void Loaded() override;

protected:
    friend class TWinControl;

    // Brings a wanted size within Constraints.
    void ConstrainSize(int& width, int& height) const;
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void Resize();
    // The text when there is no window to hold it.
    virtual std::string GetTextBuf();
    virtual void SetTextBuf(const std::string& text);
    // Asks the parent to align its controls again (after this one changed).
    void RequestAlign();
    // Remembers the distances that the anchors keep.
    void UpdateAnchorRules();
    void SendCancelMode();
    virtual void FontChanged();
    bool InAlignOrAnchor() const { return placing_ > 0; }

    std::string text_;
    TSizeConstraints constraints_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;

private:
    void MouseMessage(TMessage& m);
    void ApplyParentFont();
    void ApplyParentColor();

    TWinControl* parent_ = nullptr;
    TAlign align_ = TAlign::alNone;
    TAnchors anchors_ = akLeft | akTop;
    bool visible_ = true;
    bool enabled_ = true;
    bool mouseIn_ = false;
    std::unique_ptr<TFont> font_;
    TColor color_ = clWindow;
    bool parentFont_ = true;
    bool parentColor_ = false;
    bool applyingParent_ = false;
    int placing_ = 0;
    // Anchor rules: distances to the parent's right and bottom edges.
    int rightDist_ = 0;
    int bottomDist_ = 0;

    friend class TAlignPlacer;
};

// Whether caption marks `key` as its accelerator ("&x", ASCII letters and
// digits matched ignoring case; "&&" is a plain "&"; double-byte
// characters are stepped over whole).
bool IsAccel(unsigned key, const std::string& caption);

// The form a control sits on (its top-level parent that is a form), or nullptr.
TCustomForm* GetParentForm(TControl* control);

// The control the mouse is over now (for CM_MOUSEENTER / CM_MOUSELEAVE);
// TApplication moves it. Freed controls are forgotten.
TControl* MouseControl();
void SetMouseControl(TControl* control);
