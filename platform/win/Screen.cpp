// Screen size, work area, system metrics, cursor shapes, beeps and the
// clipboard's text.

#include "platform/win/Screen.h"

#include "platform/win/WindowImpl.h"

#include <atomic>
#include <mutex>

namespace win {

namespace {

// Guards the two test values below, which have to change together.
std::mutex g_screenMutex;
SIZE g_testScreen;
RECT g_testWork;
std::atomic<int> g_beeps{0};

// Holds the open state alone; the text itself stays with the driver.
struct ClipboardState {
    bool open = false;
    HWND owner = 0;
};
ClipboardState g_clip;

} // namespace

void SetScreenGeometryForTests(SIZE screen, RECT workArea)
{
    std::lock_guard<std::mutex> lock(g_screenMutex);
    g_testScreen = screen;
    g_testWork = workArea;
}

SIZE ScreenSize()
{
    {
        // The lock ends with this block, so the driver is called without holding it. A test size
        // counts when both sides are above zero.
        std::lock_guard<std::mutex> lock(g_screenMutex);
        if (g_testScreen.cx > 0 && g_testScreen.cy > 0) return g_testScreen;
    }
    return CurrentDriver().ScreenSize();
}

bool CanBlendTranslucentWindows() { return CurrentDriver().BlendsTranslucentWindows(); }

RECT WorkArea()
{
    {
        std::lock_guard<std::mutex> lock(g_screenMutex);
        // The test screen's size decides here too, not the rectangle: with a test screen set, even
        // an all-zero test work area is returned as it is.
        if (g_testScreen.cx > 0 && g_testScreen.cy > 0) return g_testWork;
    }
    return CurrentDriver().WorkArea();
}

UINT GetDoubleClickTime() { return 500; }

// Sizes of window parts are fixed numbers; those of the screen and work area follow the driver or
// the test geometry. Unknown indexes give 0.
int GetSystemMetrics(int index)
{
    SIZE s = ScreenSize();
    RECT work = WorkArea();
    switch (index) {
    case SM_CXSCREEN: return s.cx;
    case SM_CYSCREEN: return s.cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return RectW(work);
    // The work area less a caption of 19: a height of 800 gives 781.
    case SM_CYFULLSCREEN: return RectH(work) - 19;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    // A maximised window hangs its 4-pixel frame (SM_CXFRAME) over both edges, so a work area 1280
    // wide gives 1288.
    case SM_CXMAXIMIZED: return RectW(work) + 8;
    case SM_CYMAXIMIZED: return RectH(work) + 8;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, void* pv, UINT)
{
    if (action == SPI_GETWORKAREA && pv) {
        *static_cast<RECT*>(pv) = WorkArea();
        return TRUE;
    }
    return FALSE;
}

// The id itself serves as the handle, so nothing is loaded and nothing needs freeing.
HCURSOR LoadCursor(uintptr_t, HCURSOR id) { return id; }

HCURSOR SetCursor(HCURSOR cursor)
{
    auto& ws = WS();
    HCURSOR old = ws.cursor;
    // The driver hears about real changes only, so setting the same shape on each mouse move costs
    // no driver call.
    if (old != cursor) {
        ws.cursor = cursor;
        CurrentDriver().SetCursorShape(cursor);
    }
    return old;
}

HCURSOR GetCursor() { return WS().cursor; }

BOOL MessageBeep(UINT)
{
    ++g_beeps;
    CurrentDriver().Beep();
    return TRUE;
}

int MessageBeepCountForTests() { return g_beeps.load(); }
void ResetMessageBeepsForTests() { g_beeps = 0; }

// ---- Clipboard ----

BOOL OpenClipboard(HWND owner)
{
    // There is no nesting: a second open fails, even for the same owner, until CloseClipboard.
    if (g_clip.open) return FALSE;
    g_clip.open = true;
    g_clip.owner = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!g_clip.open) return FALSE;
    g_clip.open = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_clip.open) return FALSE;
    // Empty text stands for an empty clipboard; IsClipboardFormatAvailable then reports no format.
    CurrentDriver().SetClipboard(std::string());
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    // Both text formats are answered from the same driver text.
    if (format != CF_TEXT && format != CF_UNICODETEXT) return FALSE;
    // Ignored here: merely asking about the clipboard must not beep as GetClipboardText does.
    bool dropped = false;
    auto t = CurrentDriver().Clipboard(&dropped);
    return t && !t->empty() ? TRUE : FALSE;
}

BOOL SetClipboardText(std::string_view cp936)
{
    CurrentDriver().SetClipboard(std::string(cp936));
    return TRUE;
}

std::string GetClipboardText()
{
    // Read to be pasted: characters left out are told as typing tells them.
    bool dropped = false;
    auto t = CurrentDriver().Clipboard(&dropped);
    // One beep, however many characters were left out; the remaining text is still returned.
    if (dropped) MessageBeep(0);
    return t ? *t : std::string();
}

} // namespace win
