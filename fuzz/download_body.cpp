// The download service's length rules on a body from the network, against a
// web server on the loopback that answers what the input says. A download
// completes only with the whole body: never more bytes kept than the server
// announced (or the cap), never a short body taken for a whole one; a failed
// one leaves no file, half or whole; the window hears exactly one ending.
//
// Input: the answer's form and body, as fuzz/HttpAnswer.h reads them.

#include "fuzz/HttpAnswer.h"
#include "libs/EngineHost/DownLoadService.h"
#include "libs/EngineHost/Host.h"
#include "libs/sdk/DownLoadService.h"
#include "libs/sdk/HostApplication.h"
#include "libs/sdk/ShortString.h"
#include "platform/win/DiskIo.h"
#include "platform/win/Synchronize.h" // the clocks, without the whole <chrono>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Heard {
    uint32_t msg;
    intptr_t lParam;
};
std::mutex g_mu;
std::condition_variable g_cv;
std::vector<Heard> g_heard;

// Posted calls run at once, on the worker: no UI thread here.
void PostCallNow(void (*fn)(void*, int32_t), void* ctx) { fn(ctx, 1); }
intptr_t Record(uint32_t, uint32_t msg, uintptr_t, intptr_t lParam)
{
    std::lock_guard<std::mutex> lk(g_mu);
    g_heard.push_back({msg, lParam});
    g_cv.notify_all();
    return 0;
}
int32_t PostNothing(uint32_t, uint32_t, uintptr_t, intptr_t) { return 0; }
const sdk::THostApplication kHost{sizeof(sdk::THostApplication), PostCallNow, Record, PostNothing, nullptr, 0};

bool Ended()
{
    for (const Heard& h : g_heard)
        if (h.msg == sdk::WM_DOWNLOAD_COMPLETE || h.msg == sdk::WM_DOWNLOAD_ERROR)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/quenlo-download-fuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (!d)
            std::abort();
        enginehost::SetHost(&kHost);
        return std::string(d) + "/";
    }();
    const std::optional<fuzzhttp::Answer> answer = fuzzhttp::MakeAnswer(data, size);
    if (!answer)
        return 0;
    const std::optional<std::string>& whole = answer->whole;
    const bool mustFail = answer->mustFail;
    fuzzhttp::OneAnswer server(answer->bytes);

    {
        std::lock_guard<std::mutex> lk(g_mu);
        g_heard.clear();
    }
    const std::string target = dir + "f.bin";
    std::filesystem::remove(target);
    auto* svc = new enginehost::TDownLoadService(); // holds one reference
    sdk::TDownloadTaskRec rec{};
    rec.Handle = 7;
    sdk::WriteZText(rec.FileName, "f.bin");
    sdk::WriteZText(rec.SaveDir, dir);
    sdk::WriteZText(rec.URL, "http://127.0.0.1:" + std::to_string(server.Port()) + "/f.bin");
    const int32_t id = svc->AddTask(rec);
    {
        std::unique_lock<std::mutex> lk(g_mu);
        if (!g_cv.wait_for(lk, std::chrono::seconds(60), Ended))
            std::abort(); // a hung download: the run's time-out names it
    }
    svc->RemoveTask(id);
    svc->Release();

    int completes = 0, errors = 0;
    int64_t lastProgress = -1;
    for (const Heard& h : g_heard) {
        completes += h.msg == sdk::WM_DOWNLOAD_COMPLETE;
        errors += h.msg == sdk::WM_DOWNLOAD_ERROR;
        if (h.msg == sdk::WM_DOWNLOAD_PROGRESS)
            lastProgress = h.lParam;
    }
    if (completes + errors != 1)
        __builtin_trap();
    if (std::filesystem::exists(target + ".part"))
        __builtin_trap();
    const bool done = completes == 1;
    if (done != std::filesystem::exists(target))
        __builtin_trap();
    if (!done) {
        if (whole)
            __builtin_trap(); // a whole, well-formed body refused
        return 0;
    }
    if (mustFail)
        __builtin_trap(); // a short or oversized body taken for a whole one
    const std::string kept = win::disk::ReadAll(target).value_or(std::string());
    if (static_cast<int64_t>(kept.size()) != lastProgress || static_cast<int64_t>(kept.size()) > sdk::kMaxDownloadBytes)
        __builtin_trap();
    if (whole && kept != *whole)
        __builtin_trap();
    std::filesystem::remove(target);
    return 0;
}
