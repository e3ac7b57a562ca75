// A 1008 x 720 form with a skinned frame and 101 skinned controls (panels,
// group boxes, buttons, check and radio boxes, labels, gauges, track bars,
// scroll bars, an office list box) in the program's first skin: a full
// repaint of it (frame, background and every child) against a copy of its
// frame, and the repaint after one check box in a group box was toggled,
// which should cost about that box alone.

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/win/Png.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinGauge.h"
#include "skin/controls/bsSkinOfficeListBox.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/controls/bsSkinStdLabel.h"
#include "skin/controls/bsSkinTrackBar.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Fixture {
    TForm* form = nullptr;
    TbsCompressedStoredSkin stored;
    TbsSkinData skin;
    std::vector<TbsSkinCheckRadioBox*> boxes;
    int controls = 0;

    template <class C>
    C* Add(TWinControl* parent, int x, int y, int w, int h)
    {
        auto* c = new C(form);
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        ++controls;
        return c;
    }

    Fixture()
    {
        win::headless::Use();
        const char* bin = std::getenv("QUENLO_BIN_DIR");
        stored.LoadFromCompressedFile(std::string(bin && *bin ? bin : "bin") + "/SkinRes/Default/skin1.skn");
        skin.LoadStoredSkin(stored);
        form = new TForm(Application);
        form->SetCaption("Repaint");
        form->SetBounds(0, 0, 1008, 720);
        (new TbsSkinForm(form))->SetSkinData(&skin);
        // Four group boxes of four transparent check or radio boxes.
        for (int g = 0; g < 4; ++g) {
            auto* group = Add<TbsSkinPanel>(form, 10 + g * 245, 10, 235, 150);
            group->SetSkinDataName("groupbox");
            group->SetCaptionMode(true);
            group->SetCaption("Group " + std::to_string(g + 1));
            for (int i = 0; i < 4; ++i) {
                auto* b = Add<TbsSkinCheckRadioBox>(group, 12, 28 + i * 28, 200, 24);
                b->SetRadio(g % 2 == 1);
                b->SetCaption((g % 2 ? "Radio " : "Check ") + std::to_string(i + 1));
                b->SetChecked(i == 0);
                boxes.push_back(b);
            }
        }
        // Three panels of twelve buttons and four labels.
        for (int p = 0; p < 3; ++p) {
            auto* panel = Add<TbsSkinPanel>(form, 10 + p * 330, 170, 320, 200);
            for (int i = 0; i < 12; ++i) {
                auto* b = Add<TbsSkinButton>(panel, 10 + (i % 3) * 100, 10 + (i / 3) * 36, 94, 30);
                b->SetCaption("Button " + std::to_string(p * 12 + i + 1));
            }
            for (int i = 0; i < 4; ++i) {
                auto* l = Add<TbsSkinStdLabel>(panel, 10 + (i % 2) * 150, 160 + (i / 2) * 18, 140, 16);
                l->SetCaption("Label " + std::to_string(p * 4 + i + 1));
            }
        }
        // Gauges, track bars and scroll bars on a panel of their own.
        auto* bars = Add<TbsSkinPanel>(form, 10, 380, 650, 300);
        for (int i = 0; i < 8; ++i) {
            auto* gauge = Add<TbsSkinGauge>(bars, 10, 10 + i * 30, 300, 22);
            gauge->SetValue(10 + i * 11);
            auto* track = Add<TbsSkinTrackBar>(bars, 320, 10 + i * 30, 200, 26);
            track->SetValue(i * 12);
        }
        for (int i = 0; i < 4; ++i) {
            Add<TbsSkinScrollBar>(bars, 530 + i * 28, 10, 18, 230);
            Add<TbsSkinScrollBar>(bars, 10, 250 + (i % 2) * 22, 300, 18)->SetPosition(i * 20);
        }
        for (int i = 0; i < 4; ++i) {
            auto* b = Add<TbsSkinCheckRadioBox>(bars, 330 + (i % 2) * 150, 255 + (i / 2) * 22, 140, 20);
            b->SetCaption("Option " + std::to_string(i + 1));
        }
        // An office list box of twenty rows.
        auto* list = Add<TbsSkinOfficeListBox>(form, 670, 380, 320, 300);
        for (int i = 0; i < 20; ++i) {
            TbsSkinOfficeItem* it = list->Items()->Add();
            it->SetTitle("Row " + std::to_string(i + 1));
            it->SetCaption("The row's caption");
        }
        for (int i = 0; i < form->ComponentCount(); ++i) {
            TComponent* c = form->Components(i);
            if (auto* s = dynamic_cast<TbsSkinControl*>(c)) s->SetSkinData(&skin);
            else if (auto* l = dynamic_cast<TbsSkinStdLabel*>(c)) l->SetSkinData(&skin);
        }
        form->Show();
        Application->ProcessMessages();
        win::PaintAllNow();
        // The picture the figures are about, to look at.
        if (const char* shot = std::getenv("QUENLO_REPAINT_SHOT")) win::SavePng(win::headless::WindowImage(form->Handle()), shot);
    }

    void FullRepaint()
    {
        win::RedrawWindow(form->Handle(), nullptr, 0,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
    }
};

Fixture& F()
{
    static Fixture* f = new Fixture;
    return *f;
}

void BM_FullRepaintOfTheSkinnedForm(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) f.FullRepaint();
    state.counters["controls"] = f.controls;
}
BENCHMARK(BM_FullRepaintOfTheSkinnedForm)->Unit(benchmark::kMicrosecond);

// One check box in a group box toggled, then every pending paint.
void BM_RepaintAfterOneCheckBoxChanged(benchmark::State& state)
{
    Fixture& f = F();
    TbsSkinCheckRadioBox* box = f.boxes.at(1);
    for (auto _ : state) {
        box->SetChecked(!box->GetChecked());
        win::PaintAllNow();
    }
}
BENCHMARK(BM_RepaintAfterOneCheckBoxChanged)->Unit(benchmark::kMicrosecond);

void BM_CopyOfTheFormFrame(benchmark::State& state)
{
    std::vector<uint32_t> from(1008 * 720, 0xFF336699u), to(1008 * 720);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyOfTheFormFrame)->Unit(benchmark::kMicrosecond);

} // namespace
