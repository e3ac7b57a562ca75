// Creating, showing (with its first paint) and freeing a form with 300
// controls (100 each of panels, labels and buttons, in ten aligned
// columns) against the same for an empty form, on the headless display.
// The first form is made before timing: it loads the fonts and the display.
// Window back buffers (2.8 MB here) are kept off mmap, so that the figures
// show the framework's work rather than the page faults of fresh mappings,
// whose count depends on the allocator's history.

#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/Panel.h"
#include "platform/win/drivers/headless/Headless.h"

#include <benchmark/benchmark.h>

#include <string>

#include <malloc.h>

namespace {

void MakeShowAndFree(int columns)
{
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
    f->Free();
}

void Run(benchmark::State& state, int columns)
{
    static const bool warm = [] {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        win::headless::Use();
        MakeShowAndFree(1);
        return true;
    }();
    (void)warm;
    for (auto _ : state) MakeShowAndFree(columns);
    state.SetItemsProcessed(state.iterations());
}

void BM_EmptyForm(benchmark::State& state) { Run(state, 0); }
void BM_FormWith300Controls(benchmark::State& state) { Run(state, 10); }

BENCHMARK(BM_EmptyForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormWith300Controls)->Unit(benchmark::kMillisecond);

} // namespace
