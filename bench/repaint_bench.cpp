// A 1008 x 720 form with a skinned frame and every kind of skinned control the
// room window uses (panels, group boxes, buttons, speed buttons, check and
// radio boxes, labels, link labels, gauges, track bars, a slider, scroll
// bars, edits, combo and font combo boxes, a memo, a list box, a splitter, a
// page control with a list view, an office list box) in the program's first
// skin: a full repaint of it (frame, background and every child) timed in
// turn with a copy of its frame, and the repaint after one check box in a
// group box was toggled, which should cost about that box alone.

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/win/Png.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "platform/components/Strings.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinFontComboBox.h"
#include "skin/boxes/bsSkinListBox.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinLinkLabel.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinSlider.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/controls/bsSkinSplitter.h"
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

#include "bench/InTurn.h"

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
        // Gauges, track bars and scroll bars on a panel of their own, and
        // below them the room's input kinds.
        auto* bars = Add<TbsSkinPanel>(form, 10, 380, 650, 300);
        for (int i = 0; i < 4; ++i) {
            auto* gauge = Add<TbsSkinGauge>(bars, 10, 10 + i * 30, 300, 22);
            gauge->SetValue(10 + i * 22);
            auto* track = Add<TbsSkinTrackBar>(bars, 320, 10 + i * 30, 200, 26);
            track->SetValue(i * 24);
        }
        for (int i = 0; i < 4; ++i) Add<TbsSkinScrollBar>(bars, 530 + i * 28, 10, 18, 120);
        for (int i = 0; i < 2; ++i) Add<TbsSkinScrollBar>(bars, 10, 250 + i * 22, 300, 18)->SetPosition(i * 40);
        for (int i = 0; i < 4; ++i) {
            auto* b = Add<TbsSkinCheckRadioBox>(bars, 330 + (i % 2) * 150, 255 + (i / 2) * 22, 140, 20);
            b->SetCaption("Option " + std::to_string(i + 1));
        }
        auto* edit = Add<TbsSkinEdit>(bars, 10, 138, 150, 22);
        edit->SetText("An edit");
        auto* combo = Add<TbsSkinComboBox>(bars, 170, 138, 150, 22);
        for (const char* t : {"Everyone", "Bob", "Carol"}) combo->Items()->Add(t);
        combo->SetItemIndex(0);
        auto* fonts = Add<TbsSkinFontComboBox>(bars, 330, 138, 170, 22);
        fonts->Items()->Add("Sans");
        fonts->SetItemIndex(0);
        for (int i = 0; i < 2; ++i) Add<TbsSkinSpeedButton>(bars, 510 + i * 66, 137, 60, 24)->SetCaption("Speed");
        auto* memo = Add<TbsSkinMemo>(bars, 10, 168, 300, 76);
        for (int i = 0; i < 4; ++i) memo->Lines()->Add("The memo's line " + std::to_string(i + 1));
        auto* lb = Add<TbsSkinListBox>(bars, 320, 168, 150, 76);
        for (int i = 0; i < 6; ++i) lb->Items()->Add("Item " + std::to_string(i + 1));
        Add<TbsSkinLinkLabel>(bars, 480, 168, 150, 16)->SetCaption("A link");
        Add<TbsSkinSlider>(bars, 480, 190, 150, 24);
        auto* splitter = Add<TbsSkinSplitter>(bars, 0, 292, 650, 6);
        splitter->SetSkinDataName("hsplitter");
        splitter->SetAlign(TAlign::alBottom);
        // An office list box of twenty rows, and a page control of three
        // pages, the first holding a list view.
        auto* list = Add<TbsSkinOfficeListBox>(form, 670, 380, 320, 140);
        for (int i = 0; i < 20; ++i) {
            TbsSkinOfficeItem* it = list->Items()->Add();
            it->SetTitle("Row " + std::to_string(i + 1));
            it->SetCaption("The row's caption");
        }
        auto* pages = Add<TbsSkinPageControl>(form, 670, 528, 320, 152);
        TbsSkinTabSheet* first = nullptr;
        for (int i = 0; i < 3; ++i) {
            auto* sheet = new TbsSkinTabSheet(pages);
            sheet->SetPageControl(pages);
            sheet->SetCaption("Page " + std::to_string(i + 1));
            if (!first) first = sheet;
        }
        pages->SetActivePageIndex(0);
        auto* view = Add<TbsSkinListView>(first, 0, 0, 300, 120);
        view->SetAlign(TAlign::alClient);
        view->SetViewStyle(TViewStyle::vsReport);
        for (int w : {60, 120, 100}) view->AddColumn()->SetWidth(w);
        for (int i = 0; i < 8; ++i) view->AddItem()->SetCaption("Member " + std::to_string(i + 1));
        for (int i = 0; i < form->ComponentCount(); ++i) {
            TComponent* c = form->Components(i);
            if (auto* s = dynamic_cast<TbsSkinControl*>(c)) s->SetSkinData(&skin);
            else if (auto* l = dynamic_cast<TbsSkinStdLabel*>(c)) l->SetSkinData(&skin);
            else if (auto* e = dynamic_cast<TbsSkinCustomEdit*>(c)) e->SetSkinData(&skin);
            else if (auto* m = dynamic_cast<TbsSkinMemo*>(c)) m->SetSkinData(&skin);
            else if (auto* v = dynamic_cast<TbsSkinCustomListView*>(c)) v->SetSkinData(&skin);
            else if (auto* p = dynamic_cast<TbsSkinSplitter*>(c)) p->SetSkinData(&skin);
            else if (auto* g = dynamic_cast<TbsSkinPageControl*>(c)) g->SetSkinData(&skin);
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

// The full repaint and a copy of the frame's pixels, in turn in one loop:
// x_copy is the median of the repaint's time over the copy's.
void BM_FullRepaintInTurnWithACopy(benchmark::State& state)
{
    Fixture& f = F();
    bench::TimeInTurn(state,
                      {{"repaint", [&f] { f.FullRepaint(); }, nullptr},
                       bench::CopyOfAFrame(1008, 720)},
                      {"x_copy"});
    state.counters["controls"] = f.controls;
    // QUENLO_REPAINT_AFTER_SHOT=file.png keeps the repainted form, so a change
    // to the paint path can be checked for drawing the same pixels.
    if (const char* shot = std::getenv("QUENLO_REPAINT_AFTER_SHOT"))
        win::SavePng(win::headless::WindowImage(f.form->Handle()), shot);
}
BENCHMARK(BM_FullRepaintInTurnWithACopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

} // namespace
