#pragma once
// The screen as the program sees it: size and work area (configurable; the
// headless screen is 1280x800 unless a test sets another), system metrics,
// the pointer and its shape, beeps, and the clipboard's text.

#include "platform/win/Messages.h"
#include "platform/win/Types.h"

#include <string>
#include <string_view>

namespace win {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_CMONITORS = 80;

int GetSystemMetrics(int index);
// Double-click time in milliseconds (500).
UINT GetDoubleClickTime();

constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA fills the RECT at pv.
BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT winIni);

// The screen and work area the layer reports; the driver's unless a test set
// its own (a zero size restores the driver's).
void SetScreenGeometryForTests(SIZE screen, RECT workArea);
SIZE ScreenSize();
RECT WorkArea();
// False where the display would show a translucent window as an opaque shape
// (an X server with no compositing manager): soft glows are better left out there.
bool CanBlendTranslucentWindows();

BOOL GetCursorPos(POINT* pt);
// Moves the pointer; the next mouse event comes from there.
BOOL SetCursorPos(int x, int y);
// Cursor "handles" are the IDC_* ids (other values are kept as given).
HCURSOR LoadCursor(uintptr_t instance, HCURSOR id);
HCURSOR SetCursor(HCURSOR cursor); // returns the previous one
HCURSOR GetCursor();

// Recorded: tests read the count and the last type.
BOOL MessageBeep(UINT type);
int MessageBeepCountForTests();
void ResetMessageBeepsForTests();

// ---- Clipboard (CP936 text) ----
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// Replace / read the text whether or not the clipboard is open.
BOOL SetClipboardText(std::string_view cp936);
// Empty when the clipboard holds no text.
std::string GetClipboardText();

} // namespace win
