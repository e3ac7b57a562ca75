// Building 1,000 chat lines as the room does for incoming chat: the wire text
// filtered, its emoticon codes expanded, then wrapped in the public chat line
// with the users' links. The argument is the number of filter words (a
// typical Filter.txt holds a few hundred). Badges are looked up on disk for
// every line, as in the room, in a program folder that has them.

#include "Client/ClientUI/room/ChatText.h"

#include "platform/components/Strings.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& Lines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        uint32_t seed = 4711;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        for (int i = 0; i < 1000; ++i) {
            std::string body;
            const int parts = 3 + int(next() % 6);
            for (int p = 0; p < parts; ++p) {
                switch (next() % 4) {
                case 0: body += "\\e" + std::to_string(101 + next() % 120); break;
                case 1: body += "\\E" + std::to_string(101 + next() % 40); break;
                case 2: body += "hello there "; break;
                default: // two GBK characters
                    body += char(0xB0 + next() % 40);
                    body += char(0xA1 + next() % 90);
                    body += char(0xB0 + next() % 40);
                    body += char(0xA1 + next() % 90);
                }
            }
            if (i % 10 == 0) body += " badword";
            v.push_back(MakeChatWireText(kDefaultChatFontStyle, body));
        }
        return v;
    }();
    return lines;
}

// A program folder with the two badges the lines use, made once and removed
// at exit.
struct AppFolder {
    AppFolder()
    {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "chattext-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        fs::create_directory(fs::path(tmpl) / "Dat");
        std::ofstream(fs::path(tmpl) / "Dat" / "1030.gif") << "GIF89a";
        std::ofstream(fs::path(tmpl) / "Dat" / "50.gif") << "GIF89a";
        path = tmpl + "/";
    }
    ~AppFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

void BM_BuildChatLines(benchmark::State& state)
{
    TStringList words;
    words.Add("badword");
    for (int i = 1; i < state.range(0); ++i) words.Add("word" + std::to_string(i));
    static const AppFolder folder;
    const TChatTextContext ctx{folder.path, &words};
    const auto& lines = Lines();
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string msg = ReplaceEmotionCodes(ctx, FilterWords(ctx, lines[i]));
            const std::string line = FormatChatLine(ctx, "sender", "receiver", msg, int32_t(1000 + i),
                int32_t(i % 3 ? 2000 : 0), 0, 1030, 50, 0, 2105, -1);
            bytes += line.size();
            benchmark::DoNotOptimize(line.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
    state.counters["bytes_per_line"] = double(bytes) / double(state.iterations() * lines.size());
}
BENCHMARK(BM_BuildChatLines)->Arg(1)->Arg(20)->Arg(300)->Unit(benchmark::kMillisecond);

// The editor side: 1,000 editor documents to bodies.
void BM_EditorBodies(benchmark::State& state)
{
    std::vector<std::string> docs;
    for (int i = 0; i < 1000; ++i)
        docs.push_back("<BODY contentEditable=true><P>hello&nbsp;" + std::to_string(i) +
                       "<IMG src=\"file:///C:/app/emotions/" + std::to_string(1 + i % 100) +
                       ".gif\">there<BR><!--  -->again<IMG src=\"file:///C:/app/VIPEmotions/12.gif\"></P></BODY>");
    for (auto _ : state)
        for (const std::string& d : docs) benchmark::DoNotOptimize(ChatBodyFromHtml(d));
    state.SetItemsProcessed(state.iterations() * int64_t(docs.size()));
}
BENCHMARK(BM_EditorBodies)->Unit(benchmark::kMillisecond);

} // namespace
