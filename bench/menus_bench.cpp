// Opening a 20-entry skinned popup menu up to its first paint on the
// headless display, with the program's first skin and in the default look,
// against showing and painting the same 20 entries in the framework's
// plain menu window. Closed levels are freed outside the timing.

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/MenuWindow.h"
#include "platform/win/drivers/headless/Headless.h"
#include "platform/win/Window.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// One form, one menu and one loaded skin shared by all three benchmarks. The form is the owner
// passed to the skin form, the menu and its entries. Whatever skin a benchmark assigns stays in
// place for the next.
struct Fixture {
    TForm* form = nullptr;
    TbsSkinForm* skf = nullptr;
    TbsSkinPopupMenu* menu = nullptr;
    TbsCompressedStoredSkin stored;
    TbsSkinData skin;

    Fixture()
    {
        win::headless::Use();
        form = new TForm(Application);
        form->SetBounds(0, 0, 400, 300);
        skf = new TbsSkinForm(form);
        menu = new TbsSkinPopupMenu(form);
        for (int i = 0; i < 20; ++i) {
            auto* item = new TMenuItem(form);
            // Entries 6 and 13 become separators, leaving 18 with captions.
            item->Caption = i % 7 == 6 ? std::string("-") : "Entry number " + std::to_string(i);
            // Entries 0, 5, 10 and 15 get Ctrl+A, Ctrl+F, Ctrl+K and Ctrl+P.
            if (i % 5 == 0) item->ShortCut = ShortCut('A' + i % 26, ssCtrl);
            menu->Items()->Add(item);
        }
        form->Show();
        // The form's own first paint happens here, so the timed loops don't pay for it.
        win::PaintAllNow();
        const char* bin = std::getenv("QUENLO_BIN_DIR");
        const std::string dir = std::string(bin && *bin ? bin : "bin") + "/SkinRes/Default/skin1.skn";
        stored.LoadFromCompressedFile(dir);
        skin.LoadStoredSkin(stored);
    }
};

Fixture& F()
{
    // Built by the first benchmark that runs, before its loop, and never deleted, so no
    // destructors run at exit.
    static Fixture* f = new Fixture;
    return *f;
}

void RunSkinned(benchmark::State& state, bool skinned)
{
    Fixture& f = F();
    // Menu and form are both set on every run, null included, because the fixture still carries
    // the previous benchmark's choice.
    f.menu->SkinData = skinned ? &f.skin : nullptr;
    f.skf->SetSkinData(skinned ? &f.skin : nullptr);
    for (auto _ : state) {
        f.menu->Popup(50, 40);
        win::PaintAllNow();
        state.PauseTiming();
        f.skf->SkinMenu()->CloseMenu();
        // Handles what closing left queued before the clock restarts, so it isn't charged to the
        // next opening.
        Application->ProcessMessages();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

void BM_SkinnedMenuProgramSkin(benchmark::State& state) { RunSkinned(state, true); }
void BM_SkinnedMenuDefaultLook(benchmark::State& state) { RunSkinned(state, false); }

void BM_PlainMenuWindow(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        // Built from the same entries as the skinned menu. Construction is timed, deletion is not.
        auto* w = new TMenuWindow(f.menu, f.menu->Items());
        w->ShowAt(50, 40);
        win::PaintAllNow();
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

BENCHMARK(BM_SkinnedMenuProgramSkin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinnedMenuDefaultLook)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMenuWindow)->Unit(benchmark::kMicrosecond);

} // namespace
