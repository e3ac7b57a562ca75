// Moving a skinned 400 x 300 form by 100 one-pixel steps on the headless
// display (each step handled as the window system delivers it), with the
// program's first skin: its layered border on, and with the border left
// out (a display that cannot blend).

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/win/drivers/headless/Headless.h"
#include "platform/win/Window.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/windows/bsSkinForm.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Both benchmarks share one form and one skin, built on first use and kept until the process ends.
// Since that state carries over from one benchmark to the next, a run first reapplies the skin
// with blending on or off, then checks that the border matches, and only then starts timing.
struct Fixture {
    TForm* form = nullptr;
    TbsSkinForm* skf = nullptr;
    TbsCompressedStoredSkin stored;
    TbsSkinData skin;

    Fixture()
    {
        win::headless::Use();
        form = new TForm(Application);
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        form->SetBounds(100, 100, 400, 300);
        skf = new TbsSkinForm(form);
        // Unset or empty, the variable gives way to "bin", relative to the working directory.
        const char* bin = std::getenv("QUENLO_BIN_DIR");
        stored.LoadFromCompressedFile(std::string(bin && *bin ? bin : "bin") + "/SkinRes/Default/skin1.skn");
        skin.LoadStoredSkin(stored);
        skf->SetSkinData(&skin);
        form->Show();
        Application->ProcessMessages();
    }

    void UseBorder(bool on)
    {
        win::headless::SetBlendsTranslucentWindows(on);
        // The skin comes off and goes back on after the switch, so it is attached with the new
        // blending setting in force.
        skf->SetSkinData(nullptr);
        skf->SetSkinData(&skin);
        Application->ProcessMessages();
    }
};

Fixture& F()
{
    static Fixture* f = new Fixture;
    return *f;
}

void MoveForm(benchmark::State& state, bool border)
{
    Fixture& f = F();
    f.UseBorder(border);
    if (border != f.skf->LayerBorder()->Showing()) {
        state.SkipWithError("the layered border is not in the expected state");
        return;
    }
    for (auto _ : state) {
        // x wraps after 50 steps and y after 30, so neighbouring positions always differ: step 99
        // ends at (149, 109) and the next iteration starts at (100, 100). The reported time covers
        // all 100 moves.
        for (int i = 0; i < 100; ++i) f.form->SetBounds(100 + (i % 50), 100 + (i % 30), 400, 300);
        Application->ProcessMessages();
    }
}

void BM_MoveFormWithLayeredBorder(benchmark::State& state) { MoveForm(state, true); }
void BM_MoveFormWithoutLayeredBorder(benchmark::State& state) { MoveForm(state, false); }

} // namespace

BENCHMARK(BM_MoveFormWithLayeredBorder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveFormWithoutLayeredBorder)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
