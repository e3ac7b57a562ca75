#pragma once
// The notification area: small pictures, each with a tip, that the desktop
// shows in its tray for a window. Input on one comes back to that window as
// its callback message, posted, with wParam the icon's id and lParam what
// happened: WM_MOUSEMOVE, WM_LBUTTONDOWN / UP / DBLCLK, WM_RBUTTONDOWN / UP
// (DBLCLK), WM_MBUTTONDOWN / UP (DBLCLK), NIN_BALLOONUSERCLICK. The pointer
// position of that input is what GetCursorPos answers by then. Double clicks
// follow the same rule as on windows (GetDoubleClickTime, SM_CXDOUBLECLK).
//
// Where the desktop runs no tray, adding fails (FALSE) and the program goes
// on without the icon. When a tray appears (or comes back after a restart),
// every icon is forgotten and every top-level window gets the message
// TaskbarCreatedMessage(): owners add their icons again then.
//
// Back ends live beside the display drivers and register under the driver's
// name; the one of the current driver is used (none: no tray).

#include "platform/win/Driver.h"
#include "platform/win/Image.h"
#include "platform/win/Types.h"

#include <memory>
#include <string>
#include <string_view>

namespace win {

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;

constexpr UINT NIF_MESSAGE = 1;
constexpr UINT NIF_ICON = 2;
constexpr UINT NIF_TIP = 4;

constexpr UINT NIN_BALLOONUSERCLICK = 0x405;

// The longest tip, in bytes.
constexpr size_t kTrayTipMax = 127;

struct NOTIFYICONDATA {
    HWND hWnd = 0;
    UINT uID = 0;
    UINT uFlags = 0; // which of the fields below count (NIF_*)
    UINT uCallbackMessage = 0;
    Image hIcon;       // the picture itself (straight alpha)
    std::string szTip; // CP936; longer tips are cut (never inside a character)
};

// NIM_ADD fails for an icon that is there already or a stale window; NIM_MODIFY
// and NIM_DELETE fail for an icon that is not there. UI thread.
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data);

// The number of the "TaskbarCreated" message (the same for the whole run).
UINT TaskbarCreatedMessage();

// The tip as the tray gets it: at most kTrayTipMax bytes, cut before a
// double-byte character that would not fit whole.
std::string CutTrayTip(std::string_view tip);

// ---- Back ends ----

struct TrayIconState {
    HWND hwnd = 0;
    UINT id = 0;
    Image icon;
    std::string tip; // CP936, already cut
    // The tip drawn with the program's own fonts, for trays that show it in
    // a window of their own (the display's fonts may lack its characters).
    Image tipPicture;
};

class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    // False when the desktop shows no tray now.
    virtual bool Add(const TrayIconState& icon) = 0;
    virtual bool Modify(const TrayIconState& icon) = 0;
    virtual bool Delete(HWND hwnd, UINT id) = 0;
};

using TrayBackendFactory = std::unique_ptr<TrayBackend> (*)();
void RegisterTrayBackend(const char* driverName, TrayBackendFactory factory);
// Uses the back end registered under name from now on, whatever the driver
// (tests); "" returns to the driver's. False for an unknown name.
bool UseTrayBackend(std::string_view name);

// From back ends, any thread: input on an icon (screen coordinates). It is
// handled on the UI thread, in order, when its message loop next turns.
void NotifyTrayMouseMove(HWND hwnd, UINT id, POINT screen);
void NotifyTrayMouseButton(HWND hwnd, UINT id, MouseButton button, bool down, POINT screen);
void NotifyTrayBalloonClick(HWND hwnd, UINT id);
// A tray appeared: the icons are gone and every top-level window is told.
void NotifyTrayCreated();

// Forgets every icon and the back end in use (tests).
void ResetTrayForTests();

} // namespace win
