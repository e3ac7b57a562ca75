#include "libs/EngineHost/DownLoadService.h"

#include <curl/curl.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "libs/EngineHost/Host.h"
#include "libs/sdk/ShortString.h"
#include "platform/win/Files.h"

namespace enginehost {

namespace {

int64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void InitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
    CURLM* multi = nullptr;
    std::thread worker;

    // Worker state.
    FILE* file = nullptr;
    int64_t received = 0;
    bool begun = false;
    int64_t lastProgress = 0;
    CURL* easy = nullptr;
    bool writeFailed = false;

    ~DownloadTask()
    {
        if (multi)
            curl_multi_cleanup(multi);
    }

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
        curl_off_t total = -1;
        if (easy)
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        Report(sdk::WM_DOWNLOAD_BEGIN, total > 0 ? total : 0);
    }

    static size_t Write(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<DownloadTask*>(user);
        const size_t n = size * count;
        if (t->cancelled.load())
            return 0;
        t->Begin();
        if (n && std::fwrite(data, 1, n, t->file) != n) {
            t->writeFailed = true;
            return 0;
        }
        t->received += static_cast<int64_t>(n);
        const int64_t now = NowMs();
        if (now - t->lastProgress >= 50) {
            t->lastProgress = now;
            t->Report(sdk::WM_DOWNLOAD_PROGRESS, t->received);
        }
        return n;
    }

    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<DownloadTask*>(user)->cancelled.load() ? 1 : 0;
    }

    void Run()
    {
        bool ok = false;
        file = std::fopen(partial.c_str(), "wb");
        easy = file ? curl_easy_init() : nullptr;
        if (easy) {
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
            // A transfer that stalls for half a minute is a failed one.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadTask::Write);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &DownloadTask::Progress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
            curl_multi_add_handle(multi, easy);
            int running = 1;
            CURLcode result = CURLE_OK;
            while (running && !cancelled.load()) {
                if (curl_multi_perform(multi, &running) != CURLM_OK)
                    break;
                int left = 0;
                while (CURLMsg* m = curl_multi_info_read(multi, &left))
                    if (m->msg == CURLMSG_DONE)
                        result = m->data.result;
                if (running)
                    curl_multi_poll(multi, nullptr, 0, 200, nullptr);
            }
            ok = !running && result == CURLE_OK && !writeFailed;
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (file && std::fclose(file) != 0)
            ok = false;
        file = nullptr;
        if (cancelled.load()) {
            std::remove(partial.c_str());
            return;
        }
        if (ok && std::rename(partial.c_str(), target.c_str()) == 0) {
            Begin(); // an empty file still begins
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
    InitCurl();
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
        t->multi = curl_multi_init();
        t->valid = t->multi != nullptr;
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
    if (t->multi)
        curl_multi_wakeup(t->multi);
    if (t->worker.joinable())
        t->worker.join();
}

} // namespace enginehost
