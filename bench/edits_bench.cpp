// Typing 1,000 characters into a skinned edit with the program's first skin
// (every key repaints the frame's client through the erase pass) against
// the framework's plain edit, each character delivered as the keyboard does
// and painted before the next one.

#include "platform/components/Application.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// One form holds both edits, so the two benchmarks share the same window, platform and painting
// path and differ in the edit typed into. The skin objects are members because the skinned edit is
// given a pointer to skin.
struct Fixture {
    TForm* form = nullptr;
    TEdit* plain = nullptr;
    TbsSkinEdit* skinned = nullptr;
    TbsCompressedStoredSkin stored;
    TbsSkinData skin;

    Fixture()
    {
        // The headless driver is chosen before the form and edits are created.
        win::headless::Use();
        const char* bin = std::getenv("QUENLO_BIN_DIR");
        // An unset or empty variable falls back to "bin", which is relative to the working
        // directory.
        stored.LoadFromCompressedFile(std::string(bin && *bin ? bin : "bin") + "/SkinRes/Default/skin1.skn");
        skin.LoadStoredSkin(stored);
        form = new TForm(Application);
        form->SetBounds(0, 0, 500, 200);
        plain = new TEdit(form);
        plain->SetParent(form);
        plain->SetBounds(10, 10, 400, 21);
        skinned = new TbsSkinEdit(form);
        skinned->SetParent(form);
        skinned->SetBounds(10, 60, 400, 22);
        skinned->SetSkinData(&skin);
        form->Show();
        // The first full paint happens here, so no timed key pays for it.
        win::PaintAllNow();
    }
};

Fixture& F()
{
    // Built on the first call and never deleted, so no destructor of the form or skin runs at
    // exit.
    static Fixture* f = new Fixture;
    return *f;
}

void Type(benchmark::State& state, TCustomEdit* edit)
{
    const std::string text = "abcdefghij中文klmnopq"; // 20 bytes, 18 characters
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying, focusing and repainting happen with the clock stopped, so each iteration
        // starts from an empty, painted edit.
        edit->SetText("");
        edit->SetFocus();
        Application->ProcessMessages();
        win::PaintAllNow();
        state.ResumeTiming();
        for (int n = 0; n < 1000; n += 20) {
            for (size_t i = 0; i < text.size(); ++i) {
                // Each call delivers a single byte, so a Chinese character arrives over several
                // calls, with messages processed and a paint after each.
                win::headless::Type(text.substr(i, 1));
                Application->ProcessMessages();
                win::PaintAllNow();
            }
        }
    }
}

// F() is evaluated before Type starts its loop, so building the fixture is not timed.
void BM_TypePlainEdit(benchmark::State& state) { Type(state, F().plain); }
void BM_TypeSkinnedEdit(benchmark::State& state) { Type(state, F().skinned); }

BENCHMARK(BM_TypePlainEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSkinnedEdit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
