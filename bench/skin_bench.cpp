// Loading the shipped skins into the skin model, against the floor of the
// same work: inflating the skin file and decoding its BMP pictures and
// nothing else. And the element lookup every skinned control makes.

#include "platform/components/SysUtils.h"
#include "platform/win/Bmp.h"
#include "platform/win/Files.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include "bench/InTurn.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string SkinPath(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    const std::string folder = bin && *bin ? std::string(bin) + "/" : win::ExeFolder() + "../bin/";
    return folder + "SkinRes/Default/" + name;
}

TbsCompressedStoredSkin& Stored(const char* name)
{
    static TbsCompressedStoredSkin skins[2];
    TbsCompressedStoredSkin& s = skins[std::strcmp(name, "skin1.skn") == 0 ? 0 : 1];
    if (s.IsEmpty())
        s.LoadFromCompressedFile(SkinPath(name));
    return s;
}

// Inflates the skin, then walks the payload decoding each picture; the ini is
// not read: the floor of a skin load.
void InflateAndDecode(TbsCompressedStoredSkin& stored)
{
    const std::string_view z(static_cast<const char*>(stored.CompressedStream.Memory()),
                             size_t(stored.CompressedStream.GetSize()));
    const TbsInflatedData inflated = InflateSkinBuffer(z);
    const std::string_view payload = inflated.View();
    size_t pos = 4;
    std::vector<win::Image> pictures;
    for (int i = 0; i < 3; ++i) {
        if (payload[pos++] != 0)
            continue;
        auto r = win::ReadBmp(payload, pos);
        pos += r->size;
        pictures.push_back(std::move(r->image));
    }
    int32_t count = 0;
    std::memcpy(&count, payload.data() + pos, 4);
    pos += 4;
    for (int32_t i = 0; i < count; ++i) {
        auto r = win::ReadBmp(payload, pos);
        pos += r->size;
        pictures.push_back(std::move(r->image));
    }
    benchmark::DoNotOptimize(pictures.data());
}

// A whole load into the skin model, in turn with its floor: x_floor is the
// median of the pairs' ratios.
void LoadInTurnWithTheFloor(benchmark::State& state, const char* name)
{
    TbsCompressedStoredSkin& stored = Stored(name);
    TbsSkinData skin;
    bench::TimeInTurn(state,
                      {{"load",
                        [&] {
                            if (!skin.LoadStoredSkin(stored))
                                state.SkipWithError(skin.LastError.c_str());
                            benchmark::DoNotOptimize(skin.ControlList.data());
                        },
                        nullptr},
                       {"floor", [&] { InflateAndDecode(stored); }, nullptr}},
                      {"x_floor"});
}

void BM_LoadSkin1InTurnWithInflateAndDecode(benchmark::State& state) { LoadInTurnWithTheFloor(state, "skin1.skn"); }
void BM_LoadSkin2InTurnWithInflateAndDecode(benchmark::State& state) { LoadInTurnWithTheFloor(state, "skin2.skn"); }
BENCHMARK(BM_LoadSkin1InTurnWithInflateAndDecode)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSkin2InTurnWithInflateAndDecode)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every element name of the default skin looked up once per iteration.
void BM_IndexOfControlAllNames(benchmark::State& state)
{
    TbsSkinData skin;
    skin.LoadStoredSkin(Stored("skin1.skn"));
    std::vector<std::string> names;
    for (const auto& c : skin.ControlList)
        names.push_back(c->SectionName);
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& n : names)
            sum += skin.IndexOfControl(n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_IndexOfControlAllNames);

// The same lookups as a scan from the front, for scale.
void BM_LinearScanAllNames(benchmark::State& state)
{
    TbsSkinData skin;
    skin.LoadStoredSkin(Stored("skin1.skn"));
    std::vector<std::string> names;
    for (const auto& c : skin.ControlList)
        names.push_back(c->SectionName);
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& n : names) {
            for (size_t i = 0; i < skin.ControlList.size(); ++i)
                if (skin.ControlList[i]->SectionName == n) {
                    sum += int64_t(i);
                    break;
                }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_LinearScanAllNames);

} // namespace
