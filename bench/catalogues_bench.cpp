// Loading every catalogue of the program folder (gifts with their pictures,
// emoticons, coloured words, seals with their pictures, the word filter, the
// resource pack and its icon strip) against reading the same files' bytes.

#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/FilterWords.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/SealList.h"

#include "platform/win/Files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string App()
{
    const char* env = std::getenv("QUENLO_BIN_DIR");
    return env ? win::IncludeTrailingPathDelimiter(env) : std::string(QUENLO_BENCH_BIN_DIR);
}

// Every file the loaders below read.
std::vector<std::string> CatalogueFiles(const std::string& app)
{
    std::vector<std::string> files;
    for (const char* folder : {"GiftItem\\", "emotions\\", "ColorWord\\", "Seal\\"})
        for (const win::DirEntry& e : win::ListFolder(app + folder)) {
            // The loaders read the emoticon and coloured-word pictures only
            // when shown, and the seal PNGs on first use.
            const std::string ext = win::ExtractFileExt(e.name);
            if (!e.isDir && ext != ".gif" && ext != ".png") files.push_back(app + folder + e.name);
        }
    files.push_back(app + "Filter.txt");
    files.push_back(app + kResPackFileName);
    return files;
}

void BM_LoadAllCatalogues(benchmark::State& state)
{
    const std::string app = App();
    for (auto _ : state) {
        TGiftInfoManager gifts;
        gifts.LoadFromDir(app + "GiftItem\\");
        TEmotionManager faces;
        faces.LoadFromDir(app + "emotions\\");
        TColorWordManager words;
        words.LoadFromDir(app + "ColorWord\\");
        TSealList seals;
        TImageList sealImages(nullptr);
        sealImages.SetSize(65, 32);
        seals.LoadFromDir(app, &sealImages);
        TStringList filter;
        LoadFilterWords(filter, app + "Filter.txt");
        TResDLL res(app + kResPackFileName);
        TImageList levels(nullptr);
        res.LoadImageList(levels, "UserOrder", "BMP");
        benchmark::DoNotOptimize(gifts.GiftList.Count() + faces.EmotionList.Count() + words.WordList.Count() +
                                 seals.Count() + filter.Count());
    }
}
BENCHMARK(BM_LoadAllCatalogues)->Unit(benchmark::kMillisecond);

void BM_ReadCatalogueBytes(benchmark::State& state)
{
    const std::vector<std::string> files = CatalogueFiles(App());
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& f : files) {
            auto data = win::ReadFileBytes(f);
            bytes += data ? data->size() : 0;
            benchmark::DoNotOptimize(data);
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_ReadCatalogueBytes)->Unit(benchmark::kMillisecond);

} // namespace
