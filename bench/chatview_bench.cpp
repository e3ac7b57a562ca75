// The room's chat view as the user feels it: one chat line appended (the
// view's own bound, the parse, the layout and the repaint of the window) to
// a view holding 10 lines, 149 lines and one at the 150-line cap, the three
// timed in turn. The cost must not grow with the lines held, so a flood
// costs no more than the cap allows; nor with the links they hold: the
// benchmark's argument is the number of links of every line (the sender's
// name, the one spoken to, and more of the program's own).

#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include "bench/InTurn.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const char* const kTemplate =
    "<html><head><style>body{margin:4px;font:9pt 宋体;background-color:#FFFFFF;word-wrap:break-word}"
    " .nickrgb{color:#0055AA;text-decoration:none}</style></head><body></body></html>";

// A line of ALinks links (at least 2: the sender's name and the one spoken to).
std::string Line(int i, int ALinks)
{
    const TChatTextContext ctx{"/nowhere/", nullptr};
    std::string more;
    for (int k = 2; k < ALinks; ++k) more += " <a href=\"id:" + std::to_string(3000 + k) + ":m\">m</a>";
    return FormatChatLine(ctx, "用户" + std::to_string(i), "主持", "<FONT STYLE=\"font:10pt 宋体; color:#ff0000\">"
                          "大家好，今天的节目真精彩！\\e105 " + std::to_string(i) + "</FONT>" + more,
                          1000 + i, 2000, 0, 1030, 0, 0, -1, -1) + "<BR>";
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

// One line appended to a view holding 10 lines, 149 lines, and 150 (the
// timed line is the one that clears the view and replays the last five):
// the three cases in turn at every iteration, each in a fresh view filled
// beforehand. x_ordinary is the median of the cap's line over the 149th
// line's; the benchmark's time is the cap's line.
void BM_ChatViewAppendInTurn(benchmark::State& state)
{
    win::headless::Use();
    const int links = static_cast<int>(state.range(0));
    int n = 0;
    std::unique_ptr<View> v;
    auto side = [&](const char* name, int held) {
        return bench::Side{name,
                           [&] {
                               v->view->AppendHtml(Line(n++, links), TLineLinks::Program);
                               win::PaintAllNow();
                           },
                           [&, held] {
                               v.reset();
                               v = std::make_unique<View>();
                               for (int i = 0; i < held; ++i)
                                   v->view->AppendHtml(Line(n++, links), TLineLinks::Program);
                               win::PaintAllNow();
                           }};
    };
    bench::TimeInTurn(state, {side("at150", 150), side("at149", 149), side("at10", 10)}, {"x_ordinary", "x_short"});
    v.reset();
}
BENCHMARK(BM_ChatViewAppendInTurn)->Arg(2)->Arg(11)->Arg(21)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
