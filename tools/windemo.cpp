// windemo: a shaped top-level window (rounded corners) with a title band
// that drags it, two coloured panels, an input line that takes typed
// characters, and a blinking timer light. Esc closes it.
//
//   windemo [--exit-after MS]
//
// Prints "ready" on stdout once the first frame is on the display.

#include "platform/win/Driver.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace win;

namespace {

constexpr COLORREF kBody = RGB(40, 120, 200);
constexpr COLORREF kBand = RGB(20, 60, 100);
constexpr COLORREF kPanelA = RGB(230, 80, 60);
constexpr COLORREF kPanelB = RGB(80, 200, 90);
constexpr int kLightId = 1;
constexpr int kQuitId = 2;

// Holds the typed text as raw bytes; InputProc edits it and draws it on its next paint.
std::string g_typed;
bool g_light = false;
// Global because PanelProc needs it to hand focus to the input line; main sets it once the window
// exists.
HWND g_input = 0;

// The brush lives only for this call, so repeated paints don't pile up GDI objects.
void Fill(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

LRESULT MainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    // Reporting HTCAPTION for the top 30 client rows makes the system treat a press there as a
    // title bar drag. The default answer is taken first so that any non-client result passes
    // through unchanged. The message carries screen coordinates, hence the conversion: with the
    // window at y 100, a screen y of 120 becomes 20 and counts as the band.
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProc(h, m, w, l);
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ScreenToClient(h, &p);
        return hit == HTCLIENT && p.y < 30 ? HTCAPTION : hit;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        Fill(dc, r, kBody);
        Fill(dc, Rect(0, 0, r.right, 30), kBand);
        Fill(dc, Rect(360, 8, 376, 22), g_light ? RGB(255, 220, 0) : RGB(255, 120, 0));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        TextOut(dc, 12, 8, "Quenlo \xB4\xB0\xBF\xDA"); // "Quenlo 窗口" in CP936
        EndPaint(h, &ps);
        return 0;
    }
    case WM_TIMER:
        if (w == kLightId) {
            g_light = !g_light;
            // Must match the light's rectangle in WM_PAINT, or the toggle won't show fully. Only
            // this area is invalidated, so a blink leaves the rest of the window alone.
            RECT r = Rect(360, 8, 376, 22);
            InvalidateRect(h, &r, FALSE);
        } else if (w == kQuitId) {
            DestroyWindow(h);
        }
        return 0;
    case WM_KEYDOWN:
        if (w == VK_ESCAPE) DestroyWindow(h);
        return 0;
    // Ends RunMessageLoop in main, whether Escape or the quit timer destroyed the window.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(h, m, w, l);
    }
}

LRESULT PanelProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        // Each panel's colour sits in its own user data, so one procedure serves both.
        Fill(dc, r, static_cast<COLORREF>(GetWindowLongPtr(h, GWLP_USERDATA)));
        EndPaint(h, &ps);
        return 0;
    }
    if (m == WM_LBUTTONDOWN) SetFocus(g_input);
    return DefWindowProc(h, m, w, l);
}

LRESULT InputProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        Fill(dc, r, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOut(dc, 6, 10, g_typed);
        // A black bar at the right edge marks focus; the focus messages below repaint so it
        // appears and vanishes.
        if (GetFocus() == h) Fill(dc, Rect(r.right - 10, 4, r.right - 4, r.bottom - 4), RGB(0, 0, 0));
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_CHAR:
        // Backspace arrives as character 8. The empty check matters because pop_back on an empty
        // string is undefined; other control characters, such as Enter's 13, are dropped.
        if (w == 8) {
            if (!g_typed.empty()) g_typed.pop_back();
        } else if (w >= 0x20) {
            g_typed.push_back(static_cast<char>(w));
        }
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        // Keys go to the focused window, so Escape must be passed up for MainProc to close the
        // demo.
        if (w == VK_ESCAPE) return SendMessage(GetParent(h), m, w, l);
        return 0;
    default: return DefWindowProc(h, m, w, l);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int exitAfter = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) exitAfter = std::atoi(argv[++i]);

    // One structure is reused for three registrations; the I-beam is set last so only the input
    // class gets it.
    WNDCLASS wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "QuenloDemo";
    RegisterClass(wc);
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = "QuenloPanel";
    RegisterClass(wc);
    wc.lpfnWndProc = InputProc;
    wc.lpszClassName = "QuenloInput";
    wc.hCursor = IDC_IBEAM;
    RegisterClass(wc);

    // WS_CLIPCHILDREN keeps MainProc's full-window fill from painting over the children.
    HWND main = CreateWindowEx(0, "QuenloDemo", "Quenlo \xB4\xB0\xBF\xDA", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 400,
                               300, 0, 0, 0, nullptr);
    if (!main) return 1;
    SetWindowRgn(main, CreateRoundRectRgn(0, 0, 401, 301, 40, 40), FALSE);
    HWND a = CreateWindowEx(0, "QuenloPanel", "", WS_CHILD | WS_VISIBLE, 20, 50, 160, 100, main, 10, 0, nullptr);
    HWND b = CreateWindowEx(0, "QuenloPanel", "", WS_CHILD | WS_VISIBLE, 220, 50, 160, 100, main, 11, 0, nullptr);
    SetWindowLongPtr(a, GWLP_USERDATA, kPanelA);
    SetWindowLongPtr(b, GWLP_USERDATA, kPanelB);
    g_input = CreateWindowEx(0, "QuenloInput", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20, 180, 360, 40, main, 12, 0,
                             nullptr);
    ShowWindow(main, SW_SHOW);
    SetFocus(g_input);
    SetTimer(main, kLightId, 500, nullptr);
    // Without a positive value, including non-numeric text that atoi turns into 0, no quit timer
    // starts.
    if (exitAfter > 0) SetTimer(main, kQuitId, static_cast<UINT>(exitAfter), nullptr);
    // Paints before the loop runs, so "ready" follows the first frame; the flush gets it out
    // promptly even through a pipe.
    PaintAllNow();
    std::printf("ready %s\n", CurrentDriverName().c_str());
    std::fflush(stdout);
    return RunMessageLoop();
}
