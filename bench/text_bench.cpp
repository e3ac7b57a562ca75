// DrawText of 1,000 short CP936 lines with an installed font: with a cold
// glyph cache (a fresh font each round and the recently used faces closed,
// so the face is opened and every glyph rendered again) against a warm one
// (the same font kept alive), and a fresh font each round over faces still
// open from the last round (what painting code that creates and deletes its
// font each time gets).

#include "platform/win/Encoding.h"
#include "platform/win/Font.h"
#include "platform/win/FontEngine.h"
#include "platform/win/GdiObject.h"
#include "platform/win/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace win;

namespace {

struct Target {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(400 * 300, 0xFFFFFFFFu);
    DcDrawState st;
    Target()
    {
        st.target = DibPixels{pixels.data(), 400, 300, 400};
        st.bkMode = 1;
    }
};

const std::vector<std::string>& Lines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 1000; ++i)
            v.push_back("房间 " + std::to_string(i) + "：欢迎来到聊天大厅 Hello!");
        return v;
    }();
    return lines;
}

HFONT MakeSongTi() { return CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体"); }

void DrawAll(Target& t, UINT extra)
{
    int y = 0;
    for (const std::string& line : Lines()) {
        RECT r{0, y, 400, y + 20};
        benchmark::DoNotOptimize(DrawTextOn(t.st, AnsiToWide(line), &r, DT_SINGLELINE | DT_VCENTER | extra));
        y = (y + 16) % 280;
    }
}

// range(0): 0 draws, 1 only measures (DT_CALCRECT).
UINT Extra(const benchmark::State& state) { return state.range(0) ? DT_CALCRECT : 0; }

void BM_DrawText1000Lines_ColdCache(benchmark::State& state)
{
    Target t;
    for (auto _ : state) {
        HFONT f = MakeSongTi();
        t.st.font = f;
        DrawAll(t, Extra(state));
        GdiRemove(f); // the last holder
        DropRecentFontFacesForTests(); // face and glyph cache go with it
    }
}
BENCHMARK(BM_DrawText1000Lines_ColdCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawText1000Lines_FreshFontWarmFace(benchmark::State& state)
{
    Target t;
    {
        HFONT f = MakeSongTi();
        t.st.font = f;
        DrawAll(t, 0);
        GdiRemove(f);
    }
    for (auto _ : state) {
        HFONT f = MakeSongTi();
        t.st.font = f;
        DrawAll(t, Extra(state));
        GdiRemove(f);
    }
}
BENCHMARK(BM_DrawText1000Lines_FreshFontWarmFace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawText1000Lines_WarmCache(benchmark::State& state)
{
    Target t;
    HFONT f = MakeSongTi();
    t.st.font = f;
    DrawAll(t, 0); // fills the cache
    for (auto _ : state)
        DrawAll(t, Extra(state));
    GdiRemove(f);
}
BENCHMARK(BM_DrawText1000Lines_WarmCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
