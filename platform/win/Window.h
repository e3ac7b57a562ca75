#pragma once
// The window system: window classes and objects, the message queue and its
// loops, default window behaviour, painting, input routing, focus, capture
// and timers. Everything here runs on the UI thread except PostMessage,
// IsWindow and SendMessage (which hops to the UI thread and waits).
//
// Only top-level windows are windows of the display; child windows live in
// this layer and are painted into their top-level window's back buffer.

#include "platform/win/Messages.h"
#include "platform/win/Types.h"

#include <functional>
#include <string>
#include <string_view>

namespace win {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, uintptr_t, DWORD);
using HINSTANCE = uintptr_t;
using ATOM = WORD;

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HINSTANCE hInstance = 0;
    HCURSOR hCursor = 0;
    // A brush handle, or a system colour index + 1 (COLOR_WINDOW + 1 ...).
    HBRUSH hbrBackground = 0;
    const char* lpszClassName = nullptr;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu = 0; // the child id for child windows
    HWND hwndParent = 0;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct WINDOWPOS {
    HWND hwnd = 0;
    HWND hwndInsertAfter = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos = nullptr;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct PAINTSTRUCT {
    HDC hdc = 0;
    BOOL fErase = FALSE; // the background still needs erasing (WM_ERASEBKGND returned 0)
    RECT rcPaint;        // client coordinates
};

struct TRACKMOUSEEVENT {
    DWORD dwFlags = 0;
    HWND hwndTrack = 0;
    DWORD dwHoverTime = 0;
};

// ---- Classes ----
// Registering an existing name fails (0).
ATOM RegisterClass(const WNDCLASS& wc);
BOOL UnregisterClass(std::string_view name);
BOOL GetClassInfo(std::string_view name, WNDCLASS* wc);
// The class name of a window; empty for a stale handle.
std::string GetClassName(HWND hwnd);

// ---- Window objects ----
// The desktop: the parent of every top-level window (its rectangle is the screen).
HWND GetDesktopWindow();
// x, y are in the parent's client coordinates (screen for top-level windows).
// hMenu is the child id of a child window. Returns 0 when the class is
// unknown, the parent is stale, or WM_NCCREATE / WM_CREATE refused.
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU hMenu, HINSTANCE instance,
                    void* param);
BOOL DestroyWindow(HWND hwnd);
// Any thread. False for a stale handle and while the window is being destroyed past WM_NCDESTROY.
BOOL IsWindow(HWND hwnd);

using LONG_PTR = intptr_t;

// GWLP_WNDPROC, GWLP_USERDATA, GWL_STYLE, GWL_EXSTYLE, GWLP_ID, GWLP_HWNDPARENT
// (the owner). Set returns the previous value; 0 for a stale handle or
// unknown index. Changing GWL_STYLE / GWL_EXSTYLE sends WM_STYLECHANGING and
// WM_STYLECHANGED; the frame is recalculated only with SWP_FRAMECHANGED.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value)); }
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);

// Window text through WM_SETTEXT / WM_GETTEXT (CP936 bytes).
BOOL SetWindowText(HWND hwnd, std::string_view text);
std::string GetWindowText(HWND hwnd);
int GetWindowTextLength(HWND hwnd);

// The rectangle of the whole window in screen coordinates.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// The client area in client coordinates (left and top are 0).
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
// Maps points between the client areas of two windows (0 = screen); returns
// the offset (dx in the low word, dy in the high word) as the platform does.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
inline int MapWindowPoints(HWND from, HWND to, RECT* rect)
{
    return MapWindowPoints(from, to, reinterpret_cast<POINT*>(rect), 2);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL BringWindowToTop(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd); // the window and all its ancestors are visible
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); // returns whether it was disabled
BOOL IsWindowEnabled(HWND hwnd);

// Windows-like: a child's parent, else the owner of a top-level window.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND parent); // 0 = the desktop
BOOL IsChild(HWND parent, HWND hwnd); // a descendant
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPoint(HWND parent, POINT client);
// Top-level windows by class and/or title (empty = any).
HWND FindWindow(std::string_view className, std::string_view windowName);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Every descendant, parents before their children, siblings in z-order.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam); // top-level windows, top first

// The region becomes the window's (the caller must not delete it after a
// successful call); 0 removes it. Window coordinates.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
// Copies the window region into rgn (which must exist); returns its
// complexity, or 0 (ERROR) without a region.
int GetWindowRgn(HWND hwnd, HRGN rgn);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
struct BLENDFUNCTION_ULW {
    BYTE BlendOp = 0;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 1; // AC_SRC_ALPHA
};
// Sets the picture of a WS_EX_LAYERED window: the size x size area of the
// source DC at srcPt (premultiplied BGRA) becomes the window's pixels, the
// window moves to dst / takes the size when given.
BOOL UpdateLayeredWindow(HWND hwnd, HDC dstDC, const POINT* dst, const SIZE* size, HDC srcDC,
                         const POINT* srcPt, COLORREF key, const BLENDFUNCTION_ULW* blend, DWORD flags);

// ---- Procedures and messages ----
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the window's procedure now. From another thread the call runs on the
// UI thread and this one waits. 0 for a stale handle.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread. Fails (FALSE) for a stale handle; hwnd 0 posts a thread message.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Messages to windows destroyed after the post are dropped on retrieval.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Blocks until a message arrives; 0 on WM_QUIT, else non-zero.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// For a loop that waits: the next message (WM_QUIT included), or false as
// soon as done() holds. done() is asked after everything handled on the way
// (worker calls, routed input, the display's events), however it reached the
// loop, and before every wait; every nested loop takes its messages here.
bool GetMessageUntil(MSG* msg, const std::function<bool()>& done);
// Posts WM_CHAR (WM_SYSCHAR) for a key-down that makes a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// The dialog-key pipeline for keys inside dlg: Tab, arrows, Enter and Esc
// go to the focused control first through WM_GETDLGCODE; keys it does not
// want move the focus (Tab, arrows) or become WM_COMMAND IDOK (or the default
// id from DM_GETDEFID) / IDCANCEL. True when the message was consumed.
BOOL IsDialogMessage(HWND dlg, MSG* msg);
BOOL InSendMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();

// The application-wide filter: sees every queued message before dispatch;
// true means handled (not dispatched). Returns the previous filter.
using MessageFilter = std::function<bool(MSG&)>;
MessageFilter SetMessageFilter(MessageFilter filter);
// Filter, dialog keys (for roots with WS_EX_CONTROLPARENT), translate, dispatch.
void ProcessQueuedMessage(MSG& msg);

// Runs messages until PostQuitMessage; returns the exit code.
int RunMessageLoop();
// A nested loop for modal windows, menus and drags: runs until done() is
// true (GetMessageUntil) or WM_QUIT arrives; a quit is posted
// again for the outer loops and ends this one (false).
bool RunModalLoop(const std::function<bool()>& done);
// Processes everything pending without blocking (ProcessMessages). Under a
// virtual clock each call advances the clock by the pump step, so loops that
// busy-wait on GetTickCount end.
void PumpMessages();
void SetPumpStep(uint32_t ms); // default 10
// Paints every window that needs it and presents the results, now.
void PaintAllNow();
// Code beneath: a window may be freed only when nothing beneath the message
// that frees it can still touch it. That holds when no other handler (window
// or timer procedure, a call from another thread) runs beneath the current
// one, and no loop declared beneath code of its own (a modal form's
// ShowModal, a menu's Popup) is running; a nested pump of any kind therefore
// counts, however it was entered.
void LoopBeneathStarted();
void LoopBeneathFinished();
bool CodeBeneath();
// Posts msg to hwnd (if it still exists) once nothing lies beneath any more:
// when the outermost handler and every declared loop have returned.
void PostWhenUnwound(HWND hwnd, UINT msg);

// Tests: under a virtual clock nothing but the test moves time, so a loop
// that handles only timers and paints for ten minutes of that time, or for
// half a minute of real time, would wait for ever. It calls the handler with
// what it waits in (the windows on screen) and goes on.
using LoopStallHandler = std::function<void(const std::string& what)>;
void SetLoopStallHandler(LoopStallHandler handler);

// Called when a loop would block with nothing to do (tests inject input or
// end a modal loop from here). Returns the previous hook.
using IdleHook = std::function<void()>;
IdleHook SetIdleHook(IdleHook hook);

// ---- Focus, activation, capture ----
HWND SetFocus(HWND hwnd); // WM_KILLFOCUS to the old, WM_SETFOCUS to the new; returns the old
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
// A pop-up that closes on a click outside the program: while hwnd holds the
// pointer grab, a button press on no window of the program sends it
// WM_CANCELMODE (the press itself goes nowhere). The grab ends with
// ReleasePointerGrab, or when hwnd is hidden or destroyed.
BOOL SetPointerGrab(HWND hwnd);
BOOL ReleasePointerGrab(HWND hwnd);
HWND GetPointerGrab();
BOOL ReleaseCapture();
HWND GetCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
// Key state as of the last retrieved message: bit 15 down, bit 0 toggled.
short GetKeyState(int vk);
// Key state now (as injected).
short GetAsyncKeyState(int vk);

// ---- Timers ----
// Setting an existing (hwnd, id) restarts it. hwnd 0 makes a new id.
uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, uintptr_t id);

// ---- Painting ----
// The rectangle is in client coordinates; nullptr means the whole client area.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// How many times part of the window's client area was invalidated (0 for no
// window). A picture made from the window's painting is current while the
// count is the one it was made at: every change the window shows goes
// through an invalidation.
uint32_t GetInvalidationCount(HWND hwnd);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);        // the client area
HDC GetWindowDC(HWND hwnd);  // the whole window
int ReleaseDC(HWND hwnd, HDC dc);
BOOL LockWindowUpdate(HWND hwnd);

// ---- Tests ----
// Destroys every window, timer and queued message and forgets focus, capture
// and key state (each test starts from a clean desktop). Classes stay.
void ResetWindowSystemForTests();

} // namespace win
