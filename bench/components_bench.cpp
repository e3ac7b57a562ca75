// Creating, showing (with its first paint) and freeing a form with 300
// controls (100 each of panels, labels and buttons, in ten aligned
// columns) against the same for an empty form, on the headless display.

#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/Panel.h"
#include "platform/win/drivers/headless/Headless.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BuildAndShow(benchmark::State& state, int columns)
{
    win::headless::Use();
    for (auto _ : state) {
        auto* f = new TForm(Application);
        {
            TLayoutScope scope(f);
            f->SetBounds(0, 0, 1000, 700);
            for (int c = 0; c < columns; ++c) {
                auto* col = new TPanel(f);
                col->SetParent(f);
                col->SetBounds(c * 100, 0, 100, 700);
                col->SetAlign(TAlign::alLeft);
                for (int i = 0; i < 10; ++i) {
                    auto* l = new TLabel(f);
                    l->SetParent(col);
                    l->SetBounds(4, 4 + i * 60, 90, 16);
                    l->SetCaption("标签 " + std::to_string(i));
                    auto* b = new TButton(f);
                    b->SetParent(col);
                    b->SetBounds(4, 24 + i * 60, 90, 25);
                    b->SetCaption("按钮");
                }
            }
        }
        f->Show();
        win::PaintAllNow();
        delete f;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EmptyForm(benchmark::State& state) { BuildAndShow(state, 0); }
void BM_FormWith300Controls(benchmark::State& state) { BuildAndShow(state, 10); }

BENCHMARK(BM_EmptyForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormWith300Controls)->Unit(benchmark::kMillisecond);

} // namespace

