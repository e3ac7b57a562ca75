// Writes the seeds of fuzz/seeds/Seeds.h: write_seeds <corpus folder> writes
// <folder>/<target>/seed_<name> for each of them.
#include "fuzz/seeds/Seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_seeds <corpus folder>\n");
        return 2;
    }
    for (const char* target : fuzzseeds::kSeededTargets) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target;
        // Makes missing parents too and accepts a folder that exists; a failure throws and ends
        // the run.
        std::filesystem::create_directories(folder);
        for (const auto& seed : fuzzseeds::SeedsOf(target)) {
            const std::filesystem::path file = folder / ("seed_" + seed.name);
            // Binary keeps newline bytes unchanged, and trunc drops the tail of a longer older
            // seed. Other files in the folder stay.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
            // A failed open ends here too, since writing to an unopened stream sets its error
            // state.
            if (!out) {
                std::fprintf(stderr, "write_seeds: cannot write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
