// Posting and dispatching a million messages, and a full repaint of a
// 1008x720 window with 200 child windows against a plain blit of its frame.

#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace win;

long g_count = 0;

LRESULT CountProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 1) {
        ++g_count;
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// One procedure serves the top window and its children: the system colour index to fill with is
// read from each window's user data, which the creator sets after CreateWindowEx.
LRESULT FillProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, GetSysColorBrush(static_cast<int>(GetWindowLongPtr(h, GWLP_USERDATA))));
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Benchmark functions may be entered more than once in a process, so the flag lets only the first
// call register. The classes therefore have to outlast the ResetWindowSystemForTests that follows
// each call.
void Register()
{
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpfnWndProc = CountProc;
    wc.lpszClassName = "BenchCount";
    RegisterClass(wc);
    wc.lpfnWndProc = FillProc;
    wc.lpszClassName = "BenchFill";
    RegisterClass(wc);
}

void BM_PostAndDispatchMillion(benchmark::State& state)
{
    Register();
    ResetWindowSystemForTests();
    HWND h = CreateWindowEx(0, "BenchCount", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    for (auto _ : state) {
        g_count = 0;
        // The whole million is queued before the first message is taken out, so the queue's growth
        // to that depth is timed too.
        for (int i = 0; i < 1000000; ++i) PostMessage(h, WM_USER + 1, static_cast<WPARAM>(i), 0);
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        benchmark::DoNotOptimize(g_count);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    DestroyWindow(h);
}
BENCHMARK(BM_PostAndDispatchMillion)->Unit(benchmark::kMillisecond);

void BM_FullPaint200Children(benchmark::State& state)
{
    Register();
    ResetWindowSystemForTests();
    HWND top = CreateWindowEx(0, "BenchFill", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1008, 720, 0, 0, 0,
                              nullptr);
    SetWindowLongPtr(top, GWLP_USERDATA, 15);
    for (int i = 0; i < 200; ++i) {
        // Twenty columns of 50 by ten rows of 70: child 199 gets x = 950, y = 630 and, inset by 2,
        // ends at 998 by 698, inside the 1008x720 parent.
        int x = (i % 20) * 50, y = (i / 20) * 70;
        HWND c = CreateWindowEx(0, "BenchFill", "", WS_CHILD | WS_VISIBLE, x + 2, y + 2, 46, 66, top,
                                static_cast<HMENU>(i + 1), 0, nullptr);
        SetWindowLongPtr(c, GWLP_USERDATA, 5 + i % 3);
    }
    // Paints what creation left invalid, so the first timed round costs the same as later ones.
    PaintAllNow();
    for (auto _ : state) {
        // RDW_UPDATENOW paints before the call returns, which keeps the painting inside the timed
        // round.
        RedrawWindow(top, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    DestroyWindow(top);
}
BENCHMARK(BM_FullPaint200Children)->Unit(benchmark::kMicrosecond);

void BM_PlainBlitOfTheFrame(benchmark::State& state)
{
    uint32_t* src = nullptr;
    uint32_t* dst = nullptr;
    HBITMAP a = CreateDIBSection32(1008, 720, &src);
    HBITMAP b = CreateDIBSection32(1008, 720, &dst);
    HDC sdc = CreateCompatibleDC(0), ddc = CreateCompatibleDC(0);
    SelectObject(sdc, a);
    SelectObject(ddc, b);
    for (auto _ : state) BitBlt(ddc, 0, 0, 1008, 720, sdc, 0, 0, SRCCOPY);
    // The DCs go first because GDI does not delete a bitmap still selected into one.
    DeleteDC(sdc);
    DeleteDC(ddc);
    DeleteObject(a);
    DeleteObject(b);
}
BENCHMARK(BM_PlainBlitOfTheFrame)->Unit(benchmark::kMicrosecond);

} // namespace
