// respack <pack> <folder>...: builds the resource pack from folders laid out
// as <folder>/<TYPE>/<NAME>.<ext>; each file becomes resource NAME of type
// TYPE (the extension is dropped). Later folders may not repeat a resource.
// With --list <pack> it prints the pack's directory instead.

#include "libs/ResPack/ResPack.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Throws when the file can't be opened, so that it isn't packed as an empty resource. A file that
// really is empty gives an empty string and is packed with size 0.
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int List(const std::string& pack)
{
    respack::ResPack rp;
    if (!rp.LoadFile(pack)) {
        std::fprintf(stderr, "respack: %s is no resource pack\n", pack.c_str());
        return 1;
    }
    for (size_t i = 0; i < rp.Count(); ++i) {
        const std::string type(rp.TypeAt(i)), name(rp.NameAt(i));
        std::printf("%s %s %zu\n", type.c_str(), name.c_str(), rp.Find(type, name)->size());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Tested before the build form, because "--list <pack>" also has three arguments and would
    // otherwise build a pack named "--list".
    if (argc == 3 && std::string(argv[1]) == "--list") return List(argv[2]);
    if (argc < 3) {
        std::fprintf(stderr, "usage: respack <pack> <folder>...\n       respack --list <pack>\n");
        return 2;
    }
    try {
        std::vector<respack::Resource> resources;
        // Shared by all folders, so it catches a repeat between two folders as well as LOGO.bmp
        // beside LOGO.png in one.
        std::set<std::pair<std::string, std::string>> seen;
        for (int a = 2; a < argc; ++a) {
            std::vector<fs::path> files;
            for (const auto& typeDir : fs::directory_iterator(argv[a])) {
                // Files lying directly in the folder have no type and are skipped, as are folders
                // nested below a type folder.
                if (!typeDir.is_directory()) continue;
                for (const auto& f : fs::directory_iterator(typeDir.path()))
                    if (f.is_regular_file()) files.push_back(f.path());
            }
            std::sort(files.begin(), files.end()); // the same pack from the same files
            for (const fs::path& f : files) {
                // For res/BMP/LOGO.bmp the type is BMP and the name LOGO. Only the last extension
                // goes: a.b.bmp becomes a.b.
                respack::Resource r{f.parent_path().filename().string(), f.stem().string(), ReadFile(f)};
                // Names are compared in folded form, while the resource keeps its own spelling.
                if (!seen.insert({respack::FoldName(r.type), respack::FoldName(r.name)}).second)
                    throw std::runtime_error("resource given twice: " + r.type + "/" + r.name);
                resources.push_back(std::move(r));
            }
        }
        const std::string pack = respack::BuildPack(resources);
        const fs::path out(argv[1]);
        const fs::path tmp = out.string() + ".tmp";
        {
            std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
            o.write(pack.data(), std::streamsize(pack.size()));
            if (!o) throw std::runtime_error("cannot write " + tmp.string());
        }
        // The block above has closed the stream by now. The old pack stays in place until this
        // rename, so a build that throws earlier leaves it as it was.
        fs::rename(tmp, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "respack: %s\n", e.what());
        return 1;
    }
    return 0;
}
