// A fuzz target without libFuzzer, for the sanitizer tree (g++): each input
// named on the command line (a file, or every file of a folder) runs once,
// then inputs made from them by small random changes run until
// -max_total_time=N seconds are up. The input about to run is written to
// -last_input=PATH first, so a crash leaves the input that caused it behind.
// An input that runs longer than -timeout=N seconds (default 1200, as
// libFuzzer) ends the run as a failure, like a crash. -print_input_times=1
// prints each input named on the command line with the milliseconds it took,
// which is how a seed's cost is measured on a busy machine.
// Real fuzzing, with coverage, is scripts/fuzz.sh (clang and libFuzzer).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <time.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target's one-time set-up, run before the first input as libFuzzer runs
// it, so that no input's time holds it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::string lastInput;
unsigned timeoutSeconds = 1200;
bool printTimes = false;

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

extern "C" void OnTimeout(int)
{
    static const char message[] = "==StandaloneFuzz== timeout: an input ran longer than -timeout\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(70);
}

void Run(const std::string& input)
{
    if (!lastInput.empty()) std::ofstream(lastInput, std::ios::binary | std::ios::trunc) << input;
    alarm(timeoutSeconds);
    // A copy of its own, so a read past the input is a read past the heap
    // block; never a null pointer, even when empty (as libFuzzer passes it).
    std::unique_ptr<uint8_t[]> copy(new uint8_t[input.size()]);
    std::memcpy(copy.get(), input.data(), input.size());
    LLVMFuzzerTestOneInput(copy.get(), input.size());
    alarm(0);
}

void Read(const std::filesystem::path& p, std::vector<std::string>& out, std::vector<std::string>& names)
{
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
        for (const auto& e : std::filesystem::directory_iterator(p, ec))
            if (e.is_regular_file(ec)) Read(e.path(), out, names);
        return;
    }
    std::ifstream f(p, std::ios::binary);
    if (!f) return;
    out.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    names.push_back(p.string());
}

std::string Mutate(std::string s, const std::vector<std::string>& corpus, std::mt19937& rng)
{
    const int changes = 1 + int(rng() % 4);
    for (int c = 0; c < changes; ++c) {
        const size_t at = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 6) {
        case 0: if (!s.empty()) s[at] = char(s[at] ^ (1u << (rng() % 8))); break;      // flip a bit
        case 1: if (!s.empty()) s[at] = char(rng()); break;                            // a new byte
        case 2: s.insert(s.begin() + std::ptrdiff_t(at), char(rng())); break;          // insert one
        case 3: if (!s.empty()) s.erase(at, 1 + rng() % std::min<size_t>(8, s.size() - at)); break;
        case 4: s.resize(at); break;                                                   // cut short
        default: {                                                                     // splice another
            const std::string& o = corpus[rng() % corpus.size()];
            if (!o.empty()) s.insert(at, o.substr(rng() % o.size(), 1 + rng() % 16));
        }
        }
    }
    if (s.size() > (1u << 16)) s.resize(1u << 16);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 0;
    unsigned seed = 1;
    std::vector<std::string> corpus, names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-max_total_time=", 0) == 0) seconds = std::atof(a.c_str() + 16);
        else if (a.rfind("-seed=", 0) == 0) seed = unsigned(std::strtoul(a.c_str() + 6, nullptr, 10));
        else if (a.rfind("-last_input=", 0) == 0) lastInput = a.substr(12);
        else if (a.rfind("-timeout=", 0) == 0) timeoutSeconds = unsigned(std::strtoul(a.c_str() + 9, nullptr, 10));
        else if (a == "-print_input_times=1") printTimes = true;
        else if (a.rfind("-", 0) == 0) continue; // libFuzzer's other flags mean nothing here
        else Read(a, corpus, names);
    }
    std::signal(SIGALRM, OnTimeout);
    // Asked as a number: in a unity build the target's definition may sit
    // in this file, where the compiler calls the plain test always true.
    if (reinterpret_cast<std::uintptr_t>(&LLVMFuzzerInitialize) != 0) LLVMFuzzerInitialize(&argc, &argv);
    const size_t seeds = corpus.size();
    if (corpus.empty()) corpus.emplace_back();
    for (size_t i = 0; i < corpus.size(); ++i) {
        const double start = NowMs();
        Run(corpus[i]);
        if (printTimes && i < names.size()) std::printf("%10.1f ms  %s\n", NowMs() - start, names[i].c_str());
    }
    std::mt19937 rng(seed);
    size_t runs = corpus.size();
    // Whole seconds are all a brief run needs (<chrono> does not build with
    // the GBK execution charset).
    const std::time_t end = std::time(nullptr) + static_cast<std::time_t>(seconds + 0.5);
    while (std::time(nullptr) < end) {
        Run(Mutate(corpus[rng() % corpus.size()], corpus, rng));
        ++runs;
    }
    std::printf("%zu inputs from the corpus, %zu runs in all\n", seeds, runs);
    return 0;
}
