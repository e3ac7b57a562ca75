#pragma once
// Internal state of the window system, shared by its units (Window.cpp,
// MessageLoop.cpp, DefWindowProc.cpp, Paint.cpp, Input.cpp, Timer.cpp,
// Screen.cpp). Not for use outside platform/win.

#include "platform/win/Driver.h"
#include "platform/win/DcState.h"
#include "platform/win/Region.h"
#include "platform/win/Window.h"

#include <pixman.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace win {

struct WndClassData {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
};

struct Wnd {
    HWND hwnd = 0;
    std::shared_ptr<WndClassData> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;   // in the parent's client coordinates (screen for top-level windows)
    RECT client; // client area in window coordinates (relative to rect's corner)
    HWND parent = 0; // the desktop for top-level windows
    HWND owner = 0;
    std::vector<HWND> children; // topmost first
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = 0;
    std::string text;

    bool hasRegion = false;
    Region region; // window coordinates

    // Layered state.
    bool hasLayeredAttrs = false;
    BYTE alpha = 255;
    COLORREF colorKey = 0;
    DWORD layeredFlags = 0;
    bool hasLayeredPicture = false;
    std::vector<uint32_t> layeredPixels; // premultiplied, window size
    int layeredW = 0;
    int layeredH = 0;

    // Painting.
    Region update;       // client coordinates
    bool erase = false;
    bool ncDirty = false;
    bool internalPaint = false;
    bool noRedraw = false;  // WM_SETREDRAW FALSE
    uint32_t invalidations = 0;
    // Invalidations asked for this window itself (InvalidateRect, InvalidateRgn,
    // RedrawWindow), also while it is hidden; not those reaching it from an
    // ancestor's or through being shown or uncovered.
    uint32_t ownInvalidations = 0;

    RECT restoreRect;
    bool destroying = false;
    bool dead = false;
    bool created = false;

    // Top-level windows: the back buffer (window size) and what to present.
    std::vector<uint32_t> buffer;
    int bufW = 0;
    int bufH = 0;
    bool needPresent = false;
    RECT presentDirty;
    Region presentArea;        // what DCs drew since the last present (buffer pixels)
    bool presentWhole = false; // something else changed: present presentDirty whole
    std::shared_ptr<KeptPictures> keptPictures; // what the buffer shows (DcShowsPicture)
    bool knownToDriver = false;

    DWORD trackFlags = 0; // TrackMouseEvent
};

struct TimerEntry {
    HWND hwnd = 0;
    uintptr_t id = 0;
    UINT interval = 0;
    uint32_t due = 0;
    TIMERPROC proc = nullptr;
};

// A queued message; raw input is routed on retrieval.
struct QueuedMsg {
    MSG msg;
    bool raw = false;
    bool cooking = false;
    uint64_t seq = 0;
};

struct WindowSystem {
    std::map<std::string, std::shared_ptr<WndClassData>> classes; // lower-case names
    std::unordered_map<HWND, std::shared_ptr<Wnd>> windows;
    HWND nextHandle = 0x00010000;
    HWND desktop = 0;

    HWND focus = 0;
    HWND active = 0;
    // Top-level windows in the order they were last active, the latest last:
    // a window that goes hands the activation back along it.
    std::vector<HWND> activated;
    HWND capture = 0;
    HWND pointerGrab = 0;   // SetPointerGrab
    HWND mouseWindow = 0;   // the window under the pointer at the last mouse message
    LRESULT mouseHit = HTNOWHERE;

    std::vector<TimerEntry> timers;
    uintptr_t nextThreadTimer = 0x7FFF0000;

    int sendDepth = 0;
    int inSend = 0;
    MSG current; // the message being dispatched (GetMessageTime/Pos)

    // Double clicks.
    UINT lastDownMsg = 0;
    HWND lastDownWnd = 0;
    DWORD lastDownTime = 0;
    POINT lastDownPt;
    bool lastWasDouble = false;

    BYTE keys[256] = {};  // as of the last retrieved message: 0x80 down, 1 toggled
    HCURSOR cursor = 0;
    bool altAlone = false; // Alt went down with no other key since

    MessageFilter filter;
    IdleHook idleHook;
    uint32_t pumpStep = 10;

    // Tests: since when a loop under a virtual clock has handled nothing
    // but timers and paints (see SetLoopStallHandler).
    LoopStallHandler stallHandler;
    bool quiet = false;
    DWORD quietSinceTick = 0;
    int64_t quietSinceMs = 0;

    // What lies beneath the code running now (see HandlerScope).
    int handlers = 0;
    int loopsBeneath = 0;
    std::vector<std::pair<HWND, UINT>> whenUnwound;
};

WindowSystem& WS();

// A handler running on the UI thread: a window or timer procedure, or a call
// another thread posted or sent. Any message loop run from inside one (a
// modal form, a menu, a drag, Application->ProcessMessages) has that
// handler's code beneath it, so nothing that code may touch is freed until
// it returns (CodeBeneath, PostWhenUnwound).
class HandlerScope {
public:
    HandlerScope() { ++WS().handlers; }
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// The live window of a handle (nullptr when stale or dead).
Wnd* GetWnd(HWND h);
std::shared_ptr<Wnd> HoldWnd(HWND h);
bool IsTopLevel(const Wnd* w);
Wnd* RootOf(Wnd* w);
// Screen position of a window's corner and of its client origin.
POINT WindowOrigin(const Wnd* w);
POINT ClientOrigin(const Wnd* w);
RECT ScreenRect(const Wnd* w);
// True when w and all its ancestors are visible.
bool ReallyVisible(const Wnd* w);
void NotifyDriverWindow(Wnd* w);
// The window's answer to WM_GETMINMAXINFO, asked with the desktop's defaults.
MINMAXINFO MinMaxInfoOf(HWND hwnd);
void NotifyDriverZOrder();

// The queue (any thread).
class MessageQueue {
public:
    void Post(const MSG& m, bool raw);
    void PostFront(const MSG& m);
    void Clear();
    std::mutex mutex;
    std::deque<QueuedMsg> items;
    uint64_t nextSeq = 1;
    bool quit = false;
    int quitCode = 0;
};
MessageQueue& Queue();
void WakeLoop();

// Input routing (Input.cpp): turns a raw input message into the message to
// dispatch; false when the input is dropped.
bool CookInput(MSG& m);
void ResetInputState();
void UpdateAsyncKey(UINT vk, bool down);

// Timers (Timer.cpp).
bool NextTimerMessage(MSG* m, HWND filter, bool remove);
bool NextTimerDue(uint32_t* dueIn);
void KillWindowTimers(HWND h);

// Painting (Paint.cpp).
HWND FindWindowToPaint(HWND filter);
void PresentPending();
void InvalidateWindowArea(Wnd* w, const Region* clientRgn, bool erase, bool frame, bool children);
void ReleaseWindowBuffers(Wnd* w);
void AfterPaintDispatch(HWND h, uint32_t invalidationsBefore);
void EnsureBuffer(Wnd* root);
// Something besides drawing changed a top-level window's pixels (shape,
// alpha, a layered picture, an expose): the next present shows it whole.
void PresentWhole(Wnd* w, SIZE size);
void PresentWhole(Wnd* w);

// Activation and focus helpers.
void ActivateWindow(HWND h, WORD how);
void OnWindowGone(HWND h);

// The non-client frame of the plain style.
RECT DefaultClientRect(DWORD style, DWORD exStyle, const RECT& windowRect);
LRESULT DefaultHitTest(Wnd* w, POINT screen);
void SizeMoveLoop(HWND h, WPARAM cmd);

void EnsureUiThread();
bool OnUiThread();
HWND TopLevelFromPoint(POINT screen);
// As above, but AShown (the display's top-level window under the pointer)
// wins where it holds the point: the display knows the real stacking.
HWND TopLevelFromPoint(POINT screen, HWND AShown);
// The deepest child of top-level ATop at the point.
HWND WindowFromPoint(POINT screen, HWND ATop);

LRESULT SendMessageLocal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace win
