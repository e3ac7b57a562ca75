// A report list view of 10,000 rows in three columns, scrolled by one page
// through its skinned bar up to the repaint on the headless display, in
// the default look and with rows painted from the program's skin, against
// copying the same area with one plain blit. The same for an icon view of
// 10,000 gifts (30 x 30 pictures in 43 x 54 cells). And adding 10,000
// items to an icon view against adding them to a report view. The two
// ratios the program is held to are also timed in turn, side by side in one
// loop (x_blit, x_report).

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "platform/components/Bitmap.h"
#include "platform/components/ImageList.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include "bench/InTurn.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The list view's skinned bar at the form's right, and the form shown and painted.
TbsSkinScrollBar* ShowWithBar(TForm* form, TbsSkinListView* lv)
{
    auto* bar = new TbsSkinScrollBar(form);
    bar->SetParent(form);
    bar->SetKind(TScrollBarKind::sbVertical);
    bar->SetBounds(380, 0, 19, 600);
    lv->SetVScrollBar(bar);
    form->Show();
    win::PaintAllNow();
    return bar;
}

struct Fixture {
    TForm* form = nullptr;
    TbsSkinListView* lv = nullptr;
    TbsSkinScrollBar* bar = nullptr;
    TbsCompressedStoredSkin stored;
    TbsSkinData skin;

    Fixture()
    {
        win::headless::Use();
        form = new TForm(Application);
        form->SetBounds(0, 0, 420, 640);
        lv = new TbsSkinListView(form);
        lv->SetParent(form);
        lv->SetBounds(0, 0, 380, 600);
        lv->SetRowSelect(true);
        for (int w : {160, 120, 80}) lv->AddColumn()->SetWidth(w);
        for (int i = 0; i < 10000; ++i) {
            TListItem* it = lv->AddItem();
            it->SetCaption("user " + std::to_string(i));
            it->SubItems()->Add(std::to_string(10000 + i));
            it->SubItems()->Add(i % 3 ? "guest" : "member");
        }
        bar = ShowWithBar(form, lv);
        const char* bin = std::getenv("QUENLO_BIN_DIR");
        stored.LoadFromCompressedFile(std::string(bin && *bin ? bin : "bin") + "/SkinRes/Default/skin1.skn");
        skin.LoadStoredSkin(stored);
        lv->Item(5)->SetSelected(true);
    }
};

Fixture& F()
{
    static Fixture* f = new Fixture;
    return *f;
}

void Scroll(benchmark::State& state, bool skinned)
{
    Fixture& f = F();
    f.lv->SetSkinData(skinned ? &f.skin : nullptr);
    f.lv->SetDrawSkin(skinned);
    win::PaintAllNow();
    int step = f.bar->GetPageSize();
    for (auto _ : state) {
        if (f.bar->GetPosition() + step > 10000 - step || f.bar->GetPosition() + step < 0) step = -step;
        f.bar->SetPosition(f.bar->GetPosition() + step);
        win::PaintAllNow();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ListViewPageDefaultLook(benchmark::State& state) { Scroll(state, false); }
void BM_ListViewPageSkinnedRows(benchmark::State& state) { Scroll(state, true); }

// One plain blit of a w x h area onto AWindow, up to the display.
class PlainBlit {
public:
    PlainBlit(win::HWND AWindow, int AWidth, int AHeight) : window_(AWindow), w_(AWidth), h_(AHeight)
    {
        wdc_ = win::GetDC(window_);
        mem_ = win::CreateCompatibleDC(wdc_);
        bmp_ = win::CreateCompatibleBitmap(wdc_, w_, h_);
        old_ = win::SelectObject(mem_, bmp_);
    }
    ~PlainBlit()
    {
        win::SelectObject(mem_, old_);
        win::DeleteObject(bmp_);
        win::DeleteDC(mem_);
        win::ReleaseDC(window_, wdc_);
    }
    void operator()() const
    {
        win::BitBlt(wdc_, 0, 0, w_, h_, mem_, 0, 0, win::SRCCOPY);
        win::PaintAllNow();
    }

private:
    win::HWND window_;
    int w_, h_;
    win::HDC wdc_ = 0, mem_ = 0;
    win::HBITMAP bmp_ = 0;
    win::HGDIOBJ old_ = 0;
};

void BM_PlainBlitOfTheSameArea(benchmark::State& state)
{
    Fixture& f = F();
    const PlainBlit blit(f.lv->Handle(), f.lv->GetWidth(), f.lv->GetHeight());
    for (auto _ : state)
        blit();
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ListViewPageDefaultLook)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListViewPageSkinnedRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBlitOfTheSameArea)->Unit(benchmark::kMicrosecond);

// The gift shelf's look at scale: an icon view with large pictures.
struct IconFixture {
    TForm* form = nullptr;
    TbsSkinListView* lv = nullptr;
    TbsSkinScrollBar* bar = nullptr;
    TImageList* images = nullptr;

    IconFixture()
    {
        win::headless::Use();
        form = new TForm(Application);
        form->SetBounds(0, 0, 420, 640);
        images = new TImageList(form);
        images->SetSize(30, 30);
        for (int i = 0; i < 8; ++i) {
            TBitmap b;
            b.SetSize(30, 30);
            b.Canvas()->Brush()->SetColor(TColor(0x203040 * (i + 1) & 0xFFFFFF));
            b.Canvas()->FillRect(win::RECT{0, 0, 30, 30});
            images->AddMasked(&b, clNone);
        }
        lv = new TbsSkinListView(form);
        lv->SetParent(form);
        lv->SetBounds(0, 0, 380, 600);
        lv->SetViewStyle(TViewStyle::vsIcon);
        lv->SetLargeImages(images);
        lv->SetIconSpacing(43, 54);
        for (int i = 0; i < 10000; ++i) {
            TListItem* it = lv->AddItem();
            it->SetCaption("gift" + std::to_string(i % 100));
            it->SetImageIndex(i % 8);
        }
        bar = ShowWithBar(form, lv);
        lv->Item(5)->SetSelected(true);
    }
};

IconFixture& Icons()
{
    static IconFixture* f = new IconFixture;
    return *f;
}

// Scrolls the icon view by one page (back up at the end), up to the display.
void IconPage(IconFixture& f, int& step)
{
    if (f.bar->GetPosition() + step > f.bar->GetMax() - step || f.bar->GetPosition() + step < 0) step = -step;
    f.bar->SetPosition(f.bar->GetPosition() + step);
    win::PaintAllNow();
}

void BM_IconViewPage(benchmark::State& state)
{
    IconFixture& f = Icons();
    win::PaintAllNow();
    int step = f.bar->GetPageSize();
    for (auto _ : state)
        IconPage(f, step);
    state.SetItemsProcessed(state.iterations());
}

// The page and a blit of the same area, in turn: x_blit.
void BM_IconViewPageInTurnWithABlit(benchmark::State& state)
{
    IconFixture& f = Icons();
    win::PaintAllNow();
    int step = f.bar->GetPageSize();
    const auto blit = std::make_shared<PlainBlit>(f.lv->Handle(), f.lv->GetWidth(), f.lv->GetHeight());
    bench::TimeInTurn(state,
                      {{"page", [&f, &step] { IconPage(f, step); }, nullptr},
                       {"blit", [blit] { (*blit)(); }, nullptr}},
                      {"x_blit"});
}

// A shown, painted and empty list view of the given style, and 10,000 items
// added to it up to the display.
struct AddTo10000 {
    explicit AddTo10000(TViewStyle AStyle) : style(AStyle) {}
    ~AddTo10000() { delete form; }
    void Prepare()
    {
        delete form;
        form = new TForm(Application);
        form->SetBounds(0, 0, 420, 640);
        lv = new TbsSkinListView(form);
        lv->SetParent(form);
        lv->SetBounds(0, 0, 380, 600);
        lv->SetViewStyle(style);
        lv->AddColumn()->SetWidth(160);
        lv->SetIconSpacing(43, 54);
        form->Show();
        win::PaintAllNow();
    }
    void Add()
    {
        for (int i = 0; i < 10000; ++i) {
            TListItem* it = lv->AddItem();
            it->SetCaption("gift" + std::to_string(i % 100));
            it->SetImageIndex(i % 8);
        }
        win::PaintAllNow();
    }
    TViewStyle style;
    TForm* form = nullptr;
    TbsSkinListView* lv = nullptr;
};

void Add10000(benchmark::State& state, TViewStyle style)
{
    win::headless::Use();
    AddTo10000 a(style);
    for (auto _ : state) {
        state.PauseTiming();
        a.Prepare();
        state.ResumeTiming();
        a.Add();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_Add10000Report(benchmark::State& state) { Add10000(state, TViewStyle::vsReport); }
void BM_Add10000Icon(benchmark::State& state) { Add10000(state, TViewStyle::vsIcon); }

// Both styles in turn: x_report.
void BM_Add10000IconInTurnWithReport(benchmark::State& state)
{
    win::headless::Use();
    auto icon = std::make_shared<AddTo10000>(TViewStyle::vsIcon);
    auto report = std::make_shared<AddTo10000>(TViewStyle::vsReport);
    bench::TimeInTurn(state,
                      {{"icon", [icon] { icon->Add(); }, [icon] { icon->Prepare(); }},
                       {"report", [report] { report->Add(); }, [report] { report->Prepare(); }}},
                      {"x_report"});
}

BENCHMARK(BM_IconViewPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Add10000Report)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add10000Icon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconViewPageInTurnWithABlit)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Add10000IconInTurnWithReport)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
