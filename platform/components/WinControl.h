#pragma once
// TWinControl: a control with a window of the platform layer.
//
// The window is made on demand (Handle, HandleNeeded): its parent's first,
// then CreateParams describes it, CreateWnd makes it (CreateWindowHandle),
// and the windows of its windowed children follow. Every message of the
// window reaches WindowProc; what the control leaves unhandled goes to the
// window class's procedure (DefWindowProc, or a native control's procedure
// for classes made by CreateSubClass). An exception from a handler never
// crosses the platform layer: it goes to Application->HandleException and
// the message ends there.
//
// RecreateWnd destroys the window and makes it again at once, keeping the
// text, bounds, visibility and enabled state (not selection, undo or scroll
// positions of native controls).
//
// Characters: CN_CHAR asks the form for CM_DIALOGCHAR (accelerators) unless
// the focused control wants characters (DLGC_WANTCHARS); with Alt held
// (CN_SYSCHAR) the form is always asked. A handled one goes no further.
//
// Keyboard, in the order the application runs it for a key press:
// CN_KEYDOWN to the focused control first offers the key to its form as a
// shortcut (TCustomForm::IsShortCut; taken keys go no further), then checks
// Tab, the arrows, Enter and Esc:
// unless the control takes the key (CM_WANTSPECIALKEY, or WM_GETDLGCODE
// with DLGC_WANTTAB / DLGC_WANTARROWS / DLGC_WANTALLKEYS), its form gets
// CM_DIALOGKEY, and a form that handles it consumes the key (no WM_CHAR).
// Otherwise WM_KEYDOWN runs OnKeyDown (Key 0 keeps the key from the native
// handling), WM_CHAR runs OnKeyPress (#0 drops the character), WM_KEYUP
// OnKeyUp. Focus moves send CM_EXIT / CM_ENTER (OnExit / OnEnter).

#include "platform/components/Control.h"
#include "platform/win/Window.h"

#include <string>
#include <vector>

struct TCreateParams {
    std::string Caption;
    win::DWORD Style = 0;
    win::DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    win::HWND WndParent = 0;
    void* Param = nullptr;
    win::WNDCLASS WindowClass;
    std::string WinClassName;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }

    win::HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    void HandleNeeded();
    void DestroyHandle();
    virtual void RecreateWnd();

    // ---- children ----
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(TControl* control) const;
    // The topmost visible child at p (client coordinates); windowed children
    // only with allowWinControls, disabled ones only with allowDisabled.
    TControl* ControlAtPos(win::POINT p, bool allowDisabled, bool allowWinControls = false);
    void Broadcast(TMessage& message);

    // ---- layout ----
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    void Realign();
    // Aligns the children after `control` changed (nullptr: after this one did).
    void AlignControl(TControl* control);
    win::RECT GetClientRect() override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetClientSize(int width, int height) override;
    win::POINT ClientOrigin() override;

    // ---- focus and tab order ----
    int GetTabOrder() const;
    void SetTabOrder(int order);
    bool GetTabStop() const { return tabStop_; }
    void SetTabStop(bool on);
    // Every windowed control inside this one in tab order (depth first).
    void GetTabOrderList(std::vector<TWinControl*>& list);
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    virtual bool CanFocus();
    bool Focused();
    virtual void SetFocus();

    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    bool Showing() const override;
    void Invalidate() override;
    void Update() override;
    void BringToFront() override;
    void SendToBack() override;

    TBrush* Brush() { return &brush_; }
    // Paints the windowless children (from `first` on, in z-order) onto dc.
    void PaintControls(win::HDC dc, TControl* first);

    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    void Loaded() override;

protected:
    virtual void CreateParams(TCreateParams& params);
    // Takes the class of an existing (native) window class: its procedure
    // handles what the control does not.
    void CreateSubClass(TCreateParams& params, const char* className);
    virtual void CreateHandle();
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void DestroyWnd();
    // Places the children along the edges of rect (the adjusted client area).
    virtual void AlignControls(TControl* control, win::RECT& rect);
    virtual void AdjustClientRect(win::RECT& rect);
    virtual void PaintWindow(win::HDC dc);
    void PaintHandler(TMessage& m);
    virtual bool DoKeyDown(TMessage& m);
    virtual void KeyDown(win::WORD& key, TShiftState shift);
    virtual void KeyUp(win::WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();
    std::string GetTextBuf() override;
    void SetTextBuf(const std::string& text) override;
    void FontChanged() override;
    // Reads the window's place back after the layer moved or sized it.
    void UpdateBounds();

    win::WNDPROC defWndProc_ = nullptr;

private:
    friend class TControl;
    friend win::LRESULT FrameworkWndProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
    void AttachHandle(win::HWND h);
    void WMPaint(TMessage& m);
    void WMEraseBkgnd(TMessage& m);
    void WMWindowPosChanged(TMessage& m);
    void WMSetFocus(TMessage& m);
    void WMKillFocus(TMessage& m);
    void WMNCDestroy(TMessage& m);
    void CNKeyDown(TMessage& m);
    void CNChar(TMessage& m);
    void ReflectToChild(TMessage& m);
    void ForwardMouse(TMessage& m);
    void ApplyAnchors(const win::RECT& client);
    void CreateChildHandles();

    win::HWND handle_ = 0;
    std::vector<TControl*> controls_;   // z-order, bottom first
    std::vector<TWinControl*> tabList_; // tab order
    TBrush brush_;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    bool tabStop_ = false;
    int lastClientW_ = -1;
    int lastClientH_ = -1;
};

// The framework control whose window is hwnd, or nullptr.
TWinControl* FindControl(win::HWND hwnd);
// The control under a screen point (a windowless one where there is one).
TControl* FindControlAtScreen(win::POINT screen);
// The windowless child of parent that holds the mouse, or nullptr.
TControl* CaptureControlOf(TWinControl* parent);
// The procedure behind every framework window.
win::LRESULT FrameworkWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// Where exceptions from message handlers go (TApplication installs itself).
using TExceptionSink = std::function<void(TObject* sender)>;
void SetDispatchExceptionSink(TExceptionSink sink);
void HandleDispatchException(TObject* sender);
