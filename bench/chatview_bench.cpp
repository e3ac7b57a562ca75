// The room's chat view as the user feels it: one chat line appended (the
// view's own bound, the parse, the layout and the repaint of the window) to
// a view holding 10 lines and to one at the 150-line cap. The cost must not
// grow with the lines held, so a flood costs no more than the cap allows.

#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const char* const kTemplate =
    "<html><head><style>body{margin:4px;font:9pt 宋体;background-color:#FFFFFF;word-wrap:break-word}"
    " .nickrgb{color:#0055AA;text-decoration:none}</style></head><body></body></html>";

std::string Line(int i)
{
    const TChatTextContext ctx{"/nowhere/", nullptr};
    return FormatChatLine(ctx, "用户" + std::to_string(i), "", "<FONT STYLE=\"font:10pt 宋体; color:#ff0000\">"
                          "大家好，今天的节目真精彩！\\e105 " + std::to_string(i) + "</FONT>",
                          1000 + i, 0, 0, 1030, 0, 0, -1, -1) + "<BR>";
}

struct View {
    View()
    {
        form = new TForm(Application);
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        // Ten lines already fill the view, so both cases repaint a full
        // window and differ only in the lines held.
        form->SetBoundsRect(win::RECT{0, 0, 480, 120});
        view = new THtmlChatView(form);
        view->SetParent(form);
        view->SetAlign(TAlign::alClient);
        view->InitBrowser("", true);
        view->wb->LoadFromString(kTemplate);
        form->Show();
        Application->ProcessMessages();
    }
    ~View() { delete form; }
    TForm* form;
    THtmlChatView* view;
};

// range(0): the lines the view holds before the timed one (150: the timed
// line is the one that clears the view and replays the last five).
void BM_ChatViewAppend(benchmark::State& state)
{
    win::headless::Use();
    const int held = static_cast<int>(state.range(0));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto v = std::make_unique<View>();
        for (int i = 0; i < held; ++i) v->view->AppendHtml(Line(n++));
        win::PaintAllNow();
        state.ResumeTiming();
        v->view->AppendHtml(Line(n++));
        win::PaintAllNow();
        state.PauseTiming();
        v.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChatViewAppend)->Arg(10)->Arg(149)->Arg(150)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
