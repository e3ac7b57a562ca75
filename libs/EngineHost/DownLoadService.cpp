#include "libs/EngineHost/DownLoadService.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "libs/EngineHost/Host.h"
#include "libs/sdk/ShortString.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Http.h"

namespace enginehost {

namespace {

int64_t NowMs() { return win::MonotonicMs(); }

// A plain file name: no folder part, nothing that climbs out of SaveDir.
bool PlainFileName(const std::string& s)
{
    return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\:") == std::string::npos;
}

} // namespace

struct DownloadTask {
    uint32_t hwnd = 0;
    std::string url;
    std::string target;  // on-disk path
    std::string partial; // target + ".part"
    bool valid = false;

    std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool>& cancelled = *cancelFlag;
    win::HttpTransfer transfer;
    std::thread worker;

    // Worker state.
    FILE* file = nullptr;
    int64_t received = 0;
    int64_t announced = -1; // the server's length, -1 when it said none
    bool begun = false;
    int64_t lastProgress = 0;

    // Reports on the UI thread, unless the task was removed by then. The
    // call holds the flag alone, never the task, so the task always dies
    // where RemoveTask joined its worker.
    void Report(uint32_t msg, int64_t lParam)
    {
        PostToUi([flag = cancelFlag, h = hwnd, msg, lParam] {
            if (!flag->load())
                SendToWindow(h, msg, static_cast<intptr_t>(lParam));
        });
    }

    void Begin()
    {
        if (begun)
            return;
        begun = true;
        announced = transfer.ContentLength();
        Report(sdk::WM_DOWNLOAD_BEGIN, announced > 0 ? announced : 0);
    }

    // What the file may grow to: the announced length, never past the cap.
    int64_t Limit() const
    {
        return announced >= 0 ? std::min(announced, sdk::kMaxDownloadBytes) : sdk::kMaxDownloadBytes;
    }

    bool Write(const char* data, size_t n)
    {
        if (cancelled.load())
            return false;
        Begin();
        if (announced > sdk::kMaxDownloadBytes || static_cast<int64_t>(n) > Limit() - received)
            return false;
        if (n && std::fwrite(data, 1, n, file) != n)
            return false;
        received += static_cast<int64_t>(n);
        const int64_t now = NowMs();
        if (now - lastProgress >= 50) {
            lastProgress = now;
            Report(sdk::WM_DOWNLOAD_PROGRESS, received);
        }
        return true;
    }

    void Run()
    {
        bool ok = false;
        file = std::fopen(partial.c_str(), "wb");
        if (file) {
            win::HttpOptions o;
            o.url = url;
            o.protocols = "http,https,file";
            o.maxRedirects = 5;
            o.connectTimeoutMs = 10000;
            // A transfer that stalls for half a minute is a failed one.
            o.stallSeconds = 30;
            o.sink = [this](const char* data, size_t n) { return Write(data, n); };
            ok = transfer.Run(o).ok;
        }
        if (file && std::fclose(file) != 0)
            ok = false;
        file = nullptr;
        if (cancelled.load()) {
            std::remove(partial.c_str());
            return;
        }
        if (ok) {
            Begin(); // an empty file still begins
            // A body that ended short of what was announced is broken.
            ok = announced < 0 || received == announced;
        }
        if (ok && std::rename(partial.c_str(), target.c_str()) == 0) {
            Report(sdk::WM_DOWNLOAD_PROGRESS, received);
            Report(sdk::WM_DOWNLOAD_COMPLETE, 0);
            return;
        }
        std::remove(partial.c_str());
        Report(sdk::WM_DOWNLOAD_ERROR, 0);
    }
};

TDownLoadService::~TDownLoadService()
{
    while (!tasks_.empty())
        RemoveTask(tasks_.begin()->first);
}

sdk::HRESULT TDownLoadService::QueryInterface(const sdk::GUID& iid, void** obj)
{
    if (!obj)
        return sdk::E_POINTER;
    if (iid == sdk::IID_IInterface || iid == sdk::IID_IDownLoadService) {
        AddRef();
        *obj = static_cast<sdk::IDownLoadService*>(this);
        return sdk::S_OK;
    }
    *obj = nullptr;
    return sdk::E_NOINTERFACE;
}

int32_t TDownLoadService::AddTask(sdk::TDownloadTaskRec ATask)
{
    auto t = std::make_shared<DownloadTask>();
    t->hwnd = ATask.Handle;
    // A field without its terminating zero is read as if it had none at
    // all: such a task fails rather than guessing at the text.
    const bool terminated = std::memchr(ATask.FileName, 0, sizeof ATask.FileName) &&
                            std::memchr(ATask.SaveDir, 0, sizeof ATask.SaveDir) &&
                            std::memchr(ATask.URL, 0, sizeof ATask.URL);
    const std::string name = sdk::ReadZText(ATask.FileName);
    const std::string dir = sdk::ReadZText(ATask.SaveDir);
    t->url = sdk::ReadZText(ATask.URL);
    t->valid = terminated && PlainFileName(name) && !dir.empty() && !t->url.empty();
    if (t->valid) {
        std::string full = dir;
        if (full.back() != '\\' && full.back() != '/')
            full += '\\';
        t->target = win::MapPath(full + name);
        t->partial = t->target + ".part";
    }
    const int32_t id = nextID_++;
    tasks_[id] = t;
    if (!t->valid) {
        t->Report(sdk::WM_DOWNLOAD_ERROR, 0);
        return id;
    }
    t->worker = std::thread([t] { t->Run(); });
    return id;
}

void TDownLoadService::RemoveTask(int32_t ATaskID)
{
    auto it = tasks_.find(ATaskID);
    if (it == tasks_.end())
        return;
    std::shared_ptr<DownloadTask> t = std::move(it->second);
    tasks_.erase(it);
    t->cancelled = true;
    t->transfer.Cancel();
    if (t->worker.joinable())
        t->worker.join();
}

} // namespace enginehost
