// A report list view of 10,000 rows in three columns, scrolled by one page
// through its skinned bar up to the repaint on the headless display, in
// the default look and with rows painted from the program's skin, against
// copying the same area with one plain blit. The same for an icon view of
// 10,000 gifts (30 x 30 pictures in 43 x 54 cells). And adding 10,000
// items to an icon view against adding them to a report view.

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

#include <benchmark/benchmark.h>

#include <cstdlib>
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

void BM_PlainBlitOfTheSameArea(benchmark::State& state)
{
    Fixture& f = F();
    const win::HDC wdc = win::GetDC(f.lv->Handle());
    const win::HDC mem = win::CreateCompatibleDC(wdc);
    const win::HBITMAP bmp = win::CreateCompatibleBitmap(wdc, f.lv->GetWidth(), f.lv->GetHeight());
    const win::HGDIOBJ old = win::SelectObject(mem, bmp);
    for (auto _ : state) {
        win::BitBlt(wdc, 0, 0, f.lv->GetWidth(), f.lv->GetHeight(), mem, 0, 0, win::SRCCOPY);
        win::PaintAllNow();
    }
    win::SelectObject(mem, old);
    win::DeleteObject(bmp);
    win::DeleteDC(mem);
    win::ReleaseDC(f.lv->Handle(), wdc);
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

void BM_IconViewPage(benchmark::State& state)
{
    IconFixture& f = Icons();
    win::PaintAllNow();
    int step = f.bar->GetPageSize();
    for (auto _ : state) {
        if (f.bar->GetPosition() + step > f.bar->GetMax() - step || f.bar->GetPosition() + step < 0) step = -step;
        f.bar->SetPosition(f.bar->GetPosition() + step);
        win::PaintAllNow();
    }
    state.SetItemsProcessed(state.iterations());
}

// 10,000 items added to a shown list view of the given style.
void Add10000(benchmark::State& state, TViewStyle style)
{
    win::headless::Use();
    for (auto _ : state) {
        state.PauseTiming();
        auto* form = new TForm(Application);
        form->SetBounds(0, 0, 420, 640);
        auto* lv = new TbsSkinListView(form);
        lv->SetParent(form);
        lv->SetBounds(0, 0, 380, 600);
        lv->SetViewStyle(style);
        lv->AddColumn()->SetWidth(160);
        lv->SetIconSpacing(43, 54);
        form->Show();
        win::PaintAllNow();
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            TListItem* it = lv->AddItem();
            it->SetCaption("gift" + std::to_string(i % 100));
            it->SetImageIndex(i % 8);
        }
        win::PaintAllNow();
        state.PauseTiming();
        delete form;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_Add10000Report(benchmark::State& state) { Add10000(state, TViewStyle::vsReport); }
void BM_Add10000Icon(benchmark::State& state) { Add10000(state, TViewStyle::vsIcon); }

BENCHMARK(BM_IconViewPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Add10000Report)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add10000Icon)->Unit(benchmark::kMillisecond);

} // namespace
