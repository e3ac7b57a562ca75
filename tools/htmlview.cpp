// htmlview: opens a page (a file path, file:, http: or https: address) in a
// window through the HTML view, for trying pages by hand. Every navigation
// is printed; links to other schemes ("room:…") are printed and cancelled.
//   htmlview <page> [--exit-after ms] [--shot file.png]
// --shot saves the window (headless display) once the page is complete.

#include "platform/html/HtmlView.h"
#include "platform/win/Driver.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace win;

namespace {

HWND g_view = 0;
constexpr uintptr_t kQuitId = 1;

LRESULT MainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_SIZE:
        if (g_view) {
            RECT rc;
            GetClientRect(h, &rc);
            MoveWindow(g_view, 0, 0, RectW(rc), RectH(rc), TRUE);
        }
        return 0;
    case WM_TIMER:
        if (w == kQuitId) PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

bool Followable(const std::string& url)
{
    auto starts = [&](const char* p) { return url.compare(0, std::strlen(p), p) == 0; };
    if (starts("http://") || starts("https://") || starts("file:") || starts("about:")) return true;
    size_t colon = url.find(':');
    // No scheme (or a drive letter): a path.
    return colon == std::string::npos || colon == 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string page = "about:blank";
    std::string shot;
    int exitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) exitAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
        else page = argv[i];
    }

    WNDCLASS wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "QuenloHtmlViewer";
    RegisterClass(wc);
    HWND main = CreateWindowEx(0, "QuenloHtmlViewer", "htmlview", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 80, 60,
                               800, 600, 0, 0, 0, nullptr);
    if (!main) return 1;
    RECT rc;
    GetClientRect(main, &rc);
    g_view = html::HtmlView::Create(main, rc);
    auto* view = html::HtmlView::FromHandle(g_view);
    if (!view) return 1;
    view->OnBeforeNavigate2 = [](const std::string& url, bool& cancel) {
        std::printf("navigate %s\n", url.c_str());
        std::fflush(stdout);
        cancel = !Followable(url);
    };
    view->OnDocumentComplete = [&](const std::string& url) {
        std::printf("complete %s\n", url.c_str());
        std::fflush(stdout);
        SetWindowText(main, "htmlview - " + url);
        if (!shot.empty()) {
            PaintAllNow();
            if (headless::Active()) headless::SaveWindowShot(main, shot);
        }
    };
    ShowWindow(main, SW_SHOW);
    SetFocus(g_view);
    if (exitAfter > 0) SetTimer(main, kQuitId, static_cast<UINT>(exitAfter), nullptr);
    view->Navigate(page);
    return RunMessageLoop();
}
