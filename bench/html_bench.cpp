// The HTML view's costs that users feel:
//  - appending one chat line (parse, lay out, paint the bottom of the view)
//    to a view already holding 10, 100 or 150 lines: the cost must not grow
//    with the lines held;
//  - loading and painting the room-list page (about 200 room links) against
//    DrawText of the same text in the same rectangle.

#include "platform/html/HtmlLayout.h"
#include "platform/win/Gdi.h"
#include "platform/win/Font.h"
#include "platform/win/Text.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace win;

namespace {

constexpr int kW = 400, kH = 300;

struct Canvas {
    Canvas(int w, int h)
    {
        bmp = CreateDIBSection32(w, h, &bits);
        dc = CreateCompatibleDC(0);
        old = SelectObject(dc, bmp);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    HBITMAP bmp = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
    uint32_t* bits = nullptr;
};

// A line as the chat view writes it: a coloured nickname link, the time and
// the text in a font of the sender's choice.
std::string ChatLine(int i)
{
    return "<font style=\"font:9pt 宋体\" color=\"#808080\">12:00:" + std::to_string(i % 60) +
           "</font> <a href=\"id:" + std::to_string(1000 + i) + ":用户" + std::to_string(i) +
           "\" class=\"nickrgb\"><font color=\"#0000ff\">用户" + std::to_string(i) +
           "</font></a> 说：<font style=\"font-size:10pt;font-family:宋体;color:#ff0000\">大家好，今天的节目真精彩！" +
           std::to_string(i) + "</font><br>";
}

const char* const kTemplate =
    "<html><head><style>body{font-size:12px;font-family:宋体;background-color:#ffffff} a{text-decoration:none}"
    " .nickrgb{color:#0000ff}</style></head><body></body></html>";

// range(0): lines held; range(1): 1 paints the bottom of the view after
// each append, 0 measures parse and layout alone (at 10 lines the view is
// not yet full, so painting alone costs less there).
void BM_ChatAppend(benchmark::State& state)
{
    const int held = static_cast<int>(state.range(0));
    const bool paint = state.range(1) != 0;
    html::ImageStore images;
    html::Container container(images);
    html::Layout layout(container);
    html::Document doc;
    Canvas canvas(kW, kH);
    auto fill = [&] {
        doc.Load(kTemplate);
        for (int i = 0; i < held; ++i) doc.InsertBeforeEnd(doc.Body(), ChatLine(i));
        layout.Sync(doc, kW);
    };
    fill();
    int n = held;
    for (auto _ : state) {
        if (n >= held + 50) {
            // Keep the number of lines held near the figure measured.
            state.PauseTiming();
            fill();
            n = held;
            state.ResumeTiming();
        }
        doc.InsertBeforeEnd(doc.Body(), ChatLine(n++));
        layout.Sync(doc, kW);
        if (paint) {
            int top = std::max(0, layout.Height() - kH);
            layout.Paint(canvas.dc, 0, top, RECT{0, 0, kW, kH});
        }
        benchmark::DoNotOptimize(canvas.bits[0]);
    }
    state.SetLabel("append@" + std::to_string(held) + (paint ? " with paint" : " layout only"));
}
BENCHMARK(BM_ChatAppend)->ArgsProduct({{10, 100, 150}, {0, 1}})->Unit(benchmark::kMicrosecond);

std::string RoomListPage()
{
    std::string s = "<html><head><style>body{font-size:12px;font-family:宋体} td{padding:2px}"
                    " a{color:#003399}</style></head><body><table width=\"100%\">";
    for (int i = 0; i < 200; ++i) {
        if (i % 2 == 0) s += "<tr>";
        s += "<td><a href=\"room:" + std::to_string(10000 + i) + "|聊天室" + std::to_string(i) +
             "\">聊天室" + std::to_string(i) + "</a> (" + std::to_string(i % 97) + "/100)</td>";
        if (i % 2 == 1) s += "</tr>";
    }
    s += "</table></body></html>";
    return s;
}

void BM_RoomListLoadAndPaint(benchmark::State& state)
{
    const std::string page = RoomListPage();
    html::ImageStore images;
    html::Container container(images);
    Canvas canvas(800, 600);
    for (auto _ : state) {
        html::Layout layout(container);
        html::Document doc;
        doc.Load(page);
        layout.Sync(doc, 800);
        layout.Paint(canvas.dc, 0, 0, RECT{0, 0, 800, 600});
        benchmark::DoNotOptimize(canvas.bits[0]);
    }
}
BENCHMARK(BM_RoomListLoadAndPaint)->Unit(benchmark::kMillisecond);

void BM_RoomListDrawText(benchmark::State& state)
{
    // The same text, plain: one line per room pair, as DrawText would show it.
    html::Document doc;
    doc.Load(RoomListPage());
    const std::string text = doc.InnerText(doc.Body());
    Canvas canvas(800, 600);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    HGDIOBJ old = SelectObject(canvas.dc, font);
    for (auto _ : state) {
        RECT r{0, 0, 800, 600};
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FillRect(canvas.dc, &r, white);
        benchmark::DoNotOptimize(DrawText(canvas.dc, text, -1, &r, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX));
    }
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}
BENCHMARK(BM_RoomListDrawText)->Unit(benchmark::kMillisecond);

} // namespace
