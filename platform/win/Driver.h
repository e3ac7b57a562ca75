#pragma once
// The display behind the window system. Only top-level windows reach the
// driver: it is told where they are, whether they show, their title and
// kind, and it is handed their finished pixels with a shape. It reports
// input and display events back through the Notify/Inject functions below.
//
// Drivers live in their own libraries and register themselves; the layer
// chooses one on first use: QUENLO_DRIVER names one ("headless", "x11");
// otherwise x11 when DISPLAY is set and x11 is linked, else headless, else a
// null display that shows nothing.

#include "platform/win/DcState.h"
#include "platform/win/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pixman.h>

namespace win {

// What the driver needs to know of a top-level window.
struct TopLevelInfo {
    HWND hwnd = 0;
    RECT rect;              // screen coordinates
    bool visible = false;   // shown and not minimised
    bool minimized = false; // shown as an icon (minimised and not hidden)
    bool topmost = false;
    bool popup = false;     // WS_POPUP: no decorations
    // WS_CAPTION: a window with a title bar, a dialog even as a tool window
    // or topmost; only a pop-up without one (a menu, a list, a hint) is left
    // out of a window manager's hands (override-redirect on X).
    bool caption = false;
    bool toolWindow = false;
    bool layered = false;
    HWND owner = 0;
    std::string title;      // CP936
};

// A top-level window's pixels: window size, 0xAARRGGBB. The alpha bytes of
// opaque windows mean nothing (drawing leaves them as it likes); layered
// windows carry premultiplied per-pixel alpha (perPixelAlpha) and/or a
// constant alpha.
struct FrameImage {
    DibPixels pixels;
    const pixman_region32_t* shape = nullptr; // window coordinates; nullptr = the whole rectangle
    bool perPixelAlpha = false;
    BYTE constantAlpha = 255;
    RECT dirty;                               // window coordinates
    // Within dirty, the pixels that changed when the window system knows them
    // (nullptr: all of dirty). A driver may copy only these.
    const pixman_region32_t* dirtyArea = nullptr;
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual const char* Name() const = 0;
    // False when the display cannot be reached (the chooser falls back).
    virtual bool Open() = 0;
    virtual SIZE ScreenSize() = 0;
    virtual RECT WorkArea() = 0;

    virtual void WindowCreated(const TopLevelInfo&) {}
    // Position, size, visibility, title or kind changed.
    virtual void WindowChanged(const TopLevelInfo&) {}
    virtual void WindowDestroyed(HWND) {}
    // Every top-level window, topmost first.
    virtual void ZOrderChanged(const std::vector<HWND>&) {}
    // The display may have put another window of the program over its top
    // one (a window manager raises a window clicked, disabled or not): the
    // top window rises again.
    virtual void RaiseTopAgain() {}
    virtual void Present(HWND, const FrameImage&) {}

    // Whether a minimised window can be brought back by the user: without a
    // window manager nothing on an X display lists or restores it, so a
    // minimise is refused there and the window stays as it is.
    virtual bool CanMinimize() { return true; }

    // Whether translucent (per-pixel alpha) windows are blended with what lies
    // under them; where not, they would show as opaque shapes.
    virtual bool BlendsTranslucentWindows() { return true; }

    virtual void SetCursorShape(HCURSOR) {}
    // While on, presses anywhere on the screen are reported, not only those
    // on the program's windows (a pop-up closes on a click outside); the
    // rest of the desktop gets no presses until it is off again.
    virtual void GrabPointer(bool) {}
    virtual void WarpPointer(POINT) {}
    virtual void Beep() {}
    // A window that takes typed text got the focus: an input method is wanted
    // from now on (opened when the driver is next idle, not at start-up).
    // Asked only while AwaitsTextInput, so other drivers see no extra message.
    virtual bool AwaitsTextInput() const { return false; }
    virtual void TextInputWanted() {}
    // CP936 text. The default keeps it in memory. Text another program put
    // there comes as Utf8ToAnsiDropping gives it, *dropped telling whether
    // characters the code page cannot hold were left out.
    virtual void SetClipboard(const std::string& text) { clipboard_ = text; }
    virtual std::optional<std::string> Clipboard(bool* dropped)
    {
        *dropped = false;
        return clipboard_;
    }

    // Waits for display events up to timeoutMs (negative: no limit),
    // delivering them through the Inject/Notify functions; Wake (any
    // thread) ends the wait early.
    virtual void WaitEvents(int timeoutMs) = 0;
    virtual void Wake() = 0;

private:
    std::optional<std::string> clipboard_;
};

using DriverFactory = std::unique_ptr<Driver> (*)();
void RegisterDriver(const char* name, DriverFactory factory);
// The name the chooser picks from the environment values and what is registered.
std::string ChooseDriverName(const char* quenloDriver, const char* display, const std::vector<std::string>& registered);
// The driver in use (chosen on first use).
Driver& CurrentDriver();
// Switches to a registered driver by name (tests); false when unknown or it
// cannot open. Windows are not carried over: switch before creating any.
bool UseDriver(std::string_view name);
std::string CurrentDriverName();

// ---- Input and display events (from drivers and tests; any thread) ----
// Input is queued and routed when the UI thread retrieves it, so routing
// sees the windows as they are then.
enum class MouseButton { Left, Right, Middle };
// shown: the program's top-level window the display reports the pointer in,
// 0 when it does not say. Another program (a window manager) may have
// restacked the windows: where they overlap, the display's word wins.
void InjectMouseMove(POINT screen, HWND shown = 0);
// The pointer went to a window that is not ours (another program, the desktop).
void InjectMouseLeave();
void InjectMouseButton(MouseButton button, bool down, POINT screen, HWND shown = 0);
// delta: multiples of WHEEL_DELTA, positive away from the user.
void InjectMouseWheel(int delta, POINT screen);
// Key presses by virtual key; characters follow through TranslateMessage.
void InjectKey(UINT vk, bool down);
// Text from an input method: CP936 bytes, each becomes a WM_CHAR to the focus
// (a double-byte character as two, lead byte first).
void InjectText(std::string_view cp936);
// The display asks to close a window (the title bar's close button).
void NotifyCloseRequest(HWND hwnd);
// The display moved or resized a top-level window itself.
void NotifyMovedByDisplay(HWND hwnd, RECT screenRect);
// The display gave a top-level window the keyboard (a window manager's click,
// task bar or keys): the window becomes the active one; a window a modal box
// disabled hands the activation to the box.
void NotifyFocusedByDisplay(HWND hwnd);
// The display lost the pixels of a window: present it again.
void NotifyExposed(HWND hwnd);
// The display minimised a top-level window or brought it back on its own (a
// window manager's list, pager or keys): the window follows as through its
// own minimise and restore commands.
void NotifyMinimizedByDisplay(HWND hwnd, bool minimized);
// The least size a top-level window takes, as it answers WM_GETMINMAXINFO:
// a display that lets the user size windows keeps them at least that large.
SIZE LeastSizeOf(HWND hwnd);
// The keys held down as the display reports them when the program gets the
// keyboard back or loses it: what was pressed or let go meanwhile went to
// another program (a window manager's Alt+Tab takes the Alt release). The key
// state follows, in turn with the key messages before it; no messages are sent.
void InjectKeyboardState(const std::vector<UINT>& downKeys);

} // namespace win
